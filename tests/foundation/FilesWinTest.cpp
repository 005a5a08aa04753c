// FilesWinTest.cpp - the Windows form of files, folders, directory specs and
// shortcut files: path parsing without the disk, then every call on a
// private temporary folder.
#include "foundation/DirSpecs.h"
#include "foundation/Files.h"
#include "foundation/Memory.h"
#include "foundation/ShellLinks.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>
#include <objbase.h>
#include <shlguid.h>
#include <shobjidl.h>

namespace {

namespace fs = std::filesystem;

// Windows error numbers pass through the file calls unchanged where these tests expect them, so
// both constants keep the system's values and take only the type of the calls' results.
constexpr VXErrorCode kAlreadyExists = ERROR_ALREADY_EXISTS;
constexpr VXErrorCode kSharingViolation = ERROR_SHARING_VIOLATION;

// The struct starts zeroed and strncpy may fill all but its last byte, so the text stays
// terminated. A longer path would be cut without notice, so keep test paths within the field.
Directory makeDirectory(const char *path) {
  Directory dir = {};
  std::strncpy(dir.path, path, sizeof dir.path - 1);
  return dir;
}

// Looks at the whole block and not just the first character of a text, so bytes left behind a
// terminator are found too. An empty block, n = 0, counts as zero.
bool allZero(const void *p, size_t n) {
  const auto *bytes = static_cast<const uint8_t *>(p);
  for (size_t i = 0; i < n; ++i)
    if (bytes[i] != 0)
      return false;
  return true;
}

// Paths the system hands back may differ in case.
bool samePath(const std::string &a, const std::string &b) { return _stricmp(a.c_str(), b.c_str()) == 0; }

// On success the system returns the length without the terminator, which is what the string
// constructor needs. A failure returns 0 and gives an empty string.
std::string currentDirectory() {
  char buf[MAX_PATH + 1];
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  return std::string(buf, n);
}

// Writes a shortcut file at linkPath that points at target.
bool makeShellLink(const std::string &linkPath, const std::string &target) {
  // CoCreateInstance works only once COM is ready on the calling thread, so the support call has
  // to come first.
  if (!InitShellLinkSupport())
    return false;
  IShellLinkA *link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void **>(&link))))
    return false;
  IPersistFile *file = nullptr;
  // The second call runs only if SetPath succeeded, so file is a valid interface exactly when ok
  // is true. That is why it is released inside the block below, while link is released on both
  // outcomes.
  bool ok = SUCCEEDED(link->SetPath(target.c_str())) &&
            SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)));
  if (ok) {
    WCHAR wide[MAX_PATH];
    // IPersistFile takes wide text. The length -1 converts the terminator as well, and a result of
    // 0, as for a path that does not fit in MAX_PATH, makes the helper fail before anything is
    // saved.
    ok = MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide, MAX_PATH) > 0 &&
         SUCCEEDED(file->Save(wide, TRUE));
    file->Release();
  }
  link->Release();
  return ok;
}

// --- Path texts (no disk) ------------------------------------------------------------

