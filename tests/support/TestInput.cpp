// TestInput.cpp - the part of the shared test input that both platforms' forms share.
#include "tests/support/TestInput.h"

OSStatus TestTypeText(const char *text) {
  for (; *text; ++text)
    if (OSStatus err = TestTypeCharacter(*text); err != noErr)
      return err;
  return noErr;
}
