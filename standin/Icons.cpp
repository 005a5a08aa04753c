// Icons.cpp - the stand-in's Icon Utilities: icon families drawn into the drawing log.
#include "carbon/Icons.h"
#include "carbon/MacErrors.h"

#include "carbon/Resources.h"
#include "standin/ToolboxPrivate.h"

using namespace standin;

namespace {

// The resource types an icon family may consist of.
constexpr ResType kIconTypes[] = {
    0x69636E73, // 'icns'
    0x49434E23, // 'ICN#'
    0x69637323, // 'ics#'
    0x69636C38, // 'icl8'
    0x69637338, // 'ics8'
    0x6369636E, // 'cicn'
};

bool iconExists(SInt16 id) {
  SetResLoad(false);
  bool found = false;
  for (ResType type : kIconTypes)
    if (GetResource(type, id)) {
      found = true;
      break;
    }
  SetResLoad(true);
  return found;
}

} // namespace

// The call is logged whether the icon exists or not: the program asked for it.
OSErr PlotIconID(const Rect *theRect, IconAlignmentType align, IconTransformType transform,
                 SInt16 theResID) {
  if (!theRect)
    return paramErr;
  bool found = iconExists(theResID);
  LogDraw(&CurrentPort(), "PlotIconID",
          {theRect->top, theRect->left, theRect->bottom, theRect->right, align, transform, theResID},
          {}, found);
  return found ? 0 : resNotFound;
}
