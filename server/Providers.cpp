// Providers.cpp - provider chains, the block cutter, the segment reader, and
// plain host files: their opener, their provider and their saver.
//
// Divisions: provider records; block cutter and segment reader; plain-file
// reading; saving through a temporary file; the plain-file saver.
#include "server/Providers.h"

#include "foundation/ByteOrder.h"
#include "foundation/Memory.h"
#include "foundation/Streams.h"

#include <cstring>

namespace {

inline constexpr int32_t kRawFileBufferSize = 4096;  // read buffer of a plain file
inline constexpr int32_t kSaveBufferSize = 8192;     // write buffer of a saved file

// Pushes a provider on top of the FCB's chain.
VXErrorCode pushProvider(FCB *fcb, uint16_t privateSize, ProviderGetProc get,
                         Provider **pushed) {
  Provider *provider = CreateProvider(privateSize, fcb->provider, nullptr, get);
  if (!provider)
    return kStatusNoMemory;
  fcb->provider = provider;
  *pushed = provider;
  return noErr;
}

struct BlockCutterData {
  int32_t blockSize; // most bytes delivered by one get
};

struct SegReaderData {
  ChainReport report; // its next address follows the segments
  int32_t bytesLeft; // bytes of the current segment not yet delivered
  uint8_t ended;     // 1 once the end record (or the end of the file) was met
};

struct RawFileData {
  Stream *stream; // the open host file, buffered
};

} // namespace

// --- Provider records -----------------------------------------------------------

ChainReport GetChainReport(FCB *fcb) { return {&fcb->next, &fcb->conversionError}; }

int32_t DeliverHeldBytes(const uint8_t *held, int32_t available, void *dst, int32_t wanted) {
  int32_t count = available < wanted ? available : wanted;
  if (count <= 0)
    return 0;
  if (dst)
    std::memcpy(dst, held, size_t(count));
  return count;
}

bool IsExistingFile(const FileSpec *spec) {
  bool isFolder = false;
  return VXFileExists(spec, &isFolder) && !isFolder;
}

VXErrorCode ReadFromProvider(Provider *source, void *dst, int32_t wanted, int32_t *delivered) {
  *delivered = 0;
  if (!source)
    return kStatusEndOfFile;
  uint8_t *bytes = static_cast<uint8_t *>(dst);
  int32_t total = 0;
  VXErrorCode err = noErr;
  while (total < wanted) {
    int32_t got = 0;
    err = source->get(source, bytes ? bytes + total : nullptr, wanted - total, &got);
    if (got < 0 || got > wanted - total)
      got = 0; // a provider outside its contract delivers nothing
    total += got;
    if (err != noErr || got == 0)
      break;
  }
  if (err == kStatusEndOfFile && total > 0)
    err = noErr;
  *delivered = total;
  return err;
}

Provider *CreateProvider(uint16_t privateSize, Provider *next, ProviderDestructorProc destructor,
                         ProviderGetProc get) {
  auto *provider =
      reinterpret_cast<Provider *>(AllocPtrClear(nullptr, int32_t(kProviderDataOffset + privateSize)));
  if (!provider)
    return nullptr;
  provider->next = next;
  provider->get = get;
  provider->destructor = destructor;
  return provider;
}

void DestroyProvider(Provider *provider) {
  if (!provider)
    return;
  DestroyProvider(provider->next);
  if (provider->destructor)
    provider->destructor(provider);
  MemFreePtr(provider);
}

// --- Block cutter and segment reader ----------------------------------------------

VXErrorCode BlockGet(Provider *provider, void *dst, int32_t wanted, int32_t *delivered) {
  int32_t blockSize = ProviderData<BlockCutterData>(provider)->blockSize;
  if (wanted > blockSize)
    wanted = blockSize;
  return ReadFromProvider(provider->next, dst, wanted, delivered);
}

VXErrorCode AttachBlockProvider(FCB *fcb, int32_t blockSize) {
  Provider *cutter;
  if (VXErrorCode err = pushProvider(fcb, sizeof(BlockCutterData), BlockGet, &cutter); err != noErr)
    return err;
  ProviderData<BlockCutterData>(cutter)->blockSize = blockSize > 0 ? blockSize : kBlockSize;
  return noErr;
}

