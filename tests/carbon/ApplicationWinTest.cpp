// ApplicationWinTest.cpp - the application shell under Wine: command-line words and switches become document requests, the command-line hand-over is bounded, and long path names resolve.
#include "win/carbon/CarbonPrivate.h"

#include "foundation/Files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Gives each test an empty event queue and a scratch folder. The folder's name contains a space,
// so every path in it needs quotes on a command line.
class ApplicationWin : public ::testing::Test {
protected:
  std::string dir;
  // Paths created by file(). TearDown deletes them before the folder, since RemoveDirectoryA takes
  // only an empty one.
  std::vector<std::string> made;

  void SetUp() override {
    VDRResetEventQueue();
    SetEventMask(everyEvent);
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // GetTempPathA ends its path with a backslash, so the name is appended directly.
    dir = std::string(temp) + "shell test";
    CreateDirectoryA(dir.c_str(), nullptr);
  }
  void TearDown() override {
    for (const std::string &p : made)
      DeleteFileA(p.c_str());
    RemoveDirectoryA(dir.c_str());
    VDRResetEventQueue();
  }
  std::string file(const char *name) {
    std::string path = dir + "\\" + name;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    // Closed at once: only the file's existence matters, and a handle opened with share mode 0
    // would keep others from opening or deleting it.
    CloseHandle(h);
    made.push_back(path);
    return path;
  }
  // The posted requests as (kind, path), oldest first.
  static std::vector<std::pair<int, std::string>> requests() {
    // Reading takes the requests off the queue, so a second call returns only what was posted
    // since. Each path is copied out of the event's element into a string.
    std::vector<std::pair<int, std::string>> out;
    EventRecord r;
    while (GetNextEvent(highLevelEventMask, &r)) {
      auto *e = reinterpret_cast<VDRAppEventElem *>(r.message);
      out.push_back({e->kind, static_cast<const char *>(VDRAppEventData(e))});
    }
    return out;
  }
};

TEST_F(ApplicationWin, OnlyTheProgramPathPostsNothing) {
  EXPECT_FALSE(VDRProcessCommandLine("C:\\program.exe", false));
  EXPECT_TRUE(requests().empty());
}

TEST_F(ApplicationWin, TheSwitchTurnsTheFollowingFilesIntoPrintRequests) {
  std::string a = file("one.txt"), b = file("two words.txt"), c = file("three.txt");
  for (const char *sw : {"-p", "-P"}) {
    SCOPED_TRACE(sw);
    // The words are separated by two spaces, one space and a tab, and the switch stands between
    // the files. The first file comes before it and keeps kind 1; the two after it get kind 2.
    std::string line = "\"C:\\program files\\app.exe\"  \"" + a + "\" " + sw + "\t\"" + b +
                       "\" \"" + c + "\"";
    EXPECT_TRUE(VDRProcessCommandLine(line.c_str(), false));
    // This also empties the queue for the second switch; otherwise that pass would find six
    // requests.
    auto got = requests();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].first, 1);
    EXPECT_EQ(got[1].first, 2);
    EXPECT_EQ(got[2].first, 2);
    EXPECT_EQ(_stricmp(got[0].second.c_str(), a.c_str()), 0) << got[0].second;
    EXPECT_EQ(_stricmp(got[1].second.c_str(), b.c_str()), 0) << "quotes keep the spaces";
    EXPECT_EQ(_stricmp(got[2].second.c_str(), c.c_str()), 0);
  }
}

TEST_F(ApplicationWin, WordsThatDoNotResolveAreSkipped) {
  std::string a = file("real.txt");
  // One word names a file that does not exist and one is no full path. The call still answers
  // true, because the word between them resolves.
  std::string line = "app.exe \"" + dir + "\\missing.txt\" \"" + a + "\" relative.txt";
  EXPECT_TRUE(VDRProcessCommandLine(line.c_str(), false));
  auto got = requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first, 1);
}

// Sends a line in pieces of 200 bytes, since a global atom holds at most 255. The first piece
// carries 0x8000 and the announced length, the last 0x4000; 450 bytes go as 200, 200 and 50. The
// length shares the word with the flags, so it must stay below 0x4000.
void sendPieces(const std::string &line, UINT firstLength) {
  for (size_t at = 0; at < line.size(); at += 200) {
    std::string piece = line.substr(at, 200);
    UINT flags = 0;
    if (at == 0)
      flags |= 0x8000 | firstLength;
    if (at + 200 >= line.size())
      flags |= 0x4000;
    ATOM atom = GlobalAddAtomA(piece.c_str());
    VDRReceiveCommandLinePiece(atom, flags);
    // The atom goes right after the call, so the receiver has to take the text out of it before
    // returning.
    GlobalDeleteAtom(atom);
  }
}

