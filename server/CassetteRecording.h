// CassetteRecording.h - cassette recordings: WAV and AIFF sound of the client's cassette interface.
//
// Every bit on tape is one cycle of a tone, 2400 Hz for 1 and 1200 Hz for 0,
// least significant bit first, forming the blocks of CassetteImage.h.
//
// Reading (CassetteRecordingRead.cpp) takes WAV (little-endian) and AIFF or
// AIFC (big-endian) files of any sample rate, 8 to 32 bits per sample and any
// number of channels, of which the first is decoded. The decoder measures the
// half periods between zero crossings: a half of at most rate / 2760 samples
// is short, a longer one long; two short halves are a 1, anything else a 0.
// A half longer than twice the short length plus one ends a block in the
// middle as damaged; between blocks it only drops the pending half.
//
// Decoder states (AudioProviderData::state), one block per ReadAudioBlock:
//   LEADER (0) -> SYNC (1)    [96 bits in a row whose last 8 read 0x55 or 0xAA]
//   SYNC (1) -> TYPE (2)      [the last 8 bits read 0x3C]
//   TYPE -> LENGTH -> DATA -> CHECKSUM (2, 3, 4, 5)  [one byte each; DATA per data byte]
//   CHECKSUM -> DONE (7), or END DONE (8) for the end block  [checksum matches]
// A block starts in LEADER when it must follow a leader, else in SYNC.
//
// Writing (CassetteRecordingWrite.cpp) makes 8-bit mono recordings at
// kSampleRate: half a second of silence, a leader, the name block, silence
// and leader again, the data blocks (each followed by silence and leader when
// the gap flag is set, else by a short gap), the end block and silence.
#pragma once

#include "foundation/Files.h"
#include "foundation/VXTypes.h"
#include "server/CassetteImage.h"
#include "server/FCB.h"
#include "server/Providers.h"

struct Stream;

inline constexpr double kSampleRate = 22050.0;       // samples per second of written recordings
inline constexpr int32_t kSilenceSamples = 11025;    // half a second
inline constexpr int32_t kShortLengthDivisor = 2760; // short length = sample rate / this
inline constexpr int32_t kAudioLeaderBits = 96;      // leader bits before a sync counts
inline constexpr int32_t kAudioBlockHeaderRoom = kSegmentHeaderSize; // before a block's data

// Decoder states.
inline constexpr uint8_t kAudioStateLeader = 0;
inline constexpr uint8_t kAudioStateSync = 1;
inline constexpr uint8_t kAudioStateType = 2;
inline constexpr uint8_t kAudioStateLength = 3;
inline constexpr uint8_t kAudioStateData = 4;
inline constexpr uint8_t kAudioStateChecksum = 5;
inline constexpr uint8_t kAudioStateBlockDone = 7;
inline constexpr uint8_t kAudioStateEndDone = 8;

// How the first sample of a frame is stored.
enum class AudioSampleFormat : uint8_t {
  kUnsigned8, // WAV 8-bit (bias 128)
  kSigned8,   // AIFF 8-bit
  kSigned16LE,
  kSigned16BE,
  kSigned24LE, // taken as the top three bytes of a 32-bit value
  kSigned24BE,
  kSigned32LE,
  kSigned32BE,
};

// Private data of the recording provider: the open recording and the decoder.
struct AudioProviderData {
  Stream *stream;           // the recording, at the next sample byte not yet buffered
  uint32_t framesLeft;      // sample frames not yet read into samples
  uint32_t frameSize;       // bytes per frame: bytes per sample x channels
  uint32_t sampleRate;      // samples per second
  int32_t bias;             // subtracted from every sample: 128 for 8-bit WAV, else 0
  int32_t threshold;        // least magnitude of a sample that counts, in sample units
  int32_t lastSample;       // the last sample that counted, after the bias
  uint32_t gapLength;       // longest half period inside a block, in samples: 2 x short + 1
  uint32_t shortLength;     // longest short half period, in samples
  uint16_t bits;            // bits per sample as the file declares them
  uint8_t isSigned;         // 8-bit samples are signed (AIFF) rather than unsigned (WAV)
  uint8_t bigEndian;        // numbers and samples are big-endian (AIFF)
  AudioSampleFormat format; // how the first sample of a frame is read
  uint8_t leaderNext;       // the next block must follow a leader
  uint8_t gapFlag;          // from the name block: every block follows its own leader
  uint8_t ended;            // the end block has been handed over
  uint16_t nextLoadAddress; // machine code: load address of the next data block
  uint16_t execAddress;     // machine code: exec address for the end record
  FileKind fileKind;        // from the name block
  int32_t blockLength;      // bytes of the current block for the provider
  int32_t blockStart;       // offset of those bytes in blockBuffer
  uint16_t checksumErrors;  // blocks refused for their checksum
  uint8_t state;            // kAudioState...
  uint8_t shiftRegister;    // bits enter at the top; in a block a sentinel marks a full byte
  uint8_t leaderCount;      // leader bits in a row
  uint8_t blockType;        // type byte of the block being decoded
  uint8_t checksum;         // sum of type, length and data so far
  uint8_t bytesLeft;        // data bytes of the block still to come
  uint8_t halfPending;      // the first half of a bit has been measured
  uint8_t firstHalfShort;   // that half was short
  uint32_t halfCount;       // samples since the last crossing
  int32_t delivered;        // bytes of the current block already delivered
  VXErrorCode failure;      // a damaged block ends the recording: answered from then on
  Ptr samples;              // frames read ahead from the stream
  int32_t sampleBytes;      // valid bytes in samples
  int32_t samplePos;        // next frame's offset in samples
  int32_t samplesCapacity;  // size of samples in bytes: a whole number of frames
  uint8_t
      blockBuffer[kAudioBlockHeaderRoom + kCassetteMaxDataLength]; // segment header room, then data
};

