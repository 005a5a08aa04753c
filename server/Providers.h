// Providers.h - block-provider chains, plain host files and the segmented
// machine-code format.
//
// A file being read is served by a chain of providers, each a byte source
// that reads from the one below it (next): at the bottom the reader of the
// host file's own format, above it optionally the BASIC tokeniser, then the
// block cutter, and for machine code the segment reader on top. The FCB holds
// the top of the chain.
//
// Get contract: get(provider, dst or null, wanted, &delivered) delivers up to
// wanted bytes (a null dst skips them). 0 with fewer bytes is normal; the
// end-of-file status (kStatusEndOfFile) means nothing more comes and then
// delivered is 0; any other status is an error and passes up unchanged.
//
// Report contract: beside its bytes a provider tells the FCB it serves two
// things, through the FCB's ChainReport alone, which it is given when it is
// attached: where the next block loads (the segment reader) and why a
// conversion failed (the tokeniser). No provider writes anything else of
// its FCB.
//
// Segmented machine code: one or more data segments, each a 5-byte header
// (kind 0x00, length u16 BE, load address u16 BE) and its bytes, then an end
// record (kind 0xFF, length 0, exec address u16 BE).
#pragma once

#include "foundation/Files.h"
#include "foundation/VXTypes.h"
#include "server/FCB.h"

#include <cstddef>

struct Provider;
struct Stream;

typedef VXErrorCode (*ProviderGetProc)(Provider *provider, void *dst, int32_t wanted,
                                       int32_t *delivered);
typedef void (*ProviderDestructorProc)(Provider *provider);
/// Opens a host file, installs its provider as the FCB's chain and reports
/// the file's kind.
typedef VXErrorCode (*FileOpenerProc)(const FileSpec *spec, FCB *fcb, FileKind *kind);
/// Writes the FCB's data handle into the FCB's host file. fileType: 0 BASIC,
/// 1 data, 2 machine code, 4 array, 8 graphics. sizeOrLoad is the load
/// address for machine code, else the data's size.
typedef VXErrorCode (*FileSaverProc)(FCB *fcb, uint8_t fileType, uint8_t append,
                                     uint16_t sizeOrLoad, uint16_t exec);

// ChainReport: the one record through which a chain's providers write into
// the FCB they serve.
struct ChainReport {
  uint16_t *nextAddress;    // the FCB's next address: each segment's load address, then the exec address
  uint8_t *conversionError; // the FCB's conversion error: the tokeniser's status (2 or 56)
};

/// The report record of the FCB's chain.
ChainReport GetChainReport(FCB *fcb);

// One link of a chain. The private data (zeroed, of the size given at
// creation) follows the record; ProviderData reaches it.
struct Provider {
  Provider *next;                    // the provider this one reads from; null at the bottom
  ProviderGetProc get;               // delivers bytes (contract above)
  ProviderDestructorProc destructor; // releases the private data's resources; may be null
};

