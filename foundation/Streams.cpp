// Streams over files, handles and counters (both programs).
//
// Divisions: the buffer state; the file procedures (buffered and unbuffered);
// the handle and counter procedures; creation and disposal; buffering;
// position and end; reading and writing; texts; copying between streams.
//
// Rules that hold for every stream:
//  1. 0 <= position <= end.
//  2. An unbuffered file stream's file mark equals its position, and the
//     file's length equals its end.
//  3. A buffered file stream's window [windowStart, windowEnd) lies within
//     [0, end) and holds the stream's bytes there; the dirty range lies within
//     the window. The file holds every other byte below end, and may be
//     shorter than end only by bytes that are dirty in the window. The file's
//     mark means nothing while a buffer is held.
//  4. Handle streams keep end equal to the handle's length.
#include "foundation/Streams.h"

#include "foundation/ByteOrder.h"
#include "foundation/Memory.h"
#include "foundation/Signal.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr int32_t kCleanDirtyStart = 0x7FFFFFFF;
constexpr int32_t kMaxCopyChunk = 16384;   // StreamToStream's largest block
constexpr int32_t kMinCopyAlloc = 2048;    // below this it uses its local block
constexpr int32_t kLocalCopyChunk = 512;
constexpr uint8_t kDisposedFill = 0xDB;

// --- Buffer state -----------------------------------------------------------------

void initStreamBuffer(Stream *s) {
  s->windowStart = -1;
  s->windowEnd = -1;
  s->dirtyStart = kCleanDirtyStart;
  s->dirtyEnd = 0;
}

bool isDirty(const Stream *s) { return s->dirtyEnd > s->dirtyStart; }

// Drops whatever the buffer holds at or beyond newEnd.
void cutBufferAt(Stream *s, int32_t newEnd) {
  if (s->windowStart >= newEnd) {
    initStreamBuffer(s);
    return;
  }
  if (s->windowEnd > newEnd)
    s->windowEnd = newEnd;
  if (s->dirtyStart >= newEnd) {
    s->dirtyStart = kCleanDirtyStart;
    s->dirtyEnd = 0;
  } else if (s->dirtyEnd > newEnd) {
    s->dirtyEnd = newEnd;
  }
}

FileRef fileRefOf(const Stream *s) { return FileRef(s->target); }
Handle handleOf(const Stream *s) { return reinterpret_cast<Handle>(s->target); }
uint8_t *bufferBytes(const Stream *s) { return reinterpret_cast<uint8_t *>(*s->buffer); }

// --- File procedures ----------------------------------------------------------------

// FlushFileBuffer: writes the dirty range; the buffer state is emptied on
// success and kept on failure.
VXErrorCode flushFileBuffer(Stream *s) {
  if (!isDirty(s))
    return noErr;
  FileRef ref = fileRefOf(s);
  if (VXErrorCode err = SetFileMark(ref, s->dirtyStart, false); err != noErr)
    return err;
  int32_t n = s->dirtyEnd - s->dirtyStart;
  if (VXErrorCode err = WriteToFile(ref, bufferBytes(s) + (s->dirtyStart - s->windowStart), &n);
      err != noErr)
    return err;
  initStreamBuffer(s);
  return noErr;
}

// LoadFileBuffer: fills the buffer from the file at pos. Bytes that arrive
// together with the end-of-file status make a good load; no bytes empty the
// buffer state and end in the read's status (end of file when it gave none).
VXErrorCode loadFileBuffer(Stream *s, int32_t pos) {
  if (VXErrorCode err = flushFileBuffer(s); err != noErr)
    return err;
  initStreamBuffer(s);
  FileRef ref = fileRefOf(s);
  if (VXErrorCode err = SetFileMark(ref, pos, false); err != noErr)
    return err;
  int32_t n = s->bufferSize;
  VXErrorCode err = ReadFromFile(ref, bufferBytes(s), &n);
  if (n <= 0)
    return err != noErr ? err : kStatusEndOfFile;
  s->windowStart = pos;
  s->windowEnd = pos + n;
  return noErr;
}

bool inWindow(const Stream *s, int32_t pos) { return pos >= s->windowStart && pos < s->windowEnd; }

