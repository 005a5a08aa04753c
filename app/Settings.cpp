// Settings.cpp - the settings file: the served-directory list written at
// quit and read back at start-up (the layout is in Settings.h).
//
// Divisions: writing; reading; the file in the preferences folder.
#include "app/Settings.h"

#include "foundation/Lists.h"
#include "foundation/Signal.h"
#include "foundation/Streams.h"
#include "server/DirPaths.h"
#include "server/Providers.h"

#include <cstring>

namespace {

constexpr uint8_t kWrittenFlagCount = 1; // the locked flag alone
constexpr int32_t kPathBufferSize = kSettingsMaxPathLength + 1;

} // namespace

// --- Writing ------------------------------------------------------------------------------

namespace {

VXErrorCode writeRecords(Stream *out, void *context) {
  const auto *list = static_cast<const DirPathList *>(context);
  static const uint8_t kHeader[kSettingsHeaderSize] = {};
  if (VXErrorCode err = StreamWrite(out, kHeader, sizeof kHeader); err != noErr)
    return err;
  for (const DirPath *p = FirstDirPath(list); p; p = NextDirPath(p)) {
    // A folder that is gone, or whose path would not be read back whole,
    // gives no path and is left out.
    char path[kPathBufferSize];
    if (IsDirectoryInvalid(&p->directory) ||
        DirectoryToPathName(&p->directory, path, kPathBufferSize) <= 0 || !path[0])
      continue;
    const uint8_t flags[2] = {kWrittenFlagCount, uint8_t(p->locked ? 1 : 0)};
    if (VXErrorCode err = StreamWriteString(out, path); err != noErr)
      return err;
    if (VXErrorCode err = StreamWriteString(out, {p->clientName, strnlen(p->clientName, kClientNameSize - 1)});
        err != noErr)
      return err;
    if (VXErrorCode err = StreamWrite(out, flags, sizeof flags); err != noErr)
      return err;
  }
  return StreamWriteWordBE(out, 0);
}

} // namespace

VXErrorCode SavePathListTo(const FileSpec *spec, const DirPathList *list) {
  if (!list)
    return noErr;
  return CatchSignals([&] {
    Signal(WriteHostFileSafely(spec, kSettingsFileCreator, kSettingsFileType, false, writeRecords,
                               const_cast<DirPathList *>(list)));
  });
}

// --- Reading ------------------------------------------------------------------------------

VXErrorCode ReadDirPaths(Stream *stream, DirPathList *list) {
  LLRemoveOrFreeAll(list->paths, true);
  for (;;) {
    char path[kPathBufferSize];
    if (VXErrorCode err = StreamReadString(stream, path, kPathBufferSize); err != noErr)
      return err;
    if (!path[0])
      return noErr;
    char clientName[kClientNameSize];
    if (VXErrorCode err = StreamReadString(stream, clientName, kClientNameSize); err != noErr)
      return err;
    // The first flag byte is the locked flag; a later program may store
    // more after it, and a count of 0 stores none.
    uint8_t flagCount = 0;
    int32_t n = 1;
    if (VXErrorCode err = StreamRead(stream, &flagCount, &n); err != noErr)
      return err;
    uint8_t locked = 0;
    if (flagCount > 0) {
      n = 1;
      if (VXErrorCode err = StreamRead(stream, &locked, &n); err != noErr)
        return err;
      n = flagCount - 1;
      if (VXErrorCode err = StreamRead(stream, nullptr, &n); err != noErr)
        return err;
    }
    // A folder that is gone is kept, and shown as invalid. (The Windows
    // program parses a path to a Directory whether or not the folder is
    // there; only an existing folder has a path text to give back.)
    Directory directory;
    if (!PathNameToDirectory(nullptr, path, &directory) ||
        DirectoryToPathName(&directory, nullptr, 0) <= 0)
      directory = {};
    DirPath *record = CreateDirPath(list);
    if (!record)
      return kStatusNoMemory;
    record->directory = directory;
    std::memcpy(record->clientName, clientName, sizeof record->clientName);
    record->locked = locked ? 1 : 0;
  }
}

VXErrorCode LoadPathListFrom(const FileSpec *spec, DirPathList **list) {
  *list = nullptr;
  Stream *in = nullptr;
  if (VXErrorCode err = OpenFileStream(spec, true, &in); err != noErr)
    return err;
  DirPathList *read = CreateDirPathList();
  VXErrorCode err = read ? noErr : kStatusNoMemory;
  if (err == noErr)
    err = CatchSignals([&] {
      Signal(SetStreamPosition(in, kSettingsHeaderSize));
      Signal(ReadDirPaths(in, read));
    });
  (void)CloseAndMaybeFlushFileStream(in, false);
  *list = read;
  return err;
}

// --- The file in the preferences folder ------------------------------------------------------

VXErrorCode SavePathList(const DirPathList *list) {
  if (!list)
    return noErr;
  FileSpec spec;
  if (VXErrorCode err = VXBuildPreferenceFileSpec(kSettingsFileName, nullptr, true, &spec); err != noErr)
    return err;
  return SavePathListTo(&spec, list);
}

VXErrorCode LoadPathList(DirPathList **list) {
  *list = nullptr;
  FileSpec spec;
  if (VXErrorCode err = VXBuildPreferenceFileSpec(kSettingsFileName, nullptr, false, &spec); err != noErr)
    return err;
  return LoadPathListFrom(&spec, list);
}