TEST(WindowsPaths, PathNameToFileSpecResolvesPaths) {
  // The folder comes out without a trailing backslash, even for a drive root, which is "D:". The
  // type runs from the last dot, dot included. In the first row ".." takes Data off "D:\Data",
  // then Other is added, giving "D:\Other" with file.bas as the name.
  struct Case {
    const char *name;
    const char *base; // null = no base
    const char *path;
    const char *folder;
    const char *itemName;
    const char *type;
  } const cases[] = {
      {"parent of base", "D:\\Data", "..\\Other\\file.bas", "D:\\Other", "file.bas", ".bas"},
      {"into a subfolder", "D:\\Data", "Sub\\x.txt", "D:\\Data\\Sub", "x.txt", ".txt"},
      {"from the base's drive root", "D:\\Data\\Deep", "\\Top\\a", "D:\\Top", "a", ""},
      {"base of a drive root", "D:", "a.b.c", "D:", "a.b.c", ".c"},
      {"drive alone", nullptr, "D:", "D:", "", ""},
      {"drive root", nullptr, "D:\\", "D:", "", ""},
      {"absolute ignores base", "E:\\Base", "C:\\a\\.\\b\\..\\c.TXT", "C:\\a", "c.TXT", ".TXT"},
      {"trailing backslash names the folder", nullptr, "D:\\Data\\", "D:\\Data", "", ""},
      {"trailing .. names the parent folder", nullptr, "D:\\Data\\Sub\\..", "D:\\Data", "", ""},
      {"network path", nullptr, "\\\\server\\share\\dir\\f", "\\\\server\\share\\dir", "f", ""},
      {"network share root", nullptr, "\\\\server\\share\\", "\\\\server\\share", "", ""},
      {"long type is cut", nullptr, "C:\\x.abcdefghijklmnopqrstuvwxyz", "C:", "x.abcdefghijklmnopqrstuvwxyz",
       ".abcdefghijklmnopqrstuv"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Directory base = c.base ? makeDirectory(c.base) : Directory{};
    // Left uninitialised on purpose: the call has to write every field compared below, including
    // the empty creator.
    FileSpec spec;
    ASSERT_EQ(PathNameToFileSpec(c.base ? &base : nullptr, c.path, &spec), 1);
    EXPECT_STREQ(spec.directory.path, c.folder);
    EXPECT_STREQ(spec.name, c.itemName);
    EXPECT_STREQ(spec.type, c.type);
    EXPECT_STREQ(spec.creator, "");
  }
}

TEST(WindowsPaths, PathNameToFileSpecFailsWithAZeroedSpec) {
  // One character above the limit for a single element. The folder below breaks the other limit
  // although its elements are short enough: 3 + 200 + 1 + 60 = 264 characters.
  const std::string longElement(256, 'e');
  const std::string longFolder = "C:\\" + std::string(200, 'a') + "\\" + std::string(60, 'b') + "\\f";
  // A relative path needs a base that starts with a drive, so both plain text and a network base
  // are refused. In "D:\Data\..\.." the first ".." removes Data and the second finds nothing left
  // to remove.
  struct Case {
    const char *name;
    const char *base;
    std::string path;
  } const cases[] = {
      {"relative without base", nullptr, "file"},
      {"relative with a base that is no drive path", "Data", "file"},
      {"relative with a network base", "\\\\server\\share\\dir", "file"},
      {"empty path", "D:\\Data", ""},
      {"climbs above the drive", nullptr, "D:\\Data\\..\\.."},
      {"empty element", nullptr, "D:\\a\\\\b"},
      {"colon inside", nullptr, "D:\\a:b"},
      {"element above 255 characters", nullptr, "D:\\" + longElement},
      {"folder above 255 characters", nullptr, longFolder},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Directory base = c.base ? makeDirectory(c.base) : Directory{};
    FileSpec spec;
    // The fill makes the check below meaningful: a failing call that leaves even one byte of the
    // spec untouched is caught.
    std::memset(&spec, 0xAB, sizeof spec);
    EXPECT_EQ(PathNameToFileSpec(c.base ? &base : nullptr, c.path.c_str(), &spec), 0);
    EXPECT_TRUE(allZero(&spec, sizeof spec));
  }
}

TEST(WindowsPaths, LongPathTextsThatResolveShortAreAccepted) {
  // The parser takes its buffer for long texts from the memory manager, so the manager has to be
  // running before the first call.
  InitMemoryManager(0, 0);
  std::string path = "D:\\";
  // Each round adds 10 characters that cancel out, so the text is 3 + 2000 + 5 = 2008 characters
  // long while the result is just "D:\f.txt". Length limits therefore apply to the resolved path
  // and not to the text given.
  for (int i = 0; i < 200; ++i)
    path += "folder\\..\\";
  path += "f.txt";
  FileSpec spec;
  ASSERT_EQ(PathNameToFileSpec(nullptr, path.c_str(), &spec), 1);
  EXPECT_STREQ(spec.directory.path, "D:");
  EXPECT_STREQ(spec.name, "f.txt");

  // The work buffer for such a path is a pointer block; without memory the
  // path is refused cleanly.
  SetAllocFailure(1, true);
  EXPECT_EQ(PathNameToFileSpec(nullptr, path.c_str(), &spec), 0);
  // Switched off before anything else is checked. The line above uses EXPECT, which does not leave
  // the test on failure, so this reset is reached either way and later tests can allocate.
  SetAllocFailure(0, false);
  EXPECT_TRUE(allZero(&spec, sizeof spec));
}

// Whatever follows the last backslash is an item name and is dropped. "C:\Served\Games\" therefore
// gives the Games folder, while the same text without the final backslash gives its parent.
TEST(WindowsPaths, PathNameToDirectoryTakesTheFolderPart) {
  Directory dir;
  ASSERT_EQ(PathNameToDirectory(nullptr, "C:\\Served\\Games\\", &dir), 1);
  EXPECT_STREQ(dir.path, "C:\\Served\\Games");
  ASSERT_EQ(PathNameToDirectory(nullptr, "C:\\Served\\Games", &dir), 1);
  EXPECT_STREQ(dir.path, "C:\\Served");
  std::memset(&dir, 0xAB, sizeof dir);
  EXPECT_EQ(PathNameToDirectory(nullptr, "relative", &dir), 0);
  EXPECT_TRUE(IsDirectoryInvalid(&dir));
}

// The text is joined in place: the base has to end in its separator, the result is 1 or 0, and a
// failure leaves the buffer empty. For "..\.\c\" on "C:\a\b\", ".." drops b, "." changes nothing
// and "c\" is added, giving "C:\a\c\".
TEST(WindowsPaths, AppendRelativePathJoinsInBothForms) {
  // The last flag picks the separator. In the colon form a leading colon marks a relative path and
  // each further one climbs a folder, so "::File" on "Disk:Folder:" gives "Disk:File". A text with
  // no leading colon, such as "Other:A:", replaces the base.
  struct Case {
    const char *name;
    const char *base;
    const char *relative;
    bool backslash;
    int result;
    const char *joined;
  } const cases[] = {
      {"elements", "C:\\a\\", "b\\c", true, 1, "C:\\a\\b\\c"},
      {"climb and stay", "C:\\a\\b\\", "..\\.\\c\\", true, 1, "C:\\a\\c\\"},
      {"drive path replaces", "C:\\a\\", "D:\\x", true, 1, "D:\\x"},
      {"network path replaces", "C:\\a\\", "\\\\s\\sh\\x", true, 1, "\\\\s\\sh\\x"},
      {"root of the drive", "C:\\a\\b\\", "\\y", true, 1, "C:\\y"},
      {"root of the share", "\\\\s\\sh\\a\\", "\\y", true, 1, "\\\\s\\sh\\y"},
      {"share is never climbed", "\\\\s\\sh\\a\\", "..\\..\\y", true, 0, ""},
      {"base without separator", "C:\\a", "b", true, 0, ""},
      {"empty element", "C:\\a\\", "b\\\\c", true, 0, ""},
      {"mac relative", "Disk:Folder:", ":Sub:File", false, 1, "Disk:Folder:Sub:File"},
      {"mac parent", "Disk:Folder:", "::File", false, 1, "Disk:File"},
      {"mac absolute", "Disk:Folder:", "Other:A:", false, 1, "Other:A:"},
      {"mac above the volume", "Disk:", "::x", false, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    char buf[64];
    std::strcpy(buf, c.base);
    EXPECT_EQ(AppendRelativePath(buf, sizeof buf, c.relative, c.backslash), c.result);
    EXPECT_STREQ(buf, c.joined);
  }
  // One byte short: 5 characters of base, 3 of "bcd" and the terminator need 9 bytes. The buffer
  // is emptied, not left with the base or a cut path.
  char small[8] = "C:\\a\\";
  EXPECT_EQ(AppendRelativePath(small, sizeof small, "bcd", true), 0);
  EXPECT_STREQ(small, "");
}

// The length runs through the backslash after the share: 2 + 3 + 1 + 5 + 1 = 12 for
// "\\srv\share\". Without that closing backslash, or with an empty server or share name, there is
// no prefix and the result is 0.
TEST(WindowsPaths, UNCPrefixLength) {
  struct Case {
    const char *path;
    int32_t length;
  } const cases[] = {
      {"\\\\srv\\share\\x", 12}, {"\\\\srv\\share\\", 12}, {"\\\\srv\\share", 0},
      {"\\\\\\share\\", 0},      {"\\\\srv\\\\", 0},        {"C:\\x", 0},
      {"\\x\\y\\", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(VDRGetUNCPrefixLength(c.path), c.length);
  }
}

TEST(WindowsPaths, EqualDirectoriesIgnoresCase) {
  Directory a = makeDirectory("C:\\Served\\Games");
  Directory b = makeDirectory("c:\\SERVED\\games");
  Directory c = makeDirectory("C:\\Served\\Game");
  Directory none = {};
  EXPECT_TRUE(EqualDirectories(&a, &b));
  EXPECT_FALSE(EqualDirectories(&a, &c));
  // An empty directory is equal to nothing, itself included, so two failed lookups are not taken
  // for the same folder.
  EXPECT_FALSE(EqualDirectories(&none, &none));
}

// --- Files and folders on disk ------------------------------------------------------------

class FilesWin : public ::testing::Test {
protected:
  // The memory manager has to run before the file calls. A fatal failure here keeps the test body
  // from running without a usable folder.
  void SetUp() override {
    InitMemoryManager(0, 0);
    ASSERT_TRUE(folder_.ok());
    cwdBefore_ = currentDirectory();
  }
  // The current directory belongs to the whole process, so a test that changes it has to put it
  // back; otherwise the tests after it would start somewhere else.
  void TearDown() override { EXPECT_EQ(currentDirectory(), cwdBefore_); }

  FileSpec spec(const char *name) const { return folder_.spec(name); }
  // Without a name this is the temporary folder itself, with no trailing backslash. Callers add
  // the separator themselves.
  std::string host(const char *name = "") const { return folder_.hostPath(name).string(); }

  // The spec of a subfolder made with the host's calls.
  FileSpec makeSubfolder(const char *name) {
    // The backslash added for parsing makes the result name the folder itself, with its full path
    // in directory and an empty name. spec(name) instead gives an item inside the temporary
    // folder.
    fs::create_directory(folder_.hostPath(name));
    FileSpec sub;
    EXPECT_EQ(PathNameToFileSpec(nullptr, (host(name) + "\\").c_str(), &sub), 1);
    return sub;
  }

  // Lives from before SetUp until after TearDown, so the folder is there for the whole test.
  TempFolder folder_;
  std::string cwdBefore_;
};

TEST_F(FilesWin, SetCurrentDirectoryToSpecStoresThePreviousOne) {
  // Windows itself reads a bare "C:" as the current folder on that drive. The call must lead to
  // the root instead, which the check of "C:\" proves.
  FileSpec drive = {};
  ASSERT_EQ(PathNameToFileSpec(nullptr, "C:", &drive), 1);
  Directory previous;
  ASSERT_EQ(SetCurrentDirectoryToSpec(&drive, &previous), noErr);
  EXPECT_EQ(currentDirectory(), "C:\\"); // "C:" names the drive's root
  std::string stored = cwdBefore_;
  // A Directory holds no trailing backslash, but the system reports one for a drive root. Dropping
  // it keeps the comparison right when the tests are started from a root.
  if (!stored.empty() && stored.back() == '\\')
    stored.pop_back();
  EXPECT_EQ(std::string(previous.path), stored);

  // The switch fails for an empty spec, yet the previous directory is still stored: "C:", where
  // the first half of the test left the process.
  FileSpec none = {};
  Directory unchanged;
  EXPECT_EQ(SetCurrentDirectoryToSpec(&none, &unchanged), kStatusFolderNotFound);
  EXPECT_STREQ(unchanged.path, "C:");
  // Needed for the check in TearDown.
  ASSERT_TRUE(SetCurrentDirectoryA(cwdBefore_.c_str()));
}

// An existing file counts as success and its contents stay. The given creator and type are written
// into the caller's spec, and null for the type leaves it empty.
TEST_F(FilesWin, CreateDataFileKeepsAnExistingFile) {
  folder_.write("old.bin", "hello");
  FileSpec old = spec("old.bin");
  ASSERT_EQ(CreateDataFile(&old, "ZO32", "TEXT", false), noErr);
  EXPECT_EQ(folder_.readText("old.bin"), "hello");
  EXPECT_STREQ(old.creator, "ZO32");
  EXPECT_STREQ(old.type, "TEXT");

  FileSpec fresh = spec("new.bin");
  ASSERT_EQ(CreateDataFile(&fresh, nullptr, nullptr, true), noErr);
  EXPECT_TRUE(folder_.exists("new.bin"));
  EXPECT_TRUE(folder_.read("new.bin").empty());
  EXPECT_STREQ(fresh.type, "");

  FileSpec lost = spec("x.bin");
  // The parent folder does not exist, so creation has to fail. The exact code is left open.
  std::strcpy(lost.directory.path, (host() + "\\missing").c_str());
  EXPECT_NE(CreateDataFile(&lost, nullptr, nullptr, false), noErr);
}

TEST_F(FilesWin, ReadAndWriteAtTheMark) {
  FileSpec file = spec("data.bin");
  ASSERT_EQ(CreateDataFile(&file, nullptr, nullptr, false), noErr);
  FileRef ref = kNoFileRef;
  ASSERT_EQ(OpenDataFile(&file, false, &ref), noErr);
  ASSERT_NE(ref, kNoFileRef);

  char bytes[100];
  // Every byte holds its own offset, so data that is read back shows where in the file it came
  // from.
  for (int i = 0; i < 100; ++i)
    bytes[i] = char(i);
  int32_t count = 100;
  ASSERT_EQ(WriteToFile(ref, bytes, &count), noErr);
  EXPECT_EQ(count, 100);

  int32_t length = 0, mark = 0;
  ASSERT_EQ(GetFileEOF(ref, &length), noErr);
  EXPECT_EQ(length, 100);

  // With false the position counts from the start of the file, with true from the current mark, so
  // the two calls end at 80 + 10 = 90.
  ASSERT_EQ(SetFileMark(ref, 80, false), noErr);
  ASSERT_EQ(SetFileMark(ref, 10, true), noErr);
  ASSERT_EQ(GetFileMark(ref, &mark), noErr);
  EXPECT_EQ(mark, 90);

  char got[100];
  // 0x55 is 85, which is none of the values 90 to 99 expected below, so bytes that were never read
  // cannot pass for file data.
  std::memset(got, 0x55, sizeof got);
  count = 100;
  // A short read delivers what there is and reports the end of the file as well: 100 bytes are
  // asked for at mark 90, and the 10 that remain arrive. Callers must use count even though the
  // result is not noErr.
  EXPECT_EQ(ReadFromFile(ref, got, &count), kStatusEndOfFile);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(std::memcmp(got, bytes + 90, 10), 0);

  // The mark now stands at the end, but reading nothing is still no end-of-file error. A negative
  // count is refused and set to 0, so a caller that goes on to use it handles no bytes.
  count = 0;
  EXPECT_EQ(ReadFromFile(ref, got, &count), noErr);
  count = -1;
  EXPECT_EQ(ReadFromFile(ref, got, &count), kStatusParam);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(SetFileMark(ref, -1, false), kStatusBadPosition);
  EXPECT_EQ(CloseAndOrFlushDataFile(ref, true, true), noErr);
}

TEST_F(FilesWin, SetFileEOFMovesOnlyAMarkPastTheNewEnd) {
  struct Case {
    const char *name;
    int32_t markBefore;
    int32_t markAfter;
  } const cases[] = {
      {"mark past the end moves to it", 80, 50},
      {"mark before the end stays", 20, 20},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew in each pass, because the pass before cut the file to 50 bytes.
    folder_.write("eof.bin", std::string(100, 'x'));
    FileSpec file = spec("eof.bin");
    FileRef ref = kNoFileRef;
    ASSERT_EQ(OpenDataFile(&file, false, &ref), noErr);
    ASSERT_EQ(SetFileMark(ref, c.markBefore, false), noErr);
    // The file shrinks from 100 to 50 bytes. A mark at 80 would lie past the end and is pulled
    // back to 50, while one at 20 is still inside and stays.
    ASSERT_EQ(SetFileEOF(ref, 50), noErr);
    int32_t mark = -1, length = -1;
    EXPECT_EQ(GetFileMark(ref, &mark), noErr);
    EXPECT_EQ(mark, c.markAfter);
    EXPECT_EQ(GetFileEOF(ref, &length), noErr);
    EXPECT_EQ(length, 50);
    // A negative length is refused before anything moves, so the mark read next is the same as
    // before.
    EXPECT_EQ(SetFileEOF(ref, -5), kStatusBadPosition);
    EXPECT_EQ(GetFileMark(ref, &mark), noErr);
    EXPECT_EQ(mark, c.markAfter);
    // Closing lets the next pass write the same file again.
    EXPECT_EQ(CloseAndOrFlushDataFile(ref, true, false), noErr);
  }
}

// One open for writing shuts out a second writer but still lets readers in. The refused open gives
// the system's sharing error and no file reference.
TEST_F(FilesWin, OpenDataFileDeniesOtherWriters) {
  folder_.write("shared.txt", "abc");
  FileSpec file = spec("shared.txt");
  FileRef writer = kNoFileRef, second = kNoFileRef, reader = kNoFileRef;
  ASSERT_EQ(OpenDataFile(&file, false, &writer), noErr);
  EXPECT_EQ(OpenDataFile(&file, false, &second), kSharingViolation);
  EXPECT_EQ(second, kNoFileRef);
  ASSERT_EQ(OpenDataFile(&file, true, &reader), noErr);
  EXPECT_EQ(CloseAndOrFlushDataFile(reader, true, false), noErr);
  EXPECT_EQ(CloseAndOrFlushDataFile(writer, true, false), noErr);

  FileSpec missing = spec("missing.txt");
  // Starts as something other than kNoFileRef, so the check proves that a failed open resets the
  // reference.
  FileRef ref = FileRef(1);
  EXPECT_EQ(OpenDataFile(&missing, true, &ref), kStatusNotFound);
  EXPECT_EQ(ref, kNoFileRef);
}

TEST_F(FilesWin, CloseAndOrFlushClosesAReadOnlyFileAndRefusesAClosedOne) {
  folder_.write("ro.txt", "abc");
  FileSpec file = spec("ro.txt");
  FileRef ref = kNoFileRef;
  ASSERT_EQ(OpenDataFile(&file, true, &ref), noErr);
  // A read-only handle cannot be flushed; closing it anyway succeeds.
  EXPECT_EQ(CloseAndOrFlushDataFile(ref, true, true), noErr);
  // Closing the same reference twice is reported as not open, and so is kNoFileRef; neither does
  // harm to the caller.
  EXPECT_EQ(CloseAndOrFlushDataFile(ref, true, false), kStatusNotOpen);
  EXPECT_EQ(CloseAndOrFlushDataFile(kNoFileRef, true, false), kStatusNotOpen);
  // The file is really closed: it can be deleted now.
  EXPECT_EQ(DeleteDataFile(&file), noErr);
}

TEST_F(FilesWin, NamesMatchIgnoringCase) {
  folder_.write("ReadMe.TXT", "text");
  FileSpec other = spec("README.txt");
  // Preset to the opposite of the expected answer, so the call has to write it.
  bool isFolder = true;
  EXPECT_TRUE(VXFileExists(&other, &isFolder));
  EXPECT_FALSE(isFolder);
  FileRef ref = kNoFileRef;
  ASSERT_EQ(OpenDataFile(&other, true, &ref), noErr);
  EXPECT_EQ(CloseAndOrFlushDataFile(ref, true, false), noErr);

  FileSpec sub = makeSubfolder("Sub");
  Directory upper = makeDirectory((host() + "\\SUB").c_str());
  EXPECT_TRUE(EqualDirectories(&sub.directory, &upper));
  FileSpec inUpper = {};
  inUpper.directory = upper;
  EXPECT_TRUE(VXFileExists(&inUpper, &isFolder)); // empty name: the folder itself
  EXPECT_TRUE(isFolder);
}

TEST_F(FilesWin, FoldersAndTheirNames) {
  FileSpec sub = spec("Sub");
  // On success the spec changes from an item in the parent to the new folder itself: the name
  // moves into the path and becomes empty. The steps below therefore start again from fresh specs.
  ASSERT_EQ(VXCreateDirectory(&sub), noErr);
  EXPECT_TRUE(fs::is_directory(folder_.hostPath("Sub")));
  EXPECT_EQ(std::string(sub.directory.path), host("Sub"));
  EXPECT_STREQ(sub.name, "");

  // Differs only in case from the folder just made, and names on disk match without regard to
  // case.
  FileSpec again = spec("sub");
  EXPECT_EQ(VXCreateDirectory(&again), kAlreadyExists);

  FileSpec asFolder = spec("Sub");
  Directory dir;
  ASSERT_EQ(FolderSpecToDirectory(&asFolder, &dir), 1);
  EXPECT_EQ(std::string(dir.path), host("Sub"));
  char name[kFileSpecNameSize];
  ASSERT_EQ(GetDirectoryName(&dir, name), 1);
  EXPECT_STREQ(name, "Sub");

  // The spec and the result may be the same memory.
  ASSERT_EQ(FolderSpecToDirectory(&asFolder, &asFolder.directory), 1);
  EXPECT_EQ(std::string(asFolder.directory.path), host("Sub"));

  folder_.write("file.txt", "x");
  FileSpec file = spec("file.txt");
  std::memset(&dir, 0xAB, sizeof dir);
  // An existing file is not accepted as a folder, and the result is zeroed instead of keeping old
  // bytes.
  EXPECT_EQ(FolderSpecToDirectory(&file, &dir), 0);
  EXPECT_TRUE(allZero(&dir, sizeof dir));
  Directory gone = makeDirectory((host() + "\\gone").c_str());
  // The folder has to exist for its name to be given. The buffer still holds "Sub" from above, so
  // the empty text shows that a failure clears it.
  EXPECT_EQ(GetDirectoryName(&gone, name), 0);
  EXPECT_STREQ(name, "");
}

TEST_F(FilesWin, FullPathsAreWrittenWholeOrNotAtAll) {
  FileSpec file = spec("Notes.txt");
  const std::string full = host("Notes.txt");
  char buf[300];
  // The result counts the terminator. With true only the folder is written, ending in a backslash,
  // hence the folder's length + 2.
  EXPECT_EQ(FileSpecToFullPath(&file, buf, false, sizeof buf), int32_t(full.size() + 1));
  EXPECT_EQ(std::string(buf), full);
  EXPECT_EQ(FileSpecToFullPath(&file, buf, true, sizeof buf), int32_t(host().size() + 2));
  EXPECT_EQ(std::string(buf), host() + "\\");
  EXPECT_EQ(DirectoryToPathName(&file.directory, buf, sizeof buf), int16_t(host().size() + 2));

  std::strcpy(buf, "stale");
  // The buffer size is the text length without room for the terminator, one byte too few. The call
  // still returns the size needed, so a caller has to compare it with its buffer, and the old text
  // is cleared.
  EXPECT_EQ(FileSpecToFullPath(&file, buf, false, int32_t(full.size())), int32_t(full.size() + 1));
  EXPECT_STREQ(buf, "");

  FileSpec drive = {};
  ASSERT_EQ(PathNameToFileSpec(nullptr, "C:", &drive), 1);
  EXPECT_EQ(DirectoryToPathName(&drive.directory, buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "C:\\");

  FileSpec gone = spec("x");
  std::strcpy(gone.directory.path, (host() + "\\gone").c_str());
  // The text itself could be built, but the folder is not on disk, and that alone makes the result
  // 0.
  EXPECT_EQ(FileSpecToFullPath(&gone, buf, false, sizeof buf), 0);
}

// The four vectors run in parallel: index i describes the same found item in each. The default of
// stopAfter is far above what these tests create, so it does not end a listing unless a test
// lowers it.
struct Listing {
  std::vector<std::string> names;
  std::vector<FileSpec> specs;
  std::vector<bool> folders;
  std::vector<bool> aliases;
  size_t stopAfter = 1000;
};

// The enumeration callback. It stores one entry per item and returns false once stopAfter entries
// are in, which EnumFiles reports as kStatusCancelled. The spec is copied, so the listing stays
// valid after the call.
bool collect(const FileSpec *spec, bool isFolder, bool wasAlias, const void *catalogBlock,
             void *userData) {
  auto *listing = static_cast<Listing *>(userData);
  const auto *found = static_cast<const WIN32_FIND_DATAA *>(catalogBlock);
  EXPECT_NE(found, nullptr);
  // EXPECT above does not stop the function, so a null block is handled here, and an empty name
  // keeps the vectors the same length.
  listing->names.push_back(found ? found->cFileName : "");
  listing->specs.push_back(*spec);
  listing->folders.push_back(isFolder);
  listing->aliases.push_back(wasAlias);
  return listing->names.size() < listing->stopAfter;
}

TEST_F(FilesWin, EnumFilesListsItemsAndGivesFoldersAsThemselves) {
  folder_.write("a.txt", "a");
  makeSubfolder("Sub");
  Listing listing;
  ASSERT_EQ(EnumFiles(&folder_.directory(), collect, false, &listing), noErr);
  ASSERT_EQ(listing.names.size(), 2u);
  // The system gives no fixed order, so each entry is checked according to its name.
  for (size_t i = 0; i < listing.names.size(); ++i) {
    SCOPED_TRACE(listing.names[i]);
    const FileSpec &s = listing.specs[i];
    EXPECT_STREQ(s.name, listing.names[i].c_str());
    EXPECT_STREQ(s.creator, "");
    if (listing.names[i] == "a.txt") {
      EXPECT_FALSE(listing.folders[i]);
      EXPECT_TRUE(EqualDirectories(&s.directory, &folder_.directory()));
      // Enumeration gives the type without its dot, whereas PathNameToFileSpec keeps it (".txt").
      EXPECT_STREQ(s.type, "txt");
    } else {
      EXPECT_EQ(listing.names[i], "Sub");
      EXPECT_TRUE(listing.folders[i]);
      // For a folder, directory is its own path while name still holds "Sub", so the spec can be
      // passed on to list the folder and its name can still be shown.
      EXPECT_EQ(std::string(s.directory.path), host("Sub"));
    }
  }

  Listing first;
  first.stopAfter = 1;
  EXPECT_EQ(EnumFiles(&folder_.directory(), collect, false, &first), kStatusCancelled);
  EXPECT_EQ(first.names.size(), 1u);

  Listing none;
  FileSpec empty = makeSubfolder("Empty");
  // The system's "." and ".." entries do not reach the callback, so an empty folder gives an empty
  // listing and no error.
  EXPECT_EQ(EnumFiles(&empty.directory, collect, false, &none), noErr);
  EXPECT_TRUE(none.names.empty());
}

TEST_F(FilesWin, EnumFilesErrors) {
  Listing listing;
  EXPECT_EQ(EnumFiles(&folder_.directory(), nullptr, false, &listing), kStatusParam);
  Directory gone = makeDirectory((host() + "\\gone").c_str());
  EXPECT_EQ(EnumFiles(&gone, collect, false, &listing), kStatusFolderNotFound);
  // Enumeration needs a block of its own. The failure is switched off again right after the call,
  // and the listing stays empty through all three errors.
  SetAllocFailure(1, false);
  EXPECT_EQ(EnumFiles(&folder_.directory(), collect, false, &listing), kStatusNoMemory);
  SetAllocFailure(0, false);
  EXPECT_TRUE(listing.names.empty());
}

TEST_F(FilesWin, ShortcutsResolveToTheirTargets) {
  folder_.write("target.bas", "10 PRINT");
  makeSubfolder("Games");
  ASSERT_TRUE(makeShellLink(host("Prog.lnk"), host("target.bas")));
  ASSERT_TRUE(makeShellLink(host("Folder.LNK"), host("Games")));
  // Taken before the first resolve, to compare with the file afterwards.
  const std::vector<uint8_t> linkBytes = folder_.read("Prog.lnk");

  char target[kShellLinkTargetSize];
  ASSERT_TRUE(ResolveShellLink(nullptr, host("Prog.lnk").c_str(), target, sizeof target));
  EXPECT_TRUE(samePath(target, host("target.bas"))) << target;
  EXPECT_EQ(folder_.read("Prog.lnk"), linkBytes); // the shortcut is never rewritten
  EXPECT_FALSE(ResolveShellLink(nullptr, host("target.bas").c_str(), target, sizeof target));
  EXPECT_STREQ(target, "");

  FileSpec s = spec("Prog.lnk");
  bool wasAlias = false, isFolder = true;
  // The spec is rewritten in place to name the target; the link's own name is gone from it
  // afterwards.
  ASSERT_EQ(ResolveFileSpec(&s, &wasAlias, &isFolder), noErr);
  EXPECT_TRUE(wasAlias);
  EXPECT_FALSE(isFolder);
  EXPECT_TRUE(EqualDirectories(&s.directory, &folder_.directory()));
  EXPECT_STREQ(s.name, "target.bas");

  FileSpec plain = spec("target.bas");
  ASSERT_EQ(ResolveFileSpec(&plain, &wasAlias, &isFolder), noErr);
  // Still true from the shortcut before, so this also shows that a plain file clears the flag.
  EXPECT_FALSE(wasAlias);
  EXPECT_STREQ(plain.name, "target.bas");

  // Enumerated with shortcuts resolved, the folder shortcut is the folder.
  Listing listing;
  ASSERT_EQ(EnumFiles(&folder_.directory(), collect, true, &listing), noErr);
  bool sawFolderLink = false;
  for (size_t i = 0; i < listing.names.size(); ++i) {
    // Names come from the system's find data and so stay those of the shortcut, while the spec at
    // the same index already names the target. The upper-case ending counts as a shortcut too.
    if (listing.names[i] != "Folder.LNK")
      continue;
    sawFolderLink = true;
    EXPECT_TRUE(listing.aliases[i]);
    EXPECT_TRUE(listing.folders[i]);
    EXPECT_TRUE(samePath(listing.specs[i].directory.path, host("Games")));
  }
  EXPECT_TRUE(sawFolderLink);
}

TEST_F(FilesWin, BrokenShortcutsAndMissingItemsAreNotFound) {
  folder_.write("gone.txt", "x");
  ASSERT_TRUE(makeShellLink(host("Notes.LNK"), host("gone.txt")));
  // Removed only after the link was made, so the link itself is well formed and just its target is
  // missing. The junk file is the other case: the right ending with contents that are no shortcut.
  fs::remove(folder_.hostPath("gone.txt"));
  folder_.write("junk.lnk", "not a shortcut");

  for (const char *name : {"Notes.LNK", "junk.lnk", "missing.txt"}) {
    SCOPED_TRACE(name);
    FileSpec s = spec(name);
    bool wasAlias = true, isFolder = true;
    // A missing target, an unreadable shortcut and a missing item share one code, so callers
    // cannot tell them apart by the result.
    EXPECT_EQ(ResolveFileSpec(&s, &wasAlias, &isFolder), kStatusNotFound);
    EXPECT_FALSE(isFolder);
  }

  // Enumerating with shortcuts resolved skips the broken ones.
  folder_.write("kept.txt", "k");
  Listing listing;
  ASSERT_EQ(EnumFiles(&folder_.directory(), collect, true, &listing), noErr);
  EXPECT_EQ(listing.names, std::vector<std::string>{"kept.txt"});
}

TEST_F(FilesWin, PathsAbove255CharactersAreTooLong) {
  // A folder whose path is exactly 250 characters, made with the host's calls.
  std::string deep = host();
  // The 2 stands for the separators still to come. For a temporary path of 60 characters, pad is
  // 188 and each element gets 94: 60 + 1 + 94 + 1 + 94 = 250. Two elements keep each one within
  // the limit for a single name.
  const size_t pad = 250 - deep.size() - 2;
  const std::string first(pad / 2, 'p'), second(pad - pad / 2, 'q');
  fs::create_directories(folder_.hostPath(first) / second);
  deep += "\\" + first + "\\" + second;
  ASSERT_EQ(deep.size(), 250u);
  FileSpec inDeep = {};
  ASSERT_EQ(PathNameToFileSpec(nullptr, (deep + "\\").c_str(), &inDeep), 1);

  std::strcpy(inDeep.name, "abcde"); // 250 + 1 + 5 = 256
  // The refused call must leave the directory in the spec as it was, because the same spec is used
  // again with a shorter name.
  EXPECT_EQ(VXCreateDirectory(&inDeep), kVXErrPathTooLong);
  std::strcpy(inDeep.name, "abcd"); // exactly 255
  EXPECT_EQ(VXCreateDirectory(&inDeep), noErr);
  EXPECT_EQ(std::strlen(inDeep.directory.path), 255u);
  Listing longest; // a 255-character folder and "\*.*" still make a pattern
  // The pattern takes 255 + 4 characters and a terminator, which is exactly the 260 of MAX_PATH.
  EXPECT_EQ(EnumFiles(&inDeep.directory, collect, false, &longest), noErr);

  // inDeep has moved into the new 255-character folder, so the parent needs a spec of its own.
  FileSpec parent = {};
  ASSERT_EQ(PathNameToFileSpec(nullptr, (deep + "\\").c_str(), &parent), 1);
  fs::create_directory(fs::path(deep) / "toolong"); // 258 characters
  Listing listing;
  // An item whose path cannot be held ends the listing with an error and is not passed over
  // silently. What was listed before it is left open, since the order is not fixed.
  EXPECT_EQ(EnumFiles(&parent.directory, collect, false, &listing), kVXErrPathTooLong);
}

// Saving goes through a temporary file in the target's folder: MakeTemporaryFileSpec only picks a
// free name, the caller writes the file, and ReplaceDataFile moves it over the target.
TEST_F(FilesWin, ReplaceDataFilePutsTheNewFileInPlace) {
  folder_.write("Prog.bas", "old");
  FileSpec target = spec("Prog.bas");
  FileSpec temp;
  ASSERT_EQ(MakeTemporaryFileSpec(&target, &temp), noErr);
  EXPECT_TRUE(EqualDirectories(&temp.directory, &target.directory));
  EXPECT_STRNE(temp.name, target.name);
  EXPECT_FALSE(VXFileExists(&temp, nullptr));

  // The new file cannot be made: the old one stays as it was.
  EXPECT_EQ(ReplaceDataFile(&temp, &target), kStatusNotFound);
  EXPECT_EQ(folder_.readText("Prog.bas"), "old");

  folder_.write(temp.name, "new");
  FileSpec second;
  ASSERT_EQ(MakeTemporaryFileSpec(&target, &second), noErr);
  // The first temporary file now exists, so its name is taken and another has to be chosen.
  EXPECT_STRNE(second.name, temp.name);
  ASSERT_EQ(ReplaceDataFile(&temp, &target), noErr);
  EXPECT_EQ(folder_.readText("Prog.bas"), "new");
  EXPECT_FALSE(folder_.exists(temp.name));

  // A target that does not exist yet.
  FileSpec fresh = spec("Fresh.bas");
  ASSERT_EQ(MakeTemporaryFileSpec(&fresh, &temp), noErr);
  folder_.write(temp.name, "fresh");
  ASSERT_EQ(ReplaceDataFile(&temp, &fresh), noErr);
  EXPECT_EQ(folder_.readText("Fresh.bas"), "fresh");
  // Neither replacement leaves its temporary file behind, and the second name was only reserved in
  // a spec, never created.
  EXPECT_EQ(folder_.names(), (std::vector<std::string>{"Fresh.bas", "Prog.bas"}));
}

// A temporary name is "~VX", exactly eight hexadecimal digits and ".tmp", in either case. Seven
// digits, a G among them or a missing tilde make it an ordinary name.
TEST(WindowsPaths, TemporaryNamesAreToldFromTheClientsNames) {
  static const struct {
    const char *name;
    bool temporary;
  } kCases[] = {
      {"~VX0123ABCD.tmp", true}, {"~VX0123abcd.TMP", true}, {"~VX0123ABC.tmp", false},
      {"~VX0123ABCG.tmp", false}, {"VX0123ABCD.tmp", false}, {"PROG.TMP", false},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(IsTemporaryFileName(c.name), c.temporary) << c.name;
}

TEST_F(FilesWin, DeleteDataFileDeletesFilesOnly) {
  folder_.write("bye.txt", "x");
  FileSpec file = spec("bye.txt");
  EXPECT_EQ(DeleteDataFile(&file), noErr);
  EXPECT_FALSE(folder_.exists("bye.txt"));
  EXPECT_EQ(DeleteDataFile(&file), kStatusNotFound);
  makeSubfolder("Keep");
  // Names the folder as an item of its parent, the same form as a file's spec, so the refusal
  // comes from what is on disk.
  FileSpec sub = spec("Keep");
  EXPECT_NE(DeleteDataFile(&sub), noErr);
  EXPECT_TRUE(folder_.exists("Keep"));
}

// --- Directory specs and the application -----------------------------------------------

TEST_F(FilesWin, DirSpecsHoldAPathAndResolveIt) {
  DirSpec empty = CreateDirSpec(nullptr);
  ASSERT_NE(empty, nullptr);
  // A directory spec is a handle with 4 bytes in front of the path text and its terminator. With
  // an empty path that is 4 + 0 + 1 = 5 bytes.
  EXPECT_EQ(SizeOfHandle(empty), 5);
  EXPECT_TRUE(allZero(*empty, 5));
  Directory dir;
  std::memset(&dir, 0xAB, sizeof dir);
  EXPECT_EQ(ResolveDirSpec(empty, &dir), 15);
  EXPECT_TRUE(allZero(&dir, sizeof dir));

  FileSpec sub = makeSubfolder("Kept");
  DirSpec spec = CreateDirSpec(&sub.directory);
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(SizeOfHandle(spec), int32_t(4 + std::strlen(sub.directory.path) + 1));
  ASSERT_EQ(ResolveDirSpec(spec, &dir), noErr);
  EXPECT_STREQ(dir.path, sub.directory.path);

  // An invalid folder gives the empty spec.
  Directory none = {};
  // The existing handle is resized and refilled, so the caller keeps the same spec. Storing an
  // invalid folder succeeds; the error comes later, when it is resolved.
  EXPECT_EQ(DirectoryToDirSpec(&none, spec), noErr);
  EXPECT_EQ(SizeOfHandle(spec), 5);
  EXPECT_EQ(ResolveDirSpec(spec, &dir), 15);

  // A stored path that names no folder (any more).
  ASSERT_EQ(DirectoryToDirSpec(&sub.directory, spec), noErr);
  fs::remove(folder_.hostPath("Kept"));
  // Storing does not tie the spec to the folder: the disk is looked at on resolving, so a folder
  // deleted in between is noticed here.
  EXPECT_EQ(ResolveDirSpec(spec, &dir), kStatusFolderNotFound);
  EXPECT_TRUE(allZero(&dir, sizeof dir));
  // The text is taken as a folder as it stands. PathNameToDirectory would drop the last element,
  // since it has no trailing backslash.
  ASSERT_EQ(SetDirSpecPath(spec, host().c_str()), noErr);
  ASSERT_EQ(ResolveDirSpec(spec, &dir), noErr);
  EXPECT_TRUE(EqualDirectories(&dir, &folder_.directory()));

  MemFree(spec);
  MemFree(empty);
}

TEST_F(FilesWin, ApplicationFileSpecFollowsTheFrameworkOrTheExecutable) {
  char exe[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, exe, sizeof exe), 0u);
  FileSpec expected;
  // By default the application is the running program, here the test executable itself.
  ASSERT_EQ(PathNameToFileSpec(nullptr, exe, &expected), 1);

  FileSpec app = {};
  GetApplicationFileSpec(&app);
  EXPECT_TRUE(EqualDirectories(&app.directory, &expected.directory));
  EXPECT_STREQ(app.name, expected.name);

  DirSpec folder = CreateDirSpec(&folder_.directory());
  ASSERT_NE(folder, nullptr);
  SetApplicationDirSpec(folder, "Tolvane Server");
  GetApplicationFileSpec(&app);
  EXPECT_TRUE(EqualDirectories(&app.directory, &folder_.directory()));
  EXPECT_STREQ(app.name, "Tolvane Server");
  // Cleared before the handle is freed, so the setting does not go on naming freed memory. The
  // default then applies again, also for later tests.
  SetApplicationDirSpec(nullptr, nullptr);
  MemFree(folder);
  GetApplicationFileSpec(&app);
  EXPECT_STREQ(app.name, expected.name);
}

TEST_F(FilesWin, PreferenceFileSpecsInTheLocalApplicationData) {
  // A subfolder name no other run uses; removed at the end.
  const std::string subName = "vxprefs-" + fs::path(host()).filename().string();
  FileSpec spec;
  ASSERT_EQ(VXBuildPreferenceFileSpec("Settings.dat", nullptr, false, &spec), noErr);
  EXPECT_STREQ(spec.name, "Settings.dat");
  // With its name emptied the spec stands for the preferences folder itself. It is kept for the
  // last step, which puts a file there.
  FileSpec prefsFolder = spec;
  prefsFolder.name[0] = 0;
  bool isFolder = false;
  ASSERT_TRUE(VXFileExists(&prefsFolder, &isFolder));
  EXPECT_TRUE(isFolder);

  std::memset(&spec, 0xAB, sizeof spec);
  // With the create flag false a missing subfolder is an error, and the spec is zeroed.
  EXPECT_EQ(VXBuildPreferenceFileSpec("Settings.dat", subName.c_str(), false, &spec),
            kStatusFolderNotFound);
  EXPECT_TRUE(allZero(&spec, sizeof spec));

  ASSERT_EQ(VXBuildPreferenceFileSpec("Settings.dat", subName.c_str(), true, &spec), noErr);
  EXPECT_STREQ(spec.name, "Settings.dat");
  char name[kFileSpecNameSize];
  ASSERT_EQ(GetDirectoryName(&spec.directory, name), 1);
  EXPECT_EQ(std::string(name), subName);
  // Copied, because the next call overwrites spec. That call passes false and succeeds now that
  // the subfolder exists.
  const std::string made = spec.directory.path;
  ASSERT_EQ(VXBuildPreferenceFileSpec("Other.dat", subName.c_str(), false, &spec), noErr);
  EXPECT_EQ(std::string(spec.directory.path), made);
  // Removes a folder only while it is empty, which holds because building a spec does not create
  // the named file. It also frees the name for the file made next.
  fs::remove(made);

  // A file where the subfolder should be.
  FileSpec blocker = prefsFolder;
  std::strcpy(blocker.name, subName.c_str());
  ASSERT_EQ(CreateDataFile(&blocker, nullptr, nullptr, false), noErr);
  // The create flag does not help when a file holds the name: the call reports a duplicate and
  // leaves the file for the delete below.
  EXPECT_EQ(VXBuildPreferenceFileSpec("Settings.dat", subName.c_str(), true, &spec),
            kStatusDuplicate);
  EXPECT_TRUE(allZero(&spec, sizeof spec));
  EXPECT_EQ(DeleteDataFile(&blocker), noErr);
}

} // namespace
