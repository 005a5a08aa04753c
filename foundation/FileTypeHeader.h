// FileTypeHeader.h - the type and creator header at the start of data files.
//
// Windows files carry no type and creator codes, so the Windows program reads
// them from a header that data files may begin with (the Mac program takes
// them from the file system and does not use this module):
//
//   offset size field (in the header's byte order unless stated)
//   0      2    header word, handed to the caller
//   2      2    byte order: 0 big-endian, 0xFFFF little-endian
//   4      4    file type (four-character code)
//   8      4    magic 'ZADA'
//   12     4    header length in bytes, at least 16
//   16     4    creator, four characters in reading order (length >= 20)
//   20     ...  the rest of the header, skipped
#pragma once

#include "foundation/VXTypes.h"

struct Stream;

inline constexpr FourCharCode kFileTypeHeaderMagic = 0x5A414441;      // 'ZADA'
inline constexpr FourCharCode kBigEndianDefaultCreator = 0x504D6163;   // 'PMac'
inline constexpr FourCharCode kLittleEndianDefaultCreator = 0x5A4F3332; // 'ZO32'

/// Reads the header at the start of stream and leaves the position after
/// it. On success *type, *word and *creator (each optional) get the header's
/// values, a missing or 0 creator the default for its byte order. On any
/// failure all three are 0: kVXErrFileLeaderMissing when the stream holds no
/// valid header, else the stream's error (end of file for a header longer
/// than the stream).
[[nodiscard]] VXErrorCode ReadLeadHeader(Stream *stream, FourCharCode *type, uint16_t *word,
                                         FourCharCode *creator);
/// The creator that files of a byte order get by default.
FourCharCode GetPlatformSignature(bool bigEndian);