// StreamFromFile
VXErrorCode streamFromFile(Stream *s, void *dst, int32_t *count) {
  if (s->bufferSize == 0)
    return ReadFromFile(fileRefOf(s), dst, count);
  uint8_t *out = static_cast<uint8_t *>(dst);
  int32_t pos = s->position;
  int32_t remaining = *count;
  VXErrorCode err = noErr;
  while (remaining > 0) {
    if (!inWindow(s, pos)) {
      if (err = loadFileBuffer(s, pos); err != noErr)
        break;
    }
    int32_t available = s->windowEnd - pos;
    int32_t n = std::min(remaining, available);
    std::memcpy(out, bufferBytes(s) + (pos - s->windowStart), size_t(n));
    out += n;
    pos += n;
    remaining -= n;
  }
  *count -= remaining;
  return err;
}

// A buffered write failed: the stream keeps its position and end, so the
// bytes this write put beyond the end are dropped from the buffer and, where
// a flush already wrote them, cut from the file again.
VXErrorCode abandonBufferedWrite(Stream *s, VXErrorCode err) {
  cutBufferAt(s, s->end);
  FileRef ref = fileRefOf(s);
  int32_t fileEnd = 0;
  if (GetFileEOF(ref, &fileEnd) == noErr && fileEnd > s->end)
    (void)SetFileEOF(ref, s->end);
  return err;
}

// StreamToFile. Buffered, the bytes go into the buffer: appended bytes grow
// the window (or start a new one at the end), bytes inside the file go into a
// window loaded there. The caller advances the position and end on success.
VXErrorCode streamToFile(Stream *s, const void *src, int32_t count) {
  if (s->bufferSize == 0)
    return WriteToFile(fileRefOf(s), src, &count);
  const uint8_t *in = static_cast<const uint8_t *>(src);
  int32_t pos = s->position;
  int32_t end = s->end;
  int32_t remaining = count;
  while (remaining > 0) {
    int32_t chunk;
    if (pos >= end) {
      int32_t room = 0;
      if (pos == s->windowEnd)
        room = s->bufferSize - (pos - s->windowStart);
      if (room <= 0) {
        if (VXErrorCode err = flushFileBuffer(s); err != noErr)
          return abandonBufferedWrite(s, err);
        s->windowStart = pos;
        s->windowEnd = pos;
        room = s->bufferSize;
      }
      chunk = std::min(remaining, room);
      s->windowEnd = pos + chunk;
      end = pos + chunk;
    } else {
      if (!inWindow(s, pos)) {
        if (VXErrorCode err = loadFileBuffer(s, pos); err != noErr)
          return abandonBufferedWrite(s, err);
      }
      chunk = std::min(remaining, s->windowEnd - pos);
    }
    std::memcpy(bufferBytes(s) + (pos - s->windowStart), in, size_t(chunk));
    s->dirtyStart = std::min(s->dirtyStart, pos);
    s->dirtyEnd = std::max(s->dirtyEnd, pos + chunk);
    in += chunk;
    pos += chunk;
    remaining -= chunk;
  }
  return noErr;
}

// UpdateFilePos: only an unbuffered stream keeps the file's mark with it.
VXErrorCode updateFilePos(Stream *s) {
  if (s->bufferSize != 0)
    return noErr;
  return SetFileMark(fileRefOf(s), s->position, false);
}

// UpdateFileSize
VXErrorCode updateFileSize(Stream *s, int32_t newEnd) { return SetFileEOF(fileRefOf(s), newEnd); }

// RecalculateFileStream: the file's length and mark. A buffered stream keeps
// its own position and end, which the file's lag behind.
VXErrorCode recalculateFileStream(Stream *s) {
  if (s->bufferSize != 0)
    return noErr;
  FileRef ref = fileRefOf(s);
  int32_t end = 0;
  int32_t pos = 0;
  if (VXErrorCode err = GetFileEOF(ref, &end); err != noErr)
    return err;
  if (VXErrorCode err = GetFileMark(ref, &pos); err != noErr)
    return err;
  s->end = std::max(end, 0);
  s->position = std::clamp(pos, 0, s->end);
  return noErr;
}

const StreamProcs kFileStreamProcs = {
    streamFromFile,        // read
    streamToFile,          // write
    updateFilePos,         // set-position
    updateFileSize,        // set-size
    flushFileBuffer,       // flush
    recalculateFileStream, // recalculate
};

