// CFCollections.cpp - the stand-in's Core Foundation numbers, data,
// dictionaries and arrays. Their records and the object header they begin with are in
// CoreFoundationPrivate.h; references and types are CoreFoundation.cpp's.
#include "carbon/CFCollections.h"

#include "standin/CoreFoundationPrivate.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using standin::CFClass;
using standin::CFObject;

namespace {

// Creates, reads and destroys numbers, data, dictionaries and arrays. The creating functions tie a
// record to a CFClass constant, which pairs its type number with the function that deletes it. The
// accessors compare CFGetTypeID with that number before they read the record, and answer false, 0
// or null for a wrong type. Dictionaries copy the text of their strings, while arrays hold
// references to their values, so the array finalizer alone has references to give back.
enum : CFTypeID {
  kDictionaryTypeID = 18,
  kDataTypeID = 20,
  kNumberTypeID = 22,
  kArrayTypeID = 19,
};

// The cast gives delete the concrete record type, so that its destructor also frees what the
// record holds, such as a byte vector.
template <class Record> void finalizeRecord(CFObject *object) {
  delete static_cast<Record *>(object);
}

const CFClass kNumberClass = {kNumberTypeID, finalizeRecord<OpaqueCFNumber>};
const CFClass kDataClass = {kDataTypeID, finalizeRecord<OpaqueCFData>};
const CFClass kDictionaryClass = {kDictionaryTypeID, finalizeRecord<OpaqueCFDictionary>};

// Gives back the reference CFArrayCreate took on each value. Null entries are allowed in an array
// and took none.
void finalizeArray(CFObject *object) {
  auto *array = static_cast<OpaqueCFArray *>(object);
  for (CFTypeRef value : array->values)
    if (value)
      CFRelease(value);
  delete array;
}
const CFClass kArrayClass = {kArrayTypeID, finalizeArray};

// Stores value as T at out (truncated, and clamped to T's range); true when
// that is exact. T's range is [lowest, -lowest), both bounds exact doubles.
template <typename T> bool storeInteger(double value, void *out) {
  // For SInt32 the range runs from -2147483648 up to, but without, 2147483648. The upper bound is
  // written as -lowest because T's maximum may have no exact double, as with 2^63 - 1.
  constexpr double lowest = double(std::numeric_limits<T>::min());
  bool inRange = value >= lowest && value < -lowest; // false for NaN
  // The cast is done only in range, since converting a double outside T is undefined. With SInt32,
  // 3e9 stores 2147483647, -3e9 stores -2147483648, and NaN stores 0.
  T stored = inRange ? T(value) : value < 0 ? std::numeric_limits<T>::min()
             : value > 0                    ? std::numeric_limits<T>::max()
                                            : T(0);
  *static_cast<T *>(out) = stored;
  // 2.0 is exact; 2.5 stores 2 but answers false, as a clamped value does.
  return inRange && std::trunc(value) == value;
}

// Compares before it narrows, so nothing wraps: 3000000000 read as SInt32 stores 2147483647 and
// answers false.
template <typename T> bool storeInteger(SInt64 value, void *out) {
  T stored = value < std::numeric_limits<T>::min()   ? std::numeric_limits<T>::min()
             : value > std::numeric_limits<T>::max() ? std::numeric_limits<T>::max()
                                                     : T(value);
  *static_cast<T *>(out) = stored;
  return SInt64(stored) == value;
}

} // namespace

CFTypeID CFNumberGetTypeID() { return kNumberTypeID; }
CFTypeID CFDataGetTypeID() { return kDataTypeID; }
CFTypeID CFDictionaryGetTypeID() { return kDictionaryTypeID; }
CFTypeID CFArrayGetTypeID() { return kArrayTypeID; }

// isInteger selects the field that counts; the other stays 0, so readers test the flag first.
CFNumberRef standin::NewIntegerNumber(SInt64 value) {
  return new OpaqueCFNumber{NewObjectHeader(kNumberClass), true, value, 0.0};
}

CFNumberRef standin::NewRealNumber(double value) {
  return new OpaqueCFNumber{NewObjectHeader(kNumberClass), false, 0, value};
}

CFDataRef standin::NewData(std::vector<UInt8> bytes) {
  return new OpaqueCFData{NewObjectHeader(kDataClass), std::move(bytes)};
}

CFMutableDictionaryRef standin::NewDictionary() {
  return new OpaqueCFDictionary{NewObjectHeader(kDictionaryClass), {}};
}

// --- Numbers --------------------------------------------------------------------

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void *valuePtr) {
  // False here means that nothing was stored; further down it can also come with a truncated or
  // clamped value in *valuePtr.
  if (CFGetTypeID(number) != kNumberTypeID || !valuePtr) return false;
  switch (theType) {
  case kCFNumberSInt32Type:
    return number->isInteger ? storeInteger<SInt32>(number->integer, valuePtr)
                             : storeInteger<SInt32>(number->real, valuePtr);
  case kCFNumberSInt64Type:
    return number->isInteger ? storeInteger<SInt64>(number->integer, valuePtr)
                             : storeInteger<SInt64>(number->real, valuePtr);
  case kCFNumberFloat64Type: {
    // Integers beyond 2^53 may be rounded: 9007199254740993 is stored as 9007199254740992, and the
    // answer is then false.
    double value = number->isInteger ? double(number->integer) : number->real;
    *static_cast<double *>(valuePtr) = value;
    return !number->isInteger || SInt64(value) == number->integer;
  }
  }
  return false;
}

// --- Data -----------------------------------------------------------------------

CFIndex CFDataGetLength(CFDataRef theData) {
  return CFGetTypeID(theData) == kDataTypeID ? CFIndex(theData->bytes.size()) : 0;
}

// Points into the record, so it is good only while the object lives. Empty data answers null, just
// as a wrong type does.
const UInt8 *CFDataGetBytePtr(CFDataRef theData) {
  return CFGetTypeID(theData) == kDataTypeID && !theData->bytes.empty() ? theData->bytes.data()
                                                                        : nullptr;
}

// --- Dictionaries ---------------------------------------------------------------

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void *key, const void *value) {
  // A pair whose key or value is not a string is dropped without a sign to the caller.
  if (CFGetTypeID(theDict) != kDictionaryTypeID || CFGetTypeID(key) != CFStringGetTypeID() ||
      CFGetTypeID(value) != CFStringGetTypeID())
    return;
  // A key already present gets the new value. Neither string is retained.
  theDict->pairs[standin::StringText(key)] = standin::StringText(value);
}

// --- Arrays ---------------------------------------------------------------------

const CFArrayCallBacks kCFTypeArrayCallBacks = {0};

CFArrayRef CFArrayCreate(CFAllocatorRef, const void **values, CFIndex numValues, const CFArrayCallBacks *) {
  if (numValues < 0 || (numValues > 0 && !values))
    return nullptr;
  auto *array = new OpaqueCFArray{standin::NewObjectHeader(kArrayClass), {}};
  // The array takes its own reference to each value. The callbacks argument is ignored, so the
  // values have to be Core Foundation objects.
  for (CFIndex k = 0; k < numValues; ++k)
    array->values.push_back(values[k] ? CFRetain(values[k]) : nullptr);
  return array;
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
  return CFGetTypeID(theArray) == kArrayTypeID ? CFIndex(theArray->values.size()) : 0;
}

// The value is not retained for the caller.
const void *CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
  if (CFGetTypeID(theArray) != kArrayTypeID || idx < 0 || idx >= CFIndex(theArray->values.size()))
    return nullptr;
  return theArray->values[size_t(idx)];
}
