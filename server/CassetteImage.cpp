// CassetteImage.cpp - cassette blocks, name blocks, and the opener, provider
// and saver of cassette images.
//
// Divisions: name blocks; blocks on a stream; opening an image and serving
// its data; preparing a save (shared with the recording saver); the image
// saver.
#include "server/CassetteImage.h"

#include "foundation/ByteOrder.h"
#include "foundation/Memory.h"
#include "foundation/Streams.h"
#include "foundation/Strings.h"
#include "server/Basic.h"

#include <cstring>

namespace {

inline constexpr int32_t kImageReadBufferSize = 8192; // stream buffer while an image is read
inline constexpr int32_t kAppendReadSize = 2048;      // bytes per read of an earlier file's data

// Private data of the cassette-image provider.
struct CASProviderData {
  Handle data;      // every data byte of the image (machine code wrapped as one segment)
  int32_t position; // next byte to deliver
};

// True when text equals ext ignoring case.
bool equalsIgnoringCase(const char *text, const char *ext) {
  return StrCINCmp(text, ext, uint16_t(std::strlen(ext) + 1)) == 0;
}

} // namespace

// --- Name blocks ---------------------------------------------------------------------

CassetteNameBlock ParseCassetteNameBlock(const uint8_t bytes[kCassetteNameBlockLength]) {
  CassetteNameBlock block;
  std::memcpy(block.name, bytes, sizeof(block.name));
  block.fileType = bytes[8];
  block.asciiFlag = bytes[9];
  block.gapFlag = bytes[10];
  block.execAddress = ReadBE16(bytes + 11);
  block.loadAddress = ReadBE16(bytes + 13);
  return block;
}

VXErrorCode CassetteFileKind(const CassetteNameBlock &block, FileKind *kind) {
  switch (block.fileType) {
  case kCassetteFileBasic:
    *kind = block.asciiFlag != 0 ? kFileKindBasicText : kFileKindTokenisedBasic;
    return noErr;
  case kCassetteFileData:
    *kind = kFileKindData;
    return noErr;
  case kCassetteFileMachineCode:
    *kind = kFileKindMachineCode;
    return noErr;
  case kCassetteFileArray:
    *kind = kFileKindArray;
    return noErr;
  default:
    return kVXErrWrongFileType;
  }
}

// MakeCassetteNameBlock: the name loses at most two extensions. The first
// tells whether the file is a ".c10" image, which always holds tokenised
// programs; ".asc" or ".txt" as either marks a program stored as text.
void MakeCassetteNameBlock(const FileSpec *spec, uint8_t fileType, uint16_t loadAddress,
                           uint16_t execAddress, uint8_t out[kCassetteNameBlockLength]) {
  char name[kFileSpecNameSize];
  std::memcpy(name, spec->name, sizeof(name));
  name[sizeof(name) - 1] = 0;
  uint8_t flag = 0x00; // the ASCII flag and the gap flag, always equal here
  bool isC10 = false;
  for (int round = 0; round < 2; ++round) {
    char *dot = std::strrchr(name, '.');
    if (!dot)
      break;
    if (round == 0)
      isC10 = equalsIgnoringCase(dot, ".c10");
    if (fileType == kCassetteFileBasic && !isC10 &&
        (equalsIgnoringCase(dot, ".asc") || equalsIgnoringCase(dot, ".txt")))
      flag = 0xFF;
    *dot = 0;
  }
  if (fileType == kCassetteFileData)
    flag = 0xFF;

  size_t length = std::strlen(name);
  for (size_t i = 0; i < 8; ++i)
    out[i] = i < length ? uint8_t(name[i]) : ' ';
  out[8] = fileType;
  out[9] = flag;
  out[10] = flag;
  WriteBE16(out + 11, execAddress);
  WriteBE16(out + 13, loadAddress);
}

// --- Blocks on a stream ------------------------------------------------------------------

