// Streams.h - positioned byte streams over files, handles and counters.
//
// A Stream keeps its own position and end and reaches its target through a
// table of six procedures, one table per kind:
//  - a file stream (kind 0) works on an open data file (Files.h) and may hold
//    a buffer: a window of the file's bytes with a dirty range, so that many
//    small reads and writes touch the file once per buffer;
//  - a handle stream (kind 1) works on a handle that grows as it is written;
//  - a counter stream (kind 2) only counts the bytes written to it.
// Statuses are the platform's numbers (VXTypes.h): kStatusEndOfFile for a
// read or position beyond the end, kStatusBadPosition for a negative
// position, kStatusReadFault for reading a counter, kStatusNotOpen for
// closing a stream that is not a file stream, kStatusNoMemory, kStatusParam.
//
// A stream belongs to its creator, who disposes of it; the target stays open
// (a handle stays allocated) unless CloseAndMaybeFlushFileStream closes it.
#pragma once

#include "foundation/Files.h"
#include "foundation/VXTypes.h"

#include <string_view>

struct Stream;

// The procedures of one kind of stream. Each answers a status; a null slot
// is skipped (counts as success).
struct StreamProcs {
  /// Reads *count bytes at the stream's position into dst; *count becomes
  /// the bytes read. The caller then advances the position.
  VXErrorCode (*read)(Stream *stream, void *dst, int32_t *count);
  /// Writes count bytes at the stream's position. The caller then advances
  /// the position and end.
  VXErrorCode (*write)(Stream *stream, const void *src, int32_t count);
  /// The position field has changed; brings the target along.
  VXErrorCode (*setPosition)(Stream *stream);
  /// Makes the target newEnd bytes long.
  VXErrorCode (*setSize)(Stream *stream, int32_t newEnd);
  /// Writes buffered changes to the target.
  VXErrorCode (*flush)(Stream *stream);
  /// Takes the position and end from the target again.
  VXErrorCode (*recalculate)(Stream *stream);
};

// Stream kinds.
inline constexpr uint32_t kStreamKindFile = 0;
inline constexpr uint32_t kStreamKindHandle = 1;
inline constexpr uint32_t kStreamKindCounter = 2;

// Stream flags.
inline constexpr uint16_t kStreamSwapOnRead = 1;   // StreamReadLong reverses the bytes
inline constexpr uint16_t kStreamExtendFirst = 4;  // the end grows before a write (handles)

// Buffer sizes: 0 (unbuffered), or a multiple of 4 from 512 to 1,048,572.
inline constexpr int32_t kStreamMinBufferSize = 512;
inline constexpr int32_t kStreamMaxBufferSize = 1048572;

// Texts on a stream are a big-endian u16 length and the bytes; longer texts
// are refused.
inline constexpr int32_t kStreamMaxStringLength = 32767;

// The Stream record: allocated zero-filled from gGenPool by CreateStream.
struct Stream {
  uint32_t kind;             // kStreamKindFile, kStreamKindHandle or kStreamKindCounter
  uint16_t flags;            // kStreamSwapOnRead, kStreamExtendFirst
  int16_t endMask;           // handle streams: non-zero rounds every new end up to a multiple of mask + 1
  intptr_t target;           // the FileRef (kind 0), the Handle (kind 1) or the start count (kind 2)
  int32_t position;          // bytes from the start; 0 <= position <= end
  int32_t end;               // the stream's length in bytes
  int32_t bufferSize;        // bytes of the buffer handle; 0 = unbuffered
  int32_t windowStart;       // file offset of the first byte held in the buffer; -1 when empty
  int32_t windowEnd;         // file offset after the last valid byte in the buffer; -1 when empty
  int32_t dirtyStart;        // lowest file offset written into the buffer since the last flush; 0x7FFFFFFF when clean
  int32_t dirtyEnd;          // file offset after the highest byte written; 0 when clean
  Handle buffer;             // the buffer, bufferSize bytes; null when unbuffered
  const StreamProcs *procs;  // the kind's procedures (static tables)
};

// --- Creation and disposal ------------------------------------------------------

