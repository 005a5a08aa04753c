// Open and save dialogs over the stand-in's Navigation Services, answered from the test script.
#include "framework/draw/FileDialogs.h"

#include "framework/window/Framework.h"

#include "foundation/FileSystemMac.h"
#include "foundation/Memory.h"

#include "standin/StandinTest.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the open, save and folder dialogs against scripted answers, checking both what the caller
// gets back and what the dialog was given. A test queues its answer with StandinScriptNavAnswer
// before the call and then reads the newest record through lastDialog. The fixture's temporary
// folder holds two real files, so the answers can carry references that resolve. Types are
// compared as 32-bit codes with the first character in the highest byte: "TEXT" gives 0x54455854.
OSType code(const char *text) {
  return OSType(uint8_t(text[0])) << 24 | OSType(uint8_t(text[1])) << 16 |
         OSType(uint8_t(text[2])) << 8 | OSType(uint8_t(text[3]));
}

class FileDialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // SetUp runs for every test, but the pool is global, so it is set up only when none exists
    // yet.
    if (!gGenPool)
      InitMemoryManager(0, -1);
    StandinResetToolbox();
    std::strcpy(_vx.appName, "Tolvane Server");
    // Saved before the assertion below can end SetUp early, because TearDown still runs then and
    // writes this value back to the global.
    savedVersion = _vx.systemVersion;
    _vx.systemVersion = 0x1039;
    ASSERT_TRUE(folder.ok());
    folder.write("a.txt", std::string_view("alpha"));
    folder.write("b.txt", std::string_view("beta"));
  }
  void TearDown() override {
    _vx.systemVersion = savedVersion;
    StandinResetToolbox();
  }

  FSRef folderRef() const {
    FSRef ref;
    std::memcpy(&ref, folder.directory().ref, sizeof ref);
    return ref;
  }
  // The name must be one of the files written in SetUp, as the conversion has to succeed. EXPECT
  // is used because ASSERT cannot return from a function that yields a value.
  FSRef fileRef(const char *name) const {
    FileSpec spec = folder.spec(name);
    FSRef ref = {};
    EXPECT_EQ(FileSpecToFSRef(&spec, &ref), noErr);
    return ref;
  }
  // Needs at least one dialog shown since the reset, since back() on an empty list is undefined.
  const StandinNavRecord &lastDialog() const { return StandinNavDialogsShown().back(); }

  TempFolder folder;
  uint16_t savedVersion = 0;
};

TEST_F(FileDialogsTest, SaveAnswersTheFolderAndTheTypedName) {
  StandinScriptNavAnswer({kNavUserActionSaveAs, {folderRef()}, "Out.txt"});
  // The spec comes in with the name "old", so the checks below prove that the typed name replaces
  // it.
  FileSpec spec = folder.spec("old");
  ASSERT_TRUE(VXAskFileSave("Save Printer Output:", "Printer.txt", "ttxt", "TEXT", false, &spec,
                            nullptr));
  EXPECT_STREQ(spec.name, "Out.txt");
  EXPECT_STREQ(spec.type, "TEXT");
  EXPECT_STREQ(spec.creator, "ttxt");
  EXPECT_TRUE(EqualDirectories(&spec.directory, &folder.directory()));
  ASSERT_EQ(StandinNavDialogsShown().size(), 1u);
  const StandinNavRecord &shown = lastDialog();
  EXPECT_EQ(shown.kind, StandinNavKind::putFile);
  EXPECT_EQ(shown.windowTitle, "Save Printer Output"); // one trailing ":" goes
  EXPECT_EQ(shown.saveName, "Printer.txt");
  EXPECT_EQ(shown.clientName, "Tolvane Server");
  EXPECT_EQ(shown.fileType, code("TEXT"));
  // The caller's creator "ttxt" reaches the spec only, while the dialog itself is given "****".
  EXPECT_EQ(shown.fileCreator, code("****"));
  EXPECT_TRUE(shown.flags & kNavNoTypePopup);
  EXPECT_TRUE(shown.flags & kNavDontAutoTranslate);
  EXPECT_FALSE(shown.flags & kNavAllowPreviews);
  EXPECT_FALSE(shown.startLocationSet);
}

TEST_F(FileDialogsTest, SaveWithAnEmptyNameOrACancelChoosesNothing) {
  // The user pressed Save here, yet the empty name alone makes the call answer false.
  StandinScriptNavAnswer({kNavUserActionSaveAs, {folderRef()}, ""});
  FileSpec spec = {};
  EXPECT_FALSE(VXAskFileSave("Save", "", "ttxt", "TEXT", false, &spec, nullptr));
  EXPECT_STREQ(spec.name, "");
  StandinScriptNavAnswer({kNavUserActionCancel, {}, ""});
  EXPECT_FALSE(VXAskFileSave("Save", "Printer.txt", "ttxt", "TEXT", false, &spec, nullptr));
  // A false answer does not mean an untouched spec: the type has been filled in, while the name
  // stays empty.
  EXPECT_STREQ(spec.type, "TEXT");
  EXPECT_STREQ(spec.name, "");
}