SegmentHeader ParseSegmentHeader(const uint8_t bytes[kSegmentHeaderSize]) {
  SegmentHeader header;
  header.kind = bytes[0];
  header.length = ReadBE16(bytes + 1);
  header.address = ReadBE16(bytes + 3);
  return header;
}

void FormatSegmentHeader(const SegmentHeader &header, uint8_t bytes[kSegmentHeaderSize]) {
  bytes[0] = header.kind;
  WriteBE16(bytes + 1, header.length);
  WriteBE16(bytes + 3, header.address);
}

VXErrorCode SegGet(Provider *provider, void *dst, int32_t wanted, int32_t *delivered) {
  *delivered = 0;
  if (wanted <= 0)
    return noErr;
  SegReaderData *seg = ProviderData<SegReaderData>(provider);
  // Between segments: read headers until one has data. An empty data segment
  // is passed over rather than taken for the end of the file.
  while (seg->bytesLeft == 0) {
    if (seg->ended)
      return kStatusEndOfFile;
    uint8_t bytes[kSegmentHeaderSize];
    int32_t got;
    if (VXErrorCode err = ReadFromProvider(provider->next, bytes, kSegmentHeaderSize, &got); err != noErr)
      return err;
    if (got < kSegmentHeaderSize) {
      seg->ended = 1; // cut off inside a header: the file ends here
      return kStatusEndOfFile;
    }
    SegmentHeader header = ParseSegmentHeader(bytes);
    *seg->report.nextAddress = header.address;
    if (header.kind == kSegmentKindData)
      seg->bytesLeft = header.length;
    else
      seg->ended = 1;
  }
  int32_t chunk = wanted < seg->bytesLeft ? wanted : seg->bytesLeft;
  VXErrorCode err = ReadFromProvider(provider->next, dst, chunk, delivered);
  seg->bytesLeft -= *delivered;
  if (err == kStatusEndOfFile)
    seg->ended = 1; // a segment cut short also ends the file
  return err;
}

VXErrorCode AttachSegFileProvider(FCB *fcb) {
  Provider *reader;
  if (VXErrorCode err = pushProvider(fcb, sizeof(SegReaderData), SegGet, &reader); err != noErr)
    return err;
  ProviderData<SegReaderData>(reader)->report = GetChainReport(fcb);
  return noErr;
}

// --- Plain-file reading -------------------------------------------------------------

VXErrorCode OpenRawFileProvider(const FileSpec *spec, FCB *fcb, FileKind *kind) {
  // The plain file is the bottom of a new chain; an old chain would leak.
  DestroyProvider(fcb->provider);
  fcb->provider = nullptr;
  Provider *provider = CreateProvider(sizeof(RawFileData), nullptr, RawFileDestructor, RawFileGet);
  if (!provider)
    return kStatusNoMemory;
  Stream **stream = &ProviderData<RawFileData>(provider)->stream;
  VXErrorCode err = OpenFileStream(spec, true, stream);
  if (err == noErr)
    err = SetStreamBufferSize(*stream, kRawFileBufferSize);
  if (err != noErr) {
    DestroyProvider(provider); // closes the stream when it was opened
    return err;
  }
  fcb->provider = provider;
  switch (fcb->mode) {
  case kTypeCodeMachineCode:
    *kind = kFileKindMachineCode;
    break;
  case kTypeCodeGraphics:
    *kind = kFileKindGraphics;
    break;
  case kTypeCodeData:
    *kind = kFileKindData;
    break;
  default:
    *kind = kFileKindBasicText;
    break;
  }
  return noErr;
}

VXErrorCode RawFileGet(Provider *provider, void *dst, int32_t wanted, int32_t *delivered) {
  int32_t count = wanted;
  VXErrorCode err = StreamRead(ProviderData<RawFileData>(provider)->stream, dst, &count);
  *delivered = count;
  if (err == kStatusEndOfFile)
    return count > 0 ? noErr : kStatusEndOfFile;
  if (err == noErr && count == 0 && wanted > 0)
    return kStatusEndOfFile;
  return err;
}