int32_t MakeCassetteBlock(const void *data, uint8_t blockType, int32_t length, uint8_t *buffer) {
  if (length < 0)
    length = 0;
  if (length > kCassetteMaxDataLength)
    length = kCassetteMaxDataLength;
  buffer[0] = kCassetteLeaderByte;
  buffer[1] = kCassetteSyncByte;
  buffer[2] = blockType;
  buffer[3] = uint8_t(length);
  if (data)
    std::memcpy(buffer + 4, data, size_t(length));
  else
    std::memset(buffer + 4, 0, size_t(length));
  uint32_t sum = blockType + uint32_t(length);
  for (int32_t i = 0; i < length; ++i)
    sum += buffer[4 + i];
  buffer[4 + length] = uint8_t(sum);
  buffer[5 + length] = kCassetteLeaderByte;
  return length + kCassetteBlockOverhead;
}

namespace {

// One byte from the stream; the end of the stream is kStatusEndOfFile.
VXErrorCode readByte(Stream *stream, uint8_t *byte) {
  int32_t count = 1;
  VXErrorCode err = StreamRead(stream, byte, &count);
  if (err == noErr && count != 1)
    err = kStatusEndOfFile;
  return err;
}

} // namespace

VXErrorCode ReadCASBlock(Stream *stream, bool leader, uint8_t *blockType, uint8_t *data,
                         int32_t *length) {
  uint8_t byte = 0;
  for (int32_t run = 0; leader && run < kCassetteLeaderMinimum;) {
    if (VXErrorCode err = readByte(stream, &byte); err != noErr)
      return err;
    run = byte == kCassetteLeaderByte ? run + 1 : 0;
  }
  do {
    if (VXErrorCode err = readByte(stream, &byte); err != noErr)
      return err;
  } while (byte != kCassetteSyncByte);

  uint8_t type, count;
  if (VXErrorCode err = readByte(stream, &type); err != noErr)
    return err;
  if (VXErrorCode err = readByte(stream, &count); err != noErr)
    return err;
  uint32_t sum = uint32_t(type) + count;
  for (int32_t i = 0; i < count; ++i) {
    if (VXErrorCode err = readByte(stream, &byte); err != noErr)
      return err;
    if (data)
      data[i] = byte;
    sum += byte;
  }
  if (VXErrorCode err = readByte(stream, &byte); err != noErr)
    return err;
  if (byte != uint8_t(sum))
    return kVXErrDamagedFile;
  if (type != kCassetteEndBlockType) {
    // The closing 0x55, whatever it holds.
    if (VXErrorCode err = readByte(stream, &byte); err != noErr)
      return err;
  }
  *blockType = type;
  *length = count;
  return noErr;
}

VXErrorCode WriteCASBlock(Stream *stream, const void *data, uint8_t blockType, int32_t length) {
  uint8_t buffer[kCassetteMaxBlockSize];
  return StreamWrite(stream, buffer, MakeCassetteBlock(data, blockType, length, buffer));
}

VXErrorCode WriteCASBlockGap(Stream *stream, bool leadingZeros) {
  static const uint8_t kZeros[kCassetteGapZerosLength] = {};
  uint8_t leader[kCassetteGapLeaderLength];
  std::memset(leader, kCassetteLeaderByte, sizeof(leader));
  if (leadingZeros) {
    if (VXErrorCode err = StreamWrite(stream, kZeros, sizeof(kZeros)); err != noErr)
      return err;
  }
  return StreamWrite(stream, leader, sizeof(leader));
}

// --- Opening an image and serving its data -------------------------------------------------

