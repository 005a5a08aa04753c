// HostPathText.h - the host path texts the activity log shows for items of a
// temporary folder, made without the engine.
//
// The Mac program shows the file system's own (POSIX) path of an item; the
// Windows program the folder's drive path, which ends in a backslash, with
// the file name after it.
#pragma once

#include "foundation/Files.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#if VX_WINDOWS
/// The path text of a sub-folder of folder (the folder itself for "").
inline std::string FolderPathText(const TempFolder &folder, std::string_view sub = {}) {
  Directory dir = folder.directory();
  if (!sub.empty()) {
    FileSpec spec = folder.spec(sub);
    if (!FolderSpecToDirectory(&spec, &dir))
      return "?";
  }
  char text[kFileSpecNameSize + 2] = {};
  return DirectoryToPathName(&dir, text, sizeof text) > 0 ? text : "?";
}
/// The path text of the file name in folder.
inline std::string FilePathText(const TempFolder &folder, std::string_view name) {
  return FolderPathText(folder) + std::string(name);
}
#else
inline std::string FolderPathText(const TempFolder &folder, std::string_view sub = {}) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::canonical(folder.hostPath(sub), ec);
  return ec ? "?" : path.string();
}
inline std::string FilePathText(const TempFolder &folder, std::string_view name) {
  return FolderPathText(folder) + "/" + std::string(name);
}
#endif
