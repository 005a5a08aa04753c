// CFURLPaths.cpp - the stand-in's file URLs of FSRefs and their POSIX paths.
//
// A volume of the stand-in is a host folder, so an item's file-system path
// is its host path. Both calls go through the public File Manager and URL
// calls: a URL is made from the item's host path in the POSIX style, and a
// URL's path is found by resolving it to its item again, so that HFS-style
// URLs answer their POSIX path too.
#include "carbon/CFURLPaths.h"

#include "carbon/MacErrors.h"

#include <cstring>

namespace {

constexpr UInt32 kHostPathSize = 1024; // longest host path taken, terminator included

} // namespace

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef *fsRef) {
  if (!fsRef)
    return nullptr;
  UInt8 path[kHostPathSize];
  if (FSRefMakePath(fsRef, path, sizeof path) != noErr)
    return nullptr;
  FSCatalogInfo info = {};
  if (FSGetCatalogInfo(fsRef, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) != noErr)
    return nullptr;
  CFStringRef text =
      CFStringCreateWithCString(allocator, reinterpret_cast<const char *>(path), kCFStringEncodingUTF8);
  if (!text)
    return nullptr;
  bool isFolder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
  CFURLRef url = CFURLCreateWithFileSystemPath(allocator, text, kCFURLPOSIXPathStyle, isFolder);
  CFRelease(text);
  return url;
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8 *buffer, CFIndex maxBufLen) {
  FSRef ref;
  if (!url || !buffer || maxBufLen <= 0 || !CFURLGetFSRef(url, &ref))
    return false;
  UInt8 path[kHostPathSize];
  if (FSRefMakePath(&ref, path, sizeof path) != noErr)
    return false;
  size_t length = std::strlen(reinterpret_cast<const char *>(path));
  if (CFIndex(length) + 1 > maxBufLen)
    return false;
  std::memcpy(buffer, path, length + 1);
  return true;
}
