// ScrapWinTest.cpp - the scrap over the real Windows clipboard: text that
// another Windows process reads back and puts there, the 0 byte on the
// clipboard, text without its 0 byte, pictures and the TextEdit scrap.
//
// The other process is this test program started again with a peer role in
// its environment; it then runs only the ScrapPeer test.
#include "carbon/Scrap.h"

#include "carbon/TextEdit.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char kPeerRole[] = "VX_SCRAP_PEER";       // "read" or "write"
constexpr char kPeerText[] = "VX_SCRAP_PEER_TEXT";  // what a writer puts there
constexpr char kPeerOut[] = "VX_SCRAP_PEER_OUT";    // where a reader writes what it read

std::string env(const char *name) {
  char value[1024];
  DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n && n < sizeof value ? std::string(value, n) : std::string();
}

// Runs this program as the peer and answers its exit code (-1: not started).
int runPeer(const std::string &role, const std::string &text, const std::string &outPath) {
  char self[MAX_PATH];
  if (!GetModuleFileNameA(nullptr, self, sizeof self))
    return -1;
  SetEnvironmentVariableA(kPeerRole, role.c_str());
  SetEnvironmentVariableA(kPeerText, text.c_str());
  SetEnvironmentVariableA(kPeerOut, outPath.c_str());
  std::string command = std::string("\"") + self + "\" --gtest_filter=ScrapPeer.*";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                nullptr, &si, &pi);
  SetEnvironmentVariableA(kPeerRole, nullptr);
  if (!started)
    return -1;
  // The clipboard's owner must go on answering messages while the other
  // program reads or replaces what it holds (Wine asks the owner's thread).
  DWORD start = GetTickCount();
  while (GetTickCount() - start < 120000 &&
         MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 1000, QS_ALLINPUT) != WAIT_OBJECT_0) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  DWORD code = DWORD(-1);
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return int(code);
}

std::string tempPath(const char *name) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  return std::string(dir) + name;
}

std::string readFile(const std::string &path) {
  std::string out;
  if (FILE *f = std::fopen(path.c_str(), "rb")) {
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
      out.append(buffer, n);
    std::fclose(f);
  }
  return out;
}

// The raw CF_TEXT block on the clipboard, as another program sees it.
std::string rawClipboardText() {
  std::string out;
  for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt)
    Sleep(20);
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (const char *p = static_cast<const char *>(GlobalLock(h))) {
      out.assign(p, GlobalSize(h));
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return out;
}

// The peer's part: with no role it is skipped.
TEST(ScrapPeer, ActsAsTheOtherProgram) {
  std::string role = env(kPeerRole);
  if (role.empty())
    GTEST_SKIP() << "only run as the peer of ScrapWin";
  HWND owner = CreateWindowExA(0, "STATIC", "peer", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  bool open = false;
  for (int attempt = 0; attempt < 100 && !(open = OpenClipboard(owner)); ++attempt)
    Sleep(20);
  ASSERT_TRUE(open);
  if (role == "read") {
    std::string text;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
      const char *p = static_cast<const char *>(GlobalLock(h));
      text.assign(p, strnlen(p, GlobalSize(h)));
      GlobalUnlock(h);
    }
    FILE *f = std::fopen(env(kPeerOut).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  } else {
    // "write" puts the text with its 0 byte, "write-bare" without: then the
    // block holds exactly the characters.
    std::string text = env(kPeerText);
    size_t bytes = text.size() + (role == "write" ? 1 : 0);
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    std::memcpy(GlobalLock(block), text.data(), text.size());
    GlobalUnlock(block);
    EXPECT_NE(SetClipboardData(CF_TEXT, block), nullptr);
  }
  CloseClipboard();
}

TEST(ScrapWin, TextPutOnTheScrapIsReadByAnotherProcess) {
  ScrapRef scrap = nullptr;
  ASSERT_EQ(ClearCurrentScrap(), noErr);
  ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
  ASSERT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, 3, "abc"), noErr);
  // On the clipboard the text ends with a 0 byte; the scrap reports 3.
  std::string raw = rawClipboardText();
  ASSERT_GE(raw.size(), 4u);
  EXPECT_EQ(raw.substr(0, 4), std::string("abc\0", 4));
  Size size = 0;
  EXPECT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size), noErr);
  EXPECT_EQ(size, 3);

  std::string out = tempPath("vx-scrap-peer.txt");
  DeleteFileA(out.c_str());
  ASSERT_EQ(runPeer("read", "", out), 0);
  EXPECT_EQ(readFile(out), "abc");
  DeleteFileA(out.c_str());
}

