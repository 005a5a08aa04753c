// StringBlocksWin.cpp - the Windows form of VXLoadString: texts of the
// program's string table, where item k of string list id is entry id + k - 1.
#include "foundation/StringBlocks.h"

#include <windows.h>

namespace {

constexpr int kTextSize = 256; // the caller's buffer, terminator included

} // namespace

// VXLoadString: entry id + index - 1, or entry id itself for index <= 0.
// The program's resources are linked into its executable, so the process's
// own module holds the table.
char *VXLoadString(int16_t id, int16_t index, char *text) {
  text[0] = 0;
  int32_t entry = index <= 0 ? id : int32_t(id) + index - 1;
  if (entry < 0 || entry > 0xFFFF)
    return text;
  if (LoadStringA(GetModuleHandleA(nullptr), UINT(entry), text, kTextSize) <= 0)
    text[0] = 0;
  return text;
}
