// RequestHelpers.cpp - what the request handlers share: request fields,
// status look-ups, extension comparison and the log lines several requests
// write.
#include "server/Requests.h"

#include "foundation/ByteOrder.h"
#include "foundation/ErrorStrings.h"
#include "foundation/Strings.h"
#include "server/DirPaths.h"

// Stateless helpers for the request handlers: words are read big-endian from the request's bytes,
// and log lines fall back to a number or drop out when their text cannot be made.
uint16_t RequestWord(const Request *request, int offset) { return ReadBE16(request->bytes + offset); }

bool IsStatusIn(VXErrorCode err, std::span<const VXErrorCode> statuses) {
  // A linear search; an empty list matches nothing.
  for (VXErrorCode status : statuses)
    if (status == err)
      return true;
  return false;
}

bool SameExtension(const char *a, const char *b) {
  // Equals the size of FileTypeEntry's extension field, so a comparison stays inside a table row.
  constexpr uint16_t kExtensionCompareLimit = 8;
  return StrCINCmp(a, b, kExtensionCompareLimit) == 0;
}

void LogErrorLine(ServerEngine *engine, const char *lead, VXErrorCode err) {
  char text[kErrorStringSize];
  // The buffer is used only on success; otherwise the number stands in, so the failure is still
  // logged.
  if (VXGetErrorString(err, text))
    LogOut(engine, "%s%s" VX_LINE_END, lead, text);
  else
    LogOut(engine, "%s%d" VX_LINE_END, lead, int(err));
}

namespace {

void logHostPathText(ServerEngine *engine, bool made, const char *path) {
  // Without a path the buffer may hold nothing printable, so the line is dropped.
  if (made)
    LogOut(engine, "  Host Path:  %s" VX_LINE_END, path);
}

} // namespace

void LogFileHostPath(ServerEngine *engine, const FileSpec *spec) {
  char path[kLogPathSize];
  // The path is built while the arguments are evaluated, so the buffer is filled before the callee
  // reads it, whatever the evaluation order.
  logHostPathText(engine, MyGetFilePathName(spec, path, sizeof path), path);
}

void LogFolderHostPath(ServerEngine *engine, const Directory *dir) {
  char path[kLogPathSize];
  logHostPathText(engine, MyDirectoryToPathName(dir, path, sizeof path), path);
}
