// ErrorStrings.cpp - looks a status code up in the tables of error texts and
// reads the text from the error string list.
#include "foundation/ErrorStrings.h"

#include "foundation/StringBlocks.h"

#include <iterator>

namespace {

// The framework's codes that have a text; the same items in both programs.
const ErrorStringEntry kFrameworkErrorStrings[] = {
    {kVXErrFileTooOld, 14},         {kVXErrFileTooNew, 15},
    {kVXErrWrongFileType, 16},      {kVXErrPathTooLong, 17},
    {kVXErrNoApplication, 18},      {kVXErrDamagedFile, 19},
    {kVXErrBadSignature, 20},       {kVXErrFileLeaderMissing, 21},
    {kVXErrBadPrintInfo, 22},       {kVXErrPrintDriverClosed, 23},
    {kVXErrSocketInvalid, 25},      {kVXErrSocketState, 26},
    {kVXErrSocketClosedWrite, 27},  {kVXErrTimedOut, 28},
    {kVXErrNoData, 29},             {kVXErrSocketClosedByPeer, 30},
    {0x20002C8E, 31},               {0x20002C8F, 32},
    {0x20002C90, 33},               {0x20002C91, 34},
    {0x20002C92, 35},               {0x20002C93, 36},
    {0x20002C94, 37},               {0x20002C95, 38},
};

int16_t itemOf(VXErrorCode code, const ErrorStringEntry *table, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (table[i].code == code)
      return table[i].item;
  return 0;
}

} // namespace

char *VXGetErrorString(VXErrorCode code, char *text) {
  text[0] = 0;
  if (code == noErr || code == kStatusCancelled)
    return nullptr;
  int16_t item = itemOf(code, kFrameworkErrorStrings, int32_t(std::size(kFrameworkErrorStrings)));
  if (item == 0)
    item = itemOf(code, gErrorStringTable, gErrorStringCount);
  if (item == 0)
    return nullptr;
  VXLoadString(kErrorStringListID, item, text);
  return text[0] ? text : nullptr;
}
