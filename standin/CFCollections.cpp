// CFCollections.cpp - the stand-in's Core Foundation numbers, data and
// dictionaries, and the type of any object.
//
// Objects of all kinds begin with a kind word; CFGetTypeID reads it. The
// strings of CoreFoundation.cpp carry the word 'STRG'.
#include "carbon/CFCollections.h"

#include "standin/CFCollectionsPrivate.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using standin::CollectionKind;

namespace {

constexpr uint32_t kStringKindWord = 0x53545247; // 'STRG', CoreFoundation.cpp's strings

enum : CFTypeID {
  kDictionaryTypeID = 18,
  kDataTypeID = 20,
  kNumberTypeID = 22,
  kStringTypeID = 7,
};

// Stores value as T at out (truncated, and clamped to T's range); true when
// that is exact. T's range is [lowest, -lowest), both bounds exact doubles.
template <typename T> bool storeInteger(double value, void *out) {
  constexpr double lowest = double(std::numeric_limits<T>::min());
  bool inRange = value >= lowest && value < -lowest; // false for NaN
  T stored = inRange ? T(value) : value < 0 ? std::numeric_limits<T>::min()
             : value > 0                    ? std::numeric_limits<T>::max()
                                            : T(0);
  *static_cast<T *>(out) = stored;
  return inRange && std::trunc(value) == value;
}

template <typename T> bool storeInteger(SInt64 value, void *out) {
  T stored = value < std::numeric_limits<T>::min()   ? std::numeric_limits<T>::min()
             : value > std::numeric_limits<T>::max() ? std::numeric_limits<T>::max()
                                                     : T(value);
  *static_cast<T *>(out) = stored;
  return SInt64(stored) == value;
}

} // namespace

std::string standin::StringText(CFTypeRef cf) {
  if (CFGetTypeID(cf) != kStringTypeID) return {};
  CFStringRef s = static_cast<CFStringRef>(cf);
  std::string text(size_t(CFStringGetLength(s)) * 3 + 1, '\0');
  if (!CFStringGetCString(s, text.data(), CFIndex(text.size()), kCFStringEncodingUTF8)) return {};
  text.resize(strlen(text.c_str()));
  return text;
}

CFTypeID CFGetTypeID(CFTypeRef cf) {
  if (!cf) return 0;
  uint32_t word = *static_cast<const uint32_t *>(cf);
  switch (word) {
  case kStringKindWord:
    return kStringTypeID;
  case uint32_t(CollectionKind::number):
    return kNumberTypeID;
  case uint32_t(CollectionKind::data):
    return kDataTypeID;
  case uint32_t(CollectionKind::dictionary):
    return kDictionaryTypeID;
  }
  return 0;
}

CFTypeID CFStringGetTypeID() { return kStringTypeID; }
CFTypeID CFNumberGetTypeID() { return kNumberTypeID; }
CFTypeID CFDataGetTypeID() { return kDataTypeID; }
CFTypeID CFDictionaryGetTypeID() { return kDictionaryTypeID; }

// --- Numbers --------------------------------------------------------------------

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void *valuePtr) {
  if (!number || !valuePtr) return false;
  switch (theType) {
  case kCFNumberSInt32Type:
    return number->isInteger ? storeInteger<SInt32>(number->integer, valuePtr)
                             : storeInteger<SInt32>(number->real, valuePtr);
  case kCFNumberSInt64Type:
    return number->isInteger ? storeInteger<SInt64>(number->integer, valuePtr)
                             : storeInteger<SInt64>(number->real, valuePtr);
  case kCFNumberFloat64Type: {
    double value = number->isInteger ? double(number->integer) : number->real;
    *static_cast<double *>(valuePtr) = value;
    return !number->isInteger || SInt64(value) == number->integer;
  }
  }
  return false;
}

// --- Data -----------------------------------------------------------------------

CFIndex CFDataGetLength(CFDataRef theData) { return theData ? CFIndex(theData->bytes.size()) : 0; }

const UInt8 *CFDataGetBytePtr(CFDataRef theData) {
  return theData && !theData->bytes.empty() ? theData->bytes.data() : nullptr;
}

// --- Dictionaries ---------------------------------------------------------------

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void *key, const void *value) {
  if (!theDict || CFGetTypeID(key) != kStringTypeID || CFGetTypeID(value) != kStringTypeID) return;
  theDict->pairs[standin::StringText(key)] = standin::StringText(value);
}