void RawFileDestructor(Provider *provider) {
  Stream *stream = ProviderData<RawFileData>(provider)->stream;
  if (stream)
    (void)CloseAndMaybeFlushFileStream(stream, false); // read-only: nothing to lose
}

// --- Saving through a temporary file ------------------------------------------------

namespace {

// Copies an existing target's contents to out; a missing target has none.
VXErrorCode copyExistingFile(const FileSpec *target, Stream *out) {
  if (!IsExistingFile(target))
    return noErr;
  Stream *in = nullptr;
  if (VXErrorCode err = OpenFileStream(target, true, &in); err != noErr)
    return err;
  int32_t count = GetStreamEnd(in);
  VXErrorCode err = StreamToStream(in, out, &count);
  (void)CloseAndMaybeFlushFileStream(in, false);
  return err;
}

} // namespace

VXErrorCode WriteHostFileSafely(const FileSpec *target, const char *creator, const char *type,
                                bool append, HostFileWriterProc writer, void *context) {
  FileSpec temp;
  if (VXErrorCode err = MakeTemporaryFileSpec(target, &temp); err != noErr)
    return err;
  VXErrorCode err = CreateDataFile(&temp, creator, type, false);
  Stream *out = nullptr;
  if (err == noErr)
    err = OpenFileStream(&temp, false, &out);
  if (err == noErr)
    err = SetStreamBufferSize(out, kSaveBufferSize);
  if (err == noErr && append)
    err = copyExistingFile(target, out);
  if (err == noErr)
    err = writer(out, context);
  if (out) {
    VXErrorCode closeErr = CloseAndMaybeFlushFileStream(out, false);
    if (err == noErr)
      err = closeErr;
  }
  if (err == noErr)
    err = ReplaceDataFile(&temp, target);
  if (err != noErr)
    (void)DeleteDataFile(&temp); // the target was not touched
  return err;
}

// --- The plain-file saver -------------------------------------------------------------

namespace {

struct RawSaveJob {
  Handle data;      // the received bytes; may be null
  int32_t size;     // their count
  bool segmented;   // machine code: wrap the data in one segment
  uint16_t load;    // load address of the segment
  uint16_t exec;    // exec address in the end record
};

VXErrorCode writeRawContents(Stream *out, void *context) {
  const RawSaveJob *job = static_cast<const RawSaveJob *>(context);
  uint8_t header[kSegmentHeaderSize];
  if (job->segmented) {
    FormatSegmentHeader({kSegmentKindData, uint16_t(job->size), job->load}, header);
    if (VXErrorCode err = StreamWrite(out, header, kSegmentHeaderSize); err != noErr)
      return err;
  }
  if (job->size > 0) {
    HandleLockGuard lock(job->data);
    if (VXErrorCode err = StreamWrite(out, *job->data, job->size); err != noErr)
      return err;
  }
  if (job->segmented) {
    FormatSegmentHeader({kSegmentKindEnd, 0, job->exec}, header);
    if (VXErrorCode err = StreamWrite(out, header, kSegmentHeaderSize); err != noErr)
      return err;
  }
  return noErr;
}

} // namespace

VXErrorCode SaveRawFile(FCB *fcb, uint8_t fileType, uint8_t append, uint16_t sizeOrLoad,
                        uint16_t exec) {
  RawSaveJob job;
  job.data = fcb->data;
  job.size = fcb->data ? SizeOfHandle(fcb->data) : 0;
  if (job.size < 0)
    return kStatusParam;
  job.segmented = fileType == kTypeCodeMachineCode;
  job.load = sizeOrLoad;
  job.exec = exec;
  // A segment's length field holds 16 bits: longer machine code cannot be
  // stored in this format, and nothing is written.
  if (job.segmented && job.size > kMaxSegmentLength)
    return kStatusParam;
  return WriteHostFileSafely(&fcb->file, nullptr, fileType == kTypeCodeData ? "TEXT" : nullptr, append != 0,
                             writeRawContents, &job);
}
