// ClientNamesFuzz.cpp - the rules that turn a client's path into a host
// file: no path may name a file outside its served folder, or a device.
//
// Two folders are served side by side in a scratch folder. A path that
// BuildFileSpec accepts must name one of them and a file name that passes
// the rules checked here on their own; the file is then made with the
// program's file calls, and must appear in that folder and nowhere else.
#include "foundation/Files.h"
#include "server/DirPaths.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// GAMES and WORK (locked), named on the volume as it is mounted now.
struct ServedFolders {
  ServedFolders() {
    RemountFuzzVolume();
    games = FuzzServedFolder("games");
    work = FuzzServedFolder("work");
    if (!(list = CreateDirPathList()))
      FuzzFinding("no memory for the list");
    FuzzServe(list, games, false);
    FuzzServe(list, work, true);
  }
  ~ServedFolders() { DestroyDirPathList(list); }
  ServedFolders(const ServedFolders &) = delete;
  ServedFolders &operator=(const ServedFolders &) = delete;

  DirPathList *list = nullptr; // the served directories
  Directory games = {};        // the scratch folder's "games"
  Directory work = {};         // the scratch folder's "work"
};

bool isDevice(std::string base) {
  // The part before the first dot, without trailing blanks, in capitals.
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ')
    base.pop_back();
  std::transform(base.begin(), base.end(), base.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? char(c - 0x20) : c; });
  for (const char *device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (base == device)
      return true;
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

// The rules a host file name inside a served folder keeps.
bool isConfinedName(const std::string &name) {
  if (name.empty() || name.find_first_not_of(". ") == std::string::npos)
    return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
      return false;
  return !isDevice(name);
}

std::vector<std::string> entriesOf(const fs::path &folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto &entry : fs::directory_iterator(folder, ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  LiveBlockCheck check;
  ServedFolders s;
  std::string path(reinterpret_cast<const char *>(data), std::min<size_t>(size, 400));
  path = path.substr(0, path.find('\0'));
  FileSpec spec;
  uint8_t locked = 0xA5;
  if (!BuildFileSpec(path.c_str(), s.list, &spec, &locked)) {
    if (locked != 0)
      FuzzFinding("a refused path reports a locked flag");
    return 0;
  }
  bool inGames = EqualDirectories(&spec.directory, &s.games);
  if (!inGames && !EqualDirectories(&spec.directory, &s.work))
    FuzzFinding("a path names a folder that is not served");
  if (locked != (inGames ? 0 : 1))
    FuzzFinding("the locked flag is not its folder's");
  if (!isConfinedName(spec.name))
    FuzzFinding("a file name that can leave its folder or name a device");

  // Make the file as a save would, and look where it went.
  MatchHostName(&spec);
  if (CreateDataFile(&spec, nullptr, nullptr, true) != noErr)
    return 0; // a name the host's file system refuses (too long in its encoding)
  const char *folder = inGames ? "games" : "work";
  std::vector<std::string> top = entriesOf(FuzzFolder().hostPath());
  std::vector<std::string> inside = entriesOf(FuzzFolder().hostPath(folder));
  if (top != std::vector<std::string>{"games", "work"} || inside.size() != 1)
    FuzzFinding("the file was made outside its served folder");
  std::error_code ec;
  fs::remove(FuzzFolder().hostPath(folder) / inside[0], ec);
  return 0;
}