// Private data starts at this offset from the record, aligned for any type.
inline constexpr size_t kProviderDataOffset =
    (sizeof(Provider) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
    alignof(std::max_align_t);

template <class T> T *ProviderData(Provider *provider) {
  return reinterpret_cast<T *>(reinterpret_cast<char *>(provider) + kProviderDataOffset);
}

// The segmented format's header kinds and size.
inline constexpr uint8_t kSegmentKindData = 0x00;
inline constexpr uint8_t kSegmentKindEnd = 0xFF;
inline constexpr int32_t kSegmentHeaderSize = 5;
inline constexpr int32_t kMaxSegmentLength = 0xFFFF;

struct SegmentHeader {
  uint8_t kind;     // kSegmentKindData, or kSegmentKindEnd (any other kind ends the file too)
  uint16_t length;  // bytes of the segment; 0 in the end record
  uint16_t address; // load address; in the end record the exec address
};

/// Parses a header from its 5 file bytes.
SegmentHeader ParseSegmentHeader(const uint8_t bytes[kSegmentHeaderSize]);
/// Writes a header as its 5 file bytes.
void FormatSegmentHeader(const SegmentHeader &header, uint8_t bytes[kSegmentHeaderSize]);

/// Reads up to wanted bytes from source into dst (null skips them), asking
/// again while bytes keep coming: the get contract with every byte that is
/// there. An end of file after some bytes is a good read; a get that brings
/// nothing without an end of file ends the read. A null source is at its end.
VXErrorCode ReadFromProvider(Provider *source, void *dst, int32_t wanted, int32_t *delivered);

/// The tail of a get that hands out bytes it holds: copies min(available,
/// wanted) bytes from held into dst (null skips them) and answers how many.
int32_t DeliverHeldBytes(const uint8_t *held, int32_t available, void *dst, int32_t wanted);
/// true when spec names an item that exists and is not a folder.
bool IsExistingFile(const FileSpec *spec);

/// A new provider with privateSize zeroed bytes of private data, or null
/// when memory is short.
Provider *CreateProvider(uint16_t privateSize, Provider *next, ProviderDestructorProc destructor,
                         ProviderGetProc get);
/// Destroys the chain from provider down: the next provider first, then this
/// one's destructor, then the record. Null does nothing.
void DestroyProvider(Provider *provider);

/// Pushes a block cutter (blockSize bytes per get at most; 0 means 1024)
/// on top of the FCB's chain. It fills each block from below, so it delivers
/// full blocks until the last, and the end-of-file status only when nothing
/// at all is left. Returns 0 or the no-memory status.
[[nodiscard]] VXErrorCode AttachBlockProvider(FCB *fcb, int32_t blockSize);
/// Pushes a segment reader on top of the FCB's chain: it delivers the data of
/// segmented machine code and keeps the FCB's next address at the current
/// segment's load address, then at the exec address after the end record.
/// Returns 0 or the no-memory status.
[[nodiscard]] VXErrorCode AttachSegFileProvider(FCB *fcb);

/// Get procedure of the block cutter.
VXErrorCode BlockGet(Provider *provider, void *dst, int32_t wanted, int32_t *delivered);
/// Get procedure of the segment reader.
VXErrorCode SegGet(Provider *provider, void *dst, int32_t wanted, int32_t *delivered);

/// Opener of plain host files (FileOpenerProc). The kind follows the FCB's
/// mode: 2 machine code, 8 graphics, 1 data, anything else BASIC text. On
/// failure the FCB has no chain.
[[nodiscard]] VXErrorCode OpenRawFileProvider(const FileSpec *spec, FCB *fcb, FileKind *kind);
/// Get procedure of the plain-file provider: reads the file stream.
VXErrorCode RawFileGet(Provider *provider, void *dst, int32_t wanted, int32_t *delivered);
/// Destructor of the plain-file provider: closes the file stream.
void RawFileDestructor(Provider *provider);

/// Saver of ".bin", ".gra" and ".dat" files (FileSaverProc). Data (type 1)
/// gets the file type "TEXT"; machine code (type 2) is written as one data
/// segment at sizeOrLoad and an end record with exec. Machine code longer
/// than a segment can hold fails with kStatusParam. Append adds the data to
/// the end of an existing file. The host file is replaced only once the new
/// contents are complete, so a failure leaves the old file as it was.
[[nodiscard]] VXErrorCode SaveRawFile(FCB *fcb, uint8_t fileType, uint8_t append,
                                      uint16_t sizeOrLoad, uint16_t exec);

/// Writes the new contents of a saved host file into out.
typedef VXErrorCode (*HostFileWriterProc)(Stream *out, void *context);
/// Writes target through a temporary file in its folder: creates the
/// temporary with the given codes (null = none), with append copies the
/// existing target's contents into it, calls writer, and puts the temporary
/// in target's place only when everything succeeded. On failure the
/// temporary is deleted and target is untouched. Returns 0 or the first error.
[[nodiscard]] VXErrorCode WriteHostFileSafely(const FileSpec *target, const char *creator,
                                              const char *type, bool append,
                                              HostFileWriterProc writer, void *context);
