// CassetteRecordingTest.cpp - writing files as WAV and AIFF cassette
// recordings and decoding recordings of any rate, size and channel count.
#include "server/CassetteRecording.h"

#include "foundation/ByteOrder.h"
#include "foundation/Memory.h"
#include "foundation/Streams.h"
#include "server/Extended80.h"
#include "server/FCB.h"
#include "tests/support/CassetteTape.h"
#include "tests/support/SaveAndLoad.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = TestBytes;

// The be flag picks the byte order: true for AIFF, whose numbers are big-endian, false for WAV,
// whose numbers are little-endian. The value 22050 (0x5622) becomes 56 22 or 22 56.
void put16(Bytes &out, uint16_t v, bool be) {
  uint8_t b[2];
  be ? WriteBE16(b, v) : WriteLE16(b, v);
  out.insert(out.end(), b, b + 2);
}

void put32(Bytes &out, uint32_t v, bool be) {
  uint8_t b[4];
  be ? WriteBE32(b, v) : WriteLE32(b, v);
  out.insert(out.end(), b, b + 4);
}

// Copies exactly four characters and no terminator, as chunk ids need. A shorter string would be
// read past its end.
void putText(Bytes &out, const char *four) {
  for (int i = 0; i < 4; ++i)
    out.push_back(uint8_t(four[i]));
}

// The format of a recording made by the tests.
struct Format {
  bool aiff;
  uint32_t rate;
  uint16_t bits; // 8, 16, 24 or 32
  uint16_t channels;
};

// A recording file around frames already in the file's sample form.
Bytes recordingFile(const Format &f, const Bytes &frames, uint32_t frameCount) {
  Bytes out;
  if (f.aiff) {
    putText(out, "FORM");
    // The size leaves out the eight bytes of "FORM" and the size itself: 4 for "AIFF", 26 for the
    // COMM chunk (8 + 18) and 16 for the SSND header with its two zero words.
    put32(out, uint32_t(4 + 26 + 16 + frames.size()), true);
    putText(out, "AIFF");
    putText(out, "COMM");
    put32(out, 18, true);
    put16(out, f.channels, true);
    put32(out, frameCount, true);
    put16(out, f.bits, true);
    // AIFF stores the rate as a ten-byte extended float, which completes the 18 bytes of COMM: 2 +
    // 4 + 2 + 10.
    uint8_t rate[kExtended80Size];
    dtox80(double(f.rate), rate);
    out.insert(out.end(), rate, rate + kExtended80Size);
    putText(out, "SSND");
    // The extra 8 bytes are the offset and block size words that follow; both are zero, so the
    // frames start right after them.
    put32(out, uint32_t(frames.size() + 8), true);
    put32(out, 0, true);
    put32(out, 0, true);
  } else {
    putText(out, "RIFF");
    // Counts 4 for "WAVE", 24 for the format chunk (8 + 16) and 8 for the data header. The format
    // chunk here is two bytes shorter than the saver's, so these files have a 44-byte header where
    // the saver's have 46.
    put32(out, uint32_t(4 + 24 + 8 + frames.size()), false);
    putText(out, "WAVE");
    putText(out, "fmt ");
    put32(out, 16, false);
    put16(out, 1, false);
    put16(out, f.channels, false);
    put32(out, f.rate, false);
    // Bytes per frame over all channels: 16-bit stereo gives 16 / 8 * 2 = 4, and at 44100 Hz the
    // byte rate before it is 176400.
    uint16_t align = uint16_t(f.bits / 8 * f.channels);
    put32(out, f.rate * align, false);
    put16(out, align, false);
    put16(out, f.bits, false);
    putText(out, "data");
    put32(out, uint32_t(frames.size()), false);
  }
  out.insert(out.end(), frames.begin(), frames.end());
  // Both headers have an even length, so only an odd number of frame bytes gets here. The pad byte
  // keeps the file even and is not counted in the sizes written above.
  if (out.size() & 1)
    out.push_back(0);
  return out;
}

