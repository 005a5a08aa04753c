// FileDialogsWinTest.cpp - the Windows open, save and folder dialogs: filter lists, what each dialog is asked, how its answers and failures come back, and real dialogs under Wine filled in and closed as a person would.
#include "win/adapt/FileDialogsWin.h"

#include "tests/support/TempFolder.h"

#include <cderr.h>
#include <dlgs.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// --- Filter lists -------------------------------------------------------------------------------------

std::vector<std::string> piecesOf(const char *list) {
  std::vector<std::string> out;
  for (const char *p = list; *p; p += std::strlen(p) + 1)
    out.emplace_back(p);
  return out;
}

TEST(FileFilterList, SplitsPairsAndFindsTheDefaultExtension) {
  struct Case {
    const char *name;
    const char *text;
    bool built;
    std::vector<std::string> pieces;
    const char *extension;
  } cases[] = {
      {"two pairs", "Text files (*.txt)|*.txt|All files|*.*|", true,
       {"Text files (*.txt)", "*.txt", "All files", "*.*"}, "txt"},
      {"several patterns", "Recordings|*.wav;*.aif|", true, {"Recordings", "*.wav;*.aif"}, ""},
      {"no final bar", "Programs|*.bas", true, {"Programs", "*.bas"}, "bas"},
      {"description without pattern", "Programs|*.bas|Orphan|", true, {"Programs", "*.bas"}, "bas"},
      {"wildcard extension", "All files|*.*|", true, {"All files", "*.*"}, ""},
      {"a type code", "TEXT", false, {}, ""},
      {"nothing", nullptr, false, {}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    char list[256];
    char extension[16];
    std::memset(list, 'x', sizeof list);
    EXPECT_EQ(BuildFileFilterList(c.text, list, sizeof list, extension, sizeof extension), c.built);
    EXPECT_EQ(piecesOf(list), c.pieces);
    EXPECT_STREQ(extension, c.extension);
  }
}

TEST(FileFilterList, RefusesAListThatDoesNotFit) {
  char list[16];
  char extension[4];
  EXPECT_FALSE(BuildFileFilterList("Text files (*.txt)|*.txt|", list, sizeof list, extension, sizeof extension));
  EXPECT_EQ(list[0], 0);
  // An extension longer than its buffer is left out, the list is kept.
  char longList[64];
  EXPECT_TRUE(BuildFileFilterList("Cassettes|*.cassette|", longList, sizeof longList, extension, sizeof extension));
  EXPECT_STREQ(extension, "");
}

TEST(FileDialogPaths, AddsAndStripsOneBackslash) {
  char path[8] = "C:";
  DlgAddBackslash(path, sizeof path);
  EXPECT_STREQ(path, "C:\\");
  DlgAddBackslash(path, sizeof path);
  EXPECT_STREQ(path, "C:\\");
  DlgStripBackslash(path);
  EXPECT_STREQ(path, "C:");
  char full[4] = "abc";
  DlgAddBackslash(full, sizeof full); // no room
  EXPECT_STREQ(full, "abc");
}

// --- What the dialogs are asked, and their answers -----------------------------------------------------

// A dialog that answers as a script says, recording what it was asked.
struct Script {
  BOOL answer = FALSE;
  DWORD error = 0;
  std::string result;       // the result buffer's contents (may hold NULs)
  WORD fileOffset = 0;      // nFileOffset
  const char *lookedAt = nullptr; // the folder the user looked at
  OPENFILENAMEA asked = {};
  std::string defaultName;  // the result buffer as the dialog found it
  std::string filter;       // the filter list, pieces joined by "|"
  std::string title;
  int calls = 0;
};
Script gScript;

BOOL WINAPI scriptedDialog(LPOPENFILENAMEA ofn) {
  ++gScript.calls;
  gScript.asked = *ofn;
  gScript.defaultName = ofn->lpstrFile;
  gScript.title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
  gScript.filter.clear();
  for (const char *p = ofn->lpstrFilter; p && *p; p += std::strlen(p) + 1)
    gScript.filter += std::string(p) + "|";
  if (gScript.lookedAt)
    VXSetRememberedDialogFolder(gScript.lookedAt);
  if (gScript.answer) {
    std::memset(ofn->lpstrFile, 0, ofn->nMaxFile);
    std::memcpy(ofn->lpstrFile, gScript.result.data(), gScript.result.size());
    ofn->nFileOffset = gScript.fileOffset;
    ofn->nFilterIndex = 2;
  }
  return gScript.answer;
}

DWORD WINAPI scriptedError() { return gScript.error; }

const VXFileDialogCalls kScripted = {scriptedDialog, scriptedDialog, scriptedError, SHBrowseForFolderA};

struct Chosen {
  std::string folder, name, type;
  int32_t index, count;
};

VXErrorCode collect(const FileSpec *spec, int32_t index, int32_t count, void *data) {
  static_cast<std::vector<Chosen> *>(data)->push_back(
      {spec->directory.path, spec->name, spec->type, index, count});
  return noErr;
}

class ScriptedDialogs : public ::testing::Test {
protected:
  void SetUp() override {
    gScript = {};
    VXSetRememberedDialogFolder("");
    VXSetFileDialogCalls(&kScripted);
  }
  void TearDown() override {
    VXSetFileDialogCalls(nullptr);
    VXSetRememberedDialogFolder("");
  }
};

TEST_F(ScriptedDialogs, OpenAsksWithItsFlagsFilterAndBoundedDefaultName) {
  const std::string longName(3000, 'n');
  int16_t filterIndex = 0;
  FileSpec start = {};
  std::strcpy(start.directory.path, "C:\\windows");
  EXPECT_EQ(VXAskOpenFiles("Open", "Text|*.txt|All|*.*|", kVXAskStartAtSpec | kVXAskMultipleFiles, &start,
                           &filterIndex, longName.c_str(), "Go", collect, nullptr),
            VXErrorCode(995));
  EXPECT_EQ(gScript.asked.Flags, DWORD(0x881824 | OFN_ALLOWMULTISELECT));
  EXPECT_EQ(gScript.asked.nMaxFile, 2044u);
  EXPECT_EQ(gScript.defaultName, std::string(2043, 'n'));
  EXPECT_EQ(gScript.filter, "Text|*.txt|All|*.*|");
  EXPECT_STREQ(gScript.asked.lpstrDefExt, "txt");
  EXPECT_STREQ(gScript.asked.lpstrInitialDir, "C:\\windows");
  EXPECT_EQ(gScript.asked.nFilterIndex, 1u); // the caller's 0 asks for the first
  EXPECT_NE(gScript.asked.lpfnHook, nullptr);
}

TEST_F(ScriptedDialogs, ATypeCodeOpensWithoutAFilterList) {
  EXPECT_EQ(VXAskOpenFiles("Open", "TEXT", 0, nullptr, nullptr, nullptr, nullptr, collect, nullptr),
            VXErrorCode(995));
  EXPECT_EQ(gScript.asked.lpstrFilter, nullptr);
  EXPECT_EQ(gScript.asked.lpstrDefExt, nullptr);
  EXPECT_EQ(gScript.asked.Flags, DWORD(0x881824));
}

TEST_F(ScriptedDialogs, CancelIsToldApartFromAnError) {
  TempFolder looked;
  ASSERT_TRUE(looked.ok());
  struct Case {
    const char *name;
    DWORD error;
    VXErrorCode expected;
  } cases[] = {
      {"cancel", 0, 995},
      {"result too long for the buffer", FNERR_BUFFERTOOSMALL, 122},
      {"no memory", CDERR_MEMALLOCFAILURE, 8},
      {"other failure", CDERR_DIALOGFAILURE, 1359},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    gScript.error = c.error;
    gScript.lookedAt = looked.directory().path;
    FileSpec start = {};
    std::strcpy(start.directory.path, "C:\\");
    std::vector<Chosen> chosen;
    EXPECT_EQ(VXAskOpenFiles("Open", "TEXT", kVXAskStartAtSpec, &start, nullptr, nullptr, nullptr, collect, &chosen),
              c.expected);
    EXPECT_TRUE(chosen.empty());
    // The caller's spec moves to the folder last looked at.
    EXPECT_STREQ(start.directory.path, looked.directory().path);
  }
}

TEST_F(ScriptedDialogs, SeveralChosenFilesReachTheCallbackInTurn) {
  gScript.answer = TRUE;
  const char result[] = "C:\\data\0one.bas\0two.txt\0three.cas\0";
  gScript.result.assign(result, sizeof result);
  gScript.fileOffset = 8;
  std::vector<Chosen> chosen;
  int16_t filterIndex = 1;
  EXPECT_EQ(VXAskOpenFiles("Open", "TEXT", kVXAskMultipleFiles, nullptr, &filterIndex, nullptr, nullptr, collect,
                           &chosen),
            noErr);
  ASSERT_EQ(chosen.size(), 3u);
  const char *names[] = {"one.bas", "two.txt", "three.cas"};
  for (int32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(names[k]);
    EXPECT_EQ(chosen[size_t(k)].folder, "C:\\data");
    EXPECT_EQ(chosen[size_t(k)].name, names[k]);
    EXPECT_EQ(chosen[size_t(k)].index, k);
    EXPECT_EQ(chosen[size_t(k)].count, 3);
  }
  EXPECT_EQ(chosen[1].type, ".txt");
  EXPECT_EQ(filterIndex, 2); // handed back
}

TEST_F(ScriptedDialogs, OneChosenPathIsOneSpecAndACallbackAnswerStopsTheWalk) {
  gScript.answer = TRUE;
  const char result[] = "C:\\data\\game.cas\0";
  gScript.result.assign(result, sizeof result);
  gScript.fileOffset = 8;
  std::vector<Chosen> chosen;
  EXPECT_EQ(VXAskOpenFiles("Open", "TEXT", 0, nullptr, nullptr, nullptr, nullptr, collect, &chosen), noErr);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].folder, "C:\\data");
  EXPECT_EQ(chosen[0].name, "game.cas");
  EXPECT_EQ(chosen[0].index, 0);
  EXPECT_EQ(chosen[0].count, 1);

  const char several[] = "C:\\data\0a\0b\0";
  gScript.result.assign(several, sizeof several);
  auto stopAtSecond = [](const FileSpec *, int32_t index, int32_t, void *) -> VXErrorCode {
    return index == 1 ? VXErrorCode(77) : noErr;
  };
  EXPECT_EQ(VXAskOpenFiles("Open", "TEXT", kVXAskMultipleFiles, nullptr, nullptr, nullptr, nullptr, stopAtSecond,
                           nullptr),
            VXErrorCode(77));
}