TEST_F(FileDialogsTest, SaveStartsAtAnExistingFolderOnly) {
  StandinScriptNavAnswer({kNavUserActionCancel, {}, ""});
  FileSpec spec = folder.spec("x");
  // The true argument asks the dialog to start in the spec's directory, and the cancel shows that
  // this works without a choice being made.
  EXPECT_FALSE(VXAskFileSave("Save", "P.txt", "ttxt", "TEXT", true, &spec, nullptr));
  ASSERT_TRUE(lastDialog().startLocationSet);
  EXPECT_EQ(std::memcmp(&lastDialog().startLocation, folder.directory().ref, 80), 0);
  // The folder the dialog showed last is remembered in the spec.
  EXPECT_TRUE(EqualDirectories(&spec.directory, &folder.directory()));

  FileSpec gone = {};
  gone.directory.ref[0] = 0x5A; // no such folder
  // An unusable folder does not stop the dialog. The previous record had a start location, so
  // finding none proves that a new dialog was shown.
  EXPECT_FALSE(VXAskFileSave("Save", "P.txt", "ttxt", "TEXT", true, &gone, nullptr));
  EXPECT_FALSE(lastDialog().startLocationSet);
}

TEST_F(FileDialogsTest, OpenTakesTheTypeListAndAnswersTheFile) {
  StandinScriptNavAnswer({kNavUserActionOpen, {fileRef("a.txt")}, ""});
  FileSpec spec = {};
  ASSERT_TRUE(VXAskFileOpen("Open:", "TEXTAPPL", 0, &spec, nullptr));
  EXPECT_STREQ(spec.name, "a.txt");
  EXPECT_TRUE(EqualDirectories(&spec.directory, &folder.directory()));
  EXPECT_EQ(lastDialog().kind, StandinNavKind::getFile);
  EXPECT_EQ(lastDialog().windowTitle, "Open");
  // The type list is one packed string, four characters to a code, so "TEXTAPPL" becomes two
  // types.
  EXPECT_EQ(lastDialog().types, std::vector<OSType>({code("TEXT"), code("APPL")}));
  EXPECT_FALSE(lastDialog().hadFilter);

  // Applications alone: packages and the application filter. A cancel
  // chooses nothing and keeps the caller's file.
  StandinScriptNavAnswer({kNavUserActionCancel, {}, ""});
  EXPECT_FALSE(VXAskFileOpen("Open", "APPL", 0, &spec, nullptr));
  EXPECT_STREQ(spec.name, "a.txt");
  EXPECT_EQ(lastDialog().types, std::vector<OSType>({code("APPL")}));
  EXPECT_TRUE(lastDialog().flags & kNavSupportPackages);
  EXPECT_TRUE(lastDialog().hadFilter);

  // An empty list allows every type; the codes of a longer list stop at 16.
  StandinScriptNavAnswer({kNavUserActionCancel, {}, ""});
  EXPECT_FALSE(VXAskFileOpen("Open", "", 0, &spec, nullptr));
  EXPECT_TRUE(lastDialog().types.empty());
  // 80 characters make 20 codes, four more than the dialog takes.
  std::string many(80, 'T');
  StandinScriptNavAnswer({kNavUserActionCancel, {}, ""});
  EXPECT_FALSE(VXAskFileOpen("Open", many.c_str(), 0, &spec, nullptr));
  EXPECT_EQ(lastDialog().types.size(), 16u);
}

// Collects what the callback was handed; answer is what the callback returns, and anything but
// noErr ends the walk.
struct Chosen {
  std::vector<std::string> names;
  std::vector<int32_t> counts;
  VXErrorCode answer = noErr;
};

VXErrorCode collect(const FileSpec *spec, int32_t index, int32_t count, void *data) {
  auto *chosen = static_cast<Chosen *>(data);
  chosen->names.push_back(spec->name);
  // Packs both numbers into one: the first of two files gives 0 * 100 + 2 = 2, the second 1 * 100
  // + 2 = 102, which also shows that the index starts at zero.
  chosen->counts.push_back(index * 100 + count);
  return chosen->answer;
}

TEST_F(FileDialogsTest, OpenSeveralHandsEachFileToTheCallback) {
  StandinScriptNavAnswer({kNavUserActionOpen, {fileRef("a.txt"), fileRef("b.txt")}, ""});
  Chosen chosen;
  EXPECT_EQ(VXAskOpenFiles("Add", "TEXT", kVXAskMultipleFiles, nullptr, nullptr, nullptr, "Add",
                           collect, &chosen),
            noErr);
  EXPECT_EQ(chosen.names, std::vector<std::string>({"a.txt", "b.txt"}));
  EXPECT_EQ(chosen.counts, std::vector<int32_t>({2, 102}));
  EXPECT_TRUE(lastDialog().flags & kNavAllowMultipleFiles);
  EXPECT_EQ(lastDialog().actionLabel, "Add");

  // A callback's error stops the walk and is the answer.
  StandinScriptNavAnswer({kNavUserActionOpen, {fileRef("a.txt"), fileRef("b.txt")}, ""});
  Chosen stop;
  stop.answer = -43;
  // Two files are scripted again, so a single recorded name shows that the second never reached
  // the callback.
  EXPECT_EQ(VXAskOpenFiles("Add", "TEXT", 0, nullptr, nullptr, nullptr, nullptr, collect, &stop),
            -43);
  EXPECT_EQ(stop.names.size(), 1u);
}

