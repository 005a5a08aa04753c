// CFCollectionsPrivate.h - the stand-in's number, data and dictionary records,
// shared by the Core Foundation collections and the I/O registry.
#pragma once

#include "carbon/CFCollections.h"

#include <map>
#include <string>
#include <vector>

namespace standin {

// Every stand-in Core Foundation object begins with a kind word.
enum class CollectionKind : uint32_t {
  number = 0x4E554D42,     // 'NUMB'
  data = 0x44415441,       // 'DATA'
  dictionary = 0x44494354, // 'DICT'
};

/// The text of a string object ("" for anything else), as UTF-8.
std::string StringText(CFTypeRef cf);

} // namespace standin

struct OpaqueCFNumber {
  standin::CollectionKind kind; // CollectionKind::number
  bool isInteger;               // integer holds the value, else real does
  SInt64 integer;
  double real;
};

struct OpaqueCFData {
  standin::CollectionKind kind; // CollectionKind::data
  std::vector<UInt8> bytes;
};

struct OpaqueCFDictionary {
  standin::CollectionKind kind;              // CollectionKind::dictionary
  std::map<std::string, std::string> pairs;  // key text -> value text
};