namespace {

// Reads a block of an image; an image that ends inside it is damaged.
VXErrorCode readImageBlock(Stream *stream, bool leader, uint8_t *blockType, uint8_t *data,
                           int32_t *length) {
  VXErrorCode err = ReadCASBlock(stream, leader, blockType, data, length);
  return err == kStatusEndOfFile ? kVXErrDamagedFile : err;
}

// Reads the whole image: the name block, then data blocks up to the end
// block. Machine code becomes one segment. *data is the caller's to free,
// also on failure.
VXErrorCode readImage(Stream *stream, FileKind *kind, Handle *data) {
  uint8_t block[kCassetteMaxDataLength + 1];
  uint8_t type;
  int32_t length;
  if (VXErrorCode err = readImageBlock(stream, true, &type, block, &length); err != noErr)
    return err;
  if (type != kCassetteNameBlockType || length != kCassetteNameBlockLength)
    return kVXErrDamagedFile;
  CassetteNameBlock name = ParseCassetteNameBlock(block);
  if (VXErrorCode err = CassetteFileKind(name, kind); err != noErr)
    return err;

  *data = AllocHandle(nullptr, 0);
  if (!*data)
    return kStatusNoMemory;
  // The first data block follows the gap after the name block; the others
  // follow their own gap only when the name block says so.
  for (bool leader = true;; leader = name.gapFlag != 0) {
    if (VXErrorCode err = readImageBlock(stream, leader, &type, block, &length); err != noErr)
      return err;
    if (type == kCassetteEndBlockType)
      break;
    if (type != kCassetteDataBlockType)
      return kVXErrDamagedFile; // a second name block or an unknown block
    if (!AppendHandle(*data, block, length))
      return kStatusNoMemory;
  }

  if (*kind == kFileKindMachineCode) {
    int32_t size = SizeOfHandle(*data);
    if (size > kMaxSegmentLength)
      return kVXErrDamagedFile; // more than the client's memory holds
    uint8_t header[kSegmentHeaderSize];
    FormatSegmentHeader({kSegmentKindData, uint16_t(size), name.loadAddress}, header);
    if (InsertInHandle(*data, 0, header, kSegmentHeaderSize) < 0)
      return kStatusNoMemory;
    FormatSegmentHeader({kSegmentKindEnd, 0, name.execAddress}, header);
    if (!AppendHandle(*data, header, kSegmentHeaderSize))
      return kStatusNoMemory;
  }
  return noErr;
}

} // namespace

VXErrorCode OpenCASProvider(const FileSpec *spec, FCB *fcb, FileKind *kind) {
  // The image is the bottom of a new chain; an old chain would leak.
  DestroyProvider(fcb->provider);
  fcb->provider = nullptr;

  Stream *stream = nullptr;
  if (VXErrorCode err = OpenFileStream(spec, true, &stream); err != noErr)
    return err;
  Handle data = nullptr;
  VXErrorCode err = SetStreamBufferSize(stream, kImageReadBufferSize);
  if (err == noErr)
    err = readImage(stream, kind, &data);
  (void)CloseAndMaybeFlushFileStream(stream, false); // read-only: nothing to lose

  Provider *provider = nullptr;
  if (err == noErr) {
    provider = CreateProvider(sizeof(CASProviderData), nullptr, CASDestructor, CASGet);
    if (!provider)
      err = kStatusNoMemory;
  }
  if (err != noErr) {
    MemFree(data);
    return err;
  }
  ProviderData<CASProviderData>(provider)->data = data;
  fcb->provider = provider;
  return noErr;
}

VXErrorCode CASGet(Provider *provider, void *dst, int32_t wanted, int32_t *delivered) {
  CASProviderData *image = ProviderData<CASProviderData>(provider);
  *delivered = 0;
  if (wanted <= 0)
    return noErr;
  int32_t left = SizeOfHandle(image->data) - image->position;
  if (left <= 0)
    return kStatusEndOfFile;
  int32_t count =
      DeliverHeldBytes(reinterpret_cast<const uint8_t *>(*image->data) + image->position, left, dst, wanted);
  image->position += count;
  *delivered = count;
  return noErr;
}

void CASDestructor(Provider *provider) {
  CASProviderData *image = ProviderData<CASProviderData>(provider);
  MemFree(image->data);
  image->data = nullptr;
}

// --- Saving, for images and recordings ----------------------------------------------------