// One sample of value v (-1 to 1) in the format's bytes.
void putSample(Bytes &out, double v, const Format &f) {
  // Eight-bit samples differ in sign as well as layout: AIFF keeps them signed, WAV shifts them by
  // 128. A value of -1 becomes -127, stored as 0x81 in AIFF and as 1 in WAV.
  if (f.bits == 8) {
    int s = int(std::lround(v * 127));
    out.push_back(uint8_t(f.aiff ? s : s + 128));
    return;
  }
  // Full scale is the largest positive sample, 32767 for 16 bits. The 64-bit type leaves room for
  // the 32-bit case, and scaling by the positive limit keeps -1 in range too.
  int64_t s = std::llround(v * double((int64_t(1) << (f.bits - 1)) - 1));
  for (int i = 0; i < f.bits / 8; ++i) {
    // AIFF sends the top byte first, WAV the bottom one. A 24-bit sample uses shifts 16, 8, 0 for
    // AIFF and 0, 8, 16 for WAV.
    int shift = f.aiff ? f.bits - 8 - 8 * i : 8 * i;
    out.push_back(uint8_t(uint64_t(s) >> shift));
  }
}

// The 8-bit unsigned samples of a recording written by the saver as WAV,
// resampled by linear interpolation into another format. The first channel
// carries the sound; the others carry loud noise the decoder must ignore.
Bytes resampled(const Bytes &wav, const Format &f) {
  // Skips the saver's 46-byte header, so wav must come from the saver and hold at least one
  // sample. The saver's sample count is even, which means no pad byte ends up among the samples.
  const Bytes samples(wav.begin() + 46, wav.end());
  const double step = 22050.0 / f.rate;
  // Stopping before the last source sample keeps k + 1 inside the array. With 100 samples and a
  // step of 0.5 there are 198 frames; the last one has t = 98.5 and reads samples 98 and 99.
  const uint32_t frames = uint32_t(double(samples.size() - 1) / step);
  Bytes out;
  uint32_t noise = 12345;
  for (uint32_t i = 0; i < frames; ++i) {
    // The position is computed afresh from i, so rounding errors do not add up over a long
    // recording.
    double t = i * step;
    size_t k = size_t(t);
    double a = (samples[k] - 128) / 128.0, b = (samples[k + 1] - 128) / 128.0;
    putSample(out, a + (b - a) * (t - double(k)), f);
    for (int c = 1; c < f.channels; ++c) {
      // A fixed seed and wrapping unsigned arithmetic give the same noise on each run, so a
      // decoding failure can be repeated. At 0.9 of full scale, mixing it into the sound would
      // drown the tones.
      noise = noise * 1103515245u + 12345u;
      putSample(out, (noise >> 16 & 1) ? 0.9 : -0.9, f);
    }
  }
  return recordingFile(f, out, frames);
}

// Samples written through an AudioWriter, in WAV's unsigned form.
class SampleRecorder {
public:
  // The stream writes into a handle that starts empty and grows, so the tests see the samples
  // without a file. The false passed to InitAudioWriter selects the unsigned form.
  SampleRecorder() {
    handle_ = AllocHandle(nullptr, 0);
    EXPECT_EQ(CreateStream(kStreamKindHandle, reinterpret_cast<intptr_t>(handle_), &stream_),
              noErr);
    InitAudioWriter(writer.get(), stream_, false);
  }
  // The stream goes first because it still refers to the handle.
  ~SampleRecorder() {
    DisposeStream(stream_);
    MemFree(handle_);
  }
  // The samples written since the last call.
  Bytes samples() {
    // The writer holds samples back in its own buffer; without the flush the tail of the sound
    // would not be in the handle yet.
    EXPECT_EQ(FlushAudioWriter(writer.get()), noErr);
    int32_t end = SizeOfHandle(handle_);
    // The handle is dereferenced only after the flush, since growing it may move its bytes.
    // Advancing taken_ afterwards makes the next call start where this one ended.
    Bytes out(*handle_ + taken_, *handle_ + end);
    taken_ = end;
    return out;
  }
  std::unique_ptr<AudioWriter> writer = std::make_unique<AudioWriter>();

private:
  Handle handle_ = nullptr;
  Stream *stream_ = nullptr;
  int32_t taken_ = 0; // bytes of the handle already returned
};

