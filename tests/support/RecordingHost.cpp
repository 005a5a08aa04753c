// RecordingHost.cpp - the recording test host of the file server engine.
#include "tests/support/RecordingHost.h"

namespace {

// Host callbacks that get the RecordingHost back from the untyped hostData pointer and append to
// its public records, which tests then read directly or through joinedLog().
void logText(void *hostData, const char *text) {
  static_cast<RecordingHost *>(hostData)->logTexts.emplace_back(text);
}

void recordPrinterChar(void *hostData, int8_t ch) {
  static_cast<RecordingHost *>(hostData)->printed.push_back(char(ch));
}

void invalDirectoryList(void *hostData) {
  ++static_cast<RecordingHost *>(hostData)->directoryRedraws;
}

// Initialised by position, so the entries must keep the order of the struct's members.
const ServerHostProcs kRecordingHostProcs = {
    logText,            // logText
    recordPrinterChar,  // recordPrinterChar
    invalDirectoryList, // invalDirectoryList
};

} // namespace

const ServerHostProcs *RecordingHostProcs() { return &kRecordingHostProcs; }

std::string RecordingHost::joinedLog() const {
  std::string all;
  for (const std::string &text : logTexts)
    all += text;
  return all;
}

// Empties all three records, so that a test can check one step apart from those before it.
void RecordingHost::clear() {
  logTexts.clear();
  printed.clear();
  directoryRedraws = 0;
}
