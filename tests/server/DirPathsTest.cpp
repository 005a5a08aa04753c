// DirPathsTest.cpp - served directories, their client names, and the
// translation of client paths into host FileSpec records.
#include "server/DirPaths.h"

#include "foundation/Memory.h"
#include "tests/server/HostPathText.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(ClientNameChars, AcceptsExactlyTheListedCharacters) {
  std::string accepted;
  // Covers all 256 byte values, so the expected string is the complete set in ascending order. A
  // character accepted or refused by mistake changes it.
  for (uint16_t ch = 0; ch < 0x100; ++ch)
    if (IsValidClientNameChar(ch))
      accepted.push_back(char(ch));
  EXPECT_EQ(accepted, "\x08 !#$%&'()+,-0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ^"
                      "abcdefghijklmnopqrstuvwxyz");
  // The argument is 16 bits wide; cutting it to a byte would turn 0x141 into 0x41 and accept it.
  EXPECT_FALSE(IsValidClientNameChar(0x141)); // 'A' plus 0x100 is no letter
}

// A served-directory list over sub-folders of a temporary folder.
class ServedFolders : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    list = CreateDirPathList();
    ASSERT_NE(list, nullptr);
  }
  void TearDown() override { DestroyDirPathList(list); }

  Directory subfolder(const std::string &name) {
    // Does nothing for a folder that exists, so asking for the same name twice yields the same
    // directory.
    std::filesystem::create_directories(folder.hostPath(name));
    FileSpec spec = folder.spec(name);
    Directory dir = {};
    EXPECT_TRUE(FolderSpecToDirectory(&spec, &dir)) << name;
    return dir;
  }

  DirPath *add(const Directory &dir, bool locked = false) {
    DirPath *path = CreateDirPath(nullptr);
    path->directory = dir;
    path->locked = locked ? 1 : 0;
    // Returns the record that is in the list, which for a folder already served is the earlier
    // one. Callers must use this result, not the record created here.
    return AddPathToList(path, list);
  }

  DirPath *add(const std::string &name, bool locked = false) { return add(subfolder(name), locked); }

  // Lists the names from front to back; the front record is the current directory.
  std::vector<std::string> clientNames() const {
    std::vector<std::string> names;
    for (DirPath *p = FirstDirPath(list); p; p = NextDirPath(p))
      names.push_back(p->clientName);
    return names;
  }

  TempFolder folder;
  DirPathList *list = nullptr;
};

TEST_F(ServedFolders, ClientNamesComeFromTheFolderNames) {
  // Characters outside the allowed set are dropped, letters become upper case, and the name ends
  // at the first space after its start. Leading spaces do not count. The long case is cut to 31
  // characters: 26 letters and 5 digits.
  static const struct {
    const char *folder;
    const char *clientName;
  } kCases[] = {
      {"My Games (old)", "MY"},
      {"Work", "WORK"},
      {"  ~~lead  and more", "LEAD"},
      {"[x]_y.z", "XYZ"},
      {"abcdefghijklmnopqrstuvwxyz0123456789ABCD", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
      {"semi;colon@at", "SEMI;COLON@AT"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.folder);
    DirPath *path = add(c.folder);
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path->clientName, c.clientName);
  }
}

TEST_F(ServedFolders, ClashingNamesBecomeNumbered) {
  add("Games");
  add("games 2");
  add("GAMES (copy)");
  add("~~~");
  add("___");
  // Clashing names are numbered from D1 up. A name with no usable character takes D0, so the
  // second such folder finds D0, D1 and D2 in use and becomes D3.
  EXPECT_EQ(clientNames(), (std::vector<std::string>{"GAMES", "D1", "D2", "D0", "D3"}));
}

TEST_F(ServedFolders, AFolderIsServedOnce) {
  DirPath *first = add("Games");
  DirPath *again = add("Games");
  EXPECT_EQ(again, first);
  EXPECT_EQ(clientNames(), (std::vector<std::string>{"GAMES"}));
}

TEST_F(ServedFolders, FindsClientNamesIgnoringCase) {
  DirPath *games = add("Games");
  DirPath *work = add("Work");
  EXPECT_EQ(FindDirectory(list, "games"), games);
  EXPECT_EQ(FindDirectory(list, "WoRk"), work);
  // A mere prefix is no match, and neither is an empty name.
  EXPECT_EQ(FindDirectory(list, "GAME"), nullptr);
  EXPECT_EQ(FindDirectory(list, ""), nullptr);
}

TEST_F(ServedFolders, MovingToTheFrontChangesTheCurrentDirectory) {
  add("One");
  add("Two");
  DirPath *three = add("Three");
  MoveDirPathToFront(list, three);
  EXPECT_EQ(clientNames(), (std::vector<std::string>{"THREE", "ONE", "TWO"}));
  // Moving the record that is already in front must leave the links intact; a mistake here could
  // lose the rest of the list or make it circular.
  MoveDirPathToFront(list, three);
  EXPECT_EQ(clientNames(), (std::vector<std::string>{"THREE", "ONE", "TWO"}));
}

