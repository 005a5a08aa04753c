// SettingsRecords.h - the records of the server program's settings file as
// a test reads them back: 32 zero bytes, then per served folder its path
// and client name (big-endian u16-length strings) and a flag count with the
// flags (the first is the lock), up to an empty path.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// One record of the settings file.
struct SettingsRecord {
  std::string path, clientName;
  std::vector<uint8_t> flags;
  bool operator==(const SettingsRecord &) const = default;
};

inline void PrintTo(const SettingsRecord &r, std::ostream *out) {
  *out << "{\"" << r.path << "\", \"" << r.clientName << "\", flags";
  for (uint8_t flag : r.flags) *out << " " << int(flag);
  *out << "}";
}

// The records of a settings file: 32 zero bytes, then u16-length strings of
// path and name with a flag count and the flags, up to an empty path. False
// when the file is not made so.
inline bool parseSettings(const std::vector<uint8_t> &file, std::vector<SettingsRecord> *records, std::string *why) {
  if (file.size() < 34 || std::any_of(file.begin(), file.begin() + 32, [](uint8_t b) { return b; })) {
    *why = "no 32 zero bytes at the start";
    return false;
  }
  size_t at = 32;
  auto string = [&](std::string *out) {
    if (at + 2 > file.size()) return false;
    size_t length = size_t(file[at]) << 8 | file[at + 1];
    at += 2;
    if (at + length > file.size()) return false;
    out->assign(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + length));
    at += length;
    return true;
  };
  for (;;) {
    SettingsRecord record;
    if (!string(&record.path)) {
      *why = "cut off in a path";
      return false;
    }
    if (record.path.empty()) break;
    if (!string(&record.clientName) || at >= file.size() || at + 1 + file[at] > file.size()) {
      *why = "cut off in the record of " + record.path;
      return false;
    }
    size_t count = file[at++];
    record.flags.assign(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + count));
    at += count;
    records->push_back(record);
  }
  if (at != file.size()) {
    *why = "bytes after the end of the records";
    return false;
  }
  return true;
}
