// Folders.cpp - the stand-in Folder Manager: the preferences folders.
//
// The user domain's preferences folder is $HOME/Library/Preferences, every
// other domain's /Library/Preferences; tests move them. A missing folder is
// made (with the folders above it) when asked, on a volume that is not
// locked.
#include "standin/FilesPrivate.h"
#include "standin/StandinFiles.h"

#include "carbon/Folders.h"
#include "carbon/MacErrors.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace standin {

namespace {

std::string gUserPreferences;   // empty: the default
std::string gSystemPreferences; // empty: the default

std::string preferencesPath(FSVolumeRefNum domain) {
  if (domain == kUserDomain) {
    if (!gUserPreferences.empty())
      return gUserPreferences;
    const char *home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/Library/Preferences" : std::string();
  }
  return gSystemPreferences.empty() ? "/Library/Preferences" : gSystemPreferences;
}

// The canonical form of a path whose last elements may not exist yet: the
// longest existing head resolved, the rest appended.
bool canonicalPath(const std::string &path, std::string *out) {
  std::string head = path;
  std::string tail;
  for (;;) {
    if (char *resolved = realpath(head.c_str(), nullptr)) {
      std::string found = resolved;
      std::free(resolved);
      *out = (found == "/" ? std::string() : found) + tail;
      if (out->empty())
        *out = "/";
      return true;
    }
    if (errno != ENOENT)
      return false;
    size_t slash = head.rfind('/');
    if (slash == std::string::npos)
      return false;
    std::string element = head.substr(slash + 1);
    if (element == "." || element == "..")
      return false;
    if (!element.empty())
      tail = "/" + element + tail;
    head = slash == 0 ? "/" : head.substr(0, slash);
  }
}

} // namespace

void resetFolders() {
  gUserPreferences.clear();
  gSystemPreferences.clear();
}

} // namespace standin

using namespace standin;

OSErr FSFindFolder(FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder,
                   FSRef *foundRef) {
  if (!foundRef)
    return paramErr;
  *foundRef = {};
  if (folderType != kPreferencesFolderType)
    return fnfErr;
  std::string path = preferencesPath(vRefNum);
  std::string canonical;
  if (path.empty() || path[0] != '/' || !canonicalPath(path, &canonical))
    return fnfErr;
  std::string rel;
  Volume *volume = volumeForHostPath(canonical, &rel);
  if (!volume)
    return nsvErr;
  struct stat st;
  if (stat(canonical.c_str(), &st) != 0) {
    if (!createFolder)
      return fnfErr;
    if (OSErr err = checkWritable(*volume); err != noErr)
      return err;
    for (size_t slash = 1; slash != std::string::npos;) {
      slash = canonical.find('/', slash + 1);
      std::string part = canonical.substr(0, slash);
      if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
        return errnoToOSErr(errno);
    }
  } else if (!S_ISDIR(st.st_mode)) {
    return dirNFErr;
  }
  makeRef(*volume, rel, foundRef);
  return noErr;
}

void StandinSetPreferencesFolder(FSVolumeRefNum domain, const char *path) {
  (domain == kUserDomain ? gUserPreferences : gSystemPreferences) = path ? path : "";
}
