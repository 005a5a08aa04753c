// SeedCorpus.cpp - writes the harnesses' seed corpora (make-corpus.sh runs
// it): for each harness a few inputs built as the unit tests build their
// fixtures, so the fuzzer starts from every path that a good input takes
// and from the damaged forms the tests name.
//
// Usage: fuzz-seeds FOLDER, which receives FOLDER/NAME/seed-N for every harness.
#include "foundation/ByteOrder.h"
#include "foundation/Memory.h"
#include "foundation/Streams.h"
#include "server/CassetteImage.h"
#include "server/CassetteRecording.h"
#include "server/Extended80.h"
#include "tests/support/CassetteTape.h"
#include "tests/support/SaveAndLoad.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The real image and its length are defined outside these files. resourceImageSeeds copies exactly
// gResourceImageSize bytes from the array, so the two have to describe the same data.
extern const unsigned char gResourceImage[];
extern const size_t gResourceImageSize;

namespace fs = std::filesystem;

namespace {

using Bytes = TestBytes;

// Takes the bytes as they stand and adds no terminating zero. A plain literal passed here is
// measured up to its first zero byte, so zeros have to be joined on separately.
Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }


// High byte first, whatever the host's own order: 0x4002 gives 40 02. The casts keep the low bits
// only, so a wider value is cut without notice.
Bytes be16(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
Bytes be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
Bytes le16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
Bytes le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// The place in the list gives the file its number, counted from 1, so a seed inserted in the
// middle renames those after it. An existing file of the same name is overwritten, but files with
// higher numbers from a longer earlier list stay in the folder.
void writeSeeds(const fs::path &root, const char *name, const std::vector<Bytes> &seeds) {
  fs::path folder = root / name;
  fs::create_directories(folder);
  for (size_t k = 0; k < seeds.size(); ++k) {
    // Binary mode keeps 0x0A and 0x0D bytes as they are on systems that translate line ends in
    // text files.
    std::ofstream out(folder / ("seed-" + std::to_string(k + 1)), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(seeds[k].data()), std::streamsize(seeds[k].size()));
  }
}

// --- Requests ----------------------------------------------------------------------------

// "!", the letter, its parameter bytes and a name.
Bytes request(char letter, Bytes parameters, std::string_view name = {}) {
  Bytes out = {'!', uint8_t(letter)};
  out.insert(out.end(), parameters.begin(), parameters.end());
  out.insert(out.end(), name.begin(), name.end());
  return out;
}

// The name's length goes in one byte before the name, which has no terminator: named('L', 0,
// "prog") gives 21 4C 00 04 and then the four letters.
Bytes named(char letter, uint8_t mode, std::string_view name) {
  return request(letter, {mode, uint8_t(name.size())}, name);
}

// The two addresses stand between the name's length and the name itself, exec before load. For
// save(0x02, "new.c10", 0x4002, 0x4000) the bytes after "!S" are 02 07 40 02 40 00, then the name.
Bytes save(uint8_t mode, std::string_view name, uint16_t exec, uint16_t load) {
  return request('S', ConcatBytes({{mode, uint8_t(name.size())}, be16(exec), be16(load)}), name);
}

// The length is 16 bits, high byte first, and counts only the data: block('W', 2, "A\r") gives 21
// 57 02 00 02 41 0D. Empty data gives a length of 0, which the request seeds send as the last
// block of a file.
Bytes block(char letter, uint8_t file, const Bytes &data) {
  return ConcatBytes({request(letter, ConcatBytes({{file}, be16(uint16_t(data.size()))})), data});
}

// A client's messages in lock-step: each waits for the reply to the one
// before (the request loop harness splits them at "~~~").
Bytes turns(std::initializer_list<Bytes> messages) {
  Bytes out;
  for (const Bytes &m : messages) {
    // The separator goes between messages only, with none at the start or after the last one. The
    // test looks at what has been gathered so far, so an empty first message would get no
    // separator after it.
    if (!out.empty())
      out.insert(out.end(), {'~', '~', '~'});
    out.insert(out.end(), m.begin(), m.end());
  }
  return out;
}

// A whole load of file number 0: "L", then "G" and "N" until past the end.
Bytes load(uint8_t mode, std::string_view name) {
  return turns({named('L', mode, name), request('G', {0}), request('N', {0}), request('G', {0}),
                request('N', {0})});
}

std::vector<Bytes> requestSeeds() {
  // Each seed returned below begins with one of these single bytes, ahead of the first message.
  // Nearly all use 0x00; the last two use the others, so that those values are in the corpus as
  // well.
  const Bytes quiet = {0x00}, hangUp = {0x01}, failSecondWrite = {0x04};
  // The first 'D' carries 0 and the later ones 1. The second byte is where named() puts a name's
  // length, and 0 there means that no name follows.
  Bytes listing = turns({request('D', {0, 0}), request('$', {0}), request('D', {1, 0}),
                          request('$', {0}), request('D', {1, 0})});
  Bytes files = turns({named('F', 0, "A"), request('$', {0}), request('F', {1, 0}),
                        request('$', {0}), request('F', {1, 0})});
  // In the 'O' messages here the low four bits of the mode byte are the file number that the
  // following requests use: 0x41 goes with 1, 0x82 with 2, 0xC3 with 3 and 0x44 with 4.
  Bytes input = turns({named('O', 0x41, "data.dat"), request('N', {1}), request('G', {1}),
                        request('N', {1})});
  Bytes saveProgram = turns({save(0x00, "new", 0, 0), block('W', 0, {0x80, 0x0B, 0x00, 0x0A, 0x86,
                                                                     ' ', 'A', 0x00, 0x00, 0x00}),
                              block('W', 0, {})});
  // The second block uses the lower-case letter, so both forms of the write request occur within
  // one file. The patterns differ, which tells the two blocks apart in the result.
  Bytes saveCode = turns({save(0x02, "new.c10", 0x4002, 0x4000), block('W', 0, TestPattern(30, 1)),
                           block('w', 0, TestPattern(30, 2)), block('W', 0, {})});
  Bytes saveRecording = turns({save(0x01, "new.wav", 0, 0), block('W', 0, text("1,2")),
                                block('W', 0, {})});
  // The same name is opened twice, first with 0x82 and then with 0xC3, and each opening is written
  // to and ended by an empty block. The second opening therefore meets a file that already has
  // content.
  Bytes output = turns({named('O', 0x82, "out.dat"), block('W', 2, text("A\r")),
                         block('W', 2, {}), named('O', 0xC3, "out.dat"), block('W', 3, text("B\r")),
                         block('W', 3, {})});
  Bytes appends = turns({named('O', 0x83, "new.cas"), block('W', 3, text("1,2\r")),
                         block('W', 3, {}), named('O', 0xC3, "new.cas"), block('W', 3, text("3\r")),
                         block('W', 3, {}), named('O', 0xC4, "data.wav"), block('W', 4, text("4\r")),
                         block('W', 4, {})});
  // No block follows the save, so the next 'C' arrives when nothing has been written and no empty
  // block has ended the file.
  Bytes changes = turns({named('C', 0, "B"), save(0, "x", 0, 0), named('C', 0, "A"),
                          named('C', 0, "NOWHERE")});
  // Towards the end come the irregular streams: bytes that form no request, file number 16 where
  // the others use 0 to 4, a load with an empty name, and a "!G" that stops before its file
  // number.
  return {
      ConcatBytes({quiet, listing}),
      ConcatBytes({quiet, files}),
      ConcatBytes({quiet, load(0, "prog.bas")}),
      ConcatBytes({quiet, load(0, "prog")}),
      ConcatBytes({quiet, load(0, "notes.txt")}),
      ConcatBytes({quiet, load(0, "prog.cas")}),
      ConcatBytes({quiet, load(2, "code.bin")}),
      ConcatBytes({quiet, load(2, "code.c10")}),
      ConcatBytes({quiet, load(4, "table")}),
      ConcatBytes({quiet, load(8, "pic.gra")}),
      ConcatBytes({quiet, turns({named('O', 0x44, "data.wav"), request('N', {4}), request('G', {4}),
                            request('N', {4})})}),
      ConcatBytes({quiet, load(2, "a/code.aif")}),
      ConcatBytes({quiet, load(0, "b/locked.bas")}),
      ConcatBytes({quiet, input}),
      ConcatBytes({quiet, saveProgram}),
      ConcatBytes({quiet, saveCode}),
      ConcatBytes({quiet, saveRecording}),
      ConcatBytes({quiet, output}),
      ConcatBytes({quiet, appends}),
      ConcatBytes({quiet, changes}),
      ConcatBytes({quiet, turns({text("junk!\xC3!Q"), request('P', {'H'}), request('P', {'I'}),
                            request('G', {16}), named('L', 0, "")})}),
      ConcatBytes({hangUp, turns({named('L', 0, "prog.bas"), text("!G")})}),
      ConcatBytes({failSecondWrite, load(0, "prog.bas")}),
  };
}

// --- BASIC -------------------------------------------------------------------------------

std::vector<Bytes> basicTextSeeds() {
  // One of these bytes leads each seed, before the text. Both values are used, so the corpus holds
  // the two settings from the start.
  const Bytes whole = {0}, inPieces = {7};
  // The line ends differ on purpose: CR, LF, CR LF, and a last line with none. There is also a
  // line without a number and a number without a line, as in "80\r".
  return {
      ConcatBytes({whole, text("10 PRINT \"HI\":REM X\r20 ? A\r")}),
      ConcatBytes({whole, text("30 IF A THEN 10 ELSE 20\n40 DATA GOTO,1:PRINT\n")}),
      ConcatBytes({inPieces, text("  50 print total:' note\r\n\r\n60 G O T O 50")}),
      ConcatBytes({whole, text("64000 END\r")}),
      ConcatBytes({whole, text("PRINT\r")}),
      ConcatBytes({inPieces, text("70 A$=\"\xC3\"+CHR$(65)\r80\r")}),
  };
}

std::vector<Bytes> basicProgramSeeds() {
  // The first three seeds end in three zero bytes. The fourth stops after a single zero and the
  // fifth is one byte long, so both are cut short compared with the others.
  return {
      {0x00, 0x01, 0x00, 0x0A, 0x86, 0x20, 0x41, 0x00, 0x00, 0x00},
      {0x80, 0x0B, 0x00, 0x0A, 0x86, ' ', '"', 'H', 'I', '"', 0x00, 0x80, 0x11, 0x00, 0x14, 0x81,
       0x00, 0x00, 0x00},
      {0x12, 0x34, 0x00, 0x1E, 0x84, 'A', 0xA3, '1', '0', 0x3A, 0xC9, '2', '0', 0x00, 0x00, 0x00},
      {0x12, 0x34, 0x00, 0x28, 0x85, 'G', 0x81, 0x3A, 0x86, 0x3A, 0xDD, 0x86, 0xF8, 0x00},
      {0x01},
  };
}

// --- Cassette images and recordings ------------------------------------------------------

std::vector<Bytes> cassetteImageSeeds() {
  Bytes program = {0x80, 0x0B, 0x00, 0x0A, 0x86, 0x20, 0x41, 0x00, 0x00, 0x00};
  // Here a gap is also handed to TapeDataBlocks, besides those around the name block. Names passed
  // to TapeNameData are padded with spaces to eight characters throughout.
  Bytes gapped = ConcatBytes({TapeGap(false), TapeBlock(0x00, TapeNameData("DATA    ", 1, 0xFF, 0xFF, 0, 0)),
                         TapeGap(false), TapeDataBlocks(text("1,2\r3,4\r"), TapeGap(false)),
                         TapeEndBlock()});
  // Eighty leader bytes of 0x55 take the place of the TapeGap call that the neighbouring images
  // begin with.
  Bytes shortLeader = ConcatBytes({Bytes(80, 0x55), TapeBlock(0x00, TapeNameData("X       ", 1, 0, 0, 0, 0)),
                              TapeEndBlock()});
  // The extra 1 given to TapeBlock is what sets this image's name block apart; the other calls
  // leave that argument at its default.
  Bytes badChecksum = ConcatBytes({TapeGap(false),
                              TapeBlock(0x00, TapeNameData("X       ", 0, 0, 0, 0, 0), 1),
                              TapeEndBlock()});
  return {
      TapeImage(TapeNameData("PROG    ", 0, 0x00, 0x00, 0, 0), program, true),
      TapeImage(TapeNameData("TEXT    ", 0, 0xFF, 0x00, 0, 0), text("10 PRINT\r"), false),
      TapeImage(TapeNameData("CODE    ", 2, 0x00, 0x00, 0x4002, 0x4000), TestPattern(300, 3), false),
      TapeImage(TapeNameData("ARRAY   ", 4, 0x00, 0x00, 0, 0), TestPattern(20, 5), true),
      gapped,
      shortLeader,
      badChecksum,
  };
}

// A compact recording: a short leader before the name block and before the
// first data block instead of the half-second silences a saved one has.
Bytes recordingSamples(bool isSigned, uint8_t fileType, const Bytes &data) {
  Handle h = AllocHandle(nullptr, 0);
  Stream *stream = nullptr;
  // Returns no bytes if either step fails. The handle starts at size 0 and grows as the stream is
  // written.
  if (!h || CreateStream(kStreamKindHandle, intptr_t(h), &stream) != noErr)
    return {};
  static AudioWriter out; // large: not on the stack
  // The writer is static and so keeps its state from the previous call. It has to be set up anew
  // here before anything is written, and two calls must not overlap.
  InitAudioWriter(&out, stream, isSigned);
  const Bytes leader(16, 0x55);
  Bytes name = TapeNameData("TAPE    ", fileType, 0, 0, 0x4002, 0x4000);
  // From here on each step runs only while err is still noErr, so the first failure skips the rest
  // and the result stays empty.
  VXErrorCode err = WriteByteArrayAsAudio(&out, leader.data(), int32_t(leader.size()));
  if (err == noErr)
    err = WriteBlockAsAudio(&out, name.data(), kCassetteNameBlockType, int32_t(name.size()));
  if (err == noErr)
    err = WriteByteArrayAsAudio(&out, leader.data(), int32_t(leader.size()));
  if (err == noErr)
    err = WriteBlockAsAudio(&out, data.data(), kCassetteDataBlockType, int32_t(data.size()));
  if (err == noErr)
    err = WriteBlockAsAudio(&out, nullptr, kCassetteEndBlockType, 0);
  // The flush has to come before the copy below, or samples still held in the writer would be
  // missing from the handle.
  if (err == noErr)
    err = FlushAudioWriter(&out);
  Bytes samples;
  // *h is read only now because the block may have moved while the handle grew.
  if (err == noErr)
    samples.assign(*h, *h + SizeOfHandle(h));
  // RIFF and AIFF chunks occupy an even number of bytes. The added byte is silence in the chosen
  // form, 0 for signed and 0x80 for unsigned samples, and it counts as a sample in the chunk
  // lengths.
  if (samples.size() % 2)
    samples.push_back(isSigned ? 0x00 : 0x80);
  // The stream works on the handle, so it goes first. The samples have been copied out by then.
  DisposeStream(stream);
  MemFree(h);
  return samples;
}

Bytes wavFile(const Bytes &samples, uint16_t bits) {
  uint32_t rate = 22050, blockAlign = bits / 8;
  // The RIFF length leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
  // the data header make 36, plus the samples. With 16 bits in one channel blockAlign is 2 and the
  // byte rate 44100.
  return ConcatBytes({text("RIFF"), le32(uint32_t(36 + samples.size())), text("WAVE"), text("fmt "),
                 le32(16), le16(1), le16(1), le32(rate), le32(rate * blockAlign),
                 le16(uint16_t(blockAlign)), le16(bits), text("data"),
                 le32(uint32_t(samples.size())), samples});
}

Bytes aiffFile(const Bytes &samples) {
  uint8_t rate[kExtended80Size];
  dtox80(22050.0, rate);
  // The FORM length is 46 plus the samples: 4 for "AIFF", 26 for the COMM chunk, and 16 for the
  // SSND header with its two zero words. The frame count equals the byte count only because the
  // samples are 8-bit mono.
  return ConcatBytes({text("FORM"), be32(uint32_t(46 + samples.size())), text("AIFF"), text("COMM"),
                 be32(18), be16(1), be32(uint32_t(samples.size())), be16(8),
                 Bytes(rate, rate + kExtended80Size), text("SSND"),
                 be32(uint32_t(samples.size() + 8)), be32(0), be32(0), samples});
}

std::vector<Bytes> cassetteRecordingSeeds() {
  Bytes unsigned8 = recordingSamples(false, 1, text("1,2\r"));
  Bytes wide; // the same sound as 16-bit samples
  for (uint8_t s : unsigned8) {
    // Unsigned samples have their middle at 128 and signed ones at 0. So 0x80 becomes 0 and 0xFF
    // becomes 32512, stored low byte first as 00 7F.
    int16_t v = int16_t((int(s) - 128) * 256);
    wide.push_back(uint8_t(v));
    wide.push_back(uint8_t(uint16_t(v) >> 8));
  }
  return {
      wavFile(unsigned8, 8),
      wavFile(wide, 16),
      aiffFile(recordingSamples(true, 2, TestPattern(12, 1))),
      aiffFile(recordingSamples(true, 0, {0x80, 0x0B, 0x00, 0x0A, 0x86, 0x00, 0x00, 0x00})),
  };
}

// --- Segmented machine code, packed data, headers, resource images, names ----------------

std::vector<Bytes> segmentedCodeSeeds() {
  // A segment is a 0x00 byte, a 16-bit length, a 16-bit address and that many bytes. The end
  // record has 0xFF, a zero length and the start address, here 0x4002. The addresses leave a hole
  // between the two segments.
  Bytes two = ConcatBytes({{0x00}, be16(300), be16(0x4000), TestPattern(300, 1), {0x00}, be16(10),
                      be16(0x6000), TestPattern(10, 2), {0xFF, 0x00, 0x00}, be16(0x4002)});
  // The same two segments appear under both leading bytes. The last two seeds are faulty: one
  // stops after the length, the other starts with 0x12, which is neither a segment nor an end
  // mark.
  return {
      ConcatBytes({{0}, two}),
      ConcatBytes({{3}, two}),
      ConcatBytes({{0}, {0x00}, be16(2000), be16(0x1000), TestPattern(2000, 3), {0xFF, 0, 0, 0x10, 0x00}}),
      {0, 0x00, 0x00, 0x05},
      {0, 0x12, 0x00, 0x00, 0x40, 0x02},
  };
}

// The stated length is a separate argument so that it can disagree with the data.
Bytes packed(const Bytes &data, int32_t statedLength) {
  // compressBound gives the largest size the result can have. compress then puts the real size
  // into the same variable, and the resize drops the unused tail.
  uLongf size = compressBound(uLong(data.size()));
  Bytes out(size);
  compress(out.data(), &size, data.data(), uLong(data.size()));
  out.resize(size);
  return ConcatBytes({be32(uint32_t(statedLength)), out});
}

std::vector<Bytes> expandDataBytesSeeds() {
  Bytes picture = TestPattern(600, 1);
  // The third block states 4 bytes but unpacks to 5. The last one is three bytes long, too short
  // even for the length field.
  return {packed(picture, 600), packed({}, 0), packed(text("image"), 4), {0x00, 0x00, 0x01}};
}

Bytes leadHeader(bool big, uint32_t length, uint32_t creator, size_t total) {
  auto u16 = [&](uint16_t v) { return big ? be16(v) : le16(v); };
  auto u32 = [&](uint32_t v) { return big ? be32(v) : le32(v); };
  // These fields make up 16 bytes in the chosen byte order, except for "TEXT", which reads the
  // same in both.
  Bytes out = ConcatBytes({u16(0x1234), u16(big ? 0x0000 : 0xFFFF), text("TEXT"), u32(0x5A414441),
                      u32(length)});
  // The creator needs bytes 16 to 19, so it is written only for a length of 20 or more, and
  // big-endian in either form. A length of 17 leaves it out, and filler stands there instead.
  if (length >= 20)
    out = ConcatBytes({out, be32(creator)});
  out.resize(total, 0xC0);
  return out;
}

std::vector<Bytes> fileTypeHeaderSeeds() {
  return {leadHeader(true, 16, 0, 16), leadHeader(false, 16, 0, 16),
          leadHeader(true, 40, 0x74747874, 64), leadHeader(false, 20, 0x74747874, 20),
          leadHeader(true, 17, 0, 32)};
}

// An image as rescomp writes it: header, index entries, then names and data.
Bytes resourceImage(const std::vector<std::pair<std::string, Bytes>> &resources) {
  Bytes index, rest;
  // Offsets count from the start of the image, so the first name or data byte comes after the
  // 8-byte header and 20 bytes for each resource: 68 for three.
  size_t base = 8 + 20 * resources.size();
  int16_t id = 128;
  for (const auto &[name, data] : resources) {
    // The first four characters of the string are the type and the rest is the resource's name:
    // "STR note" is type 'STR ' named "note". An offset of 0 stands for no name.
    uint32_t nameAt = 0;
    if (!name.empty() && name.size() > 4) {
      nameAt = uint32_t(base + rest.size());
      rest.push_back(uint8_t(name.size() - 4));
      rest.insert(rest.end(), name.begin() + 4, name.end());
    }
    // Taken after the name has been appended, since the data follows it. In the second seed list
    // "STR#" has its 9 bytes at 68, so "note" is at 77 and its data at 82.
    uint32_t dataAt = uint32_t(base + rest.size());
    rest.insert(rest.end(), data.begin(), data.end());
    index = ConcatBytes({index, text(name.substr(0, 4)), be16(uint16_t(id++)), be16(0), be32(nameAt),
                    be32(dataAt), be32(uint32_t(data.size()))});
  }
  return ConcatBytes({text("VXrf"), be16(1), be16(uint16_t(resources.size())), index, rest});
}

std::vector<Bytes> resourceImageSeeds() {
  return {
      Bytes(gResourceImage, gResourceImage + gResourceImageSize),
      resourceImage({{"STR#", {0, 2, 2, 'h', 'i', 3, 'a', 'b', 'c'}}, {"STR note", text("\x04text")},
                     {"IMAGpicture", TestPattern(16, 1)}}),
      resourceImage({}),
  };
}

std::vector<Bytes> clientNameSeeds() {
  std::vector<Bytes> seeds;
  // Besides plain names the list has paths that climb or start at the root, device names reserved
  // by Windows such as CON and lpt9, and the separators of several systems.
  for (const char *path : {"FILE", "games/prog.bas", "WORK/x.dat", "../x", "a/b/c", "CON",
                           "com1.txt", "x:y", "..", " . ", "GAMES/", "/x", "Games/lpt9", "x\\y"})
    seeds.push_back(text(path));
  return seeds;
}

// --- Dialog templates --------------------------------------------------------------------

// A padstring: the text, a zero, and a zero more to make its length even.
Bytes padString(std::string_view s) {
  Bytes out = text(s);
  out.push_back(0);
  // The length tested already includes the first zero: "COM" is then 4 bytes and stays so, while
  // "OK" is 3 and gets a second zero. An empty string takes 2 bytes.
  if (out.size() % 2)
    out.push_back(0);
  return out;
}

// 16-bit words in the template's byte order.
Bytes words(bool bigEndian, std::initializer_list<int> values) {
  // The values are int so that negative numbers and large identifiers can stand in one list. The
  // cast to 16 bits turns -1 into FF FF.
  Bytes out;
  for (int v : values) {
    Bytes w = bigEndian ? be16(uint16_t(v)) : le16(uint16_t(v));
    out.insert(out.end(), w.begin(), w.end());
  }
  return out;
}

// Each template opens with its rectangle, item count and flags, then the title. The count has to
// be kept equal to the number of items written after it: 5, 3 and 2 here.
std::vector<Bytes> dialogTemplateSeeds() {
  // The Windows COM-port dialog: buttons, a list, a field, an aligned text.
  Bytes comPort = ConcatBytes({words(false, {20, 20, 197, 394, 5, 0}), padString("Select Serial COM Port"),
                               words(false, {140, 275, 162, 360, 368, 1, 0}), padString("OK"),
                               words(false, {140, 165, 162, 250, 368, 2, 0}), padString("Cancel"),
                               words(false, {10, 10, 126, 364, 353, 3, 0}), padString(""),
                               words(false, {140, 60, 155, 101, 272, 4, 0}), padString(""),
                               words(false, {140, 10, 156, 50, 288, 105, 2, -1}), padString("COM")});
  // A notice that ends after its icon's two words.
  Bytes notice = ConcatBytes({words(false, {33, 11, 122, 298, 3, 0}), padString(""),
                              words(false, {65, 227, 81, 275, 368, 1, 0}), padString("OK"),
                              words(false, {8, 33, 60, 278, 288, 2, 0}), padString(""),
                              words(false, {8, 6, 34, 29, 321, 4, 0, 32516, 0})});
  // A Mac template with a dialog font, an item font and tab labels.
  Bytes fonts = ConcatBytes({words(true, {20, 20, 100, 460, 2, 1}), padString("Tolvane File Server"),
                             words(true, {12, 0}), padString("*"),
                             words(true, {11, 140, 31, 400, 401, 2, 3, 1, 9, 1}), padString("Geneva"), padString(""),
                             words(true, {40, 10, 120, 300, 128, 3, 0}), padString("One"), padString("Two"),
                             padString("")});
  return {comPort, notice, fonts};
}

} // namespace

int main(int argc, char **argv) {
  // Exactly one argument is accepted. Without it nothing is written and the exit code is 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  fs::path root = argv[1];
  writeSeeds(root, "request_loop", requestSeeds());
  writeSeeds(root, "basic_text", basicTextSeeds());
  writeSeeds(root, "basic_program", basicProgramSeeds());
  writeSeeds(root, "cassette_image", cassetteImageSeeds());
  writeSeeds(root, "cassette_recording", cassetteRecordingSeeds());
  writeSeeds(root, "segmented_code", segmentedCodeSeeds());
  writeSeeds(root, "expand_data_bytes", expandDataBytesSeeds());
  writeSeeds(root, "file_type_header", fileTypeHeaderSeeds());
  writeSeeds(root, "resource_image", resourceImageSeeds());
  writeSeeds(root, "client_names", clientNameSeeds());
  writeSeeds(root, "dialog_template", dialogTemplateSeeds());
  return 0;
}
