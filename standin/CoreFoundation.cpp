// CoreFoundation.cpp - the stand-in's Core Foundation: objects and their
// references, strings, file URLs, the default time zone and the absolute
// time.
//
// Every object record begins with a standin::CFObject (CoreFoundationPrivate.h):
// a magic word, its class (type and how it is freed) and its reference
// count. CFRetain, CFRelease and CFGetTypeID work on that header alone, for
// the kinds of every file. A string keeps
// UTF-16 characters, either in the caller's external buffer (while they fit
// its capacity) or in its own storage. File URLs keep their path and style
// and are resolved when an FSRef is asked: a POSIX path on the host, an HFS
// path ("Disk:Folder:Item") by volume name and then name by name, ignoring
// case.
#include "carbon/CoreFoundation.h"

#include "standin/CoreFoundationPrivate.h"
#include "standin/FilesPrivate.h"
#include "standin/StandinFiles.h"

#include <cstring>
#include <ctime>
#include <string>

using namespace standin;

// --- Objects ----------------------------------------------------------------------

namespace {

enum : CFTypeID {
  kStringTypeID = 7,
  kURLTypeID = 29,
  kTimeZoneTypeID = 41,
};

// The live object behind cf, or null for null or a freed object.
CFObject *objectOf(CFTypeRef cf) {
  auto *object = static_cast<CFObject *>(const_cast<void *>(cf));
  return object && object->magic == kCFObjectMagic ? object : nullptr;
}

template <class Record> void finalizeRecord(CFObject *object) {
  delete static_cast<Record *>(object);
}

} // namespace

struct OpaqueCFString : CFObject {
  UniChar *external;  // the caller's buffer, or null
  CFIndex capacity;   // characters the external buffer holds
  CFIndex length;     // characters in the string
  std::u16string own; // the characters when not external
  const UniChar *chars() const {
    return external ? external : reinterpret_cast<const UniChar *>(own.data());
  }
};

struct OpaqueCFURL : CFObject {
  std::u16string path;  // as given
  CFURLPathStyle style; // POSIX or HFS
};

struct OpaqueCFTimeZone : CFObject {};

namespace {

const CFClass kStringClass = {kStringTypeID, finalizeRecord<OpaqueCFString>};
const CFClass kURLClass = {kURLTypeID, finalizeRecord<OpaqueCFURL>};
const CFClass kTimeZoneClass = {kTimeZoneTypeID, finalizeRecord<OpaqueCFTimeZone>};

} // namespace

const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFAllocatorRef kCFAllocatorNull = reinterpret_cast<CFAllocatorRef>(uintptr_t(1));

CFTypeRef CFRetain(CFTypeRef cf) {
  if (CFObject *object = objectOf(cf))
    ++object->retainCount;
  return cf;
}

void CFRelease(CFTypeRef cf) {
  CFObject *object = objectOf(cf);
  if (!object || --object->retainCount > 0)
    return;
  object->magic = 0;
  object->cls->finalize(object);
}

CFIndex CFGetRetainCount(CFTypeRef cf) {
  const CFObject *object = objectOf(cf);
  return object ? object->retainCount : 0;
}

CFTypeID CFGetTypeID(CFTypeRef cf) {
  const CFObject *object = objectOf(cf);
  return object ? object->cls->typeID : 0;
}

CFTypeID CFStringGetTypeID() { return kStringTypeID; }
CFTypeID CFURLGetTypeID() { return kURLTypeID; }
CFTypeID CFTimeZoneGetTypeID() { return kTimeZoneTypeID; }

std::string standin::StringText(CFTypeRef cf) {
  if (CFGetTypeID(cf) != kStringTypeID)
    return {};
  CFStringRef s = static_cast<CFStringRef>(cf);
  std::string text;
  if (!utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t *>(s->chars()),
                                       size_t(s->length)),
                   &text))
    return {};
  return text;
}

// --- Strings ----------------------------------------------------------------------

namespace {

bool decode(const char *cStr, CFStringEncoding encoding, std::u16string *out) {
  if (!cStr)
    return false;
  if (encoding == kCFStringEncodingMacRoman) {
    *out = macRomanToUtf16(cStr);
    return true;
  }
  if (encoding == kCFStringEncodingUTF8)
    return utf8ToUtf16(cStr, out);
  return false;
}

std::u16string_view view(CFStringRef s) {
  return std::u16string_view(reinterpret_cast<const char16_t *>(s->chars()), size_t(s->length));
}

void append(CFMutableStringRef s, std::u16string_view text) {
  if (s->external && s->length + CFIndex(text.size()) <= s->capacity) {
    std::copy(text.begin(), text.end(), reinterpret_cast<char16_t *>(s->external) + s->length);
  } else {
    if (s->external) {
      // Outgrown: the characters move into the string's own storage.
      s->own.assign(view(s));
      s->external = nullptr;
    }
    s->own.append(text);
  }
  s->length += CFIndex(text.size());
}

} // namespace

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char *cStr, CFStringEncoding encoding) {
  std::u16string text;
  if (!decode(cStr, encoding, &text))
    return nullptr;
  return new OpaqueCFString{NewObjectHeader(kStringClass), nullptr, 0, CFIndex(text.size()), text};
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar *chars, CFIndex numChars) {
  if (numChars < 0 || (numChars > 0 && !chars))
    return nullptr;
  std::u16string text(reinterpret_cast<const char16_t *>(chars), size_t(numChars));
  return new OpaqueCFString{NewObjectHeader(kStringClass), nullptr, 0, numChars, text};
}