// The scaled tone cycles in WAV's unsigned form.
Bytes unsignedCycle(std::initializer_list<int> scaled) {
  Bytes out;
  for (int v : scaled)
    out.push_back(uint8_t(v + 128));
  return out;
}
// A 1 bit is one cycle of 11 samples, about 2005 Hz at 22050 Hz; a 0 bit is one of 19 samples,
// about 1161 Hz. Bits therefore differ in length, and a pair of both takes 30 samples.
const Bytes kOneCycle = unsignedCycle({6, 28, 45, 48, 36, 13, -13, -30, -38, -31, -13});
const Bytes kZeroCycle = unsignedCycle(
    {20, 41, 53, 61, 63, 55, 42, 25, 5, -17, -36, -50, -58, -61, -58, -52, -39, -27, -14});

// Runs of at least half a second of silence in a recording's samples.
int silenceRuns(const Bytes &samples, uint8_t silence) {
  int runs = 0;
  size_t run = 0;
  for (uint8_t s : samples) {
    run = s == silence ? run + 1 : 0;
    // Testing for equality counts a run once, at the moment it reaches the length; a silence twice
    // as long still counts as one.
    if (run == size_t(kSilenceSamples))
      ++runs;
  }
  return runs;
}

// The base class receives the saver and the opener under test, and its save() and load() then run
// through them in a temporary folder.
class CassetteRecordingTest : public FileFormatTest {
protected:
  CassetteRecordingTest() : FileFormatTest(SaveAudioFile, OpenAudioProvider) {}

  // Opens a recording and expects the opener's status, a clean FCB on
  // failure and no leak.
  void expectOpen(const char *name, VXErrorCode expected) {
    // Taken before the open, so that whatever the opener allocates must be gone again after
    // CloseFCB, on the failing path as well.
    int64_t live = CountLiveAllocations();
    FCB fcb = {};
    FileKind kind;
    fcb.file = folder.spec(name);
    EXPECT_EQ(OpenAudioProvider(&fcb.file, &fcb, &kind), expected);
    if (expected != noErr) {
      EXPECT_EQ(fcb.provider, nullptr);
    }
    CloseFCB(&fcb);
    EXPECT_EQ(CountLiveAllocations(), live);
  }
};

// --- Writing -----------------------------------------------------------------------------------

TEST(CassetteAudioWriter, BytesBecomeCyclesLeastSignificantBitFirst) {
  SampleRecorder rec;
  // The lowest bit of 0x01 goes out first, giving one short cycle and then seven long ones: 11 + 7
  // * 19 = 144 samples. The opposite bit order would put the short cycle last.
  const uint8_t one = 0x01;
  ASSERT_EQ(WriteByteArrayAsAudio(rec.writer.get(), &one, 1), noErr);
  Bytes expected = kOneCycle;
  for (int i = 0; i < 7; ++i)
    expected = ConcatBytes({expected, kZeroCycle});
  EXPECT_EQ(rec.samples(), expected);
}

TEST(CassetteAudioWriter, GapsAreSilenceAndLeaderOrTheShortGap) {
  SampleRecorder rec;
  ASSERT_EQ(WriteAudioBlockGap(rec.writer.get(), false), noErr);
  Bytes shortGap = rec.samples();
  ASSERT_EQ(shortGap.size(), 72u);
  EXPECT_EQ(shortGap[0], uint8_t(-11 + 128)); // -7 x 100 / 64, rounded away from zero
  EXPECT_EQ(shortGap[41], uint8_t(28 + 128));

  SampleRecorder rec2;
  ASSERT_EQ(WriteAudioBlockGap(rec2.writer.get(), true), noErr);
  Bytes gap = rec2.samples();
  // The leader is 128 bytes of 0x55. Each byte alternates 1 and 0 four times, which makes 128 * 4
  // * 30 = 15360 samples after the silence.
  ASSERT_EQ(gap.size(), size_t(kSilenceSamples + 128 * 4 * (11 + 19)));
  EXPECT_EQ(Bytes(gap.begin(), gap.begin() + kSilenceSamples), Bytes(kSilenceSamples, 0x80));
  EXPECT_EQ(Bytes(gap.begin() + kSilenceSamples, gap.begin() + kSilenceSamples + 30),
            ConcatBytes({kOneCycle, kZeroCycle})); // 0x55 starts with 1, 0
}