TEST_F(ScriptedDialogs, OpenOneFileCopiesItIntoTheCallersSpec) {
  gScript.answer = TRUE;
  const char result[] = "C:\\data\\game.cas\0";
  gScript.result.assign(result, sizeof result);
  gScript.fileOffset = 8;
  FileSpec spec = {};
  std::strcpy(spec.directory.path, "C:\\");
  std::strcpy(spec.name, "start.cas");
  EXPECT_TRUE(VXAskFileOpen("Open", "TEXT", kVXAskDefaultName, &spec, nullptr));
  EXPECT_STREQ(spec.directory.path, "C:\\data");
  EXPECT_STREQ(spec.name, "game.cas");
  EXPECT_EQ(gScript.defaultName, "start.cas");
}

TEST_F(ScriptedDialogs, SaveAsksWithItsFlagsAndABoundedName) {
  const std::string longName(500, 's');
  FileSpec spec = {};
  int16_t filterIndex = 2;
  EXPECT_FALSE(VXAskFileSave("Save printer output:", longName.c_str(), "ttxt", "Text|*.txt|", false, &spec,
                             &filterIndex));
  EXPECT_EQ(gScript.asked.Flags, DWORD(0x80826));
  EXPECT_EQ(gScript.asked.nMaxFile, 400u);
  EXPECT_EQ(gScript.defaultName, std::string(399, 's'));
  EXPECT_EQ(gScript.title, "Save printer output");
  EXPECT_EQ(gScript.asked.nFilterIndex, 2u);
  // Without a start folder the program's folder is used and written back.
  EXPECT_NE(spec.directory.path[0], 0);

  gScript.answer = TRUE;
  const char result[] = "C:\\out\\printer.txt\0";
  gScript.result.assign(result, sizeof result);
  EXPECT_TRUE(VXAskFileSave("Save", "printer.txt", "ttxt", "Text|*.txt|", false, &spec, &filterIndex));
  EXPECT_STREQ(spec.directory.path, "C:\\out");
  EXPECT_STREQ(spec.name, "printer.txt");
  EXPECT_STREQ(spec.type, ".txt");
  EXPECT_EQ(filterIndex, 2);
}

