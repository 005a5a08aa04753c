// CassetteRecordingWrite.cpp - writing files as WAV and AIFF cassette recordings.
//
// Divisions: wave tables and sample output; the recording saver.
//
// A recording is 8-bit mono at kSampleRate. Its samples are the wave tables
// below, scaled by 100 / 64; AIFF stores them as signed bytes, WAV as
// unsigned bytes with 0x80 as silence. The sample count is always made even.
#include "server/CassetteRecording.h"

#include "foundation/ByteOrder.h"
#include "foundation/Memory.h"
#include "foundation/PlatformHelpers.h"
#include "foundation/Streams.h"
#include "server/Extended80.h"

#include <cstring>

namespace {

// One cycle of each tone and the short gap, before scaling.
const int8_t sine2400hz[11] = {4, 18, 29, 31, 23, 8, -8, -19, -24, -20, -8};
const int8_t sine1200hz[19] = {13,  26,  34,  39,  40,  35,  27,  16,  3, -11,
                               -23, -32, -37, -39, -37, -33, -25, -17, -9};
const int8_t sineBlockGap[72] = {
    -7, -6, -5, -4, -2, -1, 0,  1,  3,  3,  4,  5,  6,  7,  7,  8,  9,  10, 10, 11, 12, 12, 13, 13,
    14, 14, 14, 15, 15, 16, 16, 16, 16, 16, 17, 17, 17, 17, 17, 17, 18, 18, 17, 17, 17, 17, 16, 16,
    16, 15, 15, 15, 14, 14, 14, 13, 12, 12, 12, 12, 12, 11, 11, 11, 10, 10, 9,  9,  7,  6,  5,  4};

static_assert(sizeof(sine2400hz) == sizeof(AudioWriter{}.one));
static_assert(sizeof(sine1200hz) == sizeof(AudioWriter{}.zero));
static_assert(sizeof(sineBlockGap) == sizeof(AudioWriter{}.shortGap));

inline constexpr int32_t kWAVHeaderSize = 46;
inline constexpr int32_t kAIFFHeaderSize = 54;
// The most sound one data byte can become: eight 1200 Hz cycles.
inline constexpr int64_t kMaxSamplesPerByte = 8 * int64_t(sizeof(sine1200hz));

// A table scaled for the output: signed, or shifted by 128 for WAV.
void scaleTable(const int8_t *table, int32_t count, bool isSigned, uint8_t *out) {
  for (int32_t i = 0; i < count; ++i)
    out[i] = uint8_t(MulDiv16(table[i], 100, 64) + (isSigned ? 0 : 128));
}

// Adds count samples, or count silent ones when samples is null.
VXErrorCode writeSamples(AudioWriter *out, const uint8_t *samples, int32_t count) {
  while (count > 0) {
    if (out->used == int32_t(sizeof(out->buffer))) {
      if (VXErrorCode err = FlushAudioWriter(out); err != noErr)
        return err;
    }
    int32_t room = int32_t(sizeof(out->buffer)) - out->used;
    int32_t n = count < room ? count : room;
    if (samples) {
      std::memcpy(out->buffer + out->used, samples, size_t(n));
      samples += n;
    } else {
      std::memset(out->buffer + out->used, out->silence, size_t(n));
    }
    out->used += n;
    out->sampleCount += n;
    count -= n;
  }
  return noErr;
}

VXErrorCode writeSilence(AudioWriter *out, int32_t count) {
  return writeSamples(out, nullptr, count);
}

} // namespace

// --- Wave tables and sample output ------------------------------------------------------

void InitAudioWriter(AudioWriter *out, Stream *stream, bool isSigned) {
  out->stream = stream;
  out->isSigned = isSigned;
  out->silence = isSigned ? 0x00 : 0x80;
  out->used = 0;
  out->sampleCount = 0;
  scaleTable(sine2400hz, int32_t(sizeof(sine2400hz)), isSigned, out->one);
  scaleTable(sine1200hz, int32_t(sizeof(sine1200hz)), isSigned, out->zero);
  scaleTable(sineBlockGap, int32_t(sizeof(sineBlockGap)), isSigned, out->shortGap);
}

VXErrorCode FlushAudioWriter(AudioWriter *out) {
  if (out->used == 0)
    return noErr;
  VXErrorCode err = StreamWrite(out->stream, out->buffer, out->used);
  out->used = 0;
  return err;
}

VXErrorCode WriteByteArrayAsAudio(AudioWriter *out, const uint8_t *bytes, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    for (uint8_t byte = bytes[i], bit = 0; bit < 8; ++bit, byte >>= 1) {
      VXErrorCode err = (byte & 1) ? writeSamples(out, out->one, int32_t(sizeof(out->one)))
                                   : writeSamples(out, out->zero, int32_t(sizeof(out->zero)));
      if (err != noErr)
        return err;
    }
  }
  return noErr;
}

VXErrorCode WriteBlockAsAudio(AudioWriter *out, const void *data, uint8_t blockType,
                              int32_t length) {
  uint8_t block[kCassetteMaxBlockSize];
  return WriteByteArrayAsAudio(out, block, MakeCassetteBlock(data, blockType, length, block));
}

