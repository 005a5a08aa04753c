// CFCollections.h - Core Foundation numbers, data, dictionaries and arrays.
//
// Beside the strings of CoreFoundation.h: what the I/O registry answers
// properties with, and its matching dictionaries. They are objects like any
// other (CFRelease, CFGetTypeID); a matching dictionary's reference is
// consumed by IOServiceGetMatchingServices.
#pragma once

#include "carbon/CoreFoundation.h"

typedef const struct OpaqueCFNumber *CFNumberRef;
typedef const struct OpaqueCFData *CFDataRef;
typedef const struct OpaqueCFDictionary *CFDictionaryRef;
typedef struct OpaqueCFDictionary *CFMutableDictionaryRef;
typedef const struct OpaqueCFArray *CFArrayRef;

CFTypeID CFNumberGetTypeID();
CFTypeID CFDataGetTypeID();
CFTypeID CFDictionaryGetTypeID();
CFTypeID CFArrayGetTypeID();

// --- Numbers --------------------------------------------------------------------

typedef CFIndex CFNumberType;
enum : CFNumberType {
  kCFNumberSInt32Type = 3,
  kCFNumberSInt64Type = 4,
  kCFNumberFloat64Type = 6,
};

/// Stores the number as theType at valuePtr; false when that loses
/// anything (the stored value is then the nearest one).
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void *valuePtr);

// --- Data -----------------------------------------------------------------------

CFIndex CFDataGetLength(CFDataRef theData);
/// The bytes (null for empty data).
const UInt8 *CFDataGetBytePtr(CFDataRef theData);

// --- Dictionaries ---------------------------------------------------------------

/// Sets key to value. The stand-in's dictionaries hold strings only: they
/// keep the texts of key and value, and ignore pairs of other kinds.
void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void *key, const void *value);

// --- Arrays ---------------------------------------------------------------------

/// How an array keeps its values; the stand-in's arrays always hold
/// references to objects (kCFTypeArrayCallBacks).
struct CFArrayCallBacks {
  CFIndex version;
};
extern const CFArrayCallBacks kCFTypeArrayCallBacks;

/// An array of numValues objects, each retained; null for a negative count.
CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void **values, CFIndex numValues,
                         const CFArrayCallBacks *callBacks);
CFIndex CFArrayGetCount(CFArrayRef theArray);
/// The value at idx, not retained; null outside the array.
const void *CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx);
