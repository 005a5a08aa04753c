// FilesMacTest.cpp - the Mac program's files, folders and paths over the
// stand-in File Manager, on a private host folder mounted as the volume "Disk".
#include "foundation/Files.h"

#include "foundation/ByteOrder.h"
#include "foundation/DateTime.h"
#include "foundation/FileSystemMac.h"
#include "foundation/Streams.h"

#include "carbon/Folders.h"
#include "carbon/Gestalt.h"
#include "carbon/MacErrors.h"
#include "standin/StandinFiles.h"
#include "tests/support/StandinVolume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class MacVolumeTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so no test works with an unset
    // root_ or rootDir_.
    ASSERT_TRUE(volume_.ok());
    root_ = volume_.root();
    ASSERT_EQ(PathNameToDirectory(nullptr, "Disk:", &rootDir_), 1);
  }

  fs::path host(const std::string &rel) const { return root_ / rel; }
  void makeFolder(const std::string &rel) const { fs::create_directories(host(rel)); }
  // The parent folder must exist already, since the stream does not make it. An existing file is
  // overwritten, and the temporary stream is closed at the end of the statement, so the next call
  // sees the new bytes.
  void writeHost(const std::string &rel, const std::string &text) const {
    std::ofstream(host(rel), std::ios::binary) << text;
  }
  std::string readHost(const std::string &rel) const {
    std::ifstream in(host(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // An empty rel lists the volume's root. The names are sorted because a directory_iterator
  // promises no order; the sort goes by bytes, so capitals come before small letters.
  std::vector<std::string> hostNames(const std::string &rel = "") const {
    std::vector<std::string> names;
    for (auto &entry : fs::directory_iterator(host(rel)))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The spec of an HFS path ("Disk:Docs:Notes").
  FileSpec spec(const char *path) const {
    // The last element need not exist, so specs of files still to be created come from here too.
    // EXPECT is used since ASSERT cannot leave a function that returns a value; the test goes on
    // after a failure.
    FileSpec s;
    EXPECT_EQ(PathNameToFileSpec(nullptr, path, &s), 1) << path;
    return s;
  }
  // The path has to end in a colon to give the folder it names; "Disk:A:B" without one gives the
  // folder A.
  Directory folder(const char *path) const {
    Directory d;
    EXPECT_EQ(PathNameToDirectory(nullptr, path, &d), 1) << path;
    return d;
  }
  static std::string fullPath(const FileSpec &s, bool folderOnly = false) {
    char buf[512];
    return FileSpecToFullPath(&s, buf, folderOnly, sizeof buf) ? buf : "<none>";
  }
  // The type and creator the catalog holds for an existing item.
  static std::string codes(const FileSpec &s) {
    // The way through an FSRef makes a fresh record, so the codes that s itself carries cannot
    // hide what is stored. After CreateDataFile keeps an old file, s.creator says "CWIE" while
    // this still returns "TEXT/ttxt".
    FSRef ref;
    FileSpec found;
    if (FileSpecToFSRef(&s, &ref) != noErr || FSRefToFileSpec(&ref, &found, nullptr) != noErr)
      return "<none>";
    return std::string(found.type) + "/" + found.creator;
  }

  StandinVolume volume_;
  fs::path root_;
  Directory rootDir_ = {};
};

// --- Paths -------------------------------------------------------------------------

TEST_F(MacVolumeTest, PathNameToFileSpecFollowsHfsRules) {
  makeFolder("Base/Sub");
  makeFolder("A/B");
  Directory base = folder("Disk:Base:");
  // An extra colon climbs one folder: from Disk:Base: the path "::File" gives Disk:File, while
  // "Disk::" would leave the volume and fails. A folder asked for in another case comes back in
  // its own spelling, as "disk:a:b:" shows.
  struct Case {
    const char *name;
    const Directory *base;
    const char *path;
    int result;
    const char *full; // FileSpecToFullPath of the result
  } cases[] = {
      {"relative with leading colon", &base, ":Sub:File", 1, "Disk:Base:Sub:File"},
      {"relative name", &base, "File", 1, "Disk:Base:File"},
      {"double colon climbs to parent", &base, "::File", 1, "Disk:File"},
      {"climb then descend", &base, "::A:B:", 1, "Disk:A:B:"},
      {"absolute folder path", nullptr, "Disk:A:B:", 1, "Disk:A:B:"},
      {"absolute ignores base", &base, "Disk:A:x", 1, "Disk:A:x"},
      {"volume alone", nullptr, "Disk:", 1, "Disk:"},
      {"names ignore case", nullptr, "disk:a:b:", 1, "Disk:A:B:"},
      {"relative without base", nullptr, ":Sub:File", 0, nullptr},
      {"unknown volume", nullptr, "Nowhere:A:", 0, nullptr},
      {"missing folder on the way", nullptr, "Disk:Missing:File", 0, nullptr},
      {"file used as a folder", &base, "Sub:File:", 0, nullptr},
      {"above the volume root", nullptr, "Disk::", 0, nullptr},
  };
  // With a real file here, "Sub:File:" fails because File is not a folder, and not because it is
  // missing.
  writeHost("Base/Sub/File", "x");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FileSpec s;
    // The record starts as garbage, so the invalid directory and empty name expected after a
    // failure must have been written by the call.
    std::memset(&s, 0x5A, sizeof s);
    ASSERT_EQ(PathNameToFileSpec(c.base, c.path, &s), c.result);
    if (c.result)
      EXPECT_EQ(fullPath(s), c.full);
    else
      EXPECT_TRUE(IsDirectoryInvalid(&s.directory) && s.name[0] == 0);
  }
}

TEST_F(MacVolumeTest, PathElementsLongerThan255AreRefused) {
  // The two calls fix the limit from both sides: 256 characters give 0 and 255 give 1, although
  // neither name exists in the folder.
  std::string longName(256, 'n');
  FileSpec s;
  EXPECT_EQ(PathNameToFileSpec(&rootDir_, longName.c_str(), &s), 0);
  EXPECT_EQ(PathNameToFileSpec(&rootDir_, std::string(255, 'n').c_str(), &s), 1);
}

TEST_F(MacVolumeTest, PathNameToDirectoryTakesTheFolderPart) {
  makeFolder("A/B");
  Directory a = folder("Disk:A:"), b = folder("Disk:A:B:"), d;
  // Without a closing colon B counts as an item inside A, so the folder part is A, even though B
  // is a folder.
  ASSERT_EQ(PathNameToDirectory(nullptr, "Disk:A:B", &d), 1);
  EXPECT_TRUE(EqualDirectories(&d, &a));
  ASSERT_EQ(PathNameToDirectory(nullptr, "Disk:A:B:", &d), 1);
  EXPECT_TRUE(EqualDirectories(&d, &b));
  // The base may be the result itself.
  ASSERT_EQ(PathNameToDirectory(&d, "::", &d), 1);
  char buf[64];
  // The result counts the terminating zero: seven characters of "Disk:A:" and one more make 8.
  EXPECT_EQ(DirectoryToPathName(&d, buf, sizeof buf), 8);
  EXPECT_STREQ(buf, "Disk:A:");
}

TEST_F(MacVolumeTest, FullPathSizesAndSmallBuffers) {
  makeFolder("Docs");
  FileSpec notes = spec("Disk:Docs:Notes");
  char buf[64];
  // The sizes include the terminating zero: "Disk:Docs:Notes" has 15 characters and needs 16, its
  // folder part has 10 and needs 11. Notes itself does not exist; a path can be made for it all
  // the same.
  EXPECT_EQ(FileSpecToFullPath(&notes, buf, false, sizeof buf), 16);
  EXPECT_STREQ(buf, "Disk:Docs:Notes");
  EXPECT_EQ(FileSpecToFullPath(&notes, buf, true, sizeof buf), 11);
  EXPECT_STREQ(buf, "Disk:Docs:");
  // Exactly the size needed fits; one byte less leaves the buffer empty,
  // never a tail such as "Docs:Notes" that would name another item.
  EXPECT_EQ(FileSpecToFullPath(&notes, buf, false, 16), 16);
  EXPECT_STREQ(buf, "Disk:Docs:Notes");
  // A buffer that is too small does not change the result: the call still returns 16, the size
  // needed. A caller must compare it with its own size or look for an empty string, since a
  // non-zero result alone does not mean that the path was stored.
  for (int32_t size : {15, 11, 5, 1}) {
    SCOPED_TRACE(size);
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(FileSpecToFullPath(&notes, buf, false, size), 16);
    EXPECT_EQ(buf[0], 0);
  }
  // A null buffer of size 0 asks for the size alone.
  EXPECT_EQ(FileSpecToFullPath(&notes, nullptr, false, 0), 16);
  // A zeroed record names no folder and gives 0, which sets it apart from a buffer that is too
  // small.
  FileSpec gone = {};
  EXPECT_EQ(FileSpecToFullPath(&gone, buf, false, sizeof buf), 0);
}

// --- FileSpec records and folders -----------------------------------------------------

TEST_F(MacVolumeTest, FoldersAndFilesAreToldApart) {
  makeFolder("Docs");
  writeHost("Docs/Notes", "n");
  // Without a closing colon the spec names Docs as an item of the root, the form that
  // FolderSpecToDirectory below turns into the folder itself.
  FileSpec docs = spec("Disk:Docs");
  FileSpec notes = spec("Disk:Docs:Notes");
  bool isFolder = false;
  EXPECT_TRUE(VXFileExists(&docs, &isFolder));
  EXPECT_TRUE(isFolder);
  EXPECT_TRUE(VXFileExists(&notes, &isFolder));
  EXPECT_FALSE(isFolder);
  FileSpec other = spec("Disk:Docs:Other");
  EXPECT_FALSE(VXFileExists(&other, nullptr));

  // The spec and the result may be the same memory.
  FileSpec same = docs;
  // The result overwrites the directory inside the spec being read, so the call must have taken
  // what it needs from the spec before it stores anything.
  EXPECT_EQ(FolderSpecToDirectory(&same, &same.directory), 1);
  char name[256];
  EXPECT_EQ(GetDirectoryName(&same.directory, name), 1);
  EXPECT_STREQ(name, "Docs");
  Directory d;
  std::memset(&d, 0x5A, sizeof d);
  // A file is no folder: the call returns 0 and replaces the garbage in d with an invalid
  // directory, so a caller that ignores the result does not go on with an old folder.
  EXPECT_EQ(FolderSpecToDirectory(&notes, &d), 0);
  EXPECT_TRUE(IsDirectoryInvalid(&d));
  // The root folder's name is the name of its volume.
  EXPECT_EQ(GetDirectoryName(&rootDir_, name), 1);
  EXPECT_STREQ(name, "Disk");
  EXPECT_FALSE(EqualDirectories(&rootDir_, &same.directory));
}

TEST_F(MacVolumeTest, FSRefToFileSpecGivesParentNameAndCodes) {
  makeFolder("Docs");
  FileSpec notes = spec("Disk:Docs:Notes");
  ASSERT_EQ(CreateDataFile(&notes, "CWIE", "TEXT", false), noErr);
  EXPECT_EQ(codes(notes), "TEXT/CWIE");
  EXPECT_EQ(codes(spec("Disk:Docs")), "Fldr/MACS");

  // The classic form names the same item.
  FSRef notesRef;
  FSSpec classic;
  ASSERT_EQ(FileSpecToFSRef(&notes, &notesRef), noErr);
  ASSERT_EQ(FSGetCatalogInfo(&notesRef, kFSCatInfoNone, nullptr, nullptr, &classic, nullptr), noErr);
  FileSpec fromClassic;
  // The codes come from the arguments and not from the catalog: the file holds TEXT/CWIE, yet the
  // record gets the creator "ttxt" and, for the null type, an empty string.
  ASSERT_EQ(MacFSSpecToFileSpec(&classic, "ttxt", nullptr, &fromClassic), noErr);
  EXPECT_EQ(fullPath(fromClassic), "Disk:Docs:Notes");
  EXPECT_STREQ(fromClassic.creator, "ttxt");
  EXPECT_STREQ(fromClassic.type, "");

  // A volume root has no parent: it is given as the folder itself.
  FSRef rootRef;
  FileSpec rootSpec = spec("Disk:");
  ASSERT_EQ(FileSpecToFSRef(&rootSpec, &rootRef), noErr);
  FileSpec root;
  bool isFolder = false;
  ASSERT_EQ(FSRefToFileSpec(&rootRef, &root, &isFolder), noErr);
  EXPECT_TRUE(isFolder);
  EXPECT_STREQ(root.name, "");
  EXPECT_TRUE(EqualDirectories(&root.directory, &rootDir_));
}

TEST_F(MacVolumeTest, NamesMatchIgnoringCaseExactFirst) {
  // The first two files can exist side by side only on a host file system that tells upper from
  // lower case.
  writeHost("notes.txt", "small");
  writeHost("NOTES.TXT", "capital");
  writeHost("Other", "o");
  struct Case {
    const char *name;
    const char *expected;
  } cases[] = {
      {"notes.txt", "small"},     // exact
      {"NOTES.TXT", "capital"},   // exact
      {"Notes.Txt", "capital"},   // first in sorted order: "NOTES.TXT" < "notes.txt"
      {"oTHER", "o"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The record is filled by hand so that the name reaches OpenDataFile in exactly the case
    // listed.
    FileSpec s = {};
    s.directory = rootDir_;
    std::strcpy(s.name, c.name);
    FileRef ref;
    ASSERT_EQ(OpenDataFile(&s, true, &ref), noErr);
    char buf[16] = {};
    // One byte less than the zeroed buffer is asked for, so the text stays terminated. The files
    // are shorter than that, hence the eofErr below, which comes together with the bytes that were
    // read.
    int32_t count = sizeof buf - 1;
    EXPECT_EQ(ReadFromFile(ref, buf, &count), eofErr);
    EXPECT_STREQ(buf, c.expected);
    EXPECT_EQ(CloseAndOrFlushDataFile(ref, true, false), noErr);
  }
  // Creating a name that differs only in case is a duplicate.
  FileSpec other = spec("Disk:OTHER");
  EXPECT_EQ(VXCreateDirectory(&other), dupFNErr);
}

TEST_F(MacVolumeTest, NamesConvertBetweenMacRomanAndHostNames) {
  // "Café" in MacRoman (0x8E is é); the host name is UTF-8. A "/" in an
  // HFS name is a ":" on the host.
  FileSpec cafe = spec("Disk:Caf\x8E");
  ASSERT_EQ(CreateDataFile(&cafe, nullptr, nullptr, false), noErr);
  FileSpec slash = spec("Disk:a/b");
  ASSERT_EQ(CreateDataFile(&slash, nullptr, nullptr, false), noErr);
  // The host names sort by bytes, so the capital C comes before the small a.
  EXPECT_EQ(hostNames(), (std::vector<std::string>{"Caf\xC3\xA9", "a:b"}));
  writeHost("\xE6\x97\xA5", "no MacRoman form");
  std::vector<std::string> seen;
  auto collect = [](const FileSpec *s, bool, bool, const void *, void *data) {
    static_cast<std::vector<std::string> *>(data)->push_back(s->name);
    return true;
  };
  ASSERT_EQ(EnumFiles(&rootDir_, collect, false, &seen), noErr);
  // The file whose name has no MacRoman form is passed over without an error. The listing puts
  // "a/b" before "Caf", the reverse of the byte order of the host names.
  EXPECT_EQ(seen, (std::vector<std::string>{"a/b", "Caf\x8E"}));
}

TEST_F(MacVolumeTest, CreateDirectoryBecomesTheNewFolder) {
  FileSpec s = spec("Disk:New");
  ASSERT_EQ(VXCreateDirectory(&s), noErr);
  // On success the record stands for the new folder itself, with an empty name, which is why its
  // path ends in a colon. A caller that still needs the parent and the name must keep a copy.
  EXPECT_STREQ(s.name, "");
  EXPECT_EQ(fullPath(s), "Disk:New:");
  EXPECT_TRUE(fs::is_directory(host("New")));
  FileSpec again = spec("Disk:new");
  EXPECT_EQ(VXCreateDirectory(&again), dupFNErr);
  FileSpec bad = {};
  // The name is set by hand because a path would be split at the colon and give two elements. On
  // the host a colon stands for a slash, so it cannot be part of an HFS name.
  bad.directory = rootDir_;
  std::strcpy(bad.name, "a:b");
  EXPECT_EQ(VXCreateDirectory(&bad), bdNamErr);
}

TEST_F(MacVolumeTest, AliasesResolveToTheirTargets) {
  makeFolder("Sub");
  writeHost("target", "t");
  fs::create_symlink("target", host("link"));
  // Symbolic links play the part of aliases. The chain leads to link and from there to target, and
  // one call must follow both steps.
  fs::create_symlink("link", host("chain"));
  fs::create_symlink("Sub", host("folderLink"));
  fs::create_symlink("missing", host("broken"));
  struct Case {
    const char *name;
    VXErrorCode err;
    bool wasAlias;
    bool isFolder;
    const char *full;
  } cases[] = {
      {"target", noErr, false, false, "Disk:target"},
      {"link", noErr, true, false, "Disk:target"},
      {"chain", noErr, true, false, "Disk:target"},
      {"folderLink", noErr, true, true, "Disk:Sub"},
      {"broken", fnfErr, false, false, "Disk:broken"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FileSpec s = {};
    s.directory = rootDir_;
    std::strcpy(s.name, c.name);
    // Both flags start as true, so the false values expected for "target" and "broken" must have
    // been stored by the call, also when it fails.
    bool wasAlias = true, isFolder = true;
    EXPECT_EQ(ResolveFileSpec(&s, &wasAlias, &isFolder), c.err);
    EXPECT_EQ(wasAlias, c.wasAlias);
    EXPECT_EQ(isFolder, c.isFolder);
    // After fnfErr the spec still names the broken link itself, so the caller can say which item
    // failed.
    EXPECT_EQ(fullPath(s), c.full);
  }
}

// Packages: Launch Services' codes on Mac OS X; before it, the codes of the
// first alias inside a folder with the bundle flag.
TEST_F(MacVolumeTest, PackageTypes) {
  makeFolder("Tolvane.app/Contents");
  writeHost("Tolvane.app/Contents/PkgInfo", "APPLTvFS");
  FileSpec app = spec("Disk:Server");
  ASSERT_EQ(CreateDataFile(&app, "TvFS", "APPL", false), noErr);
  // The link is read relative to the bundle and leads to Disk:Server, whose codes the older lookup
  // reports. Empty.app contains no alias, so there the same lookup ends in fnfErr although its
  // PkgInfo exists.
  fs::create_symlink("../Server", host("Tolvane.app/Server alias"));
  makeFolder("Plain");
  makeFolder("Empty.app/Contents");
  writeHost("Empty.app/Contents/PkgInfo", "APPL????");
  FileSpec notes = spec("Disk:Notes");
  ASSERT_EQ(CreateDataFile(&notes, "CWIE", "TEXT", false), noErr);

  // The value 0x1049 takes the Mac OS X way and 0x0922 the earlier one, so Tolvane.app, Notes and
  // Plain are listed under both. Plain shows the difference: on the first it succeeds without
  // codes, on the second it is refused with dirNFErr.
  struct Case {
    const char *path;
    SInt32 system;
    VXErrorCode err;
    const char *codes; // type then creator, "" for none
  } const cases[] = {
      {"Disk:Tolvane.app", 0x1049, noErr, "APPLTvFS"},
      {"Disk:Notes", 0x1049, noErr, "TEXTCWIE"},
      {"Disk:Plain", 0x1049, noErr, ""},
      {"Disk:Tolvane.app", 0x0922, noErr, "APPLTvFS"},
      {"Disk:Empty.app", 0x0922, fnfErr, ""},
      {"Disk:Plain", 0x0922, dirNFErr, ""},
      {"Disk:Notes", 0x0922, dirNFErr, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " on system " << std::hex << c.system);
    StandinSetGestalt(gestaltSystemVersion, c.system);
    FileSpec item = spec(c.path);
    FSRef ref;
    ASSERT_EQ(FileSpecToFSRef(&item, &ref), noErr);
    // Starting from 1 shows that the call stores 0 when there are no codes.
    OSType creator = 1, type = 1;
    EXPECT_EQ(FSGetPackageType(&ref, &creator, &type), c.err);
    char codes[9] = {};
    // Both codes at 0 leave the string empty. Otherwise the creator goes right behind the four
    // characters of the type, and the ninth byte ends the string.
    if (type || creator) {
      FourCharToString(type, codes);
      FourCharToString(creator, codes + 4);
    }
    EXPECT_STREQ(codes, c.codes);
    EXPECT_EQ(FSGetPackageType(&ref, nullptr, nullptr), c.err); // outputs are optional
  }
  // Undoes the system version, which the loop leaves at 0x0922.
  StandinResetGestalt();
}

TEST_F(MacVolumeTest, ApplicationSpecIsTheBundle) {
  makeFolder("Apps/Tolvane.app");
  StandinSetBundleLocation(host("Apps/Tolvane.app").c_str());
  FileSpec s = {};
  GetApplicationFileSpec(&s);
  // The bundle is a folder but is named as an item of Apps, without a closing colon.
  EXPECT_EQ(fullPath(s), "Disk:Apps:Tolvane.app");
  // A bundle the File Manager cannot name leaves the spec as it was.
  StandinSetBundleLocation("/proc/self/exe");
  // The copy is compared byte by byte, so not even a part of the record may change. A caller that
  // has to notice the failure must therefore clear the record beforehand.
  FileSpec before = s;
  GetApplicationFileSpec(&s);
  EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
}

// --- Preferences --------------------------------------------------------------------

TEST_F(MacVolumeTest, PreferenceSpecs) {
  makeFolder("Prefs");
  writeHost("Prefs/AFile", "f");
  makeFolder("Prefs/Existing");
  StandinSetPreferencesFolder(kUserDomain, host("Prefs").c_str());
  // The order of the cases matters: "Sub" must be missing for the fourth, and the last one creates
  // it. A file in the subfolder's place gives dupFNErr, since the attempt to make the folder meets
  // an existing name.
  struct Case {
    const char *name;
    const char *subfolder;
    bool create;
    VXErrorCode err;
    const char *full;
  } cases[] = {
      {"no subfolder", nullptr, false, noErr, "Disk:Prefs:Settings"},
      {"empty subfolder", "", false, noErr, "Disk:Prefs:Settings"},
      {"existing subfolder", "existing", false, noErr, "Disk:Prefs:Existing:Settings"},
      {"missing subfolder", "Sub", false, dirNFErr, nullptr},
      {"subfolder is a file", "AFile", true, dupFNErr, nullptr},
      {"missing subfolder made", "Sub", true, noErr, "Disk:Prefs:Sub:Settings"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FileSpec s;
    std::memset(&s, 0x5A, sizeof s);
    EXPECT_EQ(VXBuildPreferenceFileSpec("Settings", c.subfolder, c.create, &s), c.err);
    if (c.full) {
      EXPECT_EQ(fullPath(s), c.full);
    } else {
      // A failure clears the whole record, so no part of the 0x5A pattern is left.
      FileSpec zero = {};
      EXPECT_EQ(std::memcmp(&s, &zero, sizeof s), 0);
    }
  }
  EXPECT_TRUE(fs::is_directory(host("Prefs/Sub")));
}

TEST_F(MacVolumeTest, PreferencesFolderIsMadeOrLookedForOnTheSystemDisk) {
  StandinSetPreferencesFolder(kUserDomain, host("Home/Library/Preferences").c_str());
  FileSpec s;
  // Nothing of Home/Library/Preferences exists yet. A missing preferences folder is reported as
  // fnfErr, unlike a missing subfolder, which gives dirNFErr. With create set, the three levels
  // are made in one call.
  EXPECT_EQ(VXBuildPreferenceFileSpec("Settings", nullptr, false, &s), fnfErr);
  EXPECT_EQ(VXBuildPreferenceFileSpec("Settings", nullptr, true, &s), noErr);
  EXPECT_EQ(fullPath(s), "Disk:Home:Library:Preferences:Settings");

  // A user folder on no volume: the system disk's folder is used.
  makeFolder("System");
  StandinSetPreferencesFolder(kUserDomain, "/proc/vx-no-volume");
  StandinSetPreferencesFolder(kOnSystemDisk, host("System").c_str());
  EXPECT_EQ(VXBuildPreferenceFileSpec("Settings", nullptr, false, &s), noErr);
  EXPECT_EQ(fullPath(s), "Disk:System:Settings");
}

// --- Open files -------------------------------------------------------------------------

TEST_F(MacVolumeTest, ReadWriteMarkAndEndOfFile) {
  FileSpec s = spec("Disk:Data");
  ASSERT_EQ(CreateDataFile(&s, nullptr, nullptr, false), noErr);
  FileRef ref;
  ASSERT_EQ(OpenDataFile(&s, false, &ref), noErr);
  // The count goes in as the bytes wanted and comes back as the bytes moved, so it must be set
  // again before another transfer.
  int32_t count = 10;
  ASSERT_EQ(WriteToFile(ref, "0123456789", &count), noErr);
  EXPECT_EQ(count, 10);
  int32_t pos = -1, length = -1;
  EXPECT_EQ(GetFileMark(ref, &pos), noErr);
  EXPECT_EQ(pos, 10);

  // The last argument makes the offset relative to the mark: 2 and then 3 more gives 5, which
  // leaves five of the ten bytes to read.
  ASSERT_EQ(SetFileMark(ref, 2, false), noErr);
  ASSERT_EQ(SetFileMark(ref, 3, true), noErr);
  char buf[100] = {};
  count = 100;
  // The error comes with data: count is 5 and the bytes are in the buffer. A reader has to use the
  // count before it treats eofErr as the end; the next read returns a count of 0.
  EXPECT_EQ(ReadFromFile(ref, buf, &count), eofErr); // short read: the end
  EXPECT_EQ(count, 5);
  EXPECT_STREQ(buf, "56789");
  count = 4;
  EXPECT_EQ(ReadFromFile(ref, buf, &count), eofErr);
  EXPECT_EQ(count, 0);

  // Truncating moves a mark beyond the new end to it; a mark before stays.
  ASSERT_EQ(SetFileEOF(ref, 4), noErr);
  EXPECT_EQ(GetFileMark(ref, &pos), noErr);
  EXPECT_EQ(pos, 4);
  ASSERT_EQ(SetFileMark(ref, 1, false), noErr);
  // Growing the file from 4 to 8 bytes leaves the mark at 1. The added bytes are zeros, as the
  // contents read back below show.
  ASSERT_EQ(SetFileEOF(ref, 8), noErr);
  EXPECT_EQ(GetFileMark(ref, &pos), noErr);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(GetFileEOF(ref, &length), noErr);
  EXPECT_EQ(length, 8);

  EXPECT_EQ(SetFileMark(ref, -1, false), posErr);
  // A position past the end is refused, yet the mark is at the end, 8, afterwards. A caller that
  // wants its old position back must set it again.
  EXPECT_EQ(SetFileMark(ref, 20, false), eofErr);
  EXPECT_EQ(GetFileMark(ref, &pos), noErr);
  EXPECT_EQ(pos, 8);
  count = -1;
  EXPECT_EQ(ReadFromFile(ref, buf, &count), paramErr);
  EXPECT_EQ(CloseAndOrFlushDataFile(ref, true, true), noErr);
  // The length 8 is given because the string would otherwise stop at the first zero byte, after
  // "0123".
  EXPECT_EQ(readHost("Data"), std::string("0123\0\0\0\0", 8));

  ASSERT_EQ(OpenDataFile(&s, true, &ref), noErr);
  count = 1;
  EXPECT_EQ(WriteToFile(ref, "x", &count), wrPermErr);
  // The refused write also sets the count to 0, so code that looks only at the count sees that
  // nothing was written.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(CloseAndOrFlushDataFile(ref, true, false), noErr);
  EXPECT_EQ(StandinCountOpenForks(), 0);
}

TEST_F(MacVolumeTest, SecondWriterIsRefused) {
  FileSpec s = spec("Disk:Shared");
  ASSERT_EQ(CreateDataFile(&s, nullptr, nullptr, false), noErr);
  // The rule must hold whether or not the volume itself can deny access: one writer at a time,
  // with readers let in beside it.
  for (bool openDeny : {true, false}) {
    SCOPED_TRACE(openDeny ? "volume with deny modes" : "volume without deny modes");
    ASSERT_TRUE(StandinSetOpenDeny("Disk", openDeny));
    // The value 123 in second shows that a refused open stores kNoFileRef and leaves no number
    // that could be taken for an open file.
    FileRef writer, second = 123, reader;
    ASSERT_EQ(OpenDataFile(&s, false, &writer), noErr);
    EXPECT_EQ(OpenDataFile(&s, false, &second), opWrErr);
    EXPECT_EQ(second, kNoFileRef);
    ASSERT_EQ(OpenDataFile(&s, true, &reader), noErr);
    EXPECT_EQ(CloseAndOrFlushDataFile(reader, true, false), noErr);
    EXPECT_EQ(CloseAndOrFlushDataFile(writer, true, false), noErr);
    // Once the writer is closed its claim is gone, and the same file opens for writing again.
    ASSERT_EQ(OpenDataFile(&s, false, &second), noErr);
    EXPECT_EQ(CloseAndOrFlushDataFile(second, true, false), noErr);
  }
}

TEST_F(MacVolumeTest, LockedVolumesRefuseWriting) {
  FileSpec s = spec("Disk:Locked");
  // The file has to be made before the first lock is set, since creating one on a locked volume is
  // refused, as the end of the loop checks.
  ASSERT_EQ(CreateDataFile(&s, nullptr, nullptr, false), noErr);
  struct Case {
    const char *name;
    bool openDeny;
    bool hardware;
    VXErrorCode err;
  } cases[] = {
      {"software lock, no deny modes", false, false, vLckdErr},
      {"hardware lock, no deny modes", false, true, wPrErr},
      {"software lock, deny modes", true, false, vLckdErr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(StandinSetOpenDeny("Disk", c.openDeny));
    // Exactly one of the two locks is set in each round, and it decides the error: wPrErr for the
    // hardware lock, vLckdErr for the software lock.
    ASSERT_TRUE(StandinSetLocked("Disk", c.hardware, !c.hardware));
    FileRef ref = 123;
    EXPECT_EQ(OpenDataFile(&s, false, &ref), c.err);
    EXPECT_EQ(ref, kNoFileRef);
    ASSERT_EQ(OpenDataFile(&s, true, &ref), noErr); // reading is fine
    EXPECT_EQ(CloseAndOrFlushDataFile(ref, true, false), noErr);
    FileSpec other = spec("Disk:Other");
    EXPECT_EQ(CreateDataFile(&other, nullptr, nullptr, false), c.err);
  }
}

TEST_F(MacVolumeTest, FailedFlushStillCloses) {
  FileSpec s = spec("Disk:Flush");
  ASSERT_EQ(CreateDataFile(&s, nullptr, nullptr, false), noErr);
  FileRef ref;
  ASSERT_EQ(OpenDataFile(&s, false, &ref), noErr);
  StandinFailNextCall("FSFlushFork", ioErr);
  // The error reports the flush, but the file is closed all the same. The caller must not close it
  // again: the reference is dead, and a second close gives rfNumErr.
  EXPECT_EQ(CloseAndOrFlushDataFile(ref, true, true), ioErr);
  EXPECT_EQ(StandinCountOpenForks(), 0);
  EXPECT_EQ(CloseAndOrFlushDataFile(ref, true, false), rfNumErr);
  // Without close, a failed flush leaves the file open.
  ASSERT_EQ(OpenDataFile(&s, false, &ref), noErr);
  StandinFailNextCall("FSFlushFork", ioErr);
  EXPECT_EQ(CloseAndOrFlushDataFile(ref, false, true), ioErr);
  EXPECT_EQ(StandinCountOpenForks(), 1);
  EXPECT_EQ(CloseAndOrFlushDataFile(ref, true, true), noErr);
}

// A buffered stream whose bytes cannot be written at the close still closes
// its file, so that the file's write lock goes with it.
TEST_F(MacVolumeTest, StreamWhoseBufferCannotBeWrittenStillCloses) {
  FileSpec s = spec("Disk:Buffered");
  ASSERT_EQ(CreateDataFile(&s, nullptr, nullptr, false), noErr);
  Stream *stream = nullptr;
  ASSERT_EQ(OpenFileStream(&s, false, &stream), noErr);
  // The four bytes fit the buffer, so StreamWrite succeeds without touching the disk. They are
  // first written at the close, where the prepared failure of FSWriteFork meets them.
  ASSERT_EQ(SetStreamBufferSize(stream, 4096), noErr);
  ASSERT_EQ(StreamWrite(stream, "lost", 4), noErr);
  StandinFailNextCall("FSWriteFork", dskFulErr);
  EXPECT_EQ(CloseAndMaybeFlushFileStream(stream, false), dskFulErr);
  EXPECT_EQ(StandinCountOpenForks(), 0);
  FileRef ref = kNoFileRef;
  // Opening for writing is the proof, because a writer that was still open would make this
  // opWrErr.
  ASSERT_EQ(OpenDataFile(&s, false, &ref), noErr); // no writer left
  EXPECT_EQ(CloseAndOrFlushDataFile(ref, true, false), noErr);
  EXPECT_EQ(readHost("Buffered"), "");
}

// --- Creating and replacing files --------------------------------------------------------

class MacCreateDataFileTest : public MacVolumeTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    MacVolumeTest::SetUp();
    StandinSetExtendedAttributes(GetParam());
  }
  // An existing file with codes, contents and an old creation date.
  FileSpec oldFile(const char *creator, const char *type) {
    FileSpec s = spec("Disk:Notes");
    EXPECT_EQ(CreateDataFile(&s, creator, type, false), noErr);
    writeHost("Notes", "old contents");
    FileTimes times = {};
    // The date is set last, after the contents are written. It is far enough in the past that a
    // file made during the test cannot have it by chance.
    times.creation = uint32_t(86400 * 365); // 2002
    EXPECT_EQ(VXSetGlobalFileTimes(&s, &times, kFileTimeCreation), noErr);
    return s;
  }
  uint32_t creation(const FileSpec &s) {
    FileTimes times;
    EXPECT_EQ(VXGetGlobalFileTimes(&s, &times), noErr);
    return times.creation;
  }
};

TEST_P(MacCreateDataFileTest, KeepsOrReplacesWithTheOldCreationDate) {
  // A file with the same codes is kept in any case. One with another creator is kept only if
  // keepIfSameType is set and the types agree; here both are TEXT, so the flag alone decides
  // between the first two cases.
  struct Case {
    const char *name;
    const char *oldCreator;
    bool keepIfSameType;
    bool kept;
  } cases[] = {
      {"other creator, replaced", "ttxt", false, false},
      {"other creator, kept for its type", "ttxt", true, true},
      {"same codes, kept", "CWIE", false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FileSpec s = oldFile(c.oldCreator, "TEXT");
    ASSERT_EQ(CreateDataFile(&s, "CWIE", "TEXT", c.keepIfSameType), noErr);
    // The record carries the codes asked for even when the old file was kept with its own. Only
    // codes(s), which asks the catalog, shows the stored creator.
    EXPECT_STREQ(s.creator, "CWIE");
    EXPECT_STREQ(s.type, "TEXT");
    EXPECT_EQ(readHost("Notes"), c.kept ? "old contents" : "");
    EXPECT_EQ(codes(s), c.kept ? std::string("TEXT/") + c.oldCreator : "TEXT/CWIE");
    // The date is the same for kept and replaced files, so a replacement must take over the old
    // file's creation date.
    EXPECT_EQ(creation(s), uint32_t(86400 * 365));
    EXPECT_EQ(hostNames(), std::vector<std::string>{"Notes"}); // nothing left behind
    // Without this, the next oldFile call would find a file in its place and not start afresh.
    fs::remove(host("Notes"));
  }
}

TEST_P(MacCreateDataFileTest, OldFileSurvivesAFailedReplacement) {
  FileSpec s = oldFile("ttxt", "TEXT");
  // The new file is made beside the old one and swapped in, so a failure at the swap must leave
  // the contents and codes as they were. The new file has to be removed as well, which the list of
  // host names checks.
  StandinFailNextCall("FSExchangeObjects", ioErr);
  EXPECT_EQ(CreateDataFile(&s, "CWIE", "BINA", false), ioErr);
  EXPECT_EQ(readHost("Notes"), "old contents");
  EXPECT_EQ(codes(s), "TEXT/ttxt");
  EXPECT_EQ(hostNames(), std::vector<std::string>{"Notes"});

  ASSERT_TRUE(StandinSetLocked("Disk", false, true));
  EXPECT_EQ(CreateDataFile(&s, "CWIE", "BINA", false), vLckdErr);
  EXPECT_EQ(readHost("Notes"), "old contents");
}

INSTANTIATE_TEST_SUITE_P(FinderInfoStore, MacCreateDataFileTest, ::testing::Bool(),
                         [](const auto &info) {
                           // Names the two runs after the place where the codes are stored, in
                           // place of a bare index.
                           return info.param ? "ExtendedAttributes" : "MemoryTable";
                         });

TEST_F(MacVolumeTest, CreateDataFileRefusesAFolder) {
  makeFolder("Notes");
  FileSpec s = spec("Disk:Notes");
  EXPECT_EQ(CreateDataFile(&s, "CWIE", "TEXT", false), dupFNErr);
  EXPECT_TRUE(fs::is_directory(host("Notes")));
}

TEST_F(MacVolumeTest, TemporaryFilesReplaceTargetsInOneStep) {
  FileSpec target = spec("Disk:Save");
  FileSpec temp;
  // Only a name is chosen here. No file exists under it until the caller creates one, so two calls
  // without a create in between may not count on different names.
  ASSERT_EQ(MakeTemporaryFileSpec(&target, &temp), noErr);
  EXPECT_TRUE(EqualDirectories(&temp.directory, &target.directory));
  EXPECT_FALSE(VXFileExists(&temp, nullptr));
  EXPECT_STRNE(temp.name, target.name);

  // No target yet: the temporary file takes its name.
  ASSERT_EQ(CreateDataFile(&temp, nullptr, nullptr, false), noErr);
  writeHost(temp.name, "first");
  ASSERT_EQ(ReplaceDataFile(&temp, &target), noErr);
  EXPECT_EQ(hostNames(), std::vector<std::string>{"Save"});
  EXPECT_EQ(readHost("Save"), "first");

  // An existing target is swapped out and gone afterwards.
  ASSERT_EQ(MakeTemporaryFileSpec(&target, &temp), noErr);
  ASSERT_EQ(CreateDataFile(&temp, nullptr, nullptr, false), noErr);
  writeHost(temp.name, "second");
  ASSERT_EQ(ReplaceDataFile(&temp, &target), noErr);
  EXPECT_EQ(hostNames(), std::vector<std::string>{"Save"});
  EXPECT_EQ(readHost("Save"), "second");

  // A name already taken is not offered; a long name is cut to fit.
  FileSpec longTarget = {};
  longTarget.directory = rootDir_;
  // The record was zeroed, so the byte after the 255 letters still ends the string. A name of this
  // length leaves no room for a temporary file's additions unless it is cut.
  std::memset(longTarget.name, 'L', 255);
  ASSERT_EQ(MakeTemporaryFileSpec(&longTarget, &temp), noErr);
  EXPECT_LE(std::strlen(temp.name), 255u);
  // The file must really be made, since its presence is what takes the name and forces the next
  // call to offer another.
  ASSERT_EQ(CreateDataFile(&temp, nullptr, nullptr, false), noErr);
  FileSpec next;
  ASSERT_EQ(MakeTemporaryFileSpec(&longTarget, &next), noErr);
  EXPECT_STRNE(next.name, temp.name);

  makeFolder("Elsewhere");
  FileSpec away = spec("Disk:Elsewhere:Save");
  // The temporary file and its target must lie in the same folder; here only the folders differ,
  // and the call is refused before anything is moved.
  EXPECT_EQ(ReplaceDataFile(&temp, &away), paramErr);
}

TEST(FilesMac, TemporaryNamesAreToldFromTheClientsNames) {
  // A temporary name has a leading dot, a name that is not empty, a hyphen with a number, and
  // ".tmp" in small letters. ".-1.tmp" lacks the name, ".Save.tmp" the number, and ".Save-x.tmp"
  // has a letter in place of digits.
  static const struct {
    const char *name;
    bool temporary;
  } kCases[] = {
      {".Save-1.tmp", true}, {".PROG.BAS-123.tmp", true}, {"Save.tmp", false},
      {".Save.tmp", false},  {".-1.tmp", false},          {".Save-1.TMP", false},
      {".Save-x.tmp", false}, {"PROG.BAS", false},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(IsTemporaryFileName(c.name), c.temporary) << c.name;
}

TEST_F(MacVolumeTest, DeleteDataFileDeletesFilesOnly) {
  writeHost("File", "f");
  makeFolder("Folder");
  // The file is asked for as "file" but stored as "File": deleting ignores case as well.
  FileSpec file = spec("Disk:file"), folderSpec = spec("Disk:Folder");
  EXPECT_EQ(DeleteDataFile(&file), noErr);
  EXPECT_FALSE(fs::exists(host("File")));
  EXPECT_EQ(DeleteDataFile(&folderSpec), notAFileErr);
  EXPECT_EQ(DeleteDataFile(&file), fnfErr);
}

// --- Enumeration ----------------------------------------------------------------------------

struct Visit {
  std::string name;
  std::string type;
  bool isFolder;
  bool wasAlias;
  std::string folder; // FileSpecToFullPath of the spec's folder
};

// Goes through EnumFiles as the user data and collects what the callback sees. The default
// stopAfter is too large to be reached, so such a walk runs to its end.
struct Walk {
  std::vector<Visit> visits;
  size_t stopAfter = SIZE_MAX;
};

bool recordVisit(const FileSpec *spec, bool isFolder, bool wasAlias, const void *catalog,
                 void *userData) {
  auto *walk = static_cast<Walk *>(userData);
  EXPECT_NE(catalog, nullptr);
  FileSpec folderOnly = *spec;
  char buf[512];
  // For a file this gives the folder it lies in, for a folder the folder itself. Joining folder
  // and name would therefore name Sub twice, as Disk:Dir:Sub:Sub.
  FileSpecToFullPath(&folderOnly, buf, true, sizeof buf);
  walk->visits.push_back({spec->name, spec->type, isFolder, wasAlias, buf});
  // Returning false ends the walk. With stopAfter 2 the second item is still recorded, then 2 < 2
  // is false, and EnumFiles returns userCanceledErr.
  return walk->visits.size() < walk->stopAfter;
}

TEST_F(MacVolumeTest, EnumFilesVisitsItemsInOrder) {
  makeFolder("Dir/Sub");
  FileSpec a = spec("Disk:Dir:a.txt");
  ASSERT_EQ(CreateDataFile(&a, "ttxt", "TEXT", false), noErr);
  writeHost("Dir/B.bin", "b");
  Directory dir = folder("Disk:Dir:");
  Walk walk;
  ASSERT_EQ(EnumFiles(&dir, recordVisit, false, &walk), noErr);
  // The order ignores case: "a.txt" comes before "B.bin", which a sort by bytes would put first.
  ASSERT_EQ(walk.visits.size(), 3u);
  EXPECT_EQ(walk.visits[0].name, "a.txt");
  EXPECT_EQ(walk.visits[0].type, "TEXT");
  EXPECT_EQ(walk.visits[0].folder, "Disk:Dir:");
  EXPECT_EQ(walk.visits[1].name, "B.bin");
  // B.bin was written on the host side without codes, so its type is empty.
  EXPECT_EQ(walk.visits[1].type, "");
  // A folder comes as the folder itself.
  EXPECT_EQ(walk.visits[2].name, "Sub");
  EXPECT_TRUE(walk.visits[2].isFolder);
  EXPECT_EQ(walk.visits[2].type, "Fldr");
  EXPECT_EQ(walk.visits[2].folder, "Disk:Dir:Sub:");

  Walk stopped;
  stopped.stopAfter = 2;
  EXPECT_EQ(EnumFiles(&dir, recordVisit, false, &stopped), userCanceledErr);
  EXPECT_EQ(stopped.visits.size(), 2u);
  EXPECT_EQ(EnumFiles(&dir, nullptr, false, nullptr), paramErr);
  FileSpec file = spec("Disk:Dir:a.txt");
  // The directory in a file's spec is the folder that contains it, so this walks Dir a second time
  // and does not fail on the file.
  EXPECT_EQ(EnumFiles(&file.directory, recordVisit, false, &walk), noErr); // Dir again
  Directory none = {};
  EXPECT_NE(EnumFiles(&none, recordVisit, false, &walk), noErr);
}

TEST_F(MacVolumeTest, EnumFilesResolvesAliases) {
  makeFolder("Dir/Sub");
  writeHost("Dir/file", "f");
  fs::create_symlink("file", host("Dir/fileAlias"));
  fs::create_symlink("Sub", host("Dir/subAlias"));
  fs::create_symlink("missing", host("Dir/broken"));
  Directory dir = folder("Disk:Dir:");

  Walk plain;
  ASSERT_EQ(EnumFiles(&dir, recordVisit, false, &plain), noErr);
  // Without resolving, the links are listed under their own names, the broken one included, and
  // are not marked as aliases.
  ASSERT_EQ(plain.visits.size(), 5u);
  for (const Visit &v : plain.visits)
    EXPECT_FALSE(v.wasAlias) << v.name;

  Walk resolved;
  ASSERT_EQ(EnumFiles(&dir, recordVisit, true, &resolved), noErr);
  ASSERT_EQ(resolved.visits.size(), 4u); // the broken alias is skipped
  EXPECT_EQ(resolved.visits[0].name, "file");
  EXPECT_FALSE(resolved.visits[0].wasAlias);
  // A resolved alias is reported under its target's name, so "file" and "Sub" come twice. A caller
  // that needs distinct items must look at wasAlias.
  EXPECT_EQ(resolved.visits[1].name, "file");
  EXPECT_TRUE(resolved.visits[1].wasAlias);
  EXPECT_EQ(resolved.visits[2].name, "Sub");
  EXPECT_FALSE(resolved.visits[2].wasAlias);
  EXPECT_EQ(resolved.visits[3].name, "Sub");
  EXPECT_TRUE(resolved.visits[3].wasAlias);
  EXPECT_TRUE(resolved.visits[3].isFolder);
  EXPECT_EQ(resolved.visits[3].folder, "Disk:Dir:Sub:");
}

// --- Volumes ------------------------------------------------------------------------------------

TEST_F(MacVolumeTest, VolumeNamesAndStaleReferences) {
  FSRef root;
  FSVolumeRefNum vRefNum = 0;
  // Only the part before the first colon is used, and its case is ignored; "Anything" does not
  // exist and does no harm. With a leading colon that part is empty, which gives nsvErr below.
  ASSERT_EQ(MacVolumeNameToFSRef("disk:Anything", &root, &vRefNum), noErr);
  EXPECT_NE(vRefNum, 0);
  char name[256];
  EXPECT_EQ(GetMacVolumeName(vRefNum, nullptr, name), noErr);
  EXPECT_STREQ(name, "Disk");
  EXPECT_EQ(MacVolumeNameToFSRef(":Disk", &root, nullptr), nsvErr);
  EXPECT_EQ(MacVolumeNameToFSRef("Nowhere:", &root, nullptr), nsvErr);
  // Mounting another folder as "Disk" makes old references stale.
  fs::path other = root_ / "other";
  fs::create_directory(other);
  ASSERT_NE(StandinAddVolume("Disk", other.c_str()), 0);
  FileSpec s = {};
  // rootDir_ was taken in SetUp from the first mount. It must now lead nowhere, and not to the new
  // volume, although that has the same name.
  s.directory = rootDir_;
  EXPECT_FALSE(VXFileExists(&s, nullptr));
  EXPECT_EQ(FileSpecToFullPath(&s, name, true, sizeof name), 0);
}

} // namespace
