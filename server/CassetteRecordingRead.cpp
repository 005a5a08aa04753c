// CassetteRecordingRead.cpp - opening WAV and AIFF recordings and decoding their tones into blocks.
//
// Divisions: chunks and formats; the cycle decoder; the provider.
//
// The decoder reads frames a buffer at a time and looks only at the first
// sample of each. Its inner loop is instantiated once per sample format, so
// a sample costs a load, a subtraction and a compare; the bit and byte logic
// runs once per zero crossing.
#include "server/CassetteRecording.h"

#include "foundation/ByteOrder.h"
#include "foundation/Memory.h"
#include "foundation/Streams.h"
#include "server/Extended80.h"

#include <cstring>

namespace {

inline constexpr int32_t kAudioStreamBufferSize = 65536; // stream buffer of a recording
inline constexpr int32_t kSampleBufferTarget = 65536;    // bytes of frames read ahead at once
inline constexpr int64_t kFirstChunkOffset = 12;         // after the form header
inline constexpr uint32_t kCommonChunkRead = 24;         // bytes of "COMM" looked at
inline constexpr uint32_t kFormatChunkRead = 18;         // bytes of "fmt " looked at

static_assert(sizeof(AudioProviderData) <= 0xFFFF, "provider private data sizes hold 16 bits");

constexpr FourCharCode fourChar(const char (&code)[5]) {
  return FourCharCode(uint8_t(code[0])) << 24 | FourCharCode(uint8_t(code[1])) << 16 |
         FourCharCode(uint8_t(code[2])) << 8 | FourCharCode(uint8_t(code[3]));
}

// Reads exactly count bytes; a short read is kStatusEndOfFile.
VXErrorCode readExactly(Stream *stream, void *dst, int32_t count) {
  int32_t got = count;
  VXErrorCode err = StreamRead(stream, dst, &got);
  if (err == noErr && got != count)
    err = kStatusEndOfFile;
  return err;
}

// Reads the first min(size, room) bytes of a chunk into a zeroed buffer, so
// that fields a short chunk lacks read as 0.
VXErrorCode readChunkStart(Stream *stream, uint32_t size, uint8_t *buffer, uint32_t room) {
  std::memset(buffer, 0, room);
  return readExactly(stream, buffer, int32_t(size < room ? size : room));
}

} // namespace

// --- Chunks and formats ------------------------------------------------------------------

VXErrorCode ReadFileChunkHeader(Stream *stream, bool bigEndian, FourCharCode *id, uint32_t *size) {
  uint8_t header[8];
  if (VXErrorCode err = readExactly(stream, header, sizeof(header)); err != noErr)
    return err;
  *id = ReadBE32(header);
  *size = bigEndian ? ReadBE32(header + 4) : ReadLE32(header + 4);
  return noErr;
}

VXErrorCode FindFileChunk(Stream *stream, bool bigEndian, FourCharCode wanted, FourCharCode *id,
                          uint32_t *size) {
  const int64_t end = GetStreamEnd(stream);
  // Each step moves at least one header on, so the walk ends at the end of
  // the file whatever the sizes claim; 64 bits keep the sum from wrapping.
  for (int64_t offset = kFirstChunkOffset; offset + 8 <= end;) {
    if (VXErrorCode err = SetStreamPosition(stream, int32_t(offset)); err != noErr)
      return err;
    if (VXErrorCode err = ReadFileChunkHeader(stream, bigEndian, id, size); err != noErr)
      return err;
    if (*id == wanted)
      return noErr;
    offset += 8 + int64_t(*size) + (*size & 1); // chunks are padded to even sizes
  }
  *id = 0;
  *size = 0;
  return kStatusEndOfFile;
}