// Only its presence matters to the test below, which checks that a filter was passed and not which
// files it hides.
bool hideAll(const FileSpec *, void *) { return false; }

TEST_F(FileDialogsTest, AClientFilterServesTheNextOpenDialogOnly) {
  VXInstallMacOpenFilesFilter(hideAll, nullptr);
  StandinScriptNavAnswer({kNavUserActionCancel, {}, ""});
  FileSpec spec = {};
  EXPECT_FALSE(VXAskFileOpen("Open", "TEXT", 0, &spec, nullptr));
  EXPECT_TRUE(lastDialog().hadFilter);
  EXPECT_TRUE(lastDialog().types.empty()); // the glue filter checks the types instead
  // The installed filter is used up by one dialog, so the same call below goes out without it.
  EXPECT_EQ(gClientFilterProc, nullptr);
  StandinScriptNavAnswer({kNavUserActionCancel, {}, ""});
  EXPECT_FALSE(VXAskFileOpen("Open", "TEXT", 0, &spec, nullptr));
  EXPECT_FALSE(lastDialog().hadFilter);
}

TEST_F(FileDialogsTest, AFolderDialogStartsInsideTheParentAndAnswersTheFolder) {
  StandinScriptNavAnswer({kNavUserActionChoose, {folderRef()}, ""});
  // A chosen folder is answered in the directory alone, so the old name has to be cleared.
  FileSpec spec = folder.spec("stale name");
  ASSERT_TRUE(VXAskFileOpen("Choose a Directory", kVXFolderType, kVXAskStartAtSpec, &spec, nullptr));
  EXPECT_STREQ(spec.name, "");
  EXPECT_TRUE(EqualDirectories(&spec.directory, &folder.directory()));
  const StandinNavRecord &shown = lastDialog();
  EXPECT_EQ(shown.kind, StandinNavKind::chooseFolder);
  EXPECT_EQ(shown.actionLabel, "Choose");
  EXPECT_EQ(shown.windowTitle, "Choose a Directory");
  // It opened at the folder's parent, with the folder selected in it.
  ASSERT_TRUE(shown.startLocationSet);
  FileSpec parent;
  bool isFolder = false;
  // Converting the folder's own reference yields a spec whose directory is the parent, the place
  // where the dialog should have opened.
  FSRef here = folderRef();
  ASSERT_EQ(FSRefToFileSpec(&here, &parent, &isFolder), noErr);
  EXPECT_EQ(std::memcmp(&shown.startLocation, parent.directory.ref, 80), 0);

  StandinScriptNavAnswer({kNavUserActionCancel, {}, ""});
  EXPECT_FALSE(VXAskFileOpen("Choose a Directory", kVXFolderType, 0, &spec, nullptr));
}

// A client popup shows the labels of its first 16 entries in the next dialog
// and turns the type popup on; the dialog after it has none.
TEST_F(FileDialogsTest, AClientPopupShowsItsLabelsInTheNextDialogOnly) {
  std::vector<std::string> labels;
  std::vector<VXNavPopupItem> entries;
  for (int k = 0; k < 20; ++k)
    labels.push_back("Format " + std::to_string(k));
  // A second loop is needed because the entries keep pointers into the labels: a push_back that
  // reallocates the vector could move short strings and leave earlier pointers dangling.
  for (int k = 0; k < 20; ++k)
    entries.push_back({k * 10, labels[size_t(k)].c_str()});
  VXInstallMacNavPopup(entries.data(), int16_t(entries.size()), kVXNoPopupItem, nullptr, nullptr);
  StandinScriptNavAnswer({kNavUserActionCancel, {}, ""});
  FileSpec spec = folder.spec("old");
  EXPECT_FALSE(VXAskFileSave("Save", "Out.txt", "ttxt", "TEXT", false, &spec, nullptr));
  const StandinNavRecord &shown = lastDialog();
  // Of the 20 entries the first 16 are kept, so the last label is "Format 15".
  ASSERT_EQ(shown.popupLabels.size(), 16u);
  EXPECT_EQ(shown.popupLabels.front(), "Format 0");
  EXPECT_EQ(shown.popupLabels.back(), "Format 15");
  EXPECT_FALSE(shown.flags & kNavNoTypePopup);

  StandinScriptNavAnswer({kNavUserActionCancel, {}, ""});
  // The same call without a new install shows that the popup, like the client filter, lasts for
  // one dialog.
  EXPECT_FALSE(VXAskFileSave("Save", "Out.txt", "ttxt", "TEXT", false, &spec, nullptr));
  EXPECT_TRUE(lastDialog().popupLabels.empty());
  EXPECT_TRUE(lastDialog().flags & kNavNoTypePopup);
}

} // namespace
