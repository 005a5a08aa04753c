// RequestLoopFuzz.cpp - the whole request state machine over a line in
// memory: the hunt for "!", every letter, names, block sizes, the data of
// "W" and "w", listings, loads and saves of every host file type.
//
// The first byte sets how the line behaves: bit 0 makes it hang up rather
// than go quiet after the client's bytes, bits 1-4 the number of the write
// that fails (0: none), bit 5 the printer-save flag. The rest is what the
// client sends, in messages split at "~~~" (MemoryLine.h). Two folders are served from a scratch folder: "a", current,
// holding a file of every type the server reads, and "b", locked. After
// every input the scratch folder holds nothing but the two, whatever the
// client named; the folders are put back as they were when they changed.
// VX_FUZZ_LOG=1 shows the activity log on the standard error.
#include "foundation/Files.h"
#include "foundation/Memory.h"
#include "server/Basic.h"
#include "server/CassetteImage.h"
#include "server/CassetteRecording.h"
#include "server/DirPaths.h"
#include "server/Providers.h"
#include "server/Requests.h"
#include "server/SerialLink.h"
#include "server/ServerContext.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/MemoryLine.h"
#include "tests/support/SaveAndLoad.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = TestBytes;

// --- The served folders -------------------------------------------------------------------

struct Fixture {
  const char *name;   // in folder "a"
  FileSaverProc saver; // writes it; null = the bytes as they stand
  uint8_t fileType;   // the saver's file type
  uint16_t load;      // load address of machine code
  uint16_t exec;      // exec address of machine code
  Bytes bytes;        // the data handed to the saver, or the file itself
};

Bytes textBytes(const char *text) { return Bytes(text, text + std::strlen(text)); }

std::vector<Fixture> fixtures() {
  return {
      {"prog.bas", nullptr, 0, 0, 0, textBytes("10 PRINT \"HI\"\r20 GOTO 10\r")},
      {"notes.txt", nullptr, 0, 0, 0, textBytes("10 REM NOTES\n20 DATA 1,2:PRINT\n")},
      {"data.dat", nullptr, 0, 0, 0, textBytes("1,2,3\r\"A\",\"B\"\r")},
      {"pic.gra", nullptr, 0, 0, 0, TestPattern(40, 3)},
      {"code.bin", SaveRawFile, 2, 0x4000, 0x4002, TestPattern(300, 5)},
      {"prog.cas", SaveCASFile, 0, 0, 0, kTestProgram},
      {"code.c10", SaveCASFile, 2, 0x3000, 0x3010, TestPattern(20, 9)},
      {"table.ary", SaveCASFile, 4, 0, 0, TestPattern(12, 11)},
      {"data.wav", SaveAudioFile, 1, 0, 0, textBytes("1,2\r")},
      {"code.aif", SaveAudioFile, 2, 0x5000, 0x5000, TestPattern(3, 13)},
  };
}

struct World {
  fs::path a, b;                            // the served folders' host paths
  Directory aDir, bDir;                     // and as the program names them (for this input)
  std::map<std::string, Bytes> aFiles;      // what "a" holds when put back
  Bytes lockedFile;                         // "b"'s one file
  struct timespec aTime, bTime;             // the folders' change times after the last put-back
};

Bytes readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path &path, const Bytes &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
  if (!out)
    FuzzFinding("cannot put a served file back");
}

struct timespec changeTime(const fs::path &path) {
  struct stat st = {};
  stat(path.c_str(), &st);
  return st.st_mtim;
}

bool sameTime(const struct timespec &x, const struct timespec &y) {
  return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec;
}

// Empties a folder and writes its files again.
void putBack(const fs::path &folder, const std::map<std::string, Bytes> &files) {
  std::error_code ec;
  for (const auto &entry : fs::directory_iterator(folder, ec))
    fs::remove_all(entry.path(), ec);
  for (const auto &[name, bytes] : files)
    writeFile(folder / name, bytes);
  fs::create_directory(folder / "sub", ec);
}

