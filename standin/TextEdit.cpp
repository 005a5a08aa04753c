// TextEdit.cpp - the stand-in's TextEdit private scrap and its exchange with the system scrap.
#include "carbon/TextEdit.h"

#include "carbon/MacMemory.h"
#include "carbon/Scrap.h"

#include <algorithm>
#include <cstring>

namespace {

Handle gScrap = nullptr;   // the private scrap (made at first use)
SInt32 gScrapLength = 0;   // bytes of text in it

Handle scrap() {
  if (!gScrap)
    gScrap = NewHandle(0);
  return gScrap;
}

} // namespace

void TEInit() {
  scrap();
  gScrapLength = 0;
}

Handle TEScrapHandle() { return scrap(); }

SInt32 TEGetScrapLength() { return gScrapLength; }

void TESetScrapLength(SInt32 length) { gScrapLength = length < 0 ? 0 : length; }

OSErr TEFromScrap() {
  ScrapRef current;
  GetCurrentScrap(&current);
  Size size = 0;
  if (GetScrapFlavorSize(current, kScrapFlavorTypeText, &size) != 0) {
    gScrapLength = 0;
    return OSErr(noTypeErr);
  }
  SetHandleSize(scrap(), size);
  if (OSErr err = MemError(); err != 0)
    return err;
  if (OSStatus err = GetScrapFlavorData(current, kScrapFlavorTypeText, &size, *scrap()); err != 0)
    return OSErr(err);
  gScrapLength = SInt32(size);
  return 0;
}

OSErr TEToScrap() {
  if (gScrapLength == 0)
    return 0;
  ScrapRef current;
  GetCurrentScrap(&current);
  // The private scrap may claim more than its handle holds after a failed
  // resize: never put more than the handle has.
  Size length = std::min<Size>(gScrapLength, GetHandleSize(scrap()));
  return OSErr(PutScrapFlavor(current, kScrapFlavorTypeText, 0, length, *scrap()));
}