namespace {

// A missing chunk or a header cut off makes the recording damaged.
VXErrorCode findChunk(Stream *stream, bool bigEndian, FourCharCode wanted, uint32_t *size) {
  FourCharCode id;
  VXErrorCode err = FindFileChunk(stream, bigEndian, wanted, &id, size);
  return err == kStatusEndOfFile ? kVXErrDamagedFile : err;
}

// The format fields both kinds of file share, checked and turned into the
// decoder's measures. A recording without a channel, with samples of fewer
// than 8 or more than 32 bits, or with no rate is damaged.
VXErrorCode setFormat(AudioProviderData *state, int32_t channels, int32_t bits, uint32_t rate) {
  if (channels < 1 || bits < 8 || bits > 32 || rate == 0)
    return kVXErrDamagedFile;
  int32_t sampleBytes = ((bits + 7) & 0x78) / 8;
  state->bits = uint16_t(bits);
  state->sampleRate = rate;
  state->frameSize = uint32_t(sampleBytes) * uint32_t(channels);
  // Samples are left-justified in their bytes, and 24-bit ones are read as
  // the top of a 32-bit value, so the threshold follows the width read.
  int32_t readBits = sampleBytes == 3 ? 32 : sampleBytes * 8;
  state->threshold = (int32_t(1) << (readBits - 7)) + 2;
  state->shortLength = rate / kShortLengthDivisor;
  state->gapLength = 2 * state->shortLength + 1;
  static const AudioSampleFormat kFormats[2][4] = {
      {AudioSampleFormat::kUnsigned8, AudioSampleFormat::kSigned16LE,
       AudioSampleFormat::kSigned24LE, AudioSampleFormat::kSigned32LE},
      {AudioSampleFormat::kSigned8, AudioSampleFormat::kSigned16BE, AudioSampleFormat::kSigned24BE,
       AudioSampleFormat::kSigned32BE}};
  state->format = kFormats[state->bigEndian][sampleBytes - 1];
  return noErr;
}

// "FORM" "AIFF"/"AIFC": the common chunk, then the sound data chunk.
VXErrorCode readAIFFFormat(AudioProviderData *state, int64_t fileEnd, uint32_t *frames) {
  Stream *stream = state->stream;
  uint32_t size;
  if (VXErrorCode err = findChunk(stream, true, fourChar("COMM"), &size); err != noErr)
    return err;
  uint8_t common[kCommonChunkRead];
  if (VXErrorCode err = readChunkStart(stream, size, common, sizeof(common)); err != noErr)
    return err == kStatusEndOfFile ? kVXErrDamagedFile : err;
  int32_t channels = int16_t(ReadBE16(common));
  uint32_t sampleFrames = ReadBE32(common + 2);
  int32_t bits = int16_t(ReadBE16(common + 6));
  double rate = x80tod(common + 8);
  uint32_t wholeRate = !(rate > 0) ? 0 : rate >= 4294967295.0 ? 4294967295u : uint32_t(rate);
  if (VXErrorCode err = setFormat(state, channels, bits, wholeRate); err != noErr)
    return err;

  if (VXErrorCode err = findChunk(stream, true, fourChar("SSND"), &size); err != noErr)
    return err;
  uint8_t offsets[8]; // offset to the first sample, block size
  if (VXErrorCode err = readExactly(stream, offsets, sizeof(offsets)); err != noErr)
    return err == kStatusEndOfFile ? kVXErrDamagedFile : err;
  int64_t dataStart = int64_t(GetStreamPosition(stream)) + ReadBE32(offsets);
  int64_t dataBytes = int64_t(size) - 8 - ReadBE32(offsets);
  if (dataStart > fileEnd || dataBytes < 0)
    return kVXErrDamagedFile;
  if (VXErrorCode err = SetStreamPosition(stream, int32_t(dataStart)); err != noErr)
    return err;
  if (dataBytes > fileEnd - dataStart)
    dataBytes = fileEnd - dataStart; // a size beyond the end: the samples that are there
  int64_t available = dataBytes / state->frameSize;
  *frames = available < sampleFrames ? uint32_t(available) : sampleFrames;
  return noErr;
}

// "RIFF" "WAVE": the format chunk, then the data chunk.
VXErrorCode readWAVEFormat(AudioProviderData *state, int64_t fileEnd, uint32_t *frames) {
  Stream *stream = state->stream;
  uint32_t size;
  if (VXErrorCode err = findChunk(stream, false, fourChar("fmt "), &size); err != noErr)
    return err;
  uint8_t format[kFormatChunkRead];
  if (VXErrorCode err = readChunkStart(stream, size, format, sizeof(format)); err != noErr)
    return err == kStatusEndOfFile ? kVXErrDamagedFile : err;
  int32_t channels = ReadLE16(format + 2);
  uint32_t rate = ReadLE32(format + 4);
  int32_t bits = ReadLE16(format + 14);
  if (VXErrorCode err = setFormat(state, channels, bits, rate); err != noErr)
    return err;
  state->bias = bits == 8 ? 128 : 0;
  state->isSigned = bits > 8;

  if (VXErrorCode err = findChunk(stream, false, fourChar("data"), &size); err != noErr)
    return err;
  int64_t dataBytes = size;
  int64_t dataStart = GetStreamPosition(stream);
  if (dataBytes > fileEnd - dataStart)
    dataBytes = fileEnd - dataStart;
  *frames = uint32_t(dataBytes / state->frameSize);
  return noErr;
}

VXErrorCode openAudioFile(const FileSpec *spec, AudioProviderData *state) {
  if (VXErrorCode err = OpenFileStream(spec, true, &state->stream); err != noErr)
    return err;
  Stream *stream = state->stream;
  if (VXErrorCode err = SetStreamBufferSize(stream, kAudioStreamBufferSize); err != noErr)
    return err;
  uint8_t form[12]; // chunk id, size, form type
  if (VXErrorCode err = readExactly(stream, form, sizeof(form)); err != noErr)
    return err == kStatusEndOfFile ? kVXErrWrongFileType : err;
  FourCharCode id = ReadBE32(form);
  FourCharCode formType = ReadBE32(form + 8);
  int64_t fileEnd = GetStreamEnd(stream);
  uint32_t frames = 0;
  VXErrorCode err;
  if (id == fourChar("FORM") && (formType == fourChar("AIFF") || formType == fourChar("AIFC"))) {
    state->bigEndian = 1;
    state->isSigned = 1;
    err = readAIFFFormat(state, fileEnd, &frames);
  } else if (id == fourChar("RIFF") && formType == fourChar("WAVE")) {
    err = readWAVEFormat(state, fileEnd, &frames);
  } else {
    err = kVXErrWrongFileType;
  }
  if (err != noErr)
    return err;
  state->framesLeft = frames;

  // Read ahead a whole number of frames, at least one.
  uint32_t bufferFrames = kSampleBufferTarget / state->frameSize;
  if (bufferFrames == 0)
    bufferFrames = 1;
  state->samplesCapacity = int32_t(bufferFrames * state->frameSize);
  state->samples = AllocPtr(nullptr, state->samplesCapacity);
  return state->samples ? noErr : kStatusNoMemory;
}

} // namespace

