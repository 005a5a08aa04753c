// FilesIndexWinTest.cpp - the Windows files layer's index of folder names:
// once a folder has been read, its names are found ignoring case and in the
// folder's own spelling, and every change to it, made through the files
// layer or by anyone else, is seen by the next call, also when the changes
// overflow the notifications or the folder itself goes away.
#include "foundation/FilesIndex.h"

#include "foundation/Files.h"
#include "foundation/FilesTest.h"
#include "foundation/Memory.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

namespace {

namespace fs = std::filesystem;

// Whether the files layer finds a name, and as what.
struct Found {
  bool exists;
  bool isFolder;
  std::string hostName; // the folder's own spelling; empty when not found
  bool operator==(const Found &) const = default;
};

class FilesIndex : public ::testing::Test {
protected:
  void SetUp() override {
    InitMemoryManager(0, 0);
    ASSERT_TRUE(folder.ok());
    ForgetFilesIndex();
  }
  void TearDown() override { ForgetFilesIndex(); }

  Found find(const char *name) const {
    FileSpec spec = folder.spec(name);
    Found found = {false, false, {}};
    found.exists = VXFileExists(&spec, &found.isFolder);
    char host[kFileSpecNameSize];
    if (GetHostItemName(&spec, host))
      found.hostName = host;
    return found;
  }

