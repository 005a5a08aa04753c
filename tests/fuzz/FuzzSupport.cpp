// FuzzSupport.cpp - the harnesses' scratch folder and chain reader.
#include "tests/fuzz/FuzzSupport.h"

#include "foundation/Memory.h"
#include "server/Basic.h"
#include "server/DirPaths.h"
#include "server/Providers.h"
#include "server/Requests.h"
#include "standin/StandinFiles.h"
#include "tests/support/ByteProvider.h"

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <cstdlib>
#include <fstream>

// Carries one fuzz input through the server's file code and aborts on the first broken rule.
// LoadThroughOpener writes the input to the scratch folder, runs the opener on it, stacks the load
// chain for the reported kind and drains that chain before closing the FCB. The folder-serving
// helpers need the volume mounted first, because they name folders through it.
TempFolder &FuzzFolder() {
  // Never destroyed: a harness ends with exit(), and the folder is only
  // scratch; its contents are rewritten by every input.
  static TempFolder *folder = new TempFolder();
  if (!folder->ok())
    FuzzFinding("no scratch folder");
  return *folder;
}

FileSpec WriteFuzzFile(std::string_view name, const uint8_t *data, size_t size) {
  TempFolder &folder = FuzzFolder();
  std::ofstream out(folder.hostPath(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
  // Closing flushes the buffered bytes, so the test below also catches a write that fails only at
  // the flush.
  out.close();
  if (!out)
    FuzzFinding("cannot write the scratch file");
  return folder.spec(name);
}

int32_t ReadChainToEnd(FCB *fcb) {
  // A block carries at least one byte, and 16-bit addresses wrap: a chain
  // that delivers more than this never ends.
  constexpr int32_t kMostBlocks = 1 << 20;
  for (int32_t blocks = 0; blocks < kMostBlocks; ++blocks) {
    // A failing status ends the count just as an empty block does, since damaged input may stop a
    // chain midway.
    if (PrepNextBlock(fcb) != kClientStatusOK || fcb->size == 0)
      return blocks;
    if (fcb->size > kBlockSize)
      FuzzFinding("a block larger than the protocol's");
  }
  FuzzFinding("a provider chain that never ends");
}

// The scratch folder is made first: it lasts for the whole run.
LiveBlockCheck::LiveBlockCheck() : before_((FuzzFolder(), CountLiveAllocations())) {}

// Declare the check before the objects it covers: locals are destroyed in reverse order, so their
// blocks are back before this count.
LiveBlockCheck::~LiveBlockCheck() {
  if (CountLiveAllocations() != before_)
    FuzzFinding("memory blocks taken by the input were not given back");
}

void FuzzFinding(const char *what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  // abort unwinds nothing, so this can also be called from a destructor.
  std::abort();
}

VXErrorCode AttachLoadChain(FCB *fcb, FileKind kind) {
  if (kind == kFileKindBasicText || kind == kFileKindData)
    if (VXErrorCode err = AttachCrunchProvider(fcb); err != noErr)
      return err;
  // Order matters: the tokeniser, when used, must already be below, so that blocks are cut from
  // its output.
  if (VXErrorCode err = AttachBlockProvider(fcb, kBlockSize); err != noErr)
    return err;
  return kind == kFileKindMachineCode ? AttachSegFileProvider(fcb) : noErr;
}

bool RemountFuzzVolume() {
  constexpr int kCallsPerMount = 1024;
  static int calls = 0;
  // The old count is tested, so calls 0, 1024 and 2048 mount.
  if (calls++ % kCallsPerMount != 0)
    return false;
  if (StandinAddVolume("Fuzz", FuzzFolder().hostPath().c_str()) == 0)
    FuzzFinding("cannot mount the scratch folder");
  return true;
}

Directory FuzzServedFolder(const char *name) {
  std::filesystem::create_directory(FuzzFolder().hostPath(name));
  std::string path = std::string("Fuzz:") + name + ":";
  Directory dir = {};
  if (!PathNameToDirectory(nullptr, path.c_str(), &dir))
    FuzzFinding("cannot name a served folder");
  return dir;
}

void FuzzServe(DirPathList *list, const Directory &dir, bool locked) {
  DirPath *path = CreateDirPath(nullptr);
  if (!path)
    FuzzFinding("no memory for the list");
  // The list keeps this entry; nothing here frees it.
  path->directory = dir;
  path->locked = locked;
  AddPathToList(path, list);
}

Provider *MakeChunkedProvider(const uint8_t *data, size_t size) {
  if (size < 1)
    return nullptr;
  // A first byte of 3 gives at most 3 bytes per get. A one-byte input yields an empty provider.
  int32_t chunk = data[0] == 0 ? 0x7FFFFFFF : data[0];
  Provider *provider = MakeByteProvider(std::span(data + 1, size - 1), chunk);
  if (!provider)
    FuzzFinding("no memory for the chain");
  return provider;
}

void LoadThroughOpener(FileOpenerProc opener, const char *fileName, const uint8_t *data,
                       size_t size) {
  // Zeroed so that a provider found after a refusal must come from the opener.
  FCB fcb = {};
  fcb.file = WriteFuzzFile(fileName, data, size);
  FileKind kind = 0;
  if (opener(&fcb.file, &fcb, &kind) == noErr) {
    if (!fcb.provider)
      FuzzFinding("an opened file without a provider");
    if (AttachLoadChain(&fcb, kind) != noErr)
      FuzzFinding("no memory for the chain");
    (void)ReadChainToEnd(&fcb);
  } else if (fcb.provider) {
    FuzzFinding("a refused file leaves a provider");
  }
  // Runs after a refusal too, before the caller's block count is compared.
  CloseFCB(&fcb);
}
