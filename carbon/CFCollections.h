// CFCollections.h - Core Foundation numbers, data and dictionaries, and object types.
//
// Beside the strings of CoreFoundation.h: what the I/O registry answers
// properties with, its matching dictionaries, and the type test that tells
// the kinds apart. Numbers and data come from the registry and belong to
// the entry they were read from (they live until it is released); a
// matching dictionary is consumed by IOServiceGetMatchingServices.
#pragma once

#include "carbon/CoreFoundation.h"

typedef unsigned long CFTypeID;
typedef const struct OpaqueCFNumber *CFNumberRef;
typedef const struct OpaqueCFData *CFDataRef;
typedef const struct OpaqueCFDictionary *CFDictionaryRef;
typedef struct OpaqueCFDictionary *CFMutableDictionaryRef;

/// The type of any object (0 for none).
CFTypeID CFGetTypeID(CFTypeRef cf);
CFTypeID CFStringGetTypeID();
CFTypeID CFNumberGetTypeID();
CFTypeID CFDataGetTypeID();
CFTypeID CFDictionaryGetTypeID();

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
