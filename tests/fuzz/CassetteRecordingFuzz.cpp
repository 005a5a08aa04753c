// CassetteRecordingFuzz.cpp - WAV and AIFF cassette recordings as a load
// reads them: the recording opener (chunks, format, the decoder finding the
// name block), then the chain that the kind it reports is loaded through.
#include "server/CassetteRecording.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  LiveBlockCheck check;
  LoadThroughOpener(OpenAudioProvider, "tape.wav", data, size);
  return 0;
}
