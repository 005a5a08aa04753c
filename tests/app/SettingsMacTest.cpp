// SettingsMacTest.cpp - the settings file in the Mac program: its place in
// the preferences folder, long paths, and a write that fails.
#include "app/Settings.h"

#include "foundation/FileSystemMac.h"
#include "server/DirPaths.h"
#include "carbon/MacErrors.h"
#include "standin/StandinFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class MacSettings : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(home.ok());
    const char *old = std::getenv("HOME");
    oldHome = old ? old : "";
    setenv("HOME", home.hostPath().c_str(), 1);
    list = CreateDirPathList();
    ASSERT_NE(list, nullptr);
  }
  void TearDown() override {
    setenv("HOME", oldHome.c_str(), 1);
    StandinResetFiles();
    DestroyDirPathList(list);
    DestroyDirPathList(loaded);
  }
  fs::path settingsPath() const {
    return home.hostPath() / "Library" / "Preferences" / "Tolvane Server Settings";
  }
  Directory subfolder(const fs::path &rel) {
    fs::create_directories(home.hostPath() / rel);
    FileSpec spec = home.spec(rel.string());
    Directory dir = {};
    EXPECT_TRUE(FolderSpecToDirectory(&spec, &dir)) << rel;
    return dir;
  }
  void add(const Directory &dir, const char *name, bool locked) {
    DirPath *p = CreateDirPath(list);
    p->directory = dir;
    std::strcpy(p->clientName, name);
    p->locked = locked;
  }
  std::string readSettings() const {
    std::ifstream in(settingsPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TempFolder home;
  std::string oldHome;
  DirPathList *list = nullptr;
  DirPathList *loaded = nullptr;
};

TEST_F(MacSettings, LivesInThePreferencesFolderAsPrefOfTolv) {
  // No preferences folder yet: nothing to read, and the first save makes it.
  EXPECT_NE(LoadPathList(&loaded), noErr);
  EXPECT_EQ(loaded, nullptr);
  add(subfolder("Games"), "GAMES", true);
  ASSERT_EQ(SavePathList(list), noErr);
  ASSERT_TRUE(fs::exists(settingsPath()));

  FileSpec spec;
  ASSERT_EQ(VXBuildPreferenceFileSpec("Tolvane Server Settings", nullptr, false, &spec), noErr);
  FSRef ref;
  FileSpec found;
  ASSERT_EQ(FileSpecToFSRef(&spec, &ref), noErr);
  ASSERT_EQ(FSRefToFileSpec(&ref, &found, nullptr), noErr);
  EXPECT_STREQ(found.type, "pref");
  EXPECT_STREQ(found.creator, "TOLV");

  ASSERT_EQ(LoadPathList(&loaded), noErr);
  ASSERT_NE(FirstDirPath(loaded), nullptr);
  EXPECT_STREQ(FirstDirPath(loaded)->clientName, "GAMES");
  EXPECT_EQ(FirstDirPath(loaded)->locked, 1);
  EXPECT_EQ(NextDirPath(FirstDirPath(loaded)), nullptr);
}

// Paths up to the 499 characters that are read back are written; a longer
// one would come back cut, naming another folder, and is left out.
TEST_F(MacSettings, WritesPathsUpTo499Characters) {
  // The temporary folder's own path comes first: fill up to the limits.
  char base[600];
  ASSERT_GT(DirectoryToPathName(&home.directory(), base, sizeof base), 0);
  // Nested folders of up to 100 characters, each path element followed by
  // ":", up to a whole path of total characters.
  auto nested = [&](size_t total) {
    fs::path host = home.hostPath();
    std::string path = base;
    for (char letter = 'a'; path.size() < total; ++letter) {
      size_t n = std::min<size_t>(100, total - path.size() - 1);
      host /= std::string(n, letter);
      path += std::string(n, letter) + ":";
    }
    fs::create_directories(host);
    Directory dir = {};
    EXPECT_EQ(PathNameToDirectory(nullptr, path.c_str(), &dir), 1) << path;
    return dir;
  };
  add(nested(499), "LONG", false);
  add(nested(500), "TOOLONG", false);
  char text[600];
  ASSERT_EQ(DirectoryToPathName(&FirstDirPath(list)->directory, text, sizeof text), 500);
  ASSERT_EQ(SavePathList(list), noErr);
  std::string bytes = readSettings();
  EXPECT_EQ(bytes.size(), 32u + 2 + 499 + 2 + 4 + 2 + 2);

  ASSERT_EQ(LoadPathList(&loaded), noErr);
  ASSERT_NE(FirstDirPath(loaded), nullptr);
  EXPECT_STREQ(FirstDirPath(loaded)->clientName, "LONG");
  EXPECT_TRUE(EqualDirectories(&FirstDirPath(loaded)->directory, &FirstDirPath(list)->directory));
  EXPECT_EQ(NextDirPath(FirstDirPath(loaded)), nullptr);
}

// A write that fails returns its error once and leaves the old settings and
// no temporary file behind.
TEST_F(MacSettings, FailedWriteKeepsTheOldFile) {
  add(subfolder("Games"), "GAMES", false);
  ASSERT_EQ(SavePathList(list), noErr);
  std::string before = readSettings();
  add(subfolder("Tapes"), "TAPES", true);
  for (const char *call : {"FSWriteFork", "FSExchangeObjects"}) {
    SCOPED_TRACE(call);
    StandinFailNextCall(call, dskFulErr);
    EXPECT_EQ(SavePathList(list), dskFulErr);
    StandinFailNextCall(call, noErr);
    EXPECT_EQ(readSettings(), before);
    size_t items = 0;
    for (auto &entry : fs::directory_iterator(settingsPath().parent_path()))
      items += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(items, 1u);
  }
  ASSERT_EQ(SavePathList(list), noErr);
  EXPECT_GT(readSettings().size(), before.size());
}

} // namespace
