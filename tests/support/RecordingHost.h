// RecordingHost.h - a file server engine host for tests: records what the
// engine hands to the host.
//
// RecordingHost fills a ServerEngine with its procedures and keeps every log
// text, every printed character and every redraw request, so that tests can
// check them. Texts are kept as the engine formatted them (a line of several
// texts, such as a status line, arrives in pieces; joinedLog() puts them
// together).
#pragma once

#include "server/ServerContext.h"

#include <string>
#include <vector>

struct DirPathList;

/// The procedures of every RecordingHost; their host data is the host.
const ServerHostProcs *RecordingHostProcs();

class RecordingHost {
public:
  /// Initialises engine for this host. (Inline, so that the support library
  /// needs nothing of the engine's library.)
  explicit RecordingHost(ServerEngine *engine, DirPathList *directories = nullptr) {
    InitServerEngine(engine, RecordingHostProcs(), this, directories);
  }
  RecordingHost(const RecordingHost &) = delete;
  RecordingHost &operator=(const RecordingHost &) = delete;

  /// Every log text in order, as one string.
  std::string joinedLog() const;
  void clear();

  std::vector<std::string> logTexts; // each text handed to the log
  std::string printed;               // every printed character in order
  int directoryRedraws = 0;          // InvalDirectoryList calls
};
