// DirSpecs.cpp - what both programs' directory specs share: making a spec and
// storing a text after its first word.
//
// A spec's handle begins with a 32-bit word (the Mac program's node id, the
// Windows program's path tag) followed by a zero-terminated text; the empty
// spec is that word 0 and an empty text. What the word and the text mean,
// and how a spec is filled from a folder and resolved, is each form's own
// (DirSpecsMac.cpp, win/adapt/DirSpecsWin.cpp).
#include "foundation/DirSpecs.h"

#include "foundation/Memory.h"

#include <cstring>

namespace {

constexpr int32_t kWordSize = 4;                   // the word before the text
constexpr int32_t kEmptySpecSize = kWordSize + 1;  // the word and an empty text
constexpr size_t kMaxTextLength = 0x7FFFFFF0u - kWordSize;

} // namespace

// CreateDirSpec: from the general pool in the Mac program, from the list
// pool in the Windows program (both are the default pool once the memory
// manager is up).
DirSpec CreateDirSpec(const Directory *dir) {
  DirSpec spec = AllocHandleClear(VX_WINDOWS ? gCurrentPool : gGenPool, kEmptySpecSize);
  // A folder that cannot be described leaves the empty spec.
  if (spec && dir)
    (void)DirectoryToDirSpec(dir, spec);
  return spec;
}

// SetDirSpecPath
VXErrorCode SetDirSpecPath(DirSpec spec, const char *text) {
  if (SizeOfHandle(spec) < kWordSize || !text)
    return kStatusParam;
  size_t len = std::strlen(text);
  if (len > kMaxTextLength || !ResizeHandleEx(spec, int32_t(kWordSize + len + 1)))
    return kStatusNoMemory;
  std::memcpy(*spec + kWordSize, text, len + 1);
  return noErr;
}
