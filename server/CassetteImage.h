// CassetteImage.h - cassette block framing, the name block, and cassette image files.
//
// The client's cassette interface writes a file as a leader, a name block,
// data blocks of up to 255 bytes and an end block. On tape each block is
// framed and checksummed (CassetteBlock, n data bytes):
//
//   offset 0      0x55 (the end of the leader)
//   offset 1      0x3C, the sync byte
//   offset 2      block type: name 0x00, data 0x01, end 0xFF
//   offset 3      data length n (0-255)
//   offset 4      n data bytes
//   offset 4+n    checksum: type + length + the data bytes, modulo 256
//   offset 5+n    0x55
//
// A cassette image (".cas", ".c10", ".ary") holds these bytes as they are;
// a cassette recording (CassetteRecording.h) holds them as sound. Images are
// written as: gap, name block, gap, data blocks (each followed by a gap when
// the name block's gap flag is set), end block. A gap is 128 bytes of 0x55,
// in ".cas" images after 127 bytes of 0x00.
//
// Savers of both kinds go through SaveCassetteFile, which gathers what they
// write (CassetteSaveJob: the earlier data of an appended file, the name
// block, BASIC as text) and replaces the host file only once it is complete.
#pragma once

#include "foundation/Files.h"
#include "foundation/VXTypes.h"
#include "server/FCB.h"
#include "server/Providers.h"

struct Stream;

inline constexpr uint8_t kCassetteLeaderByte = 0x55;
inline constexpr uint8_t kCassetteSyncByte = 0x3C;
inline constexpr uint8_t kCassetteNameBlockType = 0x00;
inline constexpr uint8_t kCassetteDataBlockType = 0x01;
inline constexpr uint8_t kCassetteEndBlockType = 0xFF;
inline constexpr int32_t kCassetteMaxDataLength = 255; // data bytes of one block
inline constexpr int32_t kCassetteBlockOverhead = 6;   // framing bytes around a block's data
inline constexpr int32_t kCassetteMaxBlockSize = kCassetteMaxDataLength + kCassetteBlockOverhead;
inline constexpr int32_t kCassetteNameBlockLength = 15;  // data bytes of the name block
inline constexpr int32_t kCassetteGapLeaderLength = 128; // bytes of 0x55 in a gap
inline constexpr int32_t kCassetteGapZerosLength =
    127; // bytes of 0x00 before them in ".cas" images
inline constexpr int32_t kCassetteLeaderMinimum =
    81; // 0x55 bytes in a row before a sync byte counts

// File types of the name block.
inline constexpr uint8_t kCassetteFileBasic = 0;
inline constexpr uint8_t kCassetteFileData = 1;
inline constexpr uint8_t kCassetteFileMachineCode = 2;
inline constexpr uint8_t kCassetteFileArray = 4;

// CassetteNameBlock: the 15 data bytes of the name block, in order.
struct CassetteNameBlock {
  char name[8];         // file name, padded with blanks
  uint8_t fileType;     // kCassetteFile...
  uint8_t asciiFlag;    // 0x00 tokenised, 0xFF text
  uint8_t gapFlag;      // 0x00 continuous blocks, 0xFF a leader before every data block
  uint16_t execAddress; // big-endian on tape
  uint16_t loadAddress; // big-endian on tape
};

/// The name block's fields from its 15 bytes.
CassetteNameBlock ParseCassetteNameBlock(const uint8_t bytes[kCassetteNameBlockLength]);
/// The kind of file a name block announces: BASIC gives tokenised BASIC or
/// BASIC text (by the ASCII flag), then data, machine code and array. Returns
/// 0, or kVXErrWrongFileType for any other file type.
[[nodiscard]] VXErrorCode CassetteFileKind(const CassetteNameBlock &block, FileKind *kind);

/// Builds the name block of a file saved as spec: the host name up to its
/// extensions, cut to 8 characters and padded with blanks. A BASIC program
/// saved as ".asc" or ".txt" (also before a further ".cas", but not in a
/// ".c10" image) is stored as text with a gap before every block; so is
/// every data file (type 1).
void MakeCassetteNameBlock(const FileSpec *spec, uint8_t fileType, uint16_t loadAddress,
                           uint16_t execAddress, uint8_t out[kCassetteNameBlockLength]);

/// Formats a CassetteBlock of length data bytes (0-255; null data gives
/// zeros) into buffer (kCassetteMaxBlockSize bytes). Returns length + 6.
int32_t MakeCassetteBlock(const void *data, uint8_t blockType, int32_t length, uint8_t *buffer);