// --- Real dialogs under Wine ----------------------------------------------------------------------------

// Closes any dialog of the test that is still open after a generous time,
// so that a dialog the hook never reached cannot hold the suite.
class DialogWatchdog {
public:
  DialogWatchdog() : thread_(GetCurrentThreadId()), watcher_([this] { watch(); }) {}
  ~DialogWatchdog() {
    done_ = true;
    watcher_.join();
  }
  bool fired() const { return fired_; }

private:
  void watch() {
    for (int k = 0; k < 600 && !done_; ++k) // 60 seconds
      Sleep(100);
    if (done_)
      return;
    fired_ = true;
    EnumThreadWindows(
        thread_,
        [](HWND hwnd, LPARAM) -> BOOL {
          PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
          return TRUE;
        },
        0);
  }
  DWORD thread_;
  std::atomic<bool> done_{false};
  std::atomic<bool> fired_{false};
  std::thread watcher_;
};

struct ReadyAnswer {
  std::string fileName; // typed into the name field, or empty
  bool cancel = false;
  std::vector<int> kinds; // the dialogs the hook saw
};

// Types the name as a person would and presses the dialog's button.
void answerDialog(HWND dialog, int kind, void *reference) {
  auto *answer = static_cast<ReadyAnswer *>(reference);
  answer->kinds.push_back(kind);
  if (!answer->fileName.empty()) {
    // The name field is edt1 in the old layout and the combo box cmb13 in
    // the newer one; whichever the dialog has takes the text.
    SetDlgItemTextA(dialog, edt1, answer->fileName.c_str());
    SetDlgItemTextA(dialog, cmb13, answer->fileName.c_str());
  }
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(answer->cancel ? IDCANCEL : IDOK, BN_CLICKED), 0);
}

