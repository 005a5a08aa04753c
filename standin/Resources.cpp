// Resources.cpp - the stand-in's Resource Manager over the program's
// embedded resource image.
//
// The program's resource file is the image that rescomp builds from
// resources/*.rsrc.txt and links into the program (gResourceImage); it is
// read at the first call. Below it lies the system file, which holds nothing.
// Tests may add, replace and remove resources, swap in a whole image, and
// purge memory.
//
// A resource's handle is a Memory Manager handle (standin/MacMemory.cpp)
// marked as a resource's, given out at the first GetResource and kept until
// ReleaseResource; its data is a copy of the stored bytes. The states of one
// resource:
//   STORED -> LOADED   [GetResource with loading on, LoadResource]
//   STORED -> EMPTY    [GetResource with SetResLoad(false)]
//   LOADED -> EMPTY    [purge of a purgeable, unlocked handle:
//                       StandinPurgeResources; StandinAddResource replacing
//                       its data]
//   EMPTY  -> LOADED   [LoadResource, GetResource with loading on]
//   LOADED, EMPTY -> STORED [ReleaseResource: the handle is freed]
// Rules: (1) a handle given out is in the store's table until it is freed;
// (2) an EMPTY handle is an empty Memory Manager handle; (3) only a handle
// made purgeable with HPurge is ever purged. Handles still given out at exit
// stay with the Memory Manager.
//
// Divisions: the store and the image reader; handle states; the Resource
// Manager calls; the test interface.
#include "carbon/Resources.h"

#include "carbon/MacErrors.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The program's resource image, made by rescomp (resources/CMakeLists.txt).
extern const unsigned char gResourceImage[];
extern const size_t gResourceImageSize;