namespace {

// True when the file exists with data in it. A missing file, a folder and
// an empty file hold no earlier image.
VXErrorCode hasEarlierFile(const FileSpec *spec, bool *exists) {
  *exists = false;
  if (!IsExistingFile(spec))
    return noErr;
  FileRef ref = kNoFileRef;
  if (VXErrorCode err = OpenDataFile(spec, true, &ref); err != noErr)
    return err;
  int32_t length = 0;
  VXErrorCode err = GetFileEOF(ref, &length);
  (void)CloseAndOrFlushDataFile(ref, true, false);
  *exists = err == noErr && length > 0;
  return err;
}

// Reads the data of an earlier data file through its opener's provider into
// data (null when there is no earlier file). *data is the caller's to free.
VXErrorCode loadEarlierData(const FileSpec *spec, FileOpenerProc opener, Handle *data) {
  *data = nullptr;
  bool exists = false;
  if (VXErrorCode err = hasEarlierFile(spec, &exists); err != noErr || !exists)
    return err;
  FCB *scratch = reinterpret_cast<FCB *>(AllocPtrClear(nullptr, sizeof(FCB)));
  uint8_t *piece = reinterpret_cast<uint8_t *>(AllocPtr(nullptr, kAppendReadSize));
  *data = AllocHandle(nullptr, 0);
  VXErrorCode err = scratch && piece && *data ? noErr : kStatusNoMemory;
  if (err == noErr) {
    scratch->file = *spec;
    FileKind kind = 0;
    err = opener(spec, scratch, &kind);
    if (err == noErr && kind != kFileKindData)
      err = kVXErrWrongFileType; // only data files grow by appending
  }
  while (err == noErr) {
    int32_t got = 0;
    err = ReadFromProvider(scratch->provider, piece, kAppendReadSize, &got);
    if (err == kStatusEndOfFile || (err == noErr && got == 0)) {
      err = noErr;
      break;
    }
    if (err == noErr && !AppendHandle(*data, piece, got))
      err = kStatusNoMemory;
  }
  if (scratch) {
    CloseFCB(scratch);
    MemFreePtr(scratch);
  }
  MemFreePtr(piece);
  return err;
}

// Collects what a save writes. On success the job owns its data handle.
VXErrorCode prepareCassetteSave(const FCB *fcb, uint8_t fileType, uint8_t append,
                                uint16_t sizeOrLoad, uint16_t exec, FileOpenerProc opener,
                                CassetteSaveJob *job) {
  std::memset(job, 0, sizeof(*job));
  job->fcb = fcb;
  if (fileType != kCassetteFileBasic && fileType != kCassetteFileData &&
      fileType != kCassetteFileMachineCode && fileType != kCassetteFileArray)
    return kVXErrWrongFileType; // the name block has no such type
  int32_t newSize = fcb->data ? SizeOfHandle(fcb->data) : 0;
  if (newSize < 0)
    return kStatusParam;

  Handle data = nullptr;
  if (append) {
    if (VXErrorCode err = loadEarlierData(&fcb->file, opener, &data); err != noErr) {
      MemFree(data);
      return err;
    }
  }
  if (!data)
    data = AllocHandle(nullptr, 0);
  if (!data)
    return kStatusNoMemory;
  VXErrorCode err = noErr;
  if (newSize > 0) {
    HandleLockGuard lock(fcb->data);
    if (!AppendHandle(data, *fcb->data, newSize))
      err = kStatusNoMemory;
  }

  MakeCassetteNameBlock(&fcb->file, fileType, sizeOrLoad, exec, job->nameBlock);
  CassetteNameBlock name = ParseCassetteNameBlock(job->nameBlock);
  if (err == noErr && fileType == kCassetteFileBasic && name.asciiFlag != 0)
    err = ConvertBasicToAscii(data);
  // Machine code is read back as one segment, whose length holds 16 bits.
  if (err == noErr && fileType == kCassetteFileMachineCode &&
      SizeOfHandle(data) > kMaxSegmentLength)
    err = kStatusParam;
  if (err != noErr) {
    MemFree(data);
    return err;
  }
  job->gapFlag = name.gapFlag;
  job->data = data;
  job->size = SizeOfHandle(data);
  return noErr;
}

struct Writing {
  CassetteWriterProc writer;  // writes the file
  const CassetteSaveJob *job; // from what
};

VXErrorCode runWriter(Stream *out, void *context) {
  const Writing *writing = static_cast<const Writing *>(context);
  return writing->writer(out, writing->job);
}

} // namespace

