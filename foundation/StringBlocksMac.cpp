// StringBlocksMac.cpp - the Mac form of VXLoadString: texts of the 'STR#' and
// 'STR ' resources, read through the Resource Manager.
#include "foundation/StringBlocks.h"

#include "carbon/Resources.h"

#include <algorithm>
#include <cstring>

// VXLoadString: item index of the 'STR#' resource id, or with index 0 the
// 'STR ' resource id. The resource is made purgeable again once the text is
// copied, since texts are read rarely and only once each.
char *VXLoadString(int16_t id, int16_t index, char *text) {
  text[0] = 0;
  Str255 item;
  item[0] = 0;
  Handle h;
  if (index != 0) {
    h = GetResource(kStringListResType, id);
    if (!h)
      return text;
    GetIndString(item, id, index);
  } else {
    h = reinterpret_cast<Handle>(GetString(id));
    if (!h || !*h)
      return text;
    // The length byte is data too: never copy past the resource's end.
    Size size = GetHandleSize(h);
    size_t length = size > 0 ? std::min<size_t>(uint8_t(**h), size_t(size) - 1) : 0;
    item[0] = uint8_t(length);
    std::memcpy(item + 1, *h + 1, length);
  }
  HPurge(h);
  std::memcpy(text, item + 1, item[0]);
  text[item[0]] = 0;
  return text;
}