// --- Handle and counter procedures ------------------------------------------------------

int32_t handleLength(const Stream *s) {
  Handle h = handleOf(s);
  int32_t len = h ? SizeOfHandle(h) : 0;
  return len < 0 ? 0 : len;
}

// StreamFromHandle
VXErrorCode streamFromHandle(Stream *s, void *dst, int32_t *count) {
  int32_t n = std::clamp(handleLength(s) - s->position, 0, *count);
  if (n > 0)
    std::memcpy(dst, *handleOf(s) + s->position, size_t(n));
  *count = n;
  return noErr;
}

// StreamToHandle: StreamWrite has made the handle long enough.
VXErrorCode streamToHandle(Stream *s, const void *src, int32_t count) {
  if (int64_t(s->position) + count > handleLength(s))
    return kStatusEndOfFile;
  std::memcpy(*handleOf(s) + s->position, src, size_t(count));
  return noErr;
}

// UpdateHandleStreamSize: bytes the handle gains are zeros, as in a file
// that grows, so that a skip ahead never leaves stale memory in the data.
VXErrorCode updateHandleStreamSize(Stream *s, int32_t newEnd) {
  Handle h = handleOf(s);
  int32_t oldLength = handleLength(s);
  if (!h || !ResizeHandle(h, newEnd))
    return kStatusNoMemory;
  if (newEnd > oldLength)
    std::memset(*h + oldLength, 0, size_t(newEnd - oldLength));
  return noErr;
}

// RecalculateHandleStream
VXErrorCode recalculateHandleStream(Stream *s) {
  s->end = handleLength(s);
  if (s->position > s->end)
    s->position = s->end;
  return noErr;
}

const StreamProcs kHandleStreamProcs = {
    streamFromHandle,        // read
    streamToHandle,          // write
    nullptr,                 // set-position
    updateHandleStreamSize,  // set-size
    nullptr,                 // flush
    recalculateHandleStream, // recalculate
};

// StreamFromCounter: a counter holds no bytes.
VXErrorCode streamFromCounter(Stream *, void *, int32_t *count) {
  *count = 0;
  return kStatusReadFault;
}

const StreamProcs kCounterStreamProcs = {
    streamFromCounter, // read
    nullptr,           // write: StreamWrite only counts
    nullptr,           // set-position
    nullptr,           // set-size
    nullptr,           // flush
    nullptr,           // recalculate
};

} // namespace

// --- Creation and disposal ------------------------------------------------------------

// CreateStream
VXErrorCode CreateStream(uint32_t kind, intptr_t target, Stream **out) {
  *out = nullptr;
  if (kind > kStreamKindCounter || (kind == kStreamKindCounter && (target < 0 || target > INT32_MAX)))
    return kStatusParam;
  Stream *s = reinterpret_cast<Stream *>(AllocPtrClear(gGenPool, int32_t(sizeof(Stream))));
  if (!s)
    return kStatusNoMemory;
  VXErrorCode err = noErr;
  switch (kind) {
  case kStreamKindFile:
    err = AttachFileStream(s, FileRef(target));
    break;
  case kStreamKindHandle:
    (void)InitStream(s, kind, target);
    s->procs = &kHandleStreamProcs;
    s->flags |= kStreamExtendFirst;
    err = RecalculateStream(s);
    break;
  case kStreamKindCounter:
    (void)InitStream(s, kind, target);
    s->procs = &kCounterStreamProcs;
    s->position = int32_t(target);
    s->end = int32_t(target);
    break;
  }
  if (err != noErr) {
    DisposeStream(s);
    return err;
  }
  *out = s;
  return noErr;
}

// AttachFileStream
VXErrorCode AttachFileStream(Stream *stream, FileRef ref) {
  VXErrorCode flushErr = InitStream(stream, kStreamKindFile, intptr_t(ref));
  stream->procs = &kFileStreamProcs;
  VXErrorCode err = recalculateFileStream(stream);
  return flushErr != noErr ? flushErr : err;
}