TEST_F(CassetteRecordingTest, HeadersDescribeTheSamples) {
  ASSERT_EQ(save("EMPTY.WAV", 1, {}), noErr);
  ASSERT_EQ(save("EMPTY.AIF", 1, {}), noErr);
  const Bytes wav = folder.read("EMPTY.WAV"), aif = folder.read("EMPTY.AIF");
  // The headers take 46 bytes in WAV (12 + 26 + 8) and 54 in AIFF (12 + 26 + 16). The checks come
  // first because the subtractions below would wrap for shorter files.
  ASSERT_GT(wav.size(), 46u);
  ASSERT_GT(aif.size(), 54u);
  const uint32_t wavSamples = uint32_t(wav.size() - 46), aifSamples = uint32_t(aif.size() - 54);
  // An even count means the files need no pad byte, so both outer sizes are simply the file length
  // less 8.
  EXPECT_EQ(wavSamples % 2, 0u);
  EXPECT_EQ(wavSamples, aifSamples);

  Bytes wavHeader;
  putText(wavHeader, "RIFF");
  put32(wavHeader, uint32_t(wav.size() - 8), false);
  putText(wavHeader, "WAVE");
  putText(wavHeader, "fmt ");
  // An 18-byte format chunk: format tag 1, one channel, 22050 for both the rate and the bytes per
  // second, one byte per frame, 8 bits and an empty extension.
  wavHeader.insert(wavHeader.end(),
                   {18, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x22, 0x56, 0, 0, 1, 0, 8, 0, 0, 0});
  putText(wavHeader, "data");
  put32(wavHeader, wavSamples, false);
  EXPECT_EQ(Bytes(wav.begin(), wav.begin() + 46), wavHeader);

  Bytes aifHeader;
  putText(aifHeader, "FORM");
  put32(aifHeader, uint32_t(aif.size() - 8), true);
  putText(aifHeader, "AIFF");
  putText(aifHeader, "COMM");
  aifHeader.insert(aifHeader.end(), {0, 0, 0, 18, 0, 1});
  put32(aifHeader, aifSamples, true);
  // After the 8 bits comes the rate as an extended float. Exponent 0x400D means 2 to the 14th and
  // mantissa 0xAC44 is 44100 / 32768, whose product is 22050.
  aifHeader.insert(aifHeader.end(), {0, 8, 0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0});
  putText(aifHeader, "SSND");
  put32(aifHeader, aifSamples + 8, true);
  put32(aifHeader, 0, true);
  put32(aifHeader, 0, true);
  EXPECT_EQ(Bytes(aif.begin(), aif.begin() + 54), aifHeader);

  // Silence, leader, name block, silence, leader, end block, silence.
  const Bytes samples(wav.begin() + 46, wav.end());
  const int32_t leader = 129 * 4 * 30; // 128 bytes of 0x55 and the name block's own
  Bytes leaderSound;
  for (int i = 0; i < 129 * 4; ++i)
    leaderSound = ConcatBytes({leaderSound, kOneCycle, kZeroCycle});
  EXPECT_EQ(Bytes(samples.begin(), samples.begin() + kSilenceSamples),
            Bytes(kSilenceSamples, 0x80));
  EXPECT_EQ(Bytes(samples.begin() + kSilenceSamples, samples.begin() + kSilenceSamples + leader),
            leaderSound);
  EXPECT_EQ(Bytes(samples.end() - kSilenceSamples, samples.end()), Bytes(kSilenceSamples, 0x80));
  EXPECT_EQ(silenceRuns(samples, 0x80), 3);
  EXPECT_EQ(silenceRuns(Bytes(aif.begin() + 54, aif.end()), 0x00), 3);
}

TEST_F(CassetteRecordingTest, GapFlagPutsSilenceAndLeaderBetweenBlocks) {
  // A block carries at most 255 bytes, so 600 bytes make three blocks of 255, 255 and 90. That
  // gives 3 + 3 silences with the gap flag and 3 without it.
  ASSERT_EQ(save("LOG.WAV", 1, TestPattern(600)), noErr);                     // gap flag set
  ASSERT_EQ(save("CODE.WAV", 2, TestPattern(600), 0, 0x4000, 0x4000), noErr); // continuous
  // Start, after the name block, the end; and for data one after each of the three blocks.
  EXPECT_EQ(silenceRuns(folder.read("LOG.WAV"), 0x80), 6);
  EXPECT_EQ(silenceRuns(folder.read("CODE.WAV"), 0x80), 3);
}

// --- Reading back
// ---------------------------------------------------------------------------------