  // The folder's names as a listing walks them, sorted.
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    auto collect = [](const FileSpec *spec, bool isFolder, bool, const void *, void *data) {
      static_cast<std::vector<std::string> *>(data)->push_back(std::string(spec->name) +
                                                               (isFolder ? "/" : ""));
      return true;
    };
    EXPECT_EQ(EnumFileNames(&folder.directory(), collect, &names), noErr);
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder folder;
};

const Found kMissing = {false, false, {}};

Found file(const char *hostName) { return {true, false, hostName}; }
Found folderNamed(const char *hostName) { return {true, true, hostName}; }

TEST_F(FilesIndex, NamesAreFoundIgnoringCaseInTheFoldersSpelling) {
  folder.write("ReadMe.Txt", "text");
  fs::create_directory(folder.hostPath("Games"));
  static const struct {
    const char *asked;
    Found expected;
  } kCases[] = {
      {"ReadMe.Txt", file("ReadMe.Txt")},  {"README.TXT", file("ReadMe.Txt")},
      {"readme.txt", file("ReadMe.Txt")},  {"GAMES", folderNamed("Games")},
      {"ReadMe", kMissing},                {"ReadMe.Txt2", kMissing},
  };
  int reads = CountFilesIndexReads();
  for (int pass = 0; pass < 2; ++pass) // reading the folder, then from its index
    for (const auto &c : kCases) {
      SCOPED_TRACE(c.asked);
      EXPECT_EQ(find(c.asked), c.expected);
    }
  EXPECT_EQ(CountFilesIndexReads(), reads + 1) << "the folder was read more than once";
  EXPECT_EQ(listed(), (std::vector<std::string>{"Games/", "ReadMe.Txt"}));
}

TEST_F(FilesIndex, NamesTheSystemReadsItsOwnWayAreLeftToIt) {
  folder.write("Notes.txt", "text");
  ASSERT_EQ(find("NOTES.TXT"), file("Notes.txt"));
  // The system drops trailing dots and blanks.
  FileSpec dotted = folder.spec("notes.txt.");
  EXPECT_TRUE(VXFileExists(&dotted, nullptr));
  FileSpec wildcard = folder.spec("Note?.txt");
  EXPECT_FALSE(VXFileExists(&wildcard, nullptr));
}

TEST_F(FilesIndex, ChangesMadeByOthersAreSeenByTheNextCall) {
  folder.write("First.bas", "1");
  folder.write("Kind.bas", "2");
  ASSERT_EQ(find("FIRST.BAS"), file("First.bas"));

  // Each step changes the folder with the system's calls, not the files
  // layer's, and is checked at once.
  folder.write("Second.BAS", "3");
  EXPECT_EQ(find("second.bas"), file("Second.BAS"));
  fs::remove(folder.hostPath("First.bas"));
  EXPECT_EQ(find("FIRST.BAS"), kMissing);
  fs::remove(folder.hostPath("Kind.bas"));
  fs::create_directory(folder.hostPath("Kind.bas"));
  EXPECT_EQ(find("kind.bas"), folderNamed("Kind.bas"));
  fs::rename(folder.hostPath("Second.BAS"), folder.hostPath("Third.bas"));
  EXPECT_EQ(find("SECOND.BAS"), kMissing);
  EXPECT_EQ(find("THIRD.BAS"), file("Third.bas"));
  fs::remove(folder.hostPath("Kind.bas"));
  folder.write("KIND.bas", "4");
  EXPECT_EQ(find("kind.bas"), file("KIND.bas"));
  EXPECT_EQ(listed(), (std::vector<std::string>{"KIND.bas", "Third.bas"}));
}

TEST_F(FilesIndex, TheFilesLayersOwnChangesAreSeenAtOnce) {
  ASSERT_EQ(find("NEW.DAT"), kMissing);
  FileSpec made = folder.spec("New.dat");
  ASSERT_EQ(CreateDataFile(&made, nullptr, "TEXT", true), noErr);
  EXPECT_EQ(find("NEW.DAT"), file("New.dat"));
  // Made again in another case: the system keeps the first spelling.
  FileSpec again = folder.spec("NEW.DAT");
  ASSERT_EQ(CreateDataFile(&again, nullptr, "TEXT", true), noErr);
  EXPECT_EQ(listed(), std::vector<std::string>{"New.dat"});

  FileSpec temp;
  ASSERT_EQ(MakeTemporaryFileSpec(&made, &temp), noErr);
  ASSERT_EQ(CreateDataFile(&temp, nullptr, nullptr, true), noErr);
  EXPECT_EQ(find(temp.name), file(temp.name));
  ASSERT_EQ(ReplaceDataFile(&temp, &made), noErr);
  EXPECT_EQ(find(temp.name), kMissing);
  EXPECT_EQ(find("new.dat"), file("New.dat"));

  FileSpec sub = folder.spec("Sub");
  ASSERT_EQ(VXCreateDirectory(&sub), noErr);
  EXPECT_EQ(find("SUB"), folderNamed("Sub"));
  ASSERT_EQ(DeleteDataFile(&made), noErr);
  EXPECT_EQ(find("NEW.DAT"), kMissing);
  EXPECT_EQ(listed(), std::vector<std::string>{"Sub/"});
}

TEST_F(FilesIndex, AFolderWhoseChangesOverflowIsReadAgain) {
  ASSERT_EQ(listed(), std::vector<std::string>{});
  int reads = CountFilesIndexReads();
  // Far more changes than one batch of notifications holds.
  std::string padding(120, 'x');
  char name[200];
  for (int i = 0; i < 2000; ++i) {
    std::snprintf(name, sizeof name, "File%04d-%s.dat", i, padding.c_str());
    folder.write(name, "");
  }
  char asked[200];
  std::snprintf(asked, sizeof asked, "FILE1999-%s.DAT", padding.c_str());
  EXPECT_EQ(find(asked), file(name));
  EXPECT_EQ(listed().size(), 2000u);
  // Wine reports the overflow, and the folder is read once more.
  EXPECT_EQ(CountFilesIndexReads(), reads + 1);
}

TEST_F(FilesIndex, AFolderThatWentAwayIsReadAgainWhenItIsBack) {
  fs::path sub = folder.hostPath("Sub");
  fs::create_directory(sub);
  folder.write("Sub/Old.txt", "old");
  FileSpec inSub;
  ASSERT_EQ(PathNameToFileSpec(nullptr, (sub.string() + "\\OLD.TXT").c_str(), &inSub), 1);
  ASSERT_TRUE(VXFileExists(&inSub, nullptr));

  fs::remove_all(sub);
  EXPECT_FALSE(VXFileExists(&inSub, nullptr));
  fs::create_directory(sub);
  folder.write("Sub/New.txt", "new");
  EXPECT_FALSE(VXFileExists(&inSub, nullptr));
  std::strcpy(inSub.name, "NEW.TXT");
  char host[kFileSpecNameSize];
  ASSERT_TRUE(GetHostItemName(&inSub, host));
  EXPECT_STREQ(host, "New.txt");

  // Gone and made again between two calls: the new folder is read, and
  // then followed.
  fs::remove_all(sub);
  fs::create_directory(sub);
  folder.write("Sub/Third.txt", "3");
  EXPECT_FALSE(VXFileExists(&inSub, nullptr));
  std::strcpy(inSub.name, "THIRD.TXT");
  ASSERT_TRUE(GetHostItemName(&inSub, host));
  EXPECT_STREQ(host, "Third.txt");
  folder.write("Sub/Fourth.txt", "4");
  std::strcpy(inSub.name, "fourth.txt");
  ASSERT_TRUE(GetHostItemName(&inSub, host));
  EXPECT_STREQ(host, "Fourth.txt");
}

} // namespace