TEST_F(ApplicationWin, AForwardedCommandLineArrivesInPieces) {
  std::string a = file("forwarded.txt");
  // The padding brings the line to exactly 450 bytes: 7 for the program's name, 3 for the space
  // and the two quotes, and the path. The file name thus lies beyond the first piece.
  std::string line = "app.exe" + std::string(450 - 10 - a.size(), ' ') + " \"" + a + "\"";
  ASSERT_EQ(line.size(), 450u);
  sendPieces(line, UINT(line.size() + 4));
  auto got = requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(_stricmp(got[0].second.c_str(), a.c_str()), 0);
}

TEST_F(ApplicationWin, TheHandOverBufferKeepsToItsAnnouncedLengthAndDropsOrphans) {
  std::string a = file("bounded.txt");
  // A last piece without a first piece is dropped.
  ATOM orphan = GlobalAddAtomA(("app.exe \"" + a + "\"").c_str());
  VDRReceiveCommandLinePiece(orphan, 0x4000);
  GlobalDeleteAtom(orphan);
  EXPECT_TRUE(requests().empty());
  // A first piece that announces fewer bytes than follow: the text is cut
  // at the announced length, so the file name is never read in full.
  std::string line = "app.exe" + std::string(300, ' ') + "\"" + a + "\"";
  // Twenty bytes hold only the program's name and 13 spaces, so no document word is left.
  sendPieces(line, 20);
  EXPECT_TRUE(requests().empty());
}

TEST_F(ApplicationWin, WithoutASingleInstanceNameNoMessageIsAHandOver) {
  // The message number is 0 here, the same as WM_NULL. The wParam below has both the first and the
  // last flag set and a length of 100, so comparing the numbers alone would accept it.
  ASSERT_EQ(gVDRHandOverMessage, 0u);
  std::string a = file("null message.txt");
  HWND frame = VDRCreateFrameWindow();
  ATOM atom = GlobalAddAtomA(("app.exe \"" + a + "\"").c_str());
  // Message 0 with a hand-over's wParam is an ordinary WM_NULL.
  SendMessageA(frame, WM_NULL, (WPARAM(0xC0DE) << 16) | 0xC000 | 100, LPARAM(atom));
  GlobalDeleteAtom(atom);
  EXPECT_TRUE(requests().empty());
}

TEST_F(ApplicationWin, LongPathNamesResolveEveryComponent) {
  std::string a = file("a file with a long name.text");
  char path[320];
  std::strcpy(path, a.c_str());
  EXPECT_TRUE(VDRGetLongPathName(path, sizeof path));
  EXPECT_EQ(_stricmp(path, a.c_str()), 0) << path;
  char tooSmall[320];
  std::strcpy(tooSmall, a.c_str());
  // The same path that resolved above is refused when the buffer is said to hold only 10 bytes.
  EXPECT_FALSE(VDRGetLongPathName(tooSmall, 10));
  char missing[320] = "C:\\no such folder\\nothing.txt";
  EXPECT_FALSE(VDRGetLongPathName(missing, sizeof missing));
  char none[320] = "relative.txt";
  EXPECT_FALSE(VDRGetLongPathName(none, sizeof none));
  // The prefix includes the backslash after the share: 2 + 6 + 1 + 5 + 1 = 15. A path that ends at
  // the share has no such backslash and gives 0.
  EXPECT_EQ(VDRGetUNCPrefixLength("\\\\server\\share\\dir\\file"), 15);
  EXPECT_EQ(VDRGetUNCPrefixLength("\\\\server\\share"), 0);
  EXPECT_EQ(VDRGetUNCPrefixLength("C:\\dir"), 0);
}

TEST_F(ApplicationWin, TheApplicationInformationKeepsItsTitleWhenGivenNone) {
  VDRSetApplicationInfo("Tolvane Server", 10, CW_USEDEFAULT, CW_USEDEFAULT, 560, 340, false);
  VDRSetApplicationInfo(nullptr, 10, CW_USEDEFAULT, CW_USEDEFAULT, 560, 340, true);
  EXPECT_STREQ(VDRGetApplicationInfo().title, "Tolvane Server");
  EXPECT_EQ(VDRGetApplicationInfo().width, 560);
  // Puts an empty title and default sizes in place, so that later tests do not start with this
  // one's.
  VDRSetApplicationInfo("", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, true);
}

} // namespace