/// Reads one block from an image. With leader set, the block must follow at
/// least 81 bytes of 0x55 in a row; then, and without leader at once, bytes
/// are skipped up to the sync byte. data (256 bytes, or null) receives the
/// block's data. Returns 0, the stream's error (kStatusEndOfFile when the
/// image ends first), or kVXErrDamagedFile for a bad checksum.
[[nodiscard]] VXErrorCode ReadCASBlock(Stream *stream, bool leader, uint8_t *blockType,
                                       uint8_t *data, int32_t *length);
/// Writes one block of length data bytes.
[[nodiscard]] VXErrorCode WriteCASBlock(Stream *stream, const void *data, uint8_t blockType,
                                        int32_t length);
/// Writes a gap: 128 bytes of 0x55, after 127 bytes of 0x00 with leadingZeros.
[[nodiscard]] VXErrorCode WriteCASBlockGap(Stream *stream, bool leadingZeros);

/// Opener of ".cas", ".c10" and ".ary" images (FileOpenerProc). Reads the
/// whole image into memory and installs a provider that serves its data;
/// machine code is served as one segment at the name block's load address
/// followed by an end record with its exec address. A damaged image (no name
/// block, a cut-off block, a bad checksum, a block of unknown type, machine
/// code longer than one segment) gives kVXErrDamagedFile; a name block of
/// unknown file type kVXErrWrongFileType. On failure the FCB has no chain.
[[nodiscard]] VXErrorCode OpenCASProvider(const FileSpec *spec, FCB *fcb, FileKind *kind);
/// Get procedure of the cassette-image provider.
VXErrorCode CASGet(Provider *provider, void *dst, int32_t wanted, int32_t *delivered);
/// Destructor of the cassette-image provider: frees the data.
void CASDestructor(Provider *provider);

/// Saver of ".cas", ".c10" and ".ary" images (FileSaverProc). Appending
/// adds the new data to that of an existing data image and writes the image
/// again; an existing image of another file type is refused with
/// kVXErrWrongFileType, and a file of length 0 counts as no image. The host
/// file is replaced only once the new image is complete.
[[nodiscard]] VXErrorCode SaveCASFile(FCB *fcb, uint8_t fileType, uint8_t append,
                                      uint16_t sizeOrLoad, uint16_t exec);

// --- Saving, for images and recordings ----------------------------------------------------

// What a cassette saver writes: the name block and the data to cut into blocks.
struct CassetteSaveJob {
  const FCB *fcb;                              // the file being saved
  uint8_t nameBlock[kCassetteNameBlockLength]; // as written to tape
  uint8_t gapFlag; // the name block's gap flag: a leader before every data block
  Handle data;     // the data to write: any earlier data, then the FCB's
  int32_t size;    // bytes of data
};

/// Writes the whole host file of a job to out.
typedef VXErrorCode (*CassetteWriterProc)(Stream *out, const CassetteSaveJob *job);

// How a tape is put into a host file: as the bytes of an image, or as sound.
struct CassetteTapeWriter {
  void *out; // the target, passed to both procedures
  /// Writes one block of the type.
  VXErrorCode (*block)(void *out, const uint8_t *data, uint8_t type, int32_t length);
  /// Writes the gap before a block: a long one (with its leader) before a
  /// block that needs one, a short one between continuous data blocks.
  VXErrorCode (*gap)(void *out, bool longGap);
};

/// Writes a job's tape: a long gap, the name block, a long gap, the data in
/// blocks of up to 255 bytes, each followed by a gap (a long one when the
/// gap flag is set), and the end block.
[[nodiscard]] VXErrorCode WriteCassetteTape(const CassetteTapeWriter *tape,
                                            const CassetteSaveJob *job);

/// Saves the FCB's data as a cassette file: with append, the data of the
/// existing file (opened with opener, which must find a data file; a file of
/// length 0 counts as none) comes first; BASIC stored as text is converted;
/// then writer writes the file through a temporary file (created with
/// creator and type, null = none) that replaces the host file only when it
/// is complete. Fails, leaving the host file as it was, with
/// kVXErrWrongFileType for a file type the name block cannot hold or an
/// earlier file that is not data, kStatusParam for machine code longer than
/// one segment, the opener's, reader's or writer's error, or kStatusNoMemory.
[[nodiscard]] VXErrorCode SaveCassetteFile(FCB *fcb, uint8_t fileType, uint8_t append,
                                           uint16_t sizeOrLoad, uint16_t exec,
                                           FileOpenerProc opener, const char *creator,
                                           const char *type, CassetteWriterProc writer);

/// The extension of a saved file's host name, from its last "." (empty when
/// it has none), compared ignoring case with ext.
bool HasSavedExtension(const FCB *fcb, const char *ext);