VXErrorCode SaveCassetteFile(FCB *fcb, uint8_t fileType, uint8_t append, uint16_t sizeOrLoad,
                             uint16_t exec, FileOpenerProc opener, const char *creator,
                             const char *type, CassetteWriterProc writer) {
  CassetteSaveJob job;
  if (VXErrorCode err = prepareCassetteSave(fcb, fileType, append, sizeOrLoad, exec, opener, &job);
      err != noErr)
    return err;
  Writing writing = {writer, &job};
  VXErrorCode err = WriteHostFileSafely(&fcb->file, creator, type, false, runWriter, &writing);
  MemFree(job.data);
  return err;
}

bool HasSavedExtension(const FCB *fcb, const char *ext) {
  const char *dot = std::strrchr(fcb->file.name, '.');
  return dot && equalsIgnoringCase(dot, ext);
}

// --- Writing a tape ---------------------------------------------------------------------------

VXErrorCode WriteCassetteTape(const CassetteTapeWriter *tape, const CassetteSaveJob *job) {
  if (VXErrorCode err = tape->gap(tape->out, true); err != noErr)
    return err;
  if (VXErrorCode err = tape->block(tape->out, job->nameBlock, kCassetteNameBlockType,
                                    kCassetteNameBlockLength);
      err != noErr)
    return err;
  if (VXErrorCode err = tape->gap(tape->out, true); err != noErr)
    return err;
  HandleLockGuard lock(job->data);
  const uint8_t *bytes = reinterpret_cast<const uint8_t *>(*job->data);
  for (int32_t at = 0; at < job->size; at += kCassetteMaxDataLength) {
    int32_t length =
        job->size - at < kCassetteMaxDataLength ? job->size - at : kCassetteMaxDataLength;
    if (VXErrorCode err = tape->block(tape->out, bytes + at, kCassetteDataBlockType, length);
        err != noErr)
      return err;
    if (VXErrorCode err = tape->gap(tape->out, job->gapFlag != 0); err != noErr)
      return err;
  }
  return tape->block(tape->out, nullptr, kCassetteEndBlockType, 0);
}

// --- The image saver -----------------------------------------------------------------------

namespace {

// An image: gaps before blocks that need a leader, nothing between
// continuous blocks. In ".cas" images every gap starts with zeros.
struct ImageTape {
  Stream *stream;
  bool zeros;
};

VXErrorCode imageBlock(void *out, const uint8_t *data, uint8_t type, int32_t length) {
  return WriteCASBlock(static_cast<ImageTape *>(out)->stream, data, type, length);
}

VXErrorCode imageGap(void *out, bool longGap) {
  ImageTape *image = static_cast<ImageTape *>(out);
  return longGap ? WriteCASBlockGap(image->stream, image->zeros) : noErr;
}

VXErrorCode writeImage(Stream *out, const CassetteSaveJob *job) {
  ImageTape image = {out, HasSavedExtension(job->fcb, ".cas")};
  const CassetteTapeWriter tape = {&image, imageBlock, imageGap};
  return WriteCassetteTape(&tape, job);
}

} // namespace

VXErrorCode SaveCASFile(FCB *fcb, uint8_t fileType, uint8_t append, uint16_t sizeOrLoad,
                        uint16_t exec) {
  return SaveCassetteFile(fcb, fileType, append, sizeOrLoad, exec, OpenCASProvider, nullptr,
                          nullptr, writeImage);
}