TEST(ScrapWin, TextAnotherProcessPutsThereIsReadWithinItsSize) {
  ScrapRef before = nullptr;
  ASSERT_EQ(GetCurrentScrap(&before), noErr);
  ASSERT_EQ(runPeer("write", "from the peer", ""), 0);
  ScrapRef after = nullptr;
  ASSERT_EQ(GetCurrentScrap(&after), noErr);
  EXPECT_NE(after, before); // another program replaced the clipboard
  Size size = 0;
  ASSERT_EQ(GetScrapFlavorSize(after, kScrapFlavorTypeText, &size), noErr);
  EXPECT_EQ(size, 13);
  char buffer[32];
  std::memset(buffer, '#', sizeof buffer);
  size = sizeof buffer;
  ASSERT_EQ(GetScrapFlavorData(after, kScrapFlavorTypeText, &size, buffer), noErr);
  EXPECT_EQ(size, 13);
  EXPECT_EQ(std::string(buffer, 14), "from the peer#");

  TEInit();
  EXPECT_EQ(TEFromScrap(), noErr);
  ASSERT_EQ(TEGetScrapLength(), 13);
  EXPECT_EQ(std::string(*TEScrapHandle(), 13), "from the peer");
}

TEST(ScrapWin, ForeignTextWithoutItsZeroByteIsBoundedByItsBlock) {
  ASSERT_EQ(runPeer("write-bare", "no zero byte", ""), 0);
  ScrapRef scrap = nullptr;
  ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
  Size size = 0;
  ASSERT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size), noErr);
  // Wine writes a 0 byte over the last character of such text; either way
  // nothing beyond the block's 12 bytes is read.
  EXPECT_GE(size, 11);
  EXPECT_LE(size, 12);
  char buffer[32];
  std::memset(buffer, '#', sizeof buffer);
  Size read = sizeof buffer;
  ASSERT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypeText, &read, buffer), noErr);
  EXPECT_EQ(read, size);
  EXPECT_EQ(std::string(buffer, size_t(size)), std::string("no zero byte", size_t(size)));
  EXPECT_EQ(buffer[size], '#');
}

TEST(ScrapWin, UnlistedFlavoursAndMissingTextAreRefused) {
  constexpr ScrapFlavorType kStyles = 0x7374796C; // 'styl': no clipboard format
  ScrapRef scrap = nullptr;
  ASSERT_EQ(ClearCurrentScrap(), noErr);
  ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
  Size size = 5;
  EXPECT_EQ(GetScrapFlavorSize(scrap, kStyles, &size), 1168);
  EXPECT_EQ(size, 0);
  size = 5;
  char buffer[5];
  EXPECT_EQ(GetScrapFlavorData(scrap, kStyles, &size, buffer), 1168);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(PutScrapFlavor(scrap, kStyles, 0, 3, "abc"), 1);

  // Without text on the clipboard the TextEdit scrap keeps what it had.
  TEInit();
  ASSERT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, 4, "kept"), noErr);
  ASSERT_EQ(TEFromScrap(), noErr);
  ASSERT_EQ(ClearCurrentScrap(), noErr);
  EXPECT_EQ(TEFromScrap(), 1168);
  ASSERT_EQ(TEGetScrapLength(), 4);
  EXPECT_EQ(std::string(*TEScrapHandle(), 4), "kept");
}

TEST(ScrapWin, APictureIsACopyOfTheMetafileThatTheCallerOwns) {
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  Rectangle(dc, 0, 0, 10, 10);
  HENHMETAFILE picture = CloseEnhMetaFile(dc);
  ASSERT_NE(picture, nullptr);
  ScrapRef scrap = nullptr;
  ASSERT_EQ(ClearCurrentScrap(), noErr);
  ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
  ASSERT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypePicture, 0, sizeof picture, &picture), noErr);
  DeleteEnhMetaFile(picture); // the clipboard holds its own copy

  Size size = 0;
  ASSERT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypePicture, &size), noErr);
  EXPECT_EQ(size, Size(sizeof(HENHMETAFILE)));
  char tooSmall[2];
  size = sizeof tooSmall;
  EXPECT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypePicture, &size, tooSmall), -30591);
  HENHMETAFILE copy = nullptr;
  size = sizeof copy;
  ASSERT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypePicture, &size, &copy), noErr);
  ASSERT_NE(copy, nullptr);
  ENHMETAHEADER header = {};
  EXPECT_GT(GetEnhMetaFileHeader(copy, sizeof header, &header), 0u);
  EXPECT_TRUE(DeleteEnhMetaFile(copy));
}

} // namespace
