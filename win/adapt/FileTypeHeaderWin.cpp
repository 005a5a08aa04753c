// The file type header of data files, read by the Windows program to find
// the type and creator codes that its file system does not keep.
#include "foundation/FileTypeHeader.h"

#include "foundation/ByteOrder.h"
#include "foundation/Streams.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int32_t kFixedHeaderSize = 16;
constexpr uint32_t kCreatorHeaderSize = 20; // the creator is there from this length on
constexpr uint16_t kBigEndianOrder = 0x0000;
constexpr uint16_t kLittleEndianOrder = 0xFFFF;
// Header word, byte-order word, type, magic and length.
constexpr const char *kFixedHeaderTemplate = "WB2L3";

// Reads the header; the outputs are set only on success.
VXErrorCode readHeader(Stream *stream, FourCharCode *type, uint16_t *word, FourCharCode *creator) {
  if (VXErrorCode err = SetStreamPosition(stream, 0); err != noErr)
    return err;
  if (GetStreamEnd(stream) < kFixedHeaderSize)
    return kVXErrFileLeaderMissing;
  uint8_t fixed[kFixedHeaderSize];
  int32_t n = kFixedHeaderSize;
  if (VXErrorCode err = StreamRead(stream, fixed, &n); err != noErr)
    return err;
  // The byte-order word reads the same either way round. Once it is known,
  // a big-endian header is swapped into the host's (little-endian) order.
  uint16_t order = ReadLE16(fixed + 2);
  if (order != kBigEndianOrder && order != kLittleEndianOrder)
    return kVXErrFileLeaderMissing;
  bool bigEndian = order == kBigEndianOrder;
  if (bigEndian)
    ByteSwapTemplate(fixed, kFixedHeaderTemplate);
  uint32_t length = ReadLE32(fixed + 12);
  if (ReadLE32(fixed + 8) != kFileTypeHeaderMagic || length < uint32_t(kFixedHeaderSize))
    return kVXErrFileLeaderMissing;

  FourCharCode creatorCode = 0;
  uint32_t consumed = kFixedHeaderSize;
  if (length >= kCreatorHeaderSize) {
    uint8_t c[4];
    n = 4;
    if (VXErrorCode err = StreamRead(stream, c, &n); err != noErr)
      return err;
    creatorCode = ReadBE32(c); // four characters in reading order
    consumed = kCreatorHeaderSize;
  }
  if (length > consumed) {
    uint32_t skip = std::min<uint32_t>(length - consumed, INT32_MAX);
    if (VXErrorCode err = OffsetStreamPosition(stream, int32_t(skip)); err != noErr)
      return err;
  }
  *type = ReadLE32(fixed + 4);
  *word = ReadLE16(fixed);
  *creator = creatorCode != 0 ? creatorCode : GetPlatformSignature(bigEndian);
  return noErr;
}

} // namespace

// ReadLeadHeader
VXErrorCode ReadLeadHeader(Stream *stream, FourCharCode *type, uint16_t *word, FourCharCode *creator) {
  FourCharCode typeCode = 0;
  uint16_t headerWord = 0;
  FourCharCode creatorCode = 0;
  VXErrorCode err = readHeader(stream, &typeCode, &headerWord, &creatorCode);
  if (err != noErr) {
    typeCode = 0;
    headerWord = 0;
    creatorCode = 0;
  }
  if (type)
    *type = typeCode;
  if (word)
    *word = headerWord;
  if (creator)
    *creator = creatorCode;
  return err;
}

// GetPlatformSignature
FourCharCode GetPlatformSignature(bool bigEndian) {
  return bigEndian ? kBigEndianDefaultCreator : kLittleEndianDefaultCreator;
}