/// Reads a chunk header at the stream's position: the id as its four bytes
/// stand (first byte most significant) and the 32-bit size in the given
/// order. kStatusEndOfFile when the file ends first.
[[nodiscard]] VXErrorCode ReadFileChunkHeader(Stream *stream, bool bigEndian, FourCharCode *id,
                                              uint32_t *size);
/// Walks the chunks from offset 12 (sizes rounded up to even, offsets in 64
/// bits) to the one with the wanted id and leaves the stream after its
/// header. kStatusEndOfFile, with *id and *size 0, when the file ends first.
[[nodiscard]] VXErrorCode FindFileChunk(Stream *stream, bool bigEndian, FourCharCode wanted,
                                        FourCharCode *id, uint32_t *size);
/// Clears state, opens the recording into state->stream, reads its format
/// and positions the stream at the first sample. kVXErrWrongFileType for a
/// file that is no WAV or AIFF; kVXErrDamagedFile when the format or sample
/// chunk is missing or cut off, or the format has no channel, fewer than 8
/// or more than 32 bits or a rate of 0; the file's errors. On failure the
/// stream is closed and state holds nothing to free.
[[nodiscard]] VXErrorCode OpenAudioFileStream(const FileSpec *spec, AudioProviderData *state);
/// Decodes the next block into the block buffer, after a leader when leader
/// is set. Machine code (file kind 3) becomes a segment at the next load
/// address, its end block the end record. Returns 0 with the block's type
/// and length (either may be null), kStatusEndOfFile when the samples end
/// first (nothing of a partial block is handed over), kVXErrDamagedFile for
/// a bad checksum or a broken tone inside a block, or the file's error.
[[nodiscard]] VXErrorCode ReadAudioBlock(Provider *provider, bool leader, uint8_t *blockType,
                                         int32_t *length);
/// Releases the decoder's stream and sample buffer.
void DisposeAudioProviderData(AudioProviderData *state);

/// Opener of ".wav" and ".aif" recordings (FileOpenerProc). Decodes the name
/// block; a recording without one is damaged. On failure the FCB has no
/// chain.
[[nodiscard]] VXErrorCode OpenAudioProvider(const FileSpec *spec, FCB *fcb, FileKind *kind);
/// Get procedure of the recording provider: decodes block after block. A
/// recording that ends before its end block, or a damaged block, answers
/// kVXErrDamagedFile.
VXErrorCode AudioGet(Provider *provider, void *dst, int32_t wanted, int32_t *delivered);
/// Destructor of the recording provider: closes the stream.
void AudioDestructor(Provider *provider);

// --- Writing ----------------------------------------------------------------------------

// Sample output: bytes gather in a buffer that is written to the stream
// when full and by FlushAudioWriter.
struct AudioWriter {
  Stream *stream;        // where the samples go
  uint8_t isSigned;      // AIFF: signed bytes; WAV: unsigned, 0x80 is silence
  uint8_t silence;       // the silent sample
  int32_t used;          // bytes waiting in buffer
  int64_t sampleCount;   // samples written so far, waiting ones included
  uint8_t one[11];       // one 2400 Hz cycle: a 1 bit
  uint8_t zero[19];      // one 1200 Hz cycle: a 0 bit
  uint8_t shortGap[72];  // the short gap between continuous blocks
  uint8_t buffer[16384]; // samples not yet written
};

/// Prepares out for samples in the signed (AIFF) or unsigned (WAV) form.
void InitAudioWriter(AudioWriter *out, Stream *stream, bool isSigned);
/// Writes the waiting samples to the stream.
[[nodiscard]] VXErrorCode FlushAudioWriter(AudioWriter *out);
/// Writes each byte as 8 cycles, least significant bit first.
[[nodiscard]] VXErrorCode WriteByteArrayAsAudio(AudioWriter *out, const uint8_t *bytes,
                                                int32_t count);
/// Formats a CassetteBlock and writes all its bytes as sound.
[[nodiscard]] VXErrorCode WriteBlockAsAudio(AudioWriter *out, const void *data, uint8_t blockType,
                                            int32_t length);
/// With silence: half a second of silence, then 128 bytes of 0x55 as sound;
/// without: the 72-sample short gap.
[[nodiscard]] VXErrorCode WriteAudioBlockGap(AudioWriter *out, bool silence);

/// Saver of ".wav" and ".aif" recordings (FileSaverProc): AIFF for ".aif",
/// else WAV. Appending adds the new data to that of an existing data
/// recording; one of another file type is refused with kVXErrWrongFileType,
/// and a file of length 0 counts as no recording. The host file is replaced
/// only once the new recording is complete.
[[nodiscard]] VXErrorCode SaveAudioFile(FCB *fcb, uint8_t fileType, uint8_t append,
                                        uint16_t sizeOrLoad, uint16_t exec);