World &world() {
  static World *w = [] {
    auto *out = new World();
    RemountFuzzVolume();
    out->aDir = FuzzServedFolder("a");
    out->bDir = FuzzServedFolder("b");
    out->a = FuzzFolder().hostPath("a");
    out->b = FuzzFolder().hostPath("b");
    for (const Fixture &f : fixtures()) {
      FileSpec spec = {};
      spec.directory = out->aDir;
      std::strcpy(spec.name, f.name);
      if (!f.saver) {
        writeFile(out->a / f.name, f.bytes);
      } else {
        FCB fcb = {};
        fcb.file = spec;
        fcb.data = AllocHandleWithData(nullptr, f.bytes.data(), int32_t(f.bytes.size()));
        uint16_t sizeOrLoad = f.fileType == 2 ? f.load : uint16_t(f.bytes.size());
        if (!fcb.data || f.saver(&fcb, f.fileType, 0, sizeOrLoad, f.exec) != noErr)
          FuzzFinding("cannot make a served file");
        CloseFCB(&fcb);
      }
      out->aFiles[f.name] = readFile(out->a / f.name);
    }
    out->lockedFile = textBytes("10 END\r");
    putBack(out->a, out->aFiles);
    putBack(out->b, {{"locked.bas", out->lockedFile}});
    out->aTime = changeTime(out->a);
    out->bTime = changeTime(out->b);
    return out;
  }();
  return *w;
}

// Puts a folder back when anything was made, replaced or removed in it.
void restore(World &w) {
  if (!sameTime(changeTime(w.a), w.aTime)) {
    putBack(w.a, w.aFiles);
    w.aTime = changeTime(w.a);
  }
  if (!sameTime(changeTime(w.b), w.bTime)) {
    putBack(w.b, {{"locked.bas", w.lockedFile}});
    w.bTime = changeTime(w.b);
  }
}

// --- The host -------------------------------------------------------------------------------

// VX_FUZZ_LOG=1 shows the activity log on the standard error (to look at an input).
const bool gShowLog = std::getenv("VX_FUZZ_LOG") != nullptr;

void logText(void *, const char *text) {
  if (std::strlen(text) > size_t(kMaxLogTextLength))
    FuzzFinding("a log text longer than 255 characters");
  if (gShowLog)
    std::fputs(text, stderr);
}
void recordPrinterChar(void *, int8_t) {}
void invalDirectoryList(void *) {}

const ServerHostProcs kHostProcs = {
    logText,            // logText
    recordPrinterChar,  // recordPrinterChar
    invalDirectoryList, // invalDirectoryList
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1)
    return 0;
  World &w = world();
  LiveBlockCheck check;
  // Now and then a fresh volume forgets the names that inputs made.
  if (RemountFuzzVolume()) {
    w.aDir = FuzzServedFolder("a");
    w.bDir = FuzzServedFolder("b");
  }
  DirPathList *list = CreateDirPathList();
  if (!list)
    FuzzFinding("no memory for the list");
  FuzzServe(list, w.aDir, false);
  FuzzServe(list, w.bDir, true);

  // The engine record is large (16 FCBs of a block each): not on the stack.
  static ServerEngine engine;
  InitServerEngine(&engine, &kHostProcs, nullptr, list);
  engine.printerSaveFlag = (data[0] >> 5) & 1;
  MemoryLineLoad(data + 1, size - 1, (data[0] & 1) ? MemoryLineEnd::kHangUp : MemoryLineEnd::kTimeOut,
                 (data[0] >> 1) & 0x0F);
  if (PortOpen(kMemoryLinePortName, kClientLineSpeed, &engine.port) != noErr)
    FuzzFinding("the line does not open");
  // A poll leaves the rest of a busy line to the next one; a client whose
  // request got no reply goes on with its next message.
  for (int polls = 0; MemoryLineWaiting() > 0 || MemoryLineNextMessage(); ++polls) {
    if (polls > 100000)
      FuzzFinding("the request loop stops reading the line");
    PollRequests(&engine);
  }
  // The line after the client's last byte: quiet, or failing for good.
  PollRequests(&engine);
  PollRequests(&engine);
  CloseAllFCBs(&engine);
  PortClose(&engine.port);
  if (MemoryLineIsOpen())
    FuzzFinding("the port stays open");
  DestroyDirPathList(list);
  DisposeDirItems(&engine); // the listing outlives a poll, not the engine

  std::error_code ec;
  size_t entries = 0;
  for (const auto &entry : fs::directory_iterator(FuzzFolder().hostPath(), ec)) {
    std::string name = entry.path().filename().string();
    if (name != "a" && name != "b")
      FuzzFinding("the client made a file outside the served folders");
    ++entries;
  }
  if (entries != 2)
    FuzzFinding("a served folder went away");
  restore(w);
  return 0;
}
