// SaveAndLoad.h - running the engine's savers and openers on a scratch FCB in tests.
//
// SaveWith hands bytes to a saver as the store of a received file does;
// LoadWith opens a host file with an opener and reads what its bottom
// provider delivers; FileFormatTest gives a suite one format's saver and
// opener; ReadSegmentBlocks reads a machine-code chain as the load requests
// do. The Expect... checks run the same cases against any saver and opener
// of one file format. Header-only, so that the support library needs
// nothing of the engine's library.
#pragma once

#include "foundation/Memory.h"
#include "server/Basic.h"
#include "server/FCB.h"
#include "server/Providers.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

using TestBytes = std::vector<uint8_t>;

/// n bytes that differ from their neighbours, starting at seed.
inline TestBytes TestPattern(size_t n, uint8_t seed = 1) {
  TestBytes out(n);
  for (size_t i = 0; i < n; ++i)
    out[i] = uint8_t(seed + i * 7);
  return out;
}

inline TestBytes ConcatBytes(std::initializer_list<TestBytes> parts) {
  TestBytes out;
  for (const TestBytes &p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

/// A tokenised program: 10 PRINT "HI", 20 END, and the end link.
inline const TestBytes kTestProgram = {0x80, 0x0B, 0x00, 0x0A, 0x86, ' ',  '"',  'H',  'I', '"',
                                       0x00, 0x80, 0x11, 0x00, 0x14, 0x81, 0x00, 0x00, 0x00};

/// A tokenised program as the detokeniser writes it.
inline TestBytes ProgramAsText(const TestBytes &program) {
  Handle h = AllocHandleWithData(nullptr, program.data(), int32_t(program.size()));
  EXPECT_EQ(ConvertBasicToAscii(h), noErr);
  TestBytes text(*h, *h + SizeOfHandle(h));
  MemFree(h);
  return text;
}

/// Saves bytes as spec through saver with the saver's other arguments.
inline VXErrorCode SaveWith(FileSaverProc saver, const FileSpec &spec, uint8_t fileType,
                            uint8_t append, uint16_t sizeOrLoad, uint16_t exec,
                            std::span<const uint8_t> bytes) {
  FCB fcb = {};
  fcb.file = spec;
  fcb.data = AllocHandleWithData(nullptr, bytes.data(), int32_t(bytes.size()));
  if (!fcb.data)
    return kStatusNoMemory;
  VXErrorCode err = saver(&fcb, fileType, append, sizeOrLoad, exec);
  CloseFCB(&fcb);
  return err;
}

struct LoadResult {
  VXErrorCode openStatus; // the opener's status
  VXErrorCode readStatus; // the status that ended the reading: the end of file when all went well
  FileKind kind;          // the kind the opener reported
  std::vector<uint8_t> data; // every byte the provider delivered
  std::vector<int32_t> gets; // bytes delivered by each get of up to 1024 bytes
};

/// Opens spec with opener and reads its provider to the end in gets of up to
/// 1024 bytes (bounded, so a provider that never ends fails the read).
inline LoadResult LoadWith(FileOpenerProc opener, const FileSpec &spec) {
  LoadResult result = {noErr, noErr, 0, {}, {}};
  FCB fcb = {};
  fcb.file = spec;
  result.openStatus = opener(&fcb.file, &fcb, &result.kind);
  if (result.openStatus == noErr) {
    result.readStatus = -9998; // never ended
    uint8_t buffer[kBlockSize];
    for (int guard = 0; guard < 100000; ++guard) {
      int32_t got = 0;
      VXErrorCode err = fcb.provider->get(fcb.provider, buffer, kBlockSize, &got);
      if (err != noErr) {
        result.readStatus = got == 0 ? err : -9999; // an end or an error carries no bytes
        break;
      }
      result.gets.push_back(got);
      result.data.insert(result.data.end(), buffer, buffer + got);
    }
  }
  CloseFCB(&fcb);
  return result;
}

/// A scratch folder and the saver and opener of one file format: save()
/// hands the saver the data's size, or for a data file (type 2) the given
/// load address, and load() reads a file back with the opener.
class FileFormatTest : public testing::Test {
protected:
  FileFormatTest(FileSaverProc saver, FileOpenerProc opener) : saver_(saver), opener_(opener) {}

  void SetUp() override { ASSERT_TRUE(folder.ok()); }

  VXErrorCode save(const char *name, uint8_t fileType, const TestBytes &data, uint8_t append = 0,
                   uint16_t load = 0, uint16_t exec = 0) {
    return SaveWith(saver_, folder.spec(name), fileType, append,
                    fileType == 2 ? load : uint16_t(data.size()), exec, data);
  }
  LoadResult load(const char *name) { return LoadWith(opener_, folder.spec(name)); }

  TempFolder folder;

private:
  FileSaverProc saver_;
  FileOpenerProc opener_;
};

struct SegmentBlock {
  uint16_t address; // the block's load address
  int32_t size;     // its bytes
  bool operator==(const SegmentBlock &) const = default;
};

/// Opens spec with opener, puts the block cutter and the segment reader
/// above it, and reads block after block as the load requests do, up to the
/// final block of size 0, whose address (the exec address) ends the list.
/// Returns the status that ended the reading.
inline VXErrorCode ReadSegmentBlocks(FileOpenerProc opener, const FileSpec &spec,
                                     std::vector<SegmentBlock> *blocks,
                                     std::vector<uint8_t> *data) {
  FCB fcb = {};
  fcb.file = spec;
  FileKind kind = 0;
  VXErrorCode err = opener(&fcb.file, &fcb, &kind);
  if (err == noErr)
    err = AttachBlockProvider(&fcb, kBlockSize);
  if (err == noErr)
    err = AttachSegFileProvider(&fcb);
  for (int guard = 0; err == noErr && guard < 1000; ++guard) {
    int32_t got = 0;
    err = fcb.provider->get(fcb.provider, fcb.buffer, kBlockSize, &got);
    if (err != noErr && err != kStatusEndOfFile)
      break;
    blocks->push_back({fcb.next, got});
    data->insert(data->end(), fcb.buffer, fcb.buffer + got);
    fcb.next = uint16_t(fcb.next + got);
    if (got == 0)
      break;
  }
  CloseFCB(&fcb);
  return err == kStatusEndOfFile ? noErr : err;
}

struct RoundTripCase {
  const char *name;   // the host file's name; its extension picks the format
  uint8_t fileType;   // as the saver receives it
  TestBytes data;     // the received data
  FileKind kind;      // what the opener must report
  TestBytes readBack; // what the opener's provider must deliver
};

/// Saves each case's data in folder with saver (sizeOrLoad = the data's size)
/// and expects opener to read it back with its kind.
inline void ExpectSavedFilesReadBack(FileSaverProc saver, FileOpenerProc opener,
                                     const TempFolder &folder,
                                     std::span<const RoundTripCase> cases) {
  for (const RoundTripCase &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(
        SaveWith(saver, folder.spec(c.name), c.fileType, 0, uint16_t(c.data.size()), 0, c.data),
        noErr);
    LoadResult r = LoadWith(opener, folder.spec(c.name));
    ASSERT_EQ(r.openStatus, noErr);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.readStatus, kStatusEndOfFile);
    EXPECT_EQ(r.data, c.readBack);
  }
}

/// Saves a data file name in folder, then appends to it while the n-th
/// allocation fails, n = 1, 2, ... until the append succeeds: every failed
/// append leaves the file as it was, no temporary file and no leak.
inline void ExpectAppendSurvivesEveryAllocationFailure(FileSaverProc saver, FileOpenerProc opener,
                                                       const TempFolder &folder, const char *name) {
  const TestBytes first = TestPattern(100), added = TestPattern(10, 50);
  ASSERT_EQ(SaveWith(saver, folder.spec(name), 1, 0, 100, 0, first), noErr);
  const TestBytes before = folder.read(name);
  int64_t live = CountLiveAllocations();
  VXErrorCode err = noErr;
  int n = 1;
  for (; n < 500; ++n) {
    SetAllocFailure(n, false);
    err = SaveWith(saver, folder.spec(name), 1, 1, 10, 0, added);
    SetAllocFailure(0, false);
    if (err == noErr)
      break;
    SCOPED_TRACE(testing::Message() << "allocation " << n << " failed");
    EXPECT_EQ(folder.read(name), before);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{name}));
    EXPECT_EQ(CountLiveAllocations(), live);
  }
  EXPECT_EQ(err, noErr);
  EXPECT_GT(n, 1); // some allocation did fail on the way
  EXPECT_EQ(LoadWith(opener, folder.spec(name)).data, ConcatBytes({first, added}));
}