// InitStream
VXErrorCode InitStream(Stream *stream, uint32_t kind, intptr_t target) {
  VXErrorCode err = noErr;
  if (stream->buffer) {
    if (stream->procs && stream->procs->flush)
      err = stream->procs->flush(stream);
    MemFree(stream->buffer);
  }
  std::memset(stream, 0, sizeof(Stream));
  stream->kind = kind;
  stream->target = target;
  initStreamBuffer(stream);
  return err;
}

// OpenFileStream
VXErrorCode OpenFileStream(const FileSpec *spec, bool readOnly, Stream **out) {
  *out = nullptr;
  FileRef ref = kNoFileRef;
  if (VXErrorCode err = OpenDataFile(spec, readOnly, &ref); err != noErr)
    return err;
  VXErrorCode err = CreateStream(kStreamKindFile, intptr_t(ref), out);
  if (err != noErr)
    (void)CloseAndOrFlushDataFile(ref, true, false);
  return err;
}

// DisposeStream
void DisposeStream(Stream *stream) {
  if (!stream)
    return;
  (void)FlushStreamBuffer(stream, false);
  MemFree(stream->buffer);
  std::memset(stream, kDisposedFill, sizeof(Stream));
  MemFreePtr(stream);
}

// CloseAndMaybeFlushFileStream: a file whose buffer cannot be written is
// still closed, so that its reference and its lock are not lost; the write
// error is returned and the unwritten bytes are gone.
VXErrorCode CloseAndMaybeFlushFileStream(Stream *stream, bool flushVolume) {
  if (!stream || stream->kind != kStreamKindFile)
    return kStatusNotOpen;
  VXErrorCode flushErr = FlushStreamBuffer(stream, false);
  if (flushErr != noErr)
    initStreamBuffer(stream); // DisposeStream must not try again
  FileRef ref = fileRefOf(stream);
  DisposeStream(stream);
  VXErrorCode closeErr = CloseAndOrFlushDataFile(ref, true, flushVolume);
  return flushErr != noErr ? flushErr : closeErr;
}

// --- Buffering ----------------------------------------------------------------------------

// SetStreamBufferSize
VXErrorCode SetStreamBufferSize(Stream *stream, int32_t n) {
  if (VXErrorCode err = FlushStreamBuffer(stream, false); err != noErr)
    return err;
  int32_t size = 0;
  if (n > 0)
    size = n >= kStreamMaxBufferSize ? kStreamMaxBufferSize
                                     : std::max(kStreamMinBufferSize, (n + 3) & ~3);
  if (size == 0) {
    if (!stream->buffer)
      return noErr;
    MemFree(stream->buffer);
    stream->buffer = nullptr;
    stream->bufferSize = 0;
    // The file's mark catches up with the position the buffer kept.
    return stream->procs && stream->procs->setPosition ? stream->procs->setPosition(stream) : noErr;
  }
  if (stream->buffer) {
    if (!ResizeHandle(stream->buffer, size))
      return kStatusNoMemory;
  } else {
    stream->buffer = AllocHandle(gGenPool, size);
    if (!stream->buffer)
      return kStatusNoMemory;
  }
  stream->bufferSize = size;
  return noErr;
}

// FlushStreamBuffer
VXErrorCode FlushStreamBuffer(Stream *stream, bool flushFile) {
  if (stream->procs && stream->procs->flush) {
    if (VXErrorCode err = stream->procs->flush(stream); err != noErr)
      return err;
  }
  if (flushFile && stream->kind == kStreamKindFile)
    (void)CloseAndOrFlushDataFile(fileRefOf(stream), false, true);
  initStreamBuffer(stream);
  return noErr;
}

// --- Position and end ---------------------------------------------------------------------

int32_t GetStreamPosition(const Stream *stream) { return stream->position; }

int32_t GetStreamEnd(const Stream *stream) { return stream->end; }

// SetStreamPosition
VXErrorCode SetStreamPosition(Stream *stream, int32_t pos) {
  if (pos < 0)
    return kStatusBadPosition;
  if (pos > stream->end)
    return kStatusEndOfFile;
  if (pos == stream->position)
    return noErr;
  stream->position = pos;
  return stream->procs && stream->procs->setPosition ? stream->procs->setPosition(stream) : noErr;
}