VXErrorCode OpenAudioFileStream(const FileSpec *spec, AudioProviderData *state) {
  std::memset(state, 0, sizeof(*state));
  VXErrorCode err = openAudioFile(spec, state);
  if (err != noErr)
    DisposeAudioProviderData(state);
  return err;
}

void DisposeAudioProviderData(AudioProviderData *state) {
  if (state->stream)
    (void)CloseAndMaybeFlushFileStream(state->stream, false); // read-only: nothing to lose
  state->stream = nullptr;
  MemFreePtr(state->samples);
  state->samples = nullptr;
}

// --- The cycle decoder ---------------------------------------------------------------------

namespace {

enum class Crossing { kGoOn, kBlockDone, kDamaged };

// One complete byte of a block, in states TYPE to CHECKSUM.
Crossing takeByte(AudioProviderData *d, uint8_t byte) {
  switch (d->state) {
  case kAudioStateType:
    d->blockType = byte;
    d->checksum = byte;
    d->state = kAudioStateLength;
    break;
  case kAudioStateLength:
    d->checksum = uint8_t(d->checksum + byte);
    d->bytesLeft = byte;
    d->blockLength = 0;
    d->state = byte == 0 ? kAudioStateChecksum : kAudioStateData;
    break;
  case kAudioStateData:
    d->blockBuffer[kAudioBlockHeaderRoom + d->blockLength++] = byte;
    d->checksum = uint8_t(d->checksum + byte);
    if (--d->bytesLeft == 0)
      d->state = kAudioStateChecksum;
    break;
  default: // kAudioStateChecksum
    if (byte != d->checksum) {
      ++d->checksumErrors;
      return Crossing::kDamaged;
    }
    d->state = d->blockType == kCassetteEndBlockType ? kAudioStateEndDone : kAudioStateBlockDone;
    return Crossing::kBlockDone;
  }
  return Crossing::kGoOn;
}

// A zero crossing after halfLength samples: one half period.
Crossing onCrossing(AudioProviderData *d, uint32_t halfLength) {
  const bool betweenBlocks = d->state <= kAudioStateSync;
  if (halfLength > d->gapLength) {
    if (!betweenBlocks)
      return Crossing::kDamaged; // the tone broke off inside a block
    d->halfPending = 0;          // noise or silence between blocks
    return Crossing::kGoOn;
  }
  const bool isShort = halfLength <= d->shortLength;
  if (!d->halfPending || (betweenBlocks && d->firstHalfShort != isShort)) {
    // The first half of a bit; between blocks, two unlike halves move the
    // decoder half a bit into phase.
    d->halfPending = 1;
    d->firstHalfShort = isShort;
    return Crossing::kGoOn;
  }
  d->halfPending = 0;
  const uint8_t bit = d->firstHalfShort && isShort ? 1 : 0;
  const bool byteDone = (d->shiftRegister & 1) != 0; // the sentinel leaves at the bottom
  d->shiftRegister = uint8_t(d->shiftRegister >> 1 | bit << 7);

  switch (d->state) {
  case kAudioStateLeader:
    if (d->shiftRegister == 0x55 || d->shiftRegister == 0xAA) {
      if (++d->leaderCount >= kAudioLeaderBits)
        d->state = kAudioStateSync;
    } else {
      d->leaderCount = 0;
    }
    return Crossing::kGoOn;
  case kAudioStateSync:
    if (d->shiftRegister == kCassetteSyncByte) {
      d->state = kAudioStateType;
      d->shiftRegister = 0x80;
    }
    return Crossing::kGoOn;
  default:
    if (!byteDone)
      return Crossing::kGoOn;
    const uint8_t byte = d->shiftRegister;
    d->shiftRegister = 0x80;
    return takeByte(d, byte);
  }
}

template <AudioSampleFormat F> inline int32_t readSample(const uint8_t *p) {
  if constexpr (F == AudioSampleFormat::kUnsigned8)
    return p[0];
  else if constexpr (F == AudioSampleFormat::kSigned8)
    return int8_t(p[0]);
  else if constexpr (F == AudioSampleFormat::kSigned16LE)
    return int16_t(ReadLE16(p));
  else if constexpr (F == AudioSampleFormat::kSigned16BE)
    return int16_t(ReadBE16(p));
  else if constexpr (F == AudioSampleFormat::kSigned24LE)
    return int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24);
  else if constexpr (F == AudioSampleFormat::kSigned24BE)
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8);
  else if constexpr (F == AudioSampleFormat::kSigned32LE)
    return int32_t(ReadLE32(p));
  else
    return int32_t(ReadBE32(p));
}

