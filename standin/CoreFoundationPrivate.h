// CoreFoundationPrivate.h - the stand-in's Core Foundation object records.
//
// Shared by the strings and URLs (CoreFoundation.cpp), the collections
// (CFCollections.cpp) and the I/O registry (IOKit.cpp). Every object record
// derives from CFObject, whose class tells CFGetTypeID the type and
// CFRelease how to free it.
#pragma once

#include "carbon/CFCollections.h"

#include <map>
#include <string>
#include <vector>

namespace standin {

struct CFObject;

// One kind of object.
struct CFClass {
  CFTypeID typeID;                    // what CFGetTypeID answers
  void (*finalize)(CFObject *object); // frees the record when the last reference goes
};

// The start of every object record.
struct CFObject {
  uint32_t magic;      // kCFObjectMagic while the object lives
  const CFClass *cls;  // its kind
  CFIndex retainCount; // references; the object is freed when it reaches 0
};

inline constexpr uint32_t kCFObjectMagic = 0x43464F62; // 'CFOb'

/// The header of a fresh object of cls with one reference.
inline CFObject NewObjectHeader(const CFClass &cls) { return CFObject{kCFObjectMagic, &cls, 1}; }

/// The text of a string object ("" for anything else), as UTF-8.
std::string StringText(CFTypeRef cf);

/// New objects with one reference each (CFCollections.cpp).
CFNumberRef NewIntegerNumber(SInt64 value);
CFNumberRef NewRealNumber(double value);
CFDataRef NewData(std::vector<UInt8> bytes);
CFMutableDictionaryRef NewDictionary();

} // namespace standin

struct OpaqueCFNumber : standin::CFObject {
  bool isInteger; // integer holds the value, else real does
  SInt64 integer; // the value of an integer number
  double real;    // the value of a real number
};

struct OpaqueCFData : standin::CFObject {
  std::vector<UInt8> bytes; // the data
};

struct OpaqueCFDictionary : standin::CFObject {
  std::map<std::string, std::string> pairs; // key text -> value text
};

struct OpaqueCFArray : standin::CFObject {
  std::vector<CFTypeRef> values; // each retained by the array
};