class RealDialogs : public ::testing::Test {
protected:
  void SetUp() override {
    VXSetFileDialogCalls(nullptr);
    VXSetRememberedDialogFolder("");
    VXSetFileDialogReadyHook(answerDialog, &answer);
  }
  void TearDown() override {
    VXSetFileDialogReadyHook(nullptr, nullptr);
    VXSetRememberedDialogFolder("");
  }
  ReadyAnswer answer;
};

TEST_F(RealDialogs, OpenDialogTakesATypedNameAndRemembersItsFolder) {
  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  folder.write("chosen.bas", "10 PRINT\r\n");
  answer.fileName = "chosen.bas";
  FileSpec start = {};
  start.directory = folder.directory();
  std::vector<Chosen> chosen;
  DialogWatchdog watchdog;
  EXPECT_EQ(VXAskOpenFiles("Open a program", "Programs|*.bas|", kVXAskStartAtSpec, &start, nullptr, nullptr,
                           nullptr, collect, &chosen),
            noErr);
  EXPECT_FALSE(watchdog.fired());
  EXPECT_EQ(answer.kinds, std::vector<int>{kVXDialogOpen});
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_STRCASEEQ(chosen[0].folder.c_str(), folder.directory().path);
  EXPECT_STRCASEEQ(chosen[0].name.c_str(), "chosen.bas");
  // The folder the dialog showed is the remembered one.
  EXPECT_STRCASEEQ(VXRememberedDialogFolder(), folder.directory().path);
}

