// FuzzSupport.h - what the libFuzzer harnesses share: host files made from
// a harness's input, and reading a provider chain to its end.
#pragma once

#include "foundation/Files.h"
#include "server/FCB.h"
#include "server/Providers.h"
#include "tests/support/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

/// The harness's private scratch folder, made at the first call and kept for
/// the run (the system's temporary folder; tools/fuzz.sh points it at
/// memory).
TempFolder &FuzzFolder();

/// Writes a file of the scratch folder with the host's calls and answers its
/// spec.
FileSpec WriteFuzzFile(std::string_view name, const uint8_t *data, size_t size);

/// Reads the FCB's chain block by block as the load requests do, until the
/// empty block or a failure, and answers the blocks read. Aborts (a finding)
/// when a block breaks the get contract or the chain never ends.
int32_t ReadChainToEnd(FCB *fcb);

/// Mounts the scratch folder as the stand-in volume "Fuzz" at the first call
/// and afresh every 1024 calls after it, so that what the volume remembers
/// of the names it met (the node numbers of the files a client made) does
/// not pile up for the whole run. (Not at every call: the stand-in numbers
/// its volumes with 16 bits.) Answers true when it mounted: folders named
/// before are stale then.
bool RemountFuzzVolume();
/// A sub-folder of the scratch folder (made when missing) as the program
/// names it on the volume "Fuzz".
Directory FuzzServedFolder(const char *name);
/// Appends a served directory for dir to list.
void FuzzServe(struct DirPathList *list, const Directory &dir, bool locked);

/// A provider over the input after its first byte, which sets how many
/// bytes each get delivers at most (0: all that is asked), so that the
/// provider above sees its data arrive in pieces.
Provider *MakeChunkedProvider(const uint8_t *data, size_t size);

/// Writes the input as the scratch file fileName, opens it with opener as a
/// load does, puts the load chain for the kind reported above it and reads
/// it to the end.
void LoadThroughOpener(FileOpenerProc opener, const char *fileName, const uint8_t *data,
                       size_t size);

/// Checks that an input gave back every block it took. The handles and
/// pointer blocks of foundation/Memory.h stay reachable from their records
/// even when their owner forgot them, so the leak sanitizer cannot see such
/// a leak; the count of live blocks can.
class LiveBlockCheck {
public:
  LiveBlockCheck();
  ~LiveBlockCheck();
  LiveBlockCheck(const LiveBlockCheck &) = delete;
  LiveBlockCheck &operator=(const LiveBlockCheck &) = delete;

private:
  int64_t before_; // live blocks when the input started
};

/// Stops the run with a finding: libFuzzer keeps the input that led here.
[[noreturn]] void FuzzFinding(const char *what);

/// Puts above the opener's provider what a load ("L" in the mode that fits
/// the kind) puts there: the tokeniser for BASIC text and data, the block
/// cutter, and the segment reader for machine code. Returns 0 or the
/// no-memory status.
VXErrorCode AttachLoadChain(FCB *fcb, FileKind kind);