// Runs the frames of the sample buffer through the decoder until a block is
// complete, the block is damaged, or the buffer is used up.
template <AudioSampleFormat F> Crossing decodeBuffer(AudioProviderData *d) {
  const uint8_t *bytes = reinterpret_cast<const uint8_t *>(d->samples);
  const int32_t step = int32_t(d->frameSize);
  const int32_t end = d->sampleBytes;
  const int32_t threshold = d->threshold;
  const int32_t bias = d->bias;
  int32_t pos = d->samplePos;
  uint32_t count = d->halfCount;
  bool negative = d->lastSample < 0;
  Crossing result = Crossing::kGoOn;
  while (pos < end) {
    int32_t s = readSample<F>(bytes + pos) - bias;
    pos += step;
    ++count;
    if (negative ? s >= threshold : s <= -threshold) {
      d->lastSample = s;
      negative = !negative;
      result = onCrossing(d, count);
      count = 0;
      if (result != Crossing::kGoOn)
        break;
    }
  }
  d->samplePos = pos;
  d->halfCount = count;
  return result;
}

Crossing decodeBuffer(AudioProviderData *d) {
  switch (d->format) {
  case AudioSampleFormat::kUnsigned8:
    return decodeBuffer<AudioSampleFormat::kUnsigned8>(d);
  case AudioSampleFormat::kSigned8:
    return decodeBuffer<AudioSampleFormat::kSigned8>(d);
  case AudioSampleFormat::kSigned16LE:
    return decodeBuffer<AudioSampleFormat::kSigned16LE>(d);
  case AudioSampleFormat::kSigned16BE:
    return decodeBuffer<AudioSampleFormat::kSigned16BE>(d);
  case AudioSampleFormat::kSigned24LE:
    return decodeBuffer<AudioSampleFormat::kSigned24LE>(d);
  case AudioSampleFormat::kSigned24BE:
    return decodeBuffer<AudioSampleFormat::kSigned24BE>(d);
  case AudioSampleFormat::kSigned32LE:
    return decodeBuffer<AudioSampleFormat::kSigned32LE>(d);
  default:
    return decodeBuffer<AudioSampleFormat::kSigned32BE>(d);
  }
}