namespace {

constexpr OSErr kNoErr = noErr;

// The image's layout (big-endian): u32 magic 'VXrf', u16 version 1, u16
// count, then count index entries of 20 bytes {u32 type, i16 id, u16 reserved,
// u32 name offset (0: none; else a length-byte string), u32 data offset,
// u32 data length}; offsets count from the start of the image.
constexpr uint32_t kImageMagic = 0x56587266;
constexpr uint16_t kImageVersion = 1;
constexpr size_t kImageHeaderSize = 8;
constexpr size_t kImageEntrySize = 20;

struct ResourceRecord {
  ResType type;               // four-character code
  ResID id;                   // resource number
  std::string name;           // resource name, at most 255 bytes
  std::vector<uint8_t> bytes; // the data as stored in the file
  ResFileRefNum file;         // the file that holds it
  Handle handle;              // the handle given out, null in state STORED
};

struct ResourceFile {
  ResFileRefNum refNum;                                  // its reference number
  std::vector<std::unique_ptr<ResourceRecord>> records;  // in file order
};

struct ResourceStore {
  ResourceFile files[2] = {{kSystemResFile, {}}, {kStandinAppResFile, {}}}; // bottom first
  int current = 1;                                       // index of the current file in files
  bool loadData = true;                                  // SetResLoad
  OSErr lastError = kNoErr;                              // ResError
  std::unordered_map<Handle, ResourceRecord *> handles;  // every handle given out
};

uint32_t readBig(const uint8_t *p, int bytes) {
  uint32_t v = 0;
  for (int k = 0; k < bytes; ++k)
    v = v << 8 | p[k];
  return v;
}

// Reads an image into records. False, with records empty, for a damaged one.
bool readImage(std::span<const uint8_t> image, ResFileRefNum file,
               std::vector<std::unique_ptr<ResourceRecord>> &records) {
  records.clear();
  const uint8_t *base = image.data();
  size_t size = image.size();
  if (size < kImageHeaderSize || readBig(base, 4) != kImageMagic ||
      readBig(base + 4, 2) != kImageVersion)
    return false;
  size_t count = readBig(base + 6, 2);
  if (size < kImageHeaderSize + count * kImageEntrySize)
    return false;
  for (size_t k = 0; k < count; ++k) {
    const uint8_t *entry = base + kImageHeaderSize + k * kImageEntrySize;
    auto r = std::make_unique<ResourceRecord>();
    r->type = readBig(entry, 4);
    r->id = ResID(int16_t(readBig(entry + 4, 2)));
    uint64_t nameAt = readBig(entry + 8, 4);
    uint64_t dataAt = readBig(entry + 12, 4);
    uint64_t dataLen = readBig(entry + 16, 4);
    if (dataAt + dataLen > size)
      break;
    if (nameAt != 0) {
      if (nameAt >= size || nameAt + 1 + base[nameAt] > size)
        break;
      r->name.assign(reinterpret_cast<const char *>(base + nameAt + 1), base[nameAt]);
    }
    r->bytes.assign(base + dataAt, base + dataAt + dataLen);
    r->file = file;
    r->handle = nullptr;
    bool duplicate = std::any_of(records.begin(), records.end(), [&](const auto &other) {
      return other->type == r->type && other->id == r->id;
    });
    if (duplicate)
      break;
    records.push_back(std::move(r));
  }
  if (records.size() != count) {
    records.clear();
    return false;
  }
  return true;
}

ResourceStore &store() {
  static ResourceStore s;
  static const bool read = [] {
    bool ok = readImage({gResourceImage, gResourceImageSize}, kStandinAppResFile,
                        s.files[1].records);
    if (!ok)
      std::fprintf(stderr, "stand-in: the program's resource image is damaged\n");
    return ok;
  }();
  (void)read;
  return s;
}

// --- Handle states ---------------------------------------------------------------

// The record of a handle given out, or null for any other handle.
ResourceRecord *lookupHandle(Handle h) {
  if (!h)
    return nullptr;
  auto it = store().handles.find(h);
  return it == store().handles.end() ? nullptr : it->second;
}

// EMPTY or STORED -> LOADED (a loaded handle stays as it is).
OSErr loadData(ResourceRecord &r) {
  if (*r.handle)
    return kNoErr;
  ReallocateHandle(r.handle, Size(r.bytes.size()));
  if (OSErr err = MemError(); err != kNoErr)
    return err;
  std::copy(r.bytes.begin(), r.bytes.end(), *r.handle);
  return kNoErr;
}

// LOADED -> EMPTY, locked or not.
void purgeData(ResourceRecord &r) {
  SInt8 state = HGetState(r.handle);
  HUnlock(r.handle);
  EmptyHandle(r.handle);
  HSetState(r.handle, state);
}

// STORED -> a handle, EMPTY.
OSErr makeHandle(ResourceRecord &r) {
  if (r.handle)
    return kNoErr;
  Handle h = NewEmptyHandle();
  if (!h)
    return MemError();
  HSetRBit(h);
  r.handle = h;
  store().handles[h] = &r;
  return kNoErr;
}

// LOADED or EMPTY -> STORED.
void freeHandle(ResourceRecord &r) {
  if (!r.handle)
    return;
  store().handles.erase(r.handle);
  HClrRBit(r.handle);
  DisposeHandle(r.handle);
  r.handle = nullptr;
}

void freeHandles(ResourceFile &file) {
  for (auto &r : file.records)
    freeHandle(*r);
}

ResourceRecord *findIn(ResourceFile &file, ResType type, ResID id) {
  for (auto &r : file.records)
    if (r->type == type && r->id == id)
      return r.get();
  return nullptr;
}

// The handle of a found resource, loaded unless loading is off.
Handle giveOut(ResourceRecord *r) {
  ResourceStore &s = store();
  if (!r) {
    s.lastError = resNotFound;
    return nullptr;
  }
  s.lastError = makeHandle(*r);
  if (s.lastError == kNoErr && s.loadData)
    s.lastError = loadData(*r);
  return s.lastError == kNoErr ? r->handle : nullptr;
}

} // namespace

// --- Resource Manager calls ----------------------------------------------------------

// GetResource: searches the current file, then the files below it.
Handle GetResource(ResType type, ResID id) {
  ResourceStore &s = store();
  for (int k = s.current; k >= 0; --k)
    if (ResourceRecord *r = findIn(s.files[k], type, id))
      return giveOut(r);
  return giveOut(nullptr);
}

Handle Get1Resource(ResType type, ResID id) {
  ResourceStore &s = store();
  return giveOut(findIn(s.files[s.current], type, id));
}

// GetIndString: 'STR#' data is a u16 count, then length-byte strings.
void GetIndString(Str255 text, ResID listID, int16_t index) {
  text[0] = 0;
  Handle h = GetResource(kStringListResType, listID);
  ResourceRecord *r = lookupHandle(h);
  if (!r || !*h || index < 1)
    return;
  const uint8_t *data = reinterpret_cast<const uint8_t *>(*h);
  size_t size = size_t(GetHandleSize(h));
  if (size < 2 || index > int(readBig(data, 2)))
    return;
  size_t at = 2;
  for (int k = 1; k < index; ++k) {
    if (at >= size)
      return;
    at += 1 + data[at];
  }
  if (at >= size || at + 1 + data[at] > size)
    return;
  std::memcpy(text, data + at, 1 + data[at]);
}

