// TextEdit.h - TextEdit's private scrap.
//
// TextEdit keeps cut and copied text in a scrap of its own, a Memory Manager
// handle (carbon/MacMemory.h) that TEToScrap and TEFromScrap exchange with
// the system scrap's 'TEXT' flavour (carbon/Scrap.h).
#pragma once

#include "carbon/MacTypes.h"

/// Sets up TextEdit: an empty private scrap.
void TEInit();
/// The private scrap's handle (owned by TextEdit).
Handle TEScrapHandle();
/// The length of the private scrap's text in bytes.
SInt32 TEGetScrapLength();
void TESetScrapLength(SInt32 length);
/// Replaces the private scrap by the system scrap's text; noTypeErr (the
/// private scrap emptied) when the system scrap has none.
OSErr TEFromScrap();
/// Puts the private scrap's text on the system scrap as 'TEXT' (the caller
/// clears the system scrap first); nothing for an empty private scrap.
OSErr TEToScrap();