// OffsetStreamPosition
VXErrorCode OffsetStreamPosition(Stream *stream, int32_t delta) {
  if (delta == 0)
    return noErr;
  int64_t pos = int64_t(stream->position) + delta;
  if (pos < 0)
    return kStatusBadPosition;
  if (pos > stream->end)
    return kStatusEndOfFile;
  return SetStreamPosition(stream, int32_t(pos));
}

// SetStreamEnd. The end moves only once the target has its new size, so a
// failed resize never leaves the end beyond the target's bytes.
VXErrorCode SetStreamEnd(Stream *stream, int32_t newEnd) {
  if (newEnd < 0)
    newEnd = 0;
  if (stream->kind == kStreamKindHandle && stream->endMask != 0) {
    int64_t mask = uint16_t(stream->endMask);
    int64_t rounded = (int64_t(newEnd) + mask) & ~mask;
    if (rounded > INT32_MAX)
      return kStatusNoMemory;
    newEnd = int32_t(rounded);
  }
  if (newEnd == stream->end)
    return noErr;
  cutBufferAt(stream, newEnd);
  if (stream->position > newEnd) {
    stream->position = newEnd;
    if (stream->procs && stream->procs->setPosition) {
      if (VXErrorCode err = stream->procs->setPosition(stream); err != noErr)
        return err;
    }
  }
  if (stream->procs && stream->procs->setSize) {
    if (VXErrorCode err = stream->procs->setSize(stream, newEnd); err != noErr)
      return err;
  }
  stream->end = newEnd;
  return noErr;
}

// RecalculateStream
VXErrorCode RecalculateStream(Stream *stream) {
  return stream->procs && stream->procs->recalculate ? stream->procs->recalculate(stream) : noErr;
}

// --- Reading and writing ----------------------------------------------------------------

// StreamRead. A request that lies inside a buffered file stream's window is
// copied at once: sequential small reads then cost a copy each.
VXErrorCode StreamRead(Stream *stream, void *dst, int32_t *count) {
  int32_t n = *count;
  int32_t pos = stream->position;
  if (n >= 0 && dst && pos >= stream->windowStart && n <= stream->windowEnd - pos &&
      stream->kind == kStreamKindFile) {
    std::memcpy(dst, bufferBytes(stream) + (pos - stream->windowStart), size_t(n));
    stream->position = pos + n;
    return noErr;
  }
  if (n < 0) {
    *count = 0;
    return kStatusParam;
  }
  VXErrorCode result = noErr;
  if (n > stream->end - pos) {
    n = std::max(stream->end - pos, 0);
    *count = n;
    result = kStatusEndOfFile;
  }
  VXErrorCode err;
  if (dst && stream->procs && stream->procs->read) {
    err = stream->procs->read(stream, dst, count);
    stream->position += *count;
  } else {
    err = OffsetStreamPosition(stream, n);
  }
  return err != noErr ? err : result;
}

// StreamWrite
VXErrorCode StreamWrite(Stream *stream, const void *src, int32_t count) {
  if (count < 0)
    return kStatusParam;
  bool hasWrite = stream->procs && stream->procs->write;
  bool extendFirst = (stream->flags & kStreamExtendFirst) || !src || !hasWrite;
  int64_t newPos = int64_t(stream->position) + count;
  if (newPos > INT32_MAX)
    return kStatusParam;
  if (extendFirst && newPos > stream->end) {
    if (VXErrorCode err = SetStreamEnd(stream, int32_t(newPos)); err != noErr)
      return err;
  }
  if (!src || !hasWrite)
    return OffsetStreamPosition(stream, count);
  if (VXErrorCode err = stream->procs->write(stream, src, count); err != noErr) {
    (void)RecalculateStream(stream);
    return err;
  }
  stream->position = int32_t(newPos);
  if (!extendFirst && stream->position > stream->end)
    stream->end = stream->position;
  return noErr;
}

// StreamReadLong
VXErrorCode StreamReadLong(Stream *stream, uint32_t *dst) {
  uint8_t bytes[4] = {};
  int32_t n = 4;
  VXErrorCode err = StreamRead(stream, bytes, &n);
  if (err == noErr && (stream->flags & kStreamSwapOnRead))
    (void)ByteSwapLong(bytes);
  std::memcpy(dst, bytes, 4);
  return err;
}