TEST_F(ServedFolders, ClientPathsNameFilesOfServedFolders) {
  Directory current = subfolder("Current");
  Directory games = subfolder("Games");
  // The first folder added is the current one and serves paths without a slash. Only the second is
  // locked, so the locked flag also tells which folder was chosen.
  add(current);
  add(games, true);
  static const struct {
    const char *path;
    bool ok;
    bool inGames;
    const char *name;
  } kCases[] = {
      {"PROG", true, false, "PROG"},
      {"prog.bas", true, false, "prog.bas"},
      {"games/X.CAS", true, true, "X.CAS"},
      {"GAMES/a.b.c", true, true, "a.b.c"},
      {"x..y", true, false, "x..y"},
      {"COM10", true, false, "COM10"},
      {"CONSOLE.TXT", true, false, "CONSOLE.TXT"},
      {"LPT0", true, false, "LPT0"},
      {"nope/X", false, false, ""},
      {"games/", false, false, ""},
      {"", false, false, ""},
      {"a/games/x", false, false, ""},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.path);
    FileSpec spec;
    // Starts at a value that is neither 0 nor 1, so the checks notice if the call leaves it
    // unwritten, on failure as well.
    uint8_t locked = 9;
    ASSERT_EQ(BuildFileSpec(c.path, list, &spec, &locked), c.ok);
    EXPECT_STREQ(spec.name, c.name);
    if (!c.ok) {
      EXPECT_EQ(locked, 0);
      continue;
    }
    EXPECT_TRUE(EqualDirectories(&spec.directory, c.inGames ? &games : &current));
    EXPECT_EQ(locked, c.inGames ? 1 : 0);
  }
}

TEST_F(ServedFolders, ClientNamesNeverLeaveTheirFolder) {
  add("Current");
  add("Games");
  // Covers names of dots and spaces, backslashes, colons, control characters and the Windows
  // device names, which stay reserved with an extension, a trailing space or in any case. A colon
  // is allowed in a client name for a folder but not in a file name.
  static const char *const kRefused[] = {
      ".",         "..",        "...",       ". .",      "games/..",   "games/.",
      "a\\b",      "..\\x",     "\\x",       "C:x",      "c:",         "x:y",
      "games/x:y", "CON",       "con.txt",   "Con.tar.gz", "PRN",      "aux",
      "NUL ",      "nul .bas",  "COM1",      "com9.dat", "LPT1",       "lpt9.bas",
      "CONIN$",    "conout$",   "\x01x",     "x\ty",     "x\x7f",      "games/\x1b",
  };
  for (const char *path : kRefused) {
    // Prints the path with escapes, so control characters stay readable in a failure message.
    SCOPED_TRACE(testing::PrintToString(std::string(path)));
    FileSpec spec;
    EXPECT_FALSE(BuildFileSpec(path, list, &spec, nullptr));
    // Refusal also clears the name, so a caller that overlooks the result is not left with a
    // usable file name.
    EXPECT_STREQ(spec.name, "");
  }
}

TEST_F(ServedFolders, LongPathsAreBounded) {
  add("Current");
  FileSpec spec;
  // 255 characters must fit whole, so spec.name needs room for 256 bytes with the terminator.
  std::string longest(255, 'x');
  EXPECT_TRUE(BuildFileSpec(longest.c_str(), list, &spec, nullptr));
  EXPECT_EQ(std::string(spec.name), longest);
  std::string tooLong(300, 'x');
  EXPECT_FALSE(BuildFileSpec(tooLong.c_str(), list, &spec, nullptr));
}

TEST_F(ServedFolders, NoServedOrValidFolderNamesNoFile) {
  FileSpec spec;
  EXPECT_FALSE(BuildFileSpec("PROG", list, &spec, nullptr));
  // Created straight in the list, without AddPathToList, so it gets no folder and its client name
  // is set by hand. Finding the name is then not enough: the directory itself must be usable, both
  // as the current one and when named.
  DirPath *gone = CreateDirPath(list); // a directory whose folder is unknown
  std::strcpy(gone->clientName, "GONE");
  EXPECT_FALSE(BuildFileSpec("PROG", list, &spec, nullptr));
  EXPECT_FALSE(BuildFileSpec("gone/PROG", list, &spec, nullptr));
}

TEST_F(ServedFolders, HostPathTextsAreTheFileSystemsOwn) {
  Directory dir = subfolder("Games");
  const std::string expected = FolderPathText(folder, "Games");
  char text[300];
  ASSERT_TRUE(MyDirectoryToPathName(&dir, text, sizeof text));
  EXPECT_EQ(std::string(text), expected);
  // The capacity includes the terminator, so a buffer of exactly the text's length is one byte
  // short. The call must fail and leave an empty string, not a shortened path.
  EXPECT_FALSE(MyDirectoryToPathName(&dir, text, int32_t(expected.size()))); // no room for the NUL
  EXPECT_STREQ(text, "");

  FileSpec spec = {};
  spec.directory = dir;
  std::strcpy(spec.name, "PROG.BAS");
  // On Windows the directory text already ends in a separator; elsewhere one has to be put between
  // folder and file.
  const std::string file = expected + (VX_WINDOWS ? "" : "/") + "PROG.BAS";
  ASSERT_TRUE(MyGetFilePathName(&spec, text, sizeof text));
  EXPECT_EQ(std::string(text), file);
  EXPECT_FALSE(MyGetFilePathName(&spec, text, int32_t(file.size())));
  EXPECT_STREQ(text, "");

  Directory none = {};
  EXPECT_FALSE(MyDirectoryToPathName(&none, text, sizeof text));
  spec.directory = none;
  EXPECT_FALSE(MyGetFilePathName(&spec, text, sizeof text));
}

TEST(DirPathList, DestroyingTheListFreesEveryRecord) {
  int64_t before = CountLiveAllocations();
  DirPathList *list = CreateDirPathList();
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 5; ++i)
    ASSERT_NE(CreateDirPath(list), nullptr);
  // A record created without a list belongs to its creator and has to be destroyed separately;
  // destroying the list covers just the five records in it.
  DestroyDirPath(CreateDirPath(nullptr));
  DestroyDirPathList(list);
  EXPECT_EQ(CountLiveAllocations(), before);
}

} // namespace