StringHandle GetString(ResID id) {
  return reinterpret_cast<StringHandle>(GetResource(kStringResType, id));
}

void LoadResource(Handle h) {
  ResourceRecord *r = lookupHandle(h);
  store().lastError = r ? loadData(*r) : resNotFound;
}

void ReleaseResource(Handle h) {
  ResourceRecord *r = lookupHandle(h);
  store().lastError = r ? kNoErr : resNotFound;
  if (r)
    freeHandle(*r);
}

OSErr ResError() { return store().lastError; }

ResFileRefNum CurResFile() {
  ResourceStore &s = store();
  s.lastError = kNoErr;
  return s.files[s.current].refNum;
}

void UseResFile(ResFileRefNum file) {
  ResourceStore &s = store();
  s.lastError = resFNotFound;
  for (int k = 0; k < int(std::size(s.files)); ++k)
    if (s.files[k].refNum == file) {
      s.current = k;
      s.lastError = kNoErr;
    }
}

ResFileRefNum HomeResFile(Handle h) {
  ResourceRecord *r = lookupHandle(h);
  store().lastError = r ? kNoErr : resNotFound;
  return r ? r->file : -1;
}

int32_t GetResourceSizeOnDisk(Handle h) {
  ResourceRecord *r = lookupHandle(h);
  store().lastError = r ? kNoErr : resNotFound;
  return r ? int32_t(r->bytes.size()) : -1;
}

void GetResInfo(Handle h, ResID *id, ResType *type, Str255 name) {
  ResourceRecord *r = lookupHandle(h);
  store().lastError = r ? kNoErr : resNotFound;
  if (!r)
    return;
  if (id)
    *id = r->id;
  if (type)
    *type = r->type;
  if (name) {
    name[0] = uint8_t(r->name.size());
    std::memcpy(name + 1, r->name.data(), r->name.size());
  }
}

ResourceCount Count1Resources(ResType type) {
  ResourceStore &s = store();
  s.lastError = kNoErr;
  auto &records = s.files[s.current].records;
  return ResourceCount(std::count_if(records.begin(), records.end(),
                                     [&](const auto &r) { return r->type == type; }));
}

Handle Get1IndResource(ResType type, ResourceIndex index) {
  ResourceStore &s = store();
  int seen = 0;
  for (auto &r : s.files[s.current].records)
    if (r->type == type && ++seen == index)
      return giveOut(r.get());
  return giveOut(nullptr);
}

void SetResLoad(Boolean load) {
  store().loadData = load != 0;
  store().lastError = kNoErr;
}

// --- Test interface --------------------------------------------------------------------

void StandinAddResource(ResType type, ResID id, std::span<const uint8_t> data, const char *name) {
  ResourceFile &file = store().files[1];
  ResourceRecord *r = findIn(file, type, id);
  if (!r) {
    file.records.push_back(std::make_unique<ResourceRecord>(
        ResourceRecord{type, id, {}, {}, file.refNum, nullptr}));
    r = file.records.back().get();
  }
  r->name = name ? std::string(name, std::min<size_t>(std::strlen(name), 255)) : std::string();
  r->bytes.assign(data.begin(), data.end());
  if (r->handle)
    purgeData(*r);
}

void StandinRemoveResource(ResType type, ResID id) {
  auto &records = store().files[1].records;
  for (auto it = records.begin(); it != records.end(); ++it)
    if ((*it)->type == type && (*it)->id == id) {
      freeHandle(**it);
      records.erase(it);
      return;
    }
}

void StandinPurgeResources() { StandinPurgeMemory(); }

bool StandinUseResourceImage(std::span<const uint8_t> image) {
  ResourceFile &file = store().files[1];
  freeHandles(file);
  return readImage(image, file.refNum, file.records);
}

void StandinResetResources() {
  ResourceStore &s = store();
  for (ResourceFile &f : s.files) {
    freeHandles(f);
    f.records.clear();
  }
  readImage({gResourceImage, gResourceImageSize}, kStandinAppResFile, s.files[1].records);
  s.current = 1;
  s.loadData = true;
  s.lastError = kNoErr;
}
