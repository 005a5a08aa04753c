// ExpandDataBytesFuzz.cpp - packed data blocks of image resources: a
// big-endian unpacked length, then a zlib stream.
//
// Whatever the block, ExpandDataBytes answers a handle of exactly the
// stated length holding what zlib unpacks, or null with the length 0.
#include "foundation/Memory.h"
#include "tests/fuzz/FuzzSupport.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  LiveBlockCheck check;
  int32_t length = int32_t(std::min<size_t>(size, INT32_MAX));
  Handle h = ExpandDataBytes(nullptr, data, &length);
  if (!h) {
    if (length != 0)
      FuzzFinding("a failed unpacking reports a length");
    return 0;
  }
  if (size < 4 || SizeOfHandle(h) != length)
    FuzzFinding("the handle's size is not the unpacked length");
  // What zlib itself makes of the stream must be what the handle holds.
  std::vector<uint8_t> expected(size_t(length) + 1);
  uLongf outLength = uLongf(expected.size());
  int rc = uncompress(expected.data(), &outLength, data + 4, uLong(size - 4));
  if (rc != Z_OK || outLength != uLongf(length) ||
      std::memcmp(expected.data(), *h, size_t(length)) != 0)
    FuzzFinding("the unpacked bytes differ from the stream's");
  MemFree(h);
  return 0;
}
