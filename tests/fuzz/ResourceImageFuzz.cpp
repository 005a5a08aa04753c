// ResourceImageFuzz.cpp - the stand-in's reader of resource images (the
// format rescomp writes), and the Resource Manager calls over what it read.
//
// A damaged image leaves the resource file empty; an image that is read
// gives every indexed resource with its stored size, and string lists are
// read within their data.
#include "carbon/MacMemory.h"
#include "carbon/Resources.h"
#include "foundation/ByteOrder.h"
#include "tests/fuzz/FuzzSupport.h"

#include <span>

namespace {

constexpr size_t kImageHeaderSize = 8;
constexpr size_t kImageEntrySize = 20;

void readType(ResType type) {
  ResourceCount count = Count1Resources(type);
  for (ResourceIndex k = 1; k <= count; ++k) {
    Handle h = Get1IndResource(type, k);
    if (!h)
      FuzzFinding("an indexed resource cannot be had");
    if (GetHandleSize(h) != GetResourceSizeOnDisk(h))
      FuzzFinding("a resource's handle differs from its stored size");
    ResID id = 0;
    ResType gotType = 0;
    Str255 name;
    GetResInfo(h, &id, &gotType, name);
    if (gotType != type || GetResource(type, id) != h)
      FuzzFinding("a resource's information does not find it again");
    if (type == kStringListResType)
      for (int16_t item = 0; item <= 3; ++item) {
        Str255 text;
        GetIndString(text, id, item);
      }
    ReleaseResource(h);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  LiveBlockCheck check;
  std::span<const uint8_t> image(data, size);
  if (!StandinUseResourceImage(image)) {
    if (Count1Resources(kStringListResType) != 0)
      FuzzFinding("a damaged image leaves resources behind");
    return 0;
  }
  size_t count = ReadBE16(data + 6);
  for (size_t k = 0; k < count; ++k)
    readType(ReadBE32(data + kImageHeaderSize + k * kImageEntrySize));
  return 0;
}