/// Makes a stream of kind over target (a FileRef, a Handle as intptr_t, or
/// the counter's start count) into *out, which is null after any failure.
/// Returns kStatusNoMemory when the record cannot be had, kStatusParam for an
/// unknown kind or a negative start count, or the file calls' errors.
[[nodiscard]] VXErrorCode CreateStream(uint32_t kind, intptr_t target, Stream **out);
/// Makes stream an unbuffered file stream over ref, at the file's mark.
[[nodiscard]] VXErrorCode AttachFileStream(Stream *stream, FileRef ref);
/// Flushes and frees stream's buffer, clears the record and gives it kind and
/// target, with no procedures. Returns the flush's status.
VXErrorCode InitStream(Stream *stream, uint32_t kind, intptr_t target);
/// Opens the data file of spec and makes an unbuffered file stream over it;
/// the file is closed again when the stream cannot be made.
[[nodiscard]] VXErrorCode OpenFileStream(const FileSpec *spec, bool readOnly, Stream **out);
/// Flushes the buffer, frees it and the record. The target stays open. Null
/// does nothing.
void DisposeStream(Stream *stream);
/// Flushes, disposes of the stream and closes its file (flushing the volume
/// with flushVolume). The file is closed even when the flush fails; the first
/// error is returned. kStatusNotOpen, with nothing done, for a stream that is
/// not a file stream.
[[nodiscard]] VXErrorCode CloseAndMaybeFlushFileStream(Stream *stream, bool flushVolume);

// --- Buffering --------------------------------------------------------------------

/// Flushes, then gives the stream a buffer of n bytes: none for n <= 0, else
/// at least 512, rounded up to a multiple of 4, at most 1,048,572. Returns
/// the flush's error, or kStatusNoMemory with the old buffer kept.
[[nodiscard]] VXErrorCode SetStreamBufferSize(Stream *stream, int32_t n);
/// Writes the buffer's dirty bytes and empties it (kept on failure); with
/// flushFile also flushes the file to its volume.
[[nodiscard]] VXErrorCode FlushStreamBuffer(Stream *stream, bool flushFile);

// --- Position and end ---------------------------------------------------------------

int32_t GetStreamPosition(const Stream *stream);
int32_t GetStreamEnd(const Stream *stream);
/// kStatusBadPosition for pos < 0, kStatusEndOfFile for pos > end; the
/// position is then unchanged.
[[nodiscard]] VXErrorCode SetStreamPosition(Stream *stream, int32_t pos);
[[nodiscard]] VXErrorCode OffsetStreamPosition(Stream *stream, int32_t delta);
/// Makes the stream newEnd bytes long (negative means 0). Buffered bytes at
/// or beyond the new end are dropped, and a position beyond it moves to it.
/// The end changes only when the target could be resized.
[[nodiscard]] VXErrorCode SetStreamEnd(Stream *stream, int32_t newEnd);
/// Takes the position and end from the target. A buffered file stream keeps
/// its own, since its file's mark and length lag behind the buffer.
VXErrorCode RecalculateStream(Stream *stream);

// --- Reading and writing --------------------------------------------------------------

/// Reads up to *count bytes (null dst skips them); *count becomes the bytes
/// read. kStatusEndOfFile when fewer were left; kStatusParam, nothing read,
/// for a negative count.
[[nodiscard]] VXErrorCode StreamRead(Stream *stream, void *dst, int32_t *count);
/// Writes count bytes at the position (null src skips ahead, extending the
/// end), advancing the position and extending the end as needed.
[[nodiscard]] VXErrorCode StreamWrite(Stream *stream, const void *src, int32_t count);
/// Reads 4 bytes into *dst, reversed when the swap flag is set. A short read
/// leaves the missing bytes 0.
[[nodiscard]] VXErrorCode StreamReadLong(Stream *stream, uint32_t *dst);
/// Sets or clears the swap flag; returns its previous state.
bool EnableStreamReadByteSwap(Stream *stream, bool on);
[[nodiscard]] VXErrorCode StreamWriteWordBE(Stream *stream, uint16_t v);
/// Writes text as a big-endian u16 length and the bytes; kStatusParam,
/// nothing written, for texts longer than kStreamMaxStringLength.
[[nodiscard]] VXErrorCode StreamWriteString(Stream *stream, std::string_view text);
/// Reads a text written by StreamWriteString into buf (size bytes including
/// the terminator), cut to size - 1 bytes; the position ends after the whole
/// text. Nothing is stored for size <= 0.
[[nodiscard]] VXErrorCode StreamReadString(Stream *stream, char *buf, int16_t size);
/// Copies *count bytes from src's position to dst's; *count becomes the
/// bytes that reached dst. kStatusEndOfFile when src had fewer. File streams
/// are unbuffered during the copy; one whose buffer cannot be had again stays
/// unbuffered, with kStatusNoMemory when the copy itself succeeded.
[[nodiscard]] VXErrorCode StreamToStream(Stream *src, Stream *dst, int32_t *count);
