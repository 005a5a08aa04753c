// SettingsTest.cpp - the settings file's bytes, read and written in a
// temporary folder, in both programs.
#include "app/Settings.h"

#include "foundation/Streams.h"
#include "server/DirPaths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The platform's full path of a host folder, made without the code under
// test: an HFS path on the stand-in's "Disk" (the host's "/"), a drive path
// on Windows; both end in their separator.
std::string platformPath(const fs::path &host) {
  // The weak form accepts a path whose last parts don't exist, so the path of a folder that was
  // never made can be written into a file too. With the error code passed, a failure gives an
  // empty path and throws nothing.
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(host, ec);
#if VX_MAC
  // For example, /tmp/x becomes Disk/tmp/x/ and then Disk:tmp:x: once the slashes are replaced.
  std::string text = "Disk" + canonical.generic_string() + "/";
  std::replace(text.begin(), text.end(), '/', ':');
  return text;
#else
  return canonical.string() + "\\";
#endif
}

// Writes a two-byte length, high byte first, then the characters without a terminator. A text of
// 300 characters starts with the bytes 1 and 44. An empty text would be just two zero bytes, the
// same as the end mark.
void appendString(Bytes &bytes, const std::string &text) {
  bytes.push_back(uint8_t(text.size() >> 8));
  bytes.push_back(uint8_t(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// One record as the file holds it: path, name, flag count and flags.
void appendRecord(Bytes &bytes, const std::string &path, const std::string &name,
                  const Bytes &flags) {
  // The record takes 2 + path + 2 + name + 1 + flags bytes. The count is a single byte, so at most
  // 255 flags fit.
  appendString(bytes, path);
  appendString(bytes, name);
  bytes.push_back(uint8_t(flags.size()));
  bytes.insert(bytes.end(), flags.begin(), flags.end());
}

// The saved files are compared byte for byte, so this also fixes what the writer puts in its first
// 32 bytes.
Bytes header() { return Bytes(32, 0); }

// A copy of what a test checks in one record, usable after the list itself is destroyed.
struct Entry {
  std::string name;
  bool locked;
  bool valid;
};

class SettingsFile : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    list = CreateDirPathList();
    ASSERT_NE(list, nullptr);
    target = folder.spec("Tolvane Server Settings");
  }
  void TearDown() override {
    DestroyDirPathList(list);
    // Still null in tests that only save, so the fixture relies on a null list being accepted
    // here.
    DestroyDirPathList(loaded);
  }

  // A sub-folder of the temporary folder, made on the host.
  Directory subfolder(const std::string &name) {
    fs::create_directories(folder.hostPath(name));
    FileSpec spec = folder.spec(name);
    Directory dir = {};
    // An ASSERT needs a function that returns void, so a failure here is recorded and the test
    // goes on with the empty directory.
    EXPECT_TRUE(FolderSpecToDirectory(&spec, &dir)) << name;
    return dir;
  }
  std::string pathOf(const std::string &name) const { return platformPath(folder.hostPath(name)); }

  // New records go to the end of the list, so the order of the calls is the order expected in the
  // file. The name is copied without a length check and has to fit clientName.
  void add(const Directory &dir, const char *clientName, bool locked) {
    DirPath *p = CreateDirPath(list);
    ASSERT_NE(p, nullptr);
    p->directory = dir;
    std::strcpy(p->clientName, clientName);
    p->locked = locked ? 1 : 0;
  }

  Bytes saved() const { return folder.read("Tolvane Server Settings"); }

  // Puts the bytes in place as the settings file and reads them into a new list. The list of an
  // earlier call is destroyed first, so a test can call this in a loop. The list may hold records
  // even when an error is returned.
  VXErrorCode load(const Bytes &bytes) {
    folder.write("Tolvane Server Settings", bytes);
    DestroyDirPathList(loaded);
    loaded = nullptr;
    return LoadPathListFrom(&target, &loaded);
  }

  // Walks the list in its own order, so the result shows order and duplicates as well as contents.
  static std::vector<Entry> entries(const DirPathList *l) {
    std::vector<Entry> out;
    for (DirPath *p = FirstDirPath(l); p; p = NextDirPath(p))
      out.push_back({p->clientName, p->locked != 0, !IsDirectoryInvalid(&p->directory)});
    return out;
  }

  TempFolder folder;
  DirPathList *list = nullptr;
  DirPathList *loaded = nullptr;
  FileSpec target = {};
};

// Turns the entries into one string, such as "GONE locked invalid; HERE; ", so that a single
// comparison covers count, order, names and both states, and a failure prints them all.
std::string describe(const std::vector<Entry> &entries) {
  std::string text;
  for (const Entry &e : entries)
    text += e.name + (e.locked ? " locked" : "") + (e.valid ? "" : " invalid") + "; ";
  return text;
}

TEST_F(SettingsFile, EmptyListIsHeaderAndEndMark) {
  ASSERT_EQ(SavePathListTo(&target, list), noErr);
  Bytes expected = header();
  // The end mark is a path length of zero, which makes the smallest complete file 34 bytes long.
  expected.insert(expected.end(), {0, 0});
  EXPECT_EQ(saved(), expected);
  // Only the settings file is left: the temporary is gone.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"Tolvane Server Settings"});
}

TEST_F(SettingsFile, WritesRecordsInListOrderAndReadsThemBack) {
  Directory games = subfolder("Games"), tapes = subfolder("Old Tapes");
  // Added against both the alphabet and the order in which the folders were made, so a writer that
  // sorted the records would be caught.
  add(tapes, "TAPES", true);
  add(games, "GAMES", false);
  ASSERT_EQ(SavePathListTo(&target, list), noErr);

  Bytes expected = header();
  appendRecord(expected, pathOf("Old Tapes"), "TAPES", {1});
  appendRecord(expected, pathOf("Games"), "GAMES", {0});
  expected.insert(expected.end(), {0, 0});
  EXPECT_EQ(saved(), expected);

  ASSERT_EQ(LoadPathListFrom(&target, &loaded), noErr);
  std::vector<Entry> got = entries(loaded);
  ASSERT_EQ(got.size(), 2u) << describe(got);
  EXPECT_EQ(describe(got), "TAPES locked; GAMES; ");
  // The names alone would not show that each path led back to its own folder.
  EXPECT_TRUE(EqualDirectories(&FirstDirPath(loaded)->directory, &tapes));
  EXPECT_TRUE(EqualDirectories(&NextDirPath(FirstDirPath(loaded))->directory, &games));
}

TEST_F(SettingsFile, ReadsFirstFlagAsLockedAndSkipsTheOthers) {
  subfolder("A");
  subfolder("B");
  Bytes bytes = header();
  // The flags after the first have to be skipped by their count. Otherwise the 0 and 7 here would
  // be taken as the length of the next path, and BETA would be lost. A count of zero reads as not
  // locked.
  appendRecord(bytes, pathOf("A"), "ALPHA", {1, 0, 7});
  appendRecord(bytes, pathOf("B"), "BETA", {0, 1, 1});
  appendRecord(bytes, pathOf("A"), "NOFLAGS", {});
  bytes.insert(bytes.end(), {0, 0});
  ASSERT_EQ(load(bytes), noErr);
  EXPECT_EQ(describe(entries(loaded)), "ALPHA locked; BETA; NOFLAGS; ");
}

TEST_F(SettingsFile, KeepsNamesAsStoredButCutsThemTo31) {
  subfolder("A");
  Bytes bytes = header();
  // All 40 characters have to be consumed though only 31 are kept, or the records after it would
  // be read from the wrong place. The two equal names show that duplicates are not merged.
  std::string longName(40, 'N');
  appendRecord(bytes, pathOf("A"), longName, {0});
  appendRecord(bytes, pathOf("A"), "dup", {0});
  appendRecord(bytes, pathOf("A"), "dup", {1});
  bytes.insert(bytes.end(), {0, 0});
  ASSERT_EQ(load(bytes), noErr);
  EXPECT_EQ(describe(entries(loaded)), std::string(31, 'N') + "; dup; dup locked; ");
}

TEST_F(SettingsFile, FolderThatIsGoneIsKeptOnReadingAndLeftOutOnWriting) {
  // Only this folder is made; the one called Gone never exists.
  subfolder("Here");
  Bytes bytes = header();
  appendRecord(bytes, pathOf("Gone"), "GONE", {1});
  appendRecord(bytes, pathOf("Here"), "HERE", {0});
  bytes.insert(bytes.end(), {0, 0});
  ASSERT_EQ(load(bytes), noErr);
  EXPECT_EQ(describe(entries(loaded)), "GONE locked invalid; HERE; ");

  // Saves the list just read, so the record with the invalid folder is dropped from the file at
  // this point, not on reading.
  ASSERT_EQ(SavePathListTo(&target, loaded), noErr);
  Bytes expected = header();
  appendRecord(expected, pathOf("Here"), "HERE", {0});
  expected.insert(expected.end(), {0, 0});
  EXPECT_EQ(saved(), expected);
}

// A file cut short or damaged keeps the records read before the damage.
TEST_F(SettingsFile, DamagedFileKeepsTheRecordsBeforeTheDamage) {
  subfolder("A");
  subfolder("B");
  Bytes whole = header();
  appendRecord(whole, pathOf("A"), "ALPHA", {1});
  size_t firstEnd = whole.size();
  appendRecord(whole, pathOf("B"), "BETA", {0});
  size_t secondEnd = whole.size();
  // Offset of the second name's length field: past the first record, the two length bytes and the
  // path. Adding 3 to it cuts the file after the name's first letter.
  size_t secondName = firstEnd + 2 + pathOf("B").size();
  whole.insert(whole.end(), {0, 0});

  struct Case {
    const char *name;
    size_t length;
    const char *expected;
  };
  // Each length is the number of bytes kept of the whole file. Taking 1 off the first record
  // leaves its flag count but not the flag, and the record is not kept. Taking 2 off the second
  // removes both count and flag, though its name is complete.
  const Case cases[] = {
      {"shorter than the header", 20, ""},
      {"header only", 32, ""},
      {"in the first path's length", 33, ""},
      {"in the first path", 40, ""},
      {"before the first flag", firstEnd - 1, ""},
      {"after the first record", firstEnd, "ALPHA locked; "},
      {"in the second name", secondName + 3, "ALPHA locked; "},
      {"before the second flag count", secondEnd - 2, "ALPHA locked; "},
      {"no end mark", secondEnd, "ALPHA locked; BETA; "},
      {"half an end mark", secondEnd + 1, "ALPHA locked; BETA; "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A missing end mark is an error even when the file stops exactly between two records, yet the
    // records already read stay in the list.
    EXPECT_NE(load(Bytes(whole.begin(), whole.begin() + long(c.length))), noErr);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(describe(entries(loaded)), c.expected);
  }
  // Bytes after the end mark are not read.
  Bytes trailing = whole;
  // Read as another record, the first two bytes would announce a path of 65535 characters and the
  // load would fail.
  trailing.insert(trailing.end(), {0xFF, 0xFF, 0x12});
  EXPECT_EQ(load(trailing), noErr);
  EXPECT_EQ(describe(entries(loaded)), "ALPHA locked; BETA; ");
}

TEST_F(SettingsFile, MissingFileGivesNoList) {
  loaded = reinterpret_cast<DirPathList *>(this); // proves the call clears it
  // Unlike a damaged file, which gives an error and a list, a missing one gives an error and no
  // list at all.
  EXPECT_NE(LoadPathListFrom(&target, &loaded), noErr);
  EXPECT_EQ(loaded, nullptr);
}

TEST_F(SettingsFile, ReadingEmptiesTheListFirst) {
  subfolder("A");
  add(subfolder("B"), "OLD", false);
  Bytes bytes = header();
  appendRecord(bytes, pathOf("A"), "NEW", {0});
  bytes.insert(bytes.end(), {0, 0});
  folder.write("Tolvane Server Settings", bytes);
  Stream *in = nullptr;
  ASSERT_EQ(OpenFileStream(&target, true, &in), noErr);
  // ReadDirPaths expects the stream to stand at the first record, so the test steps over the
  // 32-byte header itself.
  ASSERT_EQ(SetStreamPosition(in, 32), noErr);
  EXPECT_EQ(ReadDirPaths(in, list), noErr);
  EXPECT_EQ(CloseAndMaybeFlushFileStream(in, false), noErr);
  EXPECT_EQ(describe(entries(list)), "NEW; ");
}

TEST_F(SettingsFile, RewritingReplacesTheOldFileWhole) {
  add(subfolder("A"), "ALPHA", false);
  add(subfolder("B"), "BETA", true);
  ASSERT_EQ(SavePathListTo(&target, list), noErr);
  Bytes longer = saved();
  // The fixture's own pointer is replaced, so TearDown destroys the new list and not the old one
  // again.
  DestroyDirPathList(list);
  list = CreateDirPathList();
  ASSERT_EQ(SavePathListTo(&target, list), noErr);
  Bytes expected = header();
  expected.insert(expected.end(), {0, 0});
  EXPECT_EQ(saved(), expected);
  // The new file is shorter, so bytes left over from the old one would show up behind the end
  // mark.
  EXPECT_LT(saved().size(), longer.size());
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"A", "B", "Tolvane Server Settings"}));
}

TEST_F(SettingsFile, NoListWritesNothing) {
  // No list counts as success but makes no file, whereas an empty list writes a header and an end
  // mark.
  EXPECT_EQ(SavePathListTo(&target, nullptr), noErr);
  EXPECT_FALSE(folder.exists("Tolvane Server Settings"));
}

} // namespace