// Reads the next frames into the sample buffer. kStatusEndOfFile when none
// are left.
VXErrorCode refillSamples(AudioProviderData *d) {
  if (d->framesLeft == 0)
    return kStatusEndOfFile;
  uint32_t capacityFrames = uint32_t(d->samplesCapacity) / d->frameSize;
  uint32_t frames = d->framesLeft < capacityFrames ? d->framesLeft : capacityFrames;
  int32_t count = int32_t(frames * d->frameSize);
  VXErrorCode err = StreamRead(d->stream, d->samples, &count);
  int32_t whole = count - count % int32_t(d->frameSize);
  if (err == kStatusEndOfFile && whole > 0)
    err = noErr; // the file was shorter than it said: decode what is there
  if (err != noErr)
    return err;
  if (whole == 0)
    return kStatusEndOfFile;
  d->framesLeft -= uint32_t(whole) / d->frameSize;
  if (whole < count || uint32_t(whole) < frames * d->frameSize)
    d->framesLeft = 0;
  d->sampleBytes = whole;
  d->samplePos = 0;
  return noErr;
}

// Hands a complete block to the provider; machine code becomes a segment.
void handOverBlock(AudioProviderData *d) {
  uint8_t *header = d->blockBuffer;
  d->blockStart = kAudioBlockHeaderRoom;
  d->delivered = 0;
  if (d->fileKind != kFileKindMachineCode)
    return;
  if (d->blockType == kCassetteEndBlockType) {
    FormatSegmentHeader({kSegmentKindEnd, 0, d->execAddress}, header);
    d->blockStart = 0;
    d->blockLength = kSegmentHeaderSize;
    return;
  }
  FormatSegmentHeader({kSegmentKindData, uint16_t(d->blockLength), d->nextLoadAddress}, header);
  d->nextLoadAddress = uint16_t(d->nextLoadAddress + d->blockLength);
  d->blockStart = 0;
  d->blockLength += kSegmentHeaderSize;
}

} // namespace