CFMutableStringRef CFStringCreateMutableWithExternalCharactersNoCopy(
    CFAllocatorRef, UniChar *chars, CFIndex numChars, CFIndex capacity, CFAllocatorRef) {
  if (numChars < 0 || capacity < numChars || (capacity > 0 && !chars))
    return nullptr;
  return new OpaqueCFString{NewObjectHeader(kStringClass), capacity > 0 ? chars : nullptr, capacity,
                            numChars, {}};
}

void CFStringSetExternalCharactersNoCopy(CFMutableStringRef theString, UniChar *chars,
                                         CFIndex length, CFIndex capacity) {
  if (!theString || length < 0 || capacity < length)
    return;
  theString->external = capacity > 0 ? chars : nullptr;
  theString->capacity = capacity;
  theString->length = length;
  theString->own.clear();
}

void CFStringAppendCString(CFMutableStringRef theString, const char *cStr,
                           CFStringEncoding encoding) {
  std::u16string text;
  if (theString && decode(cStr, encoding, &text))
    append(theString, text);
}

void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar *chars,
                              CFIndex numChars) {
  if (theString && numChars > 0 && chars)
    append(theString,
           std::u16string_view(reinterpret_cast<const char16_t *>(chars), size_t(numChars)));
}

CFIndex CFStringGetLength(CFStringRef theString) { return theString ? theString->length : 0; }

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar *buffer) {
  if (!theString || !buffer || range.location < 0 || range.length < 0 ||
      range.location + range.length > theString->length)
    return;
  std::memcpy(buffer, theString->chars() + range.location, size_t(range.length) * sizeof(UniChar));
}

Boolean CFStringGetCString(CFStringRef theString, char *buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
  if (!theString || !buffer || bufferSize <= 0)
    return false;
  std::string text;
  bool ok = encoding == kCFStringEncodingMacRoman  ? utf16ToMacRoman(view(theString), &text)
            : encoding == kCFStringEncodingUTF8 ? utf16ToUtf8(view(theString), &text)
                                                : false;
  if (!ok || CFIndex(text.size()) + 1 > bufferSize)
    return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

// --- URLs ----------------------------------------------------------------------------

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean) {
  if (!filePath || (pathStyle != kCFURLPOSIXPathStyle && pathStyle != kCFURLHFSPathStyle))
    return nullptr;
  return new OpaqueCFURL{NewObjectHeader(kURLClass), std::u16string(view(filePath)), pathStyle};
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef *fsRef) {
  if (!url || !fsRef)
    return false;
  if (url->style == kCFURLPOSIXPathStyle) {
    std::string path;
    return utf16ToUtf8(url->path, &path) && !path.empty() && path[0] == '/' &&
           refForHostPath(path, fsRef) == noErr;
  }
  // HFS: the volume, then each element; an empty element climbs one folder,
  // and a final ":" only says that the item is a folder.
  std::u16string_view path = url->path;
  size_t colon = path.find(u':');
  Volume *volume = volumeByName(path.substr(0, colon));
  if (colon == 0 || !volume)
    return false;
  FSRef ref;
  makeRef(*volume, "", &ref);
  size_t at = colon == std::u16string_view::npos ? path.size() : colon + 1;
  while (at < path.size()) {
    size_t end = path.find(u':', at);
    if (end == std::u16string_view::npos)
      end = path.size();
    std::u16string_view element = path.substr(at, end - at);
    FSRef next;
    if (element.empty()) {
      if (FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, nullptr, &next) != noErr)
        return false;
      FSRef none = {};
      if (std::memcmp(&next, &none, sizeof next) == 0)
        return false; // above a volume's root
    } else if (FSMakeFSRefUnicode(&ref, element.size(),
                                  reinterpret_cast<const UniChar *>(element.data()), 0,
                                  &next) != noErr) {
      return false;
    }
    ref = next;
    at = end + 1;
  }
  *fsRef = ref;
  return true;
}

// --- Time --------------------------------------------------------------------------------

namespace {
bool gFixedZone = false;
int32_t gFixedOffset = 0;
int gZoneQueries = 0;
} // namespace

CFAbsoluteTime CFAbsoluteTimeGetCurrent() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - kCFAbsoluteTimeIntervalSince1970;
}

CFTimeZoneRef CFTimeZoneCopyDefault() {
  return new OpaqueCFTimeZone{NewObjectHeader(kTimeZoneClass)};
}

CFTimeInterval CFTimeZoneGetSecondsFromGMT(CFTimeZoneRef tz, CFAbsoluteTime at) {
  ++gZoneQueries;
  if (!tz)
    return 0;
  if (gFixedZone)
    return gFixedOffset;
  time_t t = time_t(at + kCFAbsoluteTimeIntervalSince1970);
  struct tm local;
  if (!localtime_r(&t, &local))
    return 0;
  return double(local.tm_gmtoff);
}

void StandinSetTimeZoneOffset(int32_t secondsEast) {
  gFixedZone = true;
  gFixedOffset = secondsEast;
}

void StandinUseHostTimeZone() { gFixedZone = false; }

int StandinCountTimeZoneQueries() { return gZoneQueries; }
