// TempFolder.h - a temporary host folder for tests, reachable both through
// foundation/Files.h and through the host's own file calls.
//
// A TempFolder makes a fresh folder under the system's temporary folder and
// removes it, with everything in it, when it goes. directory() is the folder
// as the program names it (PathNameToDirectory of its absolute path in the
// platform's form), so that code under test reaches it like a served folder;
// write(), read() and names() work on the host path directly, so that tests
// prepare and check files independently of the code under test.
#pragma once

#include "foundation/Files.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;

  /// True when the folder exists and the program can name it.
  bool ok() const { return ok_; }
  /// The folder as the program names it.
  const Directory &directory() const { return directory_; }
  /// A spec for name inside the folder (the file need not exist).
  FileSpec spec(std::string_view name) const;
  /// The host path of name inside the folder (of the folder for an empty name).
  std::filesystem::path hostPath(std::string_view name = {}) const;

  /// Writes a file with the host's calls.
  void write(std::string_view name, std::span<const uint8_t> bytes) const;
  void write(std::string_view name, std::string_view text) const;
  /// A file's bytes, read with the host's calls; empty when it is missing.
  std::vector<uint8_t> read(std::string_view name) const;
  std::string readText(std::string_view name) const;
  bool exists(std::string_view name) const;
  /// The names of every item in the folder, sorted.
  std::vector<std::string> names() const;

private:
  std::filesystem::path path_;
  Directory directory_ = {};
  bool ok_ = false;
};
