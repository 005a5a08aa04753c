// CoreFoundation.h - strings, URLs, time zones and the absolute time.
//
// Every object answered by a Create or Copy call is freed with CFRelease.
#pragma once

#include "carbon/Files.h"

typedef const void *CFTypeRef;
typedef long CFIndex;
typedef unsigned long CFOptionFlags;
typedef const struct OpaqueCFAllocator *CFAllocatorRef;
typedef const struct OpaqueCFString *CFStringRef;
typedef struct OpaqueCFString *CFMutableStringRef;
typedef const struct OpaqueCFURL *CFURLRef;
typedef const struct OpaqueCFTimeZone *CFTimeZoneRef;

struct CFRange {
  CFIndex location;
  CFIndex length;
};
inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return CFRange{location, length}; }

extern const CFAllocatorRef kCFAllocatorDefault; // null: the default allocator
extern const CFAllocatorRef kCFAllocatorNull;    // frees nothing (external buffers)

void CFRelease(CFTypeRef cf);

// --- Strings ------------------------------------------------------------------

typedef UInt32 CFStringEncoding;
enum : CFStringEncoding {
  kCFStringEncodingMacRoman = 0,
  kCFStringEncodingUTF8 = 0x08000100,
};

/// Null when cStr is not valid in encoding.
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char *cStr,
                                      CFStringEncoding encoding);
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar *chars,
                                         CFIndex numChars);
/// A mutable string whose characters live in chars (capacity characters);
/// it leaves that buffer when it grows beyond it.
CFMutableStringRef CFStringCreateMutableWithExternalCharactersNoCopy(
    CFAllocatorRef alloc, UniChar *chars, CFIndex numChars, CFIndex capacity,
    CFAllocatorRef externalCharactersAllocator);
/// Points the string at chars again, holding numChars characters.
void CFStringSetExternalCharactersNoCopy(CFMutableStringRef theString, UniChar *chars,
                                         CFIndex length, CFIndex capacity);
/// Appends nothing when cStr is not valid in encoding.
void CFStringAppendCString(CFMutableStringRef theString, const char *cStr,
                           CFStringEncoding encoding);
void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar *chars,
                              CFIndex numChars);
CFIndex CFStringGetLength(CFStringRef theString);
void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar *buffer);
/// False when the text does not fit in bufferSize bytes (terminator
/// included) or cannot be written in encoding.
Boolean CFStringGetCString(CFStringRef theString, char *buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);

// --- URLs ----------------------------------------------------------------------

typedef CFIndex CFURLPathStyle;
enum : CFURLPathStyle {
  kCFURLPOSIXPathStyle = 0, // "/Folder/File"
  kCFURLHFSPathStyle = 1,   // "Disk:Folder:File"
};

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory);
/// False when the URL names no existing item.
Boolean CFURLGetFSRef(CFURLRef url, FSRef *fsRef);

// --- Time ------------------------------------------------------------------------

typedef double CFTimeInterval;
typedef double CFAbsoluteTime; // seconds since 2001-01-01 00:00:00 GMT

inline constexpr CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;
inline constexpr CFTimeInterval kCFAbsoluteTimeIntervalSince1904 = 3061152000.0;

CFAbsoluteTime CFAbsoluteTimeGetCurrent();
CFTimeZoneRef CFTimeZoneCopyDefault();
/// The zone's offset from GMT at the time at, in seconds east.
CFTimeInterval CFTimeZoneGetSecondsFromGMT(CFTimeZoneRef tz, CFAbsoluteTime at);