VXErrorCode WriteAudioBlockGap(AudioWriter *out, bool silence) {
  if (!silence)
    return writeSamples(out, out->shortGap, int32_t(sizeof(out->shortGap)));
  if (VXErrorCode err = writeSilence(out, kSilenceSamples); err != noErr)
    return err;
  uint8_t leader[kCassetteGapLeaderLength];
  std::memset(leader, kCassetteLeaderByte, sizeof(leader));
  return WriteByteArrayAsAudio(out, leader, int32_t(sizeof(leader)));
}

// --- The recording saver ----------------------------------------------------------------

namespace {

// The header, with the sizes known once the samples are written.
void formatHeader(bool aiff, uint32_t sampleBytes, uint8_t *header) {
  if (aiff) {
    std::memcpy(header, "FORM", 4);
    WriteBE32(header + 4, uint32_t(kAIFFHeaderSize) + sampleBytes - 8);
    std::memcpy(header + 8, "AIFFCOMM", 8);
    WriteBE32(header + 16, 18);
    WriteBE16(header + 20, 1);           // channels
    WriteBE32(header + 22, sampleBytes); // sample frames: one byte each
    WriteBE16(header + 26, 8);           // bits per sample
    dtox80(kSampleRate, header + 28);
    std::memcpy(header + 38, "SSND", 4);
    WriteBE32(header + 42, sampleBytes + 8);
    WriteBE32(header + 46, 0); // offset
    WriteBE32(header + 50, 0); // block size
    return;
  }
  std::memcpy(header, "RIFF", 4);
  WriteLE32(header + 4, uint32_t(kWAVHeaderSize) + sampleBytes - 8);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  WriteLE32(header + 16, 18);
  WriteLE16(header + 20, 1);                     // PCM
  WriteLE16(header + 22, 1);                     // channels
  WriteLE32(header + 24, uint32_t(kSampleRate)); // sample rate
  WriteLE32(header + 28, uint32_t(kSampleRate)); // byte rate
  WriteLE16(header + 32, 1);                     // block align
  WriteLE16(header + 34, 8);                     // bits per sample
  WriteLE16(header + 36, 0);                     // extra format bytes
  std::memcpy(header + 38, "data", 4);
  WriteLE32(header + 42, sampleBytes);
}

VXErrorCode recordingBlock(void *out, const uint8_t *data, uint8_t type, int32_t length) {
  return WriteBlockAsAudio(static_cast<AudioWriter *>(out), data, type, length);
}

VXErrorCode recordingGap(void *out, bool longGap) {
  return WriteAudioBlockGap(static_cast<AudioWriter *>(out), longGap);
}

// The tape, a closing silence, and one more silent sample for an odd count.
VXErrorCode writeRecordingSamples(AudioWriter *out, const CassetteSaveJob *job) {
  const CassetteTapeWriter tape = {out, recordingBlock, recordingGap};
  if (VXErrorCode err = WriteCassetteTape(&tape, job); err != noErr)
    return err;
  if (VXErrorCode err = writeSilence(out, kSilenceSamples); err != noErr)
    return err;
  if (out->sampleCount & 1) {
    if (VXErrorCode err = writeSilence(out, 1); err != noErr)
      return err;
  }
  return FlushAudioWriter(out);
}

// The largest recording a job can give, in bytes.
int64_t largestRecording(const CassetteSaveJob *job) {
  const int64_t gap = kSilenceSamples + kCassetteGapLeaderLength * kMaxSamplesPerByte;
  const int64_t blocks = job->size / kCassetteMaxDataLength + 1;
  return kAIFFHeaderSize + 3 * gap + 1 +
         (blocks + 2) * kCassetteBlockOverhead * kMaxSamplesPerByte +
         int64_t(job->size) * kMaxSamplesPerByte + blocks * gap;
}

// The header's room, the samples, then the header with their count.
VXErrorCode writeRecording(Stream *stream, const CassetteSaveJob *job) {
  // Every size in the header, and every file position, holds 31 bits.
  if (largestRecording(job) > INT32_MAX)
    return kStatusParam;
  const bool aiff = HasSavedExtension(job->fcb, ".aif");
  const int32_t headerSize = aiff ? kAIFFHeaderSize : kWAVHeaderSize;
  uint8_t header[kAIFFHeaderSize] = {};
  if (VXErrorCode err = StreamWrite(stream, header, headerSize); err != noErr)
    return err;
  AudioWriter *out = reinterpret_cast<AudioWriter *>(AllocPtr(nullptr, sizeof(AudioWriter)));
  if (!out)
    return kStatusNoMemory;
  InitAudioWriter(out, stream, aiff);
  VXErrorCode err = writeRecordingSamples(out, job);
  uint32_t sampleBytes = uint32_t(out->sampleCount);
  MemFreePtr(out);
  if (err != noErr)
    return err;
  formatHeader(aiff, sampleBytes, header);
  if (VXErrorCode err = SetStreamPosition(stream, 0); err != noErr)
    return err;
  return StreamWrite(stream, header, headerSize);
}

} // namespace

VXErrorCode SaveAudioFile(FCB *fcb, uint8_t fileType, uint8_t append, uint16_t sizeOrLoad,
                          uint16_t exec) {
  const bool aiff = HasSavedExtension(fcb, ".aif");
  return SaveCassetteFile(fcb, fileType, append, sizeOrLoad, exec, OpenAudioProvider, "raDU",
                          aiff ? "AIFF" : "WAVE", writeRecording);
}