// EnableStreamReadByteSwap
bool EnableStreamReadByteSwap(Stream *stream, bool on) {
  bool was = (stream->flags & kStreamSwapOnRead) != 0;
  if (on)
    stream->flags |= kStreamSwapOnRead;
  else
    stream->flags &= uint16_t(~kStreamSwapOnRead);
  return was;
}

// StreamWriteWordBE
VXErrorCode StreamWriteWordBE(Stream *stream, uint16_t v) {
  uint8_t bytes[2];
  WriteBE16(bytes, v);
  return StreamWrite(stream, bytes, 2);
}

// --- Texts ------------------------------------------------------------------------------

// StreamWriteString
VXErrorCode StreamWriteString(Stream *stream, std::string_view text) {
  if (text.size() > size_t(kStreamMaxStringLength))
    return kStatusParam;
  if (VXErrorCode err = StreamWriteWordBE(stream, uint16_t(text.size())); err != noErr)
    return err;
  if (text.empty())
    return noErr;
  return StreamWrite(stream, text.data(), int32_t(text.size()));
}

// StreamReadString
VXErrorCode StreamReadString(Stream *stream, char *buf, int16_t size) {
  uint8_t lengthBytes[2] = {};
  int32_t n = 2;
  VXErrorCode err = StreamRead(stream, lengthBytes, &n);
  int32_t length = ReadBE16(lengthBytes);
  bool canStore = buf && size > 0;
  if (err != noErr || length == 0) {
    if (canStore)
      buf[0] = 0;
    return err;
  }
  int32_t take = canStore ? std::min(length, size - 1) : 0;
  if (canStore) {
    n = take;
    err = StreamRead(stream, buf, &n);
    buf[n] = 0;
    if (err != noErr)
      return err;
  }
  return OffsetStreamPosition(stream, length - take);
}

// --- Copying ------------------------------------------------------------------------------

// StreamToStream. Copies through a block of up to 16 KB, taking smaller ones
// when memory is short and a 512-byte local block when none can be had; file
// streams are unbuffered meanwhile, since each block goes to the file whole.
VXErrorCode StreamToStream(Stream *src, Stream *dst, int32_t *count) {
  int32_t wanted = *count;
  *count = 0;
  if (wanted <= 0)
    return noErr;
  uint8_t local[kLocalCopyChunk];
  Ptr block = nullptr;
  int32_t chunk = kLocalCopyChunk; // the size of the block actually held
  for (int32_t size = std::min(wanted, kMaxCopyChunk); size > kMinCopyAlloc; size /= 2) {
    if ((block = AllocPtr(gGenPool, size)) != nullptr) {
      chunk = size;
      break;
    }
  }
  PtrGuard freeBlock(block);
  uint8_t *bytes = block ? reinterpret_cast<uint8_t *>(block) : local;
  Stream *const streams[2] = {src, dst};
  int32_t savedSize[2] = {-1, -1}; // -1: not switched
  int32_t copied = 0;
  // The copy ends with its status; the catch frame is for the Signals of
  // the stream calls themselves (memory that must not fail).
  VXErrorCode result = noErr;
  VXErrorCode err = CatchSignals([&] {
    for (int i = 0; i < 2 && result == noErr; ++i) {
      Stream *s = streams[i];
      if (s->kind != kStreamKindFile || (i == 1 && dst == src))
        continue;
      int32_t was = s->bufferSize;
      if (result = SetStreamBufferSize(s, 0); result == noErr)
        savedSize[i] = was;
    }
    while (result == noErr && copied < wanted) {
      int32_t n = std::min(wanted - copied, chunk);
      VXErrorCode readErr = StreamRead(src, bytes, &n);
      if (readErr != noErr && readErr != kStatusEndOfFile) {
        result = readErr;
        break;
      }
      if (n > 0)
        if (result = StreamWrite(dst, bytes, n); result != noErr)
          break;
      copied += n; // only bytes that reached dst count as copied
      if (readErr != noErr || n == 0)
        result = kStatusEndOfFile;
    }
  });
  if (err == noErr)
    err = result;
  for (int i = 0; i < 2; ++i) {
    if (savedSize[i] <= 0)
      continue;
    VXErrorCode restoreErr = SetStreamBufferSize(streams[i], savedSize[i]);
    if (err == noErr)
      err = restoreErr;
  }
  *count = copied;
  return err;
}