TEST_F(CassetteRecordingTest, SavedFilesReadBackAsTheyWereSent) {
  // Columns are the file name, the kind given to the saver, the data, and the kind and data
  // expected back. The two WAV programs differ only in the inner .TXT of the name, which makes the
  // second one read back as text.
  const RoundTripCase cases[] = {
      {"PROG.WAV", 0, kTestProgram, kFileKindTokenisedBasic, kTestProgram},
      {"PROG.AIF", 0, kTestProgram, kFileKindTokenisedBasic, kTestProgram},
      {"PROG.TXT.WAV", 0, kTestProgram, kFileKindBasicText, ProgramAsText(kTestProgram)},
      {"LOG.WAV", 1, TestPattern(600), kFileKindData, TestPattern(600)},
      {"LOG.AIF", 1, TestPattern(600), kFileKindData, TestPattern(600)},
      {"EMPTY.WAV", 1, {}, kFileKindData, {}},
      {"TABLE.AIF", 4, TestPattern(300), kFileKindArray, TestPattern(300)},
  };
  ExpectSavedFilesReadBack(SaveAudioFile, OpenAudioProvider, folder, cases);
}

TEST_F(CassetteRecordingTest, EachBlockIsDeliveredOnItsOwn) {
  // One byte more than a block holds, so the second block carries a single byte and must arrive as
  // a get of its own.
  ASSERT_EQ(save("LONG.WAV", 0, TestPattern(256)), noErr);
  LoadResult r = load("LONG.WAV");
  EXPECT_EQ(r.gets, (std::vector<int32_t>{255, 1}));
  EXPECT_EQ(r.data, TestPattern(256));
}

