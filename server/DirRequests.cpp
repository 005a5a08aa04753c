// DirRequests.cpp - listings of the served directories and of a directory's
// files, and the change of the current directory.
//
// One listing exists at a time, in the engine's record: its names sorted
// ignoring case, a name equal to one already there ignoring case not added
// again, and the index of the name that "$" sends next.
//   none -> listing  [DirRequest with start flag 0]
//   listing -> none  [ChangeDirectory, a new start, DisposeDirItems]
// A listing is built in two steps, so that a folder of n files costs n log
// n: the names are collected in the order they come, then sorted once and
// rid of names equal ignoring case (the first one met stays).
#include "server/Requests.h"

#include "foundation/Memory.h"
#include "foundation/Strings.h"
#include "server/DirPaths.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kListingFirstSize = 4096;   // bytes a listing's handles start with
constexpr uint16_t kNameCompareLimit = 0x7FFF; // characters a comparison looks at

void emptyListing(DirListing *listing) {
  MemFree(listing->text);
  MemFree(listing->order);
  *listing = {};
}

// Starts a new, empty listing. When its handles cannot be made the listing
// is simply absent: every request then sees no names.
void startListing(DirListing *listing) {
  emptyListing(listing);
  listing->text = AllocHandle(nullptr, 0);
  listing->order = AllocHandle(nullptr, 0);
  if (!listing->text || !listing->order)
    emptyListing(listing);
}

// Makes h hold at least needed bytes, doubling it so that n names cost n.
bool reserve(Handle h, int32_t needed) {
  int32_t size = SizeOfHandle(h);
  if (size >= needed)
    return true;
  int32_t grown = size > INT32_MAX / 2 ? INT32_MAX : size * 2;
  return ResizeHandle(h, std::max({needed, grown, kListingFirstSize})) != 0;
}

// Adds a name to the listing being built. A name that finds no memory is
// left out.
void addName(DirListing *listing, const char *name) {
  if (!listing->text)
    return;
  int32_t size = int32_t(std::strlen(name)) + 1;
  if (size > INT32_MAX - listing->textUsed || listing->count >= INT32_MAX / 4 - 1 ||
      !reserve(listing->text, listing->textUsed + size) ||
      !reserve(listing->order, (listing->count + 1) * int32_t(sizeof(int32_t))))
    return;
  int32_t offset = listing->textUsed;
  std::memcpy(*listing->text + offset, name, size_t(size));
  std::memcpy(*listing->order + listing->count * int32_t(sizeof offset), &offset, sizeof offset);
  listing->textUsed += size;
  ++listing->count;
}

// Puts the collected names in listing order.
void finishListing(DirListing *listing) {
  if (listing->count < 2)
    return;
  HandleLockGuard lockText(listing->text);
  HandleLockGuard lockOrder(listing->order);
  const char *text = *listing->text;
  int32_t *offsets = reinterpret_cast<int32_t *>(*listing->order);
  // Of names equal ignoring case, the one collected first comes first. A
  // folder's names mostly come in that order already: then one pass does.
  auto before = [text](int32_t a, int32_t b) {
    int order = StrCINCmp(text + a, text + b, kNameCompareLimit);
    return order != 0 ? order < 0 : a < b;
  };
  if (!std::is_sorted(offsets, offsets + listing->count, before))
    std::sort(offsets, offsets + listing->count, before);
  int32_t kept = 1;
  for (int32_t i = 1; i < listing->count; ++i)
    if (StrCINCmp(text + offsets[kept - 1], text + offsets[i], kNameCompareLimit) != 0)
      offsets[kept++] = offsets[i];
  listing->count = kept;
}

// The current name, at most 63 characters, into name (64 bytes); false when
// none is left.
bool currentDirItem(const DirListing *listing, char *name) {
  name[0] = 0;
  if (!listing->order || listing->index < 0 || listing->index >= listing->count)
    return false;
  int32_t offset;
  std::memcpy(&offset, *listing->order + listing->index * int32_t(sizeof offset), sizeof offset);
  StrNCpy(name, *listing->text + offset, int16_t(kMaxListedNameLength));
  return true;
}

VXErrorCode replyByte(ServerEngine *engine, uint8_t status) { return PortWrite(&engine->port, &status, 1); }

} // namespace

void DisposeDirItems(ServerEngine *engine) { emptyListing(&engine->listing); }

bool CollectDirItems(const FileSpec *spec, bool isFolder, bool, const void *, void *userData) {
  // A temporary file of a save that could not be removed is the server's
  // own, not the client's.
  if (!isFolder && !IsTemporaryFileName(spec->name))
    addName(&static_cast<ServerEngine *>(userData)->listing, spec->name);
  return true;
}

VXErrorCode DirRequest(ServerEngine *engine, const Request *request, const char *name) {
  uint8_t status = kClientStatusOK;
  DirListing *listing = &engine->listing;
  if (request->bytes[kRequestMode] == 0) {
    startListing(listing);
    if (request->bytes[kRequestLetter] == kRequestDirectoryList) {
      for (DirPath *p = FirstDirPath(engine->directories); p; p = p->next)
        addName(listing, p->clientName);
    } else {
      char dirName[kRequestNameSize];
      StrNCpy(dirName, name, int16_t(kRequestNameSize - 1));
      if (char *slash = std::strchr(dirName, '/'))
        *slash = 0;
      const DirPath *dir =
          dirName[0] ? FindDirectory(engine->directories, dirName) : FirstDirPath(engine->directories);
      // A folder that cannot be read lists nothing, with status 0.
      if (dir && listing->text)
        (void)EnumFileNames(&dir->directory, CollectDirItems, engine);
      else if (!dir)
        status = kClientStatusNotFound;
    }
    finishListing(listing);
  }
  char current[kMaxListedNameLength + 1];
  currentDirItem(listing, current);
  uint8_t reply[2] = {status, uint8_t(std::strlen(current))};
  return PortWrite(&engine->port, reply, sizeof reply);
}

VXErrorCode ReturnDirString(ServerEngine *engine) {
  char current[kMaxListedNameLength + 1];
  if (!currentDirItem(&engine->listing, current))
    return noErr;
  StrToUpper(current);
  ++engine->listing.index;
  return PortWrite(&engine->port, current, uint16_t(std::strlen(current)));
}

VXErrorCode ChangeDirectory(ServerEngine *engine, const Request *, const char *name) {
  emptyListing(&engine->listing);
  char dirName[kRequestNameSize];
  StrNCpy(dirName, name, int16_t(kRequestNameSize - 1));
  if (char *slash = std::strchr(dirName, '/'))
    *slash = 0;
  LogOut(engine, "Set Current Directory: \"%s\"" VX_LINE_END, dirName);
  uint8_t status = kClientStatusOK;
  if (DirPath *dir = FindDirectory(engine->directories, dirName)) {
    MoveDirPathToFront(engine->directories, dir);
    LogFolderHostPath(engine, &dir->directory);
  } else {
    status = kClientStatusNotFound;
    LogOut(engine, "  Not Found" VX_LINE_END);
  }
  InvalDirectoryList(engine);
  return replyByte(engine, status);
}
