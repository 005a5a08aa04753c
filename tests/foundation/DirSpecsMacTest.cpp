// DirSpecsMacTest.cpp - directory specs of the Mac program.
#include "foundation/DirSpecs.h"

#include "foundation/FileSystemMac.h"
#include "foundation/Memory.h"

#include "carbon/Files.h"
#include "carbon/MacErrors.h"
#include "standin/StandinFiles.h"
#include "tests/support/StandinVolume.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class MacDirSpecTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(volume_.ok());
    root_ = volume_.root();
    ASSERT_TRUE(fs::create_directories(root_ / "Docs" / "Inner"));
    ASSERT_EQ(PathNameToDirectory(nullptr, "Disk:Docs:", &docs_), 1);
  }
  // Five zero bytes are a zero id followed by the terminator of an empty name, with no alias.
  static bool isEmpty(DirSpec spec) {
    static const char kEmpty[5] = {};
    return SizeOfHandle(spec) == 5 && std::memcmp(*spec, kEmpty, 5) == 0;
  }
  static std::string path(const Directory &dir) {
    char buf[256];
    return DirectoryToPathName(&dir, buf, sizeof buf) ? buf : "<none>";
  }

  StandinVolume volume_;
  fs::path root_;
  Directory docs_ = {};
};

TEST_F(MacDirSpecTest, EmptySpecs) {
  DirSpec spec = CreateDirSpec(nullptr);
  ASSERT_NE(spec, nullptr);
  EXPECT_TRUE(isEmpty(spec));
  Directory dir;
  // The junk fill makes sure that an invalid directory afterwards is the work of the failed
  // resolve, not of leftover zeros.
  std::memset(&dir, 0x5A, sizeof dir);
  EXPECT_EQ(ResolveDirSpec(spec, &dir), dirNFErr);
  EXPECT_TRUE(IsDirectoryInvalid(&dir));
  Directory invalid = {};
  EXPECT_EQ(DirectoryToDirSpec(&invalid, spec), noErr);
  EXPECT_TRUE(isEmpty(spec));
  MemFree(spec);
}

TEST_F(MacDirSpecTest, HoldsIdVolumeAndAliasAndResolves) {
  DirSpec spec = CreateDirSpec(&docs_);
  ASSERT_NE(spec, nullptr);
  UInt32 id = 0;
  FSRef ref;
  // A Directory keeps the bytes of an FSRef, so copying them gives a reference that File Manager
  // calls accept.
  std::memcpy(ref.hidden, docs_.ref, sizeof ref.hidden);
  ASSERT_EQ(FSRefToCNID(&ref, nullptr, &id, nullptr), noErr);
  int32_t stored;
  std::memcpy(&stored, *spec, 4);
  EXPECT_EQ(uint32_t(stored), id);
  EXPECT_STREQ(*spec + 4, "Disk");
  // 4 bytes of id plus 5 for "Disk" and its terminator.
  EXPECT_GT(SizeOfHandle(spec), 4 + 5); // the alias bytes follow
  Directory dir;
  ASSERT_EQ(ResolveDirSpec(spec, &dir), noErr);
  EXPECT_TRUE(EqualDirectories(&dir, &docs_));
  MemFree(spec);
}

TEST_F(MacDirSpecTest, FollowsAFolderRenamedThroughTheFileManager) {
  DirSpec spec = CreateDirSpec(&docs_);
  FSRef ref;
  std::memcpy(ref.hidden, docs_.ref, sizeof ref.hidden);
  const UniChar newName[] = {'P', 'a', 'p', 'e', 'r', 's'};
  ASSERT_EQ(FSRenameUnicode(&ref, 6, newName, 0, nullptr), noErr);
  Directory dir;
  // The spec was made under the old name and is not updated, so looking for Docs would find
  // nothing.
  ASSERT_EQ(ResolveDirSpec(spec, &dir), noErr);
  EXPECT_EQ(path(dir), "Disk:Papers:");
  MemFree(spec);
}

TEST_F(MacDirSpecTest, FallsBackToTheNodeIdWhenTheAliasIsDamaged) {
  DirSpec spec = CreateDirSpec(&docs_);
  // The alias record follows the id and "Disk"; its length word (bytes 4
  // and 5 of the record) no longer matches, so it does not parse.
  (*spec)[4 + 5 + 4] ^= 0x55;
  Directory dir;
  // Without a readable alias, the id and the volume name are what is left to find the folder by.
  ASSERT_EQ(ResolveDirSpec(spec, &dir), noErr);
  EXPECT_TRUE(EqualDirectories(&dir, &docs_));
  MemFree(spec);
}

TEST_F(MacDirSpecTest, FilesAndGoneFoldersGiveTheEmptySpec) {
  DirSpec spec = CreateDirSpec(&docs_);
  std::ofstream(root_ / "File") << "f";
  FileSpec file;
  ASSERT_EQ(PathNameToFileSpec(nullptr, "Disk:File", &file), 1);
  FSRef fileRef;
  ASSERT_EQ(FileSpecToFSRef(&file, &fileRef), noErr);
  Directory notAFolder;
  std::memcpy(notAFolder.ref, fileRef.hidden, sizeof notAFolder.ref);
  // The spec held Docs until now, so finding it empty shows that a failed store clears the old
  // contents.
  EXPECT_EQ(DirectoryToDirSpec(&notAFolder, spec), dirNFErr);
  EXPECT_TRUE(isEmpty(spec));

  // The failure above emptied the spec, so it is filled again before the folder is removed.
  ASSERT_EQ(DirectoryToDirSpec(&docs_, spec), noErr);
  fs::remove_all(root_ / "Docs");
  Directory dir;
  EXPECT_NE(ResolveDirSpec(spec, &dir), noErr);
  EXPECT_TRUE(IsDirectoryInvalid(&dir));
  MemFree(spec);
}

TEST_F(MacDirSpecTest, SetDirSpecPathReplacesEverythingAfterTheId) {
  DirSpec spec = CreateDirSpec(&docs_);
  int32_t id;
  std::memcpy(&id, *spec, 4);
  ASSERT_EQ(SetDirSpecPath(spec, "Other"), noErr);
  // 4 bytes of id plus 6 for "Other" and its terminator; the alias is gone as well.
  EXPECT_EQ(SizeOfHandle(spec), 4 + 6);
  EXPECT_STREQ(*spec + 4, "Other");
  int32_t kept;
  std::memcpy(&kept, *spec, 4);
  EXPECT_EQ(kept, id);
  MemFree(spec);
}

} // namespace
