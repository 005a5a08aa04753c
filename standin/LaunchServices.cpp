// LaunchServices.cpp - the stand-in's Launch Services: the kind and codes of
// an item on a stand-in volume.
//
// A file's codes are its Finder information; a package's (a folder holding
// "Contents/PkgInfo") are the eight bytes of that file, type then creator;
// any other folder has none.
#include "carbon/LaunchServices.h"

#include "standin/FilesPrivate.h"

#include "carbon/MacErrors.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

OSStatus LSCopyItemInfoForRef(const FSRef *inItemRef, LSRequestedInfo inWhichInfo,
                              LSItemInfoRecord *outItemInfo) {
  if (!outItemInfo)
    return paramErr;
  *outItemInfo = {};
  standin::Node node;
  if (OSErr err = standin::resolveRef(inItemRef, &node); err != noErr)
    return err;
  std::string path = node.host();
  struct stat st;
  if (lstat(path.c_str(), &st) != 0)
    return standin::errnoToOSErr(errno);
  OSType type = kLSUnknownType;
  OSType creator = kLSUnknownCreator;
  if (S_ISDIR(st.st_mode)) {
    outItemInfo->flags = kLSItemInfoIsContainer;
    if (standin::readPackageInfo(path, &type, &creator))
      outItemInfo->flags |= kLSItemInfoIsPackage;
  } else {
    FSCatalogInfo info;
    if (OSErr err = FSGetCatalogInfo(inItemRef, kFSCatInfoFinderInfo, &info, nullptr, nullptr,
                                     nullptr);
        err != noErr)
      return err;
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    type = finder.fileType;
    creator = finder.fileCreator;
    outItemInfo->flags = S_ISLNK(st.st_mode) ? kLSItemInfoIsAliasFile : kLSItemInfoIsPlainFile;
  }
  if (inWhichInfo & kLSRequestTypeCreator) {
    outItemInfo->filetype = type;
    outItemInfo->creator = creator;
  }
  return noErr;
}