VXErrorCode ReadAudioBlock(Provider *provider, bool leader, uint8_t *blockType, int32_t *length) {
  AudioProviderData *d = ProviderData<AudioProviderData>(provider);
  d->state = leader ? kAudioStateLeader : kAudioStateSync;
  d->leaderCount = 0;
  d->halfPending = 0;
  d->halfCount = 0;
  d->blockLength = 0;
  d->delivered = 0;
  for (;;) {
    if (d->samplePos >= d->sampleBytes) {
      if (VXErrorCode err = refillSamples(d); err != noErr) {
        d->blockLength = 0;
        return err;
      }
    }
    Crossing result = decodeBuffer(d);
    if (result == Crossing::kDamaged) {
      d->blockLength = 0;
      return kVXErrDamagedFile;
    }
    if (result == Crossing::kBlockDone)
      break;
  }
  handOverBlock(d);
  if (blockType)
    *blockType = d->blockType;
  if (length)
    *length = d->blockLength;
  return noErr;
}

// --- The provider -----------------------------------------------------------------------------

VXErrorCode OpenAudioProvider(const FileSpec *spec, FCB *fcb, FileKind *kind) {
  // The recording is the bottom of a new chain; an old chain would leak.
  DestroyProvider(fcb->provider);
  fcb->provider = nullptr;
  Provider *provider =
      CreateProvider(sizeof(AudioProviderData), nullptr, AudioDestructor, AudioGet);
  if (!provider)
    return kStatusNoMemory;
  AudioProviderData *d = ProviderData<AudioProviderData>(provider);
  VXErrorCode err = OpenAudioFileStream(spec, d);
  uint8_t type = 0;
  int32_t length = 0;
  if (err == noErr) {
    err = ReadAudioBlock(provider, true, &type, &length);
    if (err == kStatusEndOfFile)
      err = kVXErrDamagedFile; // samples without a name block
  }
  if (err == noErr && (type != kCassetteNameBlockType || length != kCassetteNameBlockLength))
    err = kVXErrDamagedFile;
  CassetteNameBlock name = {};
  if (err == noErr) {
    name = ParseCassetteNameBlock(d->blockBuffer + d->blockStart);
    err = CassetteFileKind(name, kind);
  }
  if (err != noErr) {
    DestroyProvider(provider);
    return err;
  }
  d->fileKind = *kind;
  d->nextLoadAddress = name.loadAddress;
  d->execAddress = name.execAddress;
  d->gapFlag = name.gapFlag != 0;
  d->leaderNext = 1;
  d->blockLength = 0; // the name block is not data
  d->delivered = 0;
  fcb->provider = provider;
  return noErr;
}

VXErrorCode AudioGet(Provider *provider, void *dst, int32_t wanted, int32_t *delivered) {
  AudioProviderData *d = ProviderData<AudioProviderData>(provider);
  *delivered = 0;
  if (wanted <= 0)
    return noErr;
  while (d->delivered >= d->blockLength) {
    if (d->failure != noErr)
      return d->failure;
    if (d->ended)
      return kStatusEndOfFile;
    uint8_t type = 0;
    VXErrorCode err = ReadAudioBlock(provider, d->leaderNext || d->gapFlag, &type, nullptr);
    d->leaderNext = 0;
    // A recording that stops before its end block has lost data.
    if (err == kStatusEndOfFile ||
        (err == noErr && type != kCassetteDataBlockType && type != kCassetteEndBlockType))
      err = kVXErrDamagedFile;
    if (err != noErr) {
      d->failure = err;
      return err;
    }
    if (type == kCassetteEndBlockType)
      d->ended = 1;
  }
  int32_t count = DeliverHeldBytes(d->blockBuffer + d->blockStart + d->delivered,
                                   d->blockLength - d->delivered, dst, wanted);
  d->delivered += count;
  *delivered = count;
  return noErr;
}

void AudioDestructor(Provider *provider) {
  DisposeAudioProviderData(ProviderData<AudioProviderData>(provider));
}
