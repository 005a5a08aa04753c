// TextEdit.cpp - TextEdit's private scrap, exchanged with the clipboard's text.
//
// The private scrap is a framework handle and the length of its text;
// TEToScrap and TEFromScrap move the text to and from the scrap's 'TEXT'
// flavour (Scrap.cpp).
#include "carbon/TextEdit.h"

#include "carbon/Scrap.h"
#include "foundation/Memory.h"
#include "win/carbon/CarbonPrivate.h"

namespace {

struct TextEditScrap {
  Handle text;   // the private scrap's bytes
  SInt32 length; // bytes of text in it
} gTEScrap = {nullptr, 0};

} // namespace

void TEInit() {
  if (!gTEScrap.text)
    gTEScrap.text = AllocHandle(nullptr, 0);
  gTEScrap.length = 0;
}

Handle TEScrapHandle() { return gTEScrap.text; }

SInt32 TEGetScrapLength() { return gTEScrap.length; }

void TESetScrapLength(SInt32 length) { gTEScrap.length = length; }

// TEToScrap: an empty private scrap puts nothing.
OSErr TEToScrap() {
  if (!gTEScrap.text || gTEScrap.length <= 0)
    return noErr;
  ScrapRef scrap = nullptr;
  (void)GetCurrentScrap(&scrap);
  return OSErr(PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone,
                              gTEScrap.length, *gTEScrap.text));
}

// TEFromScrap: without text on the clipboard the private scrap stays as it was.
OSErr TEFromScrap() {
  if (!gTEScrap.text)
    TEInit();
  if (OSStatus err = VDROpenClipboard(); err != noErr)
    return OSErr(err);
  ScrapRef scrap = nullptr;
  (void)GetCurrentScrap(&scrap);
  Size size = 0;
  OSStatus err = GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size);
  if (err == noErr && size <= 0x7FFFFFFF && ResizeHandle(gTEScrap.text, int32_t(size))) {
    gTEScrap.length = SInt32(size);
    err = GetScrapFlavorData(scrap, kScrapFlavorTypeText, &size, *gTEScrap.text);
  }
  (void)VDRCloseClipboard();
  return OSErr(err);
}