TEST_F(CassetteRecordingTest, MachineCodeIsOneSegmentPerBlock) {
  for (const char *name : {"GAME.WAV", "GAME.AIF"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(save(name, 2, TestPattern(600), 0, 0x4000, 0x4010), noErr);
    std::vector<SegmentBlock> blocks;
    Bytes data;
    ASSERT_EQ(ReadSegmentBlocks(OpenAudioProvider, folder.spec(name), &blocks, &data), noErr);
    // Each segment address moves on by the bytes before it: 0x4000 + 255 = 0x40FF, and + 255 =
    // 0x41FE. The empty last segment carries the other address given to save, 0x4010.
    EXPECT_EQ(blocks,
              (std::vector<SegmentBlock>{{0x4000, 255}, {0x40FF, 255}, {0x41FE, 90}, {0x4010, 0}}));
    EXPECT_EQ(data, TestPattern(600));
  }
}

TEST_F(CassetteRecordingTest, DecodesOtherRatesSizesAndChannelCounts) {
  ASSERT_EQ(save("SRC.WAV", 1, TestPattern(600)), noErr);
  const Bytes source = folder.read("SRC.WAV");
  struct Case {
    const char *name;
    Format format;
  } const cases[] = {
      {"44100 Hz 16-bit stereo WAV", {false, 44100, 16, 2}},
      {"44100 Hz 16-bit stereo AIFF", {true, 44100, 16, 2}},
      {"48000 Hz 16-bit mono WAV", {false, 48000, 16, 1}},
      {"44100 Hz 24-bit mono AIFF", {true, 44100, 24, 1}},
      {"22050 Hz 24-bit stereo WAV", {false, 22050, 24, 2}},
      {"22050 Hz 32-bit mono AIFF", {true, 22050, 32, 1}},
      {"33075 Hz 8-bit 3 channels WAV", {false, 33075, 8, 3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const char *file = c.format.aiff ? "COPY.AIF" : "COPY.WAV";
    // Every copy comes from the same saved sound, so a failing case points at the rate, sample
    // size or channel handling and not at the tape data.
    folder.write(file, resampled(source, c.format));
    LoadResult r = load(file);
    ASSERT_EQ(r.openStatus, noErr);
    EXPECT_EQ(r.kind, kFileKindData);
    // Ending with this status shows that the end block was decoded as well, not just the data.
    EXPECT_EQ(r.readStatus, kStatusEndOfFile);
    EXPECT_EQ(r.data, TestPattern(600));
  }
}

TEST_F(CassetteRecordingTest, FormatMeasuresFollowTheRateAndSampleSize) {
  ASSERT_EQ(save("SRC.WAV", 1, {}), noErr);
  folder.write("COPY.WAV", resampled(folder.read("SRC.WAV"), {false, 44100, 16, 2}));
  AudioProviderData state;
  FileSpec spec = folder.spec("COPY.WAV");
  ASSERT_EQ(OpenAudioFileStream(&spec, &state), noErr);
  // Doubling the rate doubles the samples in a cycle, so the lengths grow from 7 and 15 at 22050
  // Hz to 15 and 31 here.
  EXPECT_EQ(state.shortLength, 15u);
  EXPECT_EQ(state.gapLength, 31u);
  EXPECT_EQ(state.threshold, 514);
  // Two channels of two bytes each.
  EXPECT_EQ(state.frameSize, 4u);
  // The state is filled again by the next open, so what the first one holds has to be released
  // here.
  DisposeAudioProviderData(&state);

  spec = folder.spec("SRC.WAV");
  ASSERT_EQ(OpenAudioFileStream(&spec, &state), noErr);
  EXPECT_EQ(state.shortLength, 7u);
  EXPECT_EQ(state.gapLength, 15u);
  // Unsigned 8-bit samples rest at 128, which has to be subtracted to get a signed level.
  EXPECT_EQ(state.bias, 128);
  DisposeAudioProviderData(&state);
}

// --- Damaged and foreign recordings
// ----------------------------------------------------------------

// A valid 22050 Hz 8-bit WAV recording of data, with room for changes.
struct WavParts {
  Bytes fmt;  // the "fmt " chunk, header included
  Bytes data; // the "data" chunk, header included
};

WavParts splitWav(const Bytes &wav) {
  // Relies on the saver's layout: the 12-byte RIFF header, then the 26-byte format chunk up to 38,
  // then the data chunk to the end.
  return {Bytes(wav.begin() + 12, wav.begin() + 38), Bytes(wav.begin() + 38, wav.end())};
}

// Computes the outer size from the chunks given, so a test that alters a chunk damages that chunk
// alone.
Bytes riff(std::initializer_list<Bytes> chunks) {
  Bytes body;
  for (const Bytes &c : chunks)
    body = ConcatBytes({body, c});
  Bytes out;
  putText(out, "RIFF");
  put32(out, uint32_t(4 + body.size()), false);
  putText(out, "WAVE");
  return ConcatBytes({out, body});
}

// The size is separate from the body so that a test can state one that does not match. No padding
// is added; an odd chunk must bring its own pad byte in body.
Bytes chunk(const char *id, uint32_t size, const Bytes &body) {
  Bytes out;
  putText(out, id);
  put32(out, size, false);
  return ConcatBytes({out, body});
}

TEST_F(CassetteRecordingTest, BadFormatsAreRefusedWithoutHanging) {
  ASSERT_EQ(save("SRC.WAV", 1, TestPattern(40)), noErr);
  const WavParts parts = splitWav(folder.read("SRC.WAV"));
  // The offset counts from the chunk's content, past its 8-byte header: channels are at 2, the
  // rate at 4 and the bits at 14.
  auto withFmt = [&](size_t offset, uint16_t value) {
    Bytes fmt = parts.fmt;
    WriteLE16(fmt.data() + 8 + offset, value);
    return riff({fmt, parts.data});
  };
  Bytes zeroRate = parts.fmt;
  WriteLE32(zeroRate.data() + 8 + 4, 0);
  Bytes aifNaN;
  {
    Format f = {true, 22050, 8, 1};
    aifNaN = recordingFile(f, Bytes(100, 0), 100);
    // An exponent of all ones with a nonzero fraction is NaN. It goes to offset 28: 12 for the
    // outer header, 8 for the COMM header and 8 for channels, frame count and bits.
    const uint8_t nan[10] = {0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(aifNaN.data() + 12 + 8 + 8, nan, 10);
  }
  Bytes aifNoChannel = recordingFile({true, 22050, 8, 0}, Bytes(100, 0), 100);
  // A file whose outer header is not recognised has the wrong type; once it is, any fault inside
  // means damaged. The wrapping junk size matters for hanging: in 32 bits 12 + 8 + 0xFFFFFFF8 is
  // 12 again, so a reader would visit the same chunk forever.
  struct Case {
    const char *name;
    Bytes file;
    VXErrorCode expected;
  } const cases[] = {
      {"empty file", {}, kVXErrWrongFileType},
      {"text file", Bytes(100, 'x'), kVXErrWrongFileType},
      {"RIFF of another form",
       [] {
         Bytes b = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '};
         return b;
       }(),
       kVXErrWrongFileType},
      {"no channel", withFmt(2, 0), kVXErrDamagedFile},
      {"0 bits", withFmt(14, 0), kVXErrDamagedFile},
      {"4 bits", withFmt(14, 4), kVXErrDamagedFile},
      {"40 bits", withFmt(14, 40), kVXErrDamagedFile},
      {"rate 0", riff({zeroRate, parts.data}), kVXErrDamagedFile},
      {"AIFF rate NaN", aifNaN, kVXErrDamagedFile},
      {"AIFF without channels", aifNoChannel, kVXErrDamagedFile},
      {"header alone", riff({}), kVXErrDamagedFile},
      {"no format chunk", riff({parts.data}), kVXErrDamagedFile},
      {"no data chunk", riff({parts.fmt}), kVXErrDamagedFile},
      {"format chunk cut off", riff({Bytes(parts.fmt.begin(), parts.fmt.begin() + 14)}),
       kVXErrDamagedFile},
      {"chunk size that wraps the offset",
       riff({chunk("junk", 0xFFFFFFF8, {1, 2, 3, 4}), parts.fmt, parts.data}), kVXErrDamagedFile},
      {"chunk size past the end", riff({chunk("junk", 0x7FFFFFFF, {}), parts.fmt, parts.data}),
       kVXErrDamagedFile},
      {"samples without a name block", riff({parts.fmt, chunk("data", 20000, Bytes(20000, 0x80))}),
       kVXErrDamagedFile},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The AIFF cases also go under the .WAV name and must still be reported as damaged, not as a
    // wrong type.
    folder.write("BAD.WAV", c.file);
    expectOpen("BAD.WAV", c.expected);
  }
}

TEST_F(CassetteRecordingTest, PaddedAndOversizedChunksStillDecode) {
  ASSERT_EQ(save("SRC.WAV", 1, TestPattern(40)), noErr);
  const WavParts parts = splitWav(folder.read("SRC.WAV"));
  Bytes oversized = parts.data;
  // Only the data chunk may claim more than the file holds; the samples present are then used. A
  // junk chunk doing the same is refused in the test above.
  WriteLE32(oversized.data() + 4, 0x7FFFFFF0); // more samples than the file holds
  struct Case {
    const char *name;
    Bytes file;
  } const cases[] = {
      {"odd chunk padded to even",
       riff({chunk("LIST", 3, {'a', 'b', 'c', 0}), parts.fmt, parts.data})},
      {"data size beyond the end", riff({parts.fmt, oversized})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    folder.write("ODD.WAV", c.file);
    LoadResult r = load("ODD.WAV");
    ASSERT_EQ(r.openStatus, noErr);
    EXPECT_EQ(r.data, TestPattern(40));
  }
}

TEST_F(CassetteRecordingTest, RecordingCutShortIsDamaged) {
  ASSERT_EQ(save("SRC.WAV", 1, TestPattern(600)), noErr);
  const Bytes whole = folder.read("SRC.WAV");
  // Cut inside the name block: it cannot be opened.
  folder.write("CUT.WAV",
               Bytes(whole.begin(), whole.begin() + 46 + kSilenceSamples + 129 * 4 * 30 + 200));
  // The cut lies 200 samples past the 0x55 that opens the name block. At 11 to 19 samples a bit
  // that is at most 18 bits, far too few for the block.
  expectOpen("CUT.WAV", kVXErrDamagedFile);
  // Cut inside the data: the data read so far is no complete file.
  folder.write("CUT.WAV", Bytes(whole.begin(), whole.begin() + whole.size() * 2 / 3));
  LoadResult r = load("CUT.WAV");
  // Opening needs just the name block, which is whole here, so the damage shows up only while
  // reading.
  ASSERT_EQ(r.openStatus, noErr);
  EXPECT_EQ(r.readStatus, kVXErrDamagedFile);
  EXPECT_LT(r.data.size(), 600u);
}

// A recording made of blocks given as raw tape bytes, each after silence
// and a leader of leaderBytes bytes of 0x55.
Bytes tapeRecording(const std::vector<Bytes> &blocks, int leaderBytes) {
  SampleRecorder rec;
  const Bytes leader(size_t(leaderBytes), 0x55);
  const Bytes silence(kSilenceSamples, 0x80);
  Bytes samples;
  for (const Bytes &block : blocks) {
    EXPECT_EQ(WriteByteArrayAsAudio(rec.writer.get(), leader.data(), leaderBytes), noErr);
    EXPECT_EQ(WriteByteArrayAsAudio(rec.writer.get(), block.data(), int32_t(block.size())), noErr);
    // rec.samples() returns only the sound made since the previous block, so each block lands
    // once, behind its own silence.
    samples = ConcatBytes({samples, silence, rec.samples()});
  }
  return recordingFile({false, 22050, 8, 1}, ConcatBytes({samples, silence}),
                       uint32_t(samples.size()));
}

// Eight characters padded with spaces, then 1, the number save() also takes for data files.
const Bytes kDataName = {'D', 'A', 'T', 'A', ' ', ' ', ' ', ' ', 1, 0xFF, 0xFF, 0, 0, 0, 0};

TEST_F(CassetteRecordingTest, BadChecksumInABlockIsDamaged) {
  folder.write("SUM.WAV",
               tapeRecording({TapeBlock(0x00, kDataName),
                              TapeBlock(0x01, TestPattern(20), 1), TapeBlock(0xFF, {})},
                             128));
  // The name block is intact, so the open succeeds; the block with the wrong checksum must then
  // fail the read without delivering its bytes.
  LoadResult r = load("SUM.WAV");
  ASSERT_EQ(r.openStatus, noErr);
  EXPECT_EQ(r.readStatus, kVXErrDamagedFile);
  EXPECT_TRUE(r.data.empty());

  folder.write("SUM.WAV", tapeRecording({TapeBlock(0x00, kDataName, 1)}, 128));
  expectOpen("SUM.WAV", kVXErrDamagedFile);
}

TEST_F(CassetteRecordingTest, BlockNeedsALeaderOf13Bytes) {
  // The block's own leading 0x55 makes the thirteenth. With a shorter leader
  // the name block is passed over and the end block is found first.
  const std::vector<Bytes> blocks = {TapeBlock(0x00, kDataName),
                                     TapeBlock(0x01, TestPattern(5)),
                                     TapeBlock(0xFF, {})};
  // Eleven bytes and the block's own 0x55 make 12, one too few; the 12 bytes used below make
  // exactly 13.
  folder.write("LEAD.WAV", tapeRecording(blocks, 11));
  expectOpen("LEAD.WAV", kVXErrDamagedFile);
  folder.write("LEAD.WAV", tapeRecording(blocks, 12));
  LoadResult r = load("LEAD.WAV");
  ASSERT_EQ(r.openStatus, noErr);
  EXPECT_EQ(r.readStatus, kStatusEndOfFile);
  EXPECT_EQ(r.data, TestPattern(5));
}

// --- Appending
// ------------------------------------------------------------------------------------

TEST_F(CassetteRecordingTest, AppendAddsToAnEarlierDataRecordingOnly) {
  for (const char *name : {"LOG.WAV", "LOG.AIF"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(save(name, 1, TestPattern(300, 1)), noErr);
    // The last argument asks for appending. The two patterns start differently, so lost, repeated
    // or swapped parts would show in the comparison.
    ASSERT_EQ(save(name, 1, TestPattern(50, 5), 1), noErr);
    EXPECT_EQ(load(name).data, ConcatBytes({TestPattern(300, 1), TestPattern(50, 5)}));
  }
  // An existing but empty file holds no recording to check, so appending to it must work like a
  // first save.
  folder.write("NEW.WAV", "");
  ASSERT_EQ(save("NEW.WAV", 1, TestPattern(50), 1), noErr);
  EXPECT_EQ(load("NEW.WAV").data, TestPattern(50));

  ASSERT_EQ(save("PROG.WAV", 0, kTestProgram), noErr);
  const Bytes before = folder.read("PROG.WAV");
  EXPECT_EQ(save("PROG.WAV", 1, TestPattern(50), 1), kVXErrWrongFileType);
  // The refusal has to come before anything is written, which the byte comparison proves.
  EXPECT_EQ(folder.read("PROG.WAV"), before);
}

TEST_F(CassetteRecordingTest, AppendFailingAtAnyAllocationKeepsTheOldRecording) {
  ExpectAppendSurvivesEveryAllocationFailure(SaveAudioFile, OpenAudioProvider, folder, "LOG.WAV");
}

} // namespace