TEST_F(RealDialogs, CancelledOpenDialogAnswers995AndMovesTheSpecToTheFolderLookedAt) {
  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  answer.cancel = true;
  FileSpec start = {};
  start.directory = folder.directory();
  DialogWatchdog watchdog;
  EXPECT_EQ(VXAskOpenFiles("Open", "TEXT", kVXAskStartAtSpec, &start, nullptr, nullptr, nullptr, collect, nullptr),
            VXErrorCode(995));
  EXPECT_FALSE(watchdog.fired());
  EXPECT_STRCASEEQ(start.directory.path, folder.directory().path);
}

// A folder of its own on drive C: the folder dialog's tree shows no
// hidden folder, and the temporary folder may lie under one.
class VisibleFolder {
public:
  VisibleFolder() {
    std::snprintf(path_, sizeof path_, "C:\\vx-serve-%lu", GetCurrentProcessId());
    ok_ = CreateDirectoryA(path_, nullptr) != FALSE;
  }
  ~VisibleFolder() { RemoveDirectoryA(path_); }
  bool ok() const { return ok_; }
  const char *path() const { return path_; }

private:
  char path_[64];
  bool ok_ = false;
};

TEST_F(RealDialogs, FolderDialogAnswersTheStartFolderWhenConfirmed) {
  VisibleFolder folder;
  ASSERT_TRUE(folder.ok());
  FileSpec spec = {};
  std::strcpy(spec.directory.path, folder.path());
  DialogWatchdog watchdog;
  EXPECT_TRUE(VXAskFileOpen("Choose a folder to serve", kVXFolderType, kVXAskStartAtSpec, &spec, nullptr));
  EXPECT_FALSE(watchdog.fired());
  EXPECT_EQ(answer.kinds, std::vector<int>{kVXDialogFolder});
  EXPECT_STRCASEEQ(spec.directory.path, folder.path());
  EXPECT_STREQ(spec.name, "");
  EXPECT_STRCASEEQ(VXRememberedDialogFolder(), folder.path());
}

// The dialog starts at a folder that was just made beside the program,
// and at one made inside that one, and so on (each the first time it is
// named: under Wine the dialog's tree often does not reach such a folder
// at once on the drive of the host's folders); without a start folder or
// a remembered one, at the program's folder. Confirmed at once, it answers
// the folder it started at.
TEST_F(RealDialogs, FolderDialogStartsAtAFolderJustMadeAndElseAtTheProgramsFolder) {
  FileSpec program = {};
  GetApplicationFileSpec(&program);
  DlgStripBackslash(program.directory.path);
  std::vector<std::string> made;
  std::string fresh = std::string(program.directory.path) + "\\vx-fresh-" + std::to_string(GetCurrentProcessId());
  for (int k = 0; k < 4; ++k, fresh += "\\" + std::to_string(k)) {
    ASSERT_TRUE(CreateDirectoryA(fresh.c_str(), nullptr));
    made.push_back(fresh);
    FileSpec spec = {};
    std::strcpy(spec.directory.path, fresh.c_str());
    DialogWatchdog watchdog;
    EXPECT_TRUE(VXAskFileOpen("Choose a Directory", kVXFolderType, kVXAskStartAtSpec, &spec, nullptr));
    EXPECT_FALSE(watchdog.fired());
    EXPECT_STRCASEEQ(spec.directory.path, fresh.c_str());
  }
  for (auto folder = made.rbegin(); folder != made.rend(); ++folder)
    RemoveDirectoryA(folder->c_str());
  VXSetRememberedDialogFolder("");
  FileSpec spec = {};
  DialogWatchdog watchdog;
  EXPECT_TRUE(VXAskFileOpen("Choose a Directory", kVXFolderType, 0, &spec, nullptr));
  EXPECT_FALSE(watchdog.fired());
  EXPECT_STRCASEEQ(spec.directory.path, program.directory.path);
}

} // namespace

