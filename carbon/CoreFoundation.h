// CoreFoundation.h - objects and their types; strings, URLs, time zones and the absolute time.
//
// Every object is reference-counted: a Create or Copy call answers a
// reference that the caller gives back with CFRelease; CFRetain takes one
// more. An object is freed when its last reference goes. CFGetTypeID tells
// the kinds apart (strings here; numbers, data and dictionaries in
// CFCollections.h).
#pragma once

#include "carbon/Files.h"

typedef const void *CFTypeRef;
typedef unsigned long CFTypeID;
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

/// Takes one more reference to cf and answers it; null does nothing.
CFTypeRef CFRetain(CFTypeRef cf);
/// Gives back one reference; the last one frees the object. Null does nothing.
void CFRelease(CFTypeRef cf);
/// The references cf has (0 for null).
CFIndex CFGetRetainCount(CFTypeRef cf);
/// The type of any object (0 for null).
CFTypeID CFGetTypeID(CFTypeRef cf);
CFTypeID CFStringGetTypeID();
CFTypeID CFURLGetTypeID();
CFTypeID CFTimeZoneGetTypeID();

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
