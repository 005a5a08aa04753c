// RequestFixture.h - a file server engine on one end of a test line and a
// simulated client on the other, with a temporary served folder.
//
// The engine runs in the test's own thread: after each request the client
// lets serveRequests() run the request loop once, then reads the reply.
#pragma once

#include "foundation/Memory.h"
#include "server/DirPaths.h"
#include "server/Requests.h"
#include "server/SerialLink.h"
#include "server/ServerContext.h"
#include "tests/server/HostPathText.h"
#include "tests/support/CassetteTape.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/SerialClient.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

inline ByteString BytesOf(std::string_view text) { return ByteString(text.begin(), text.end()); }

/// n bytes of a pattern that differs for each seed.
inline ByteString Pattern(size_t n, uint8_t seed) {
  ByteString out(n);
  for (size_t i = 0; i < n; ++i)
    out[i] = uint8_t(seed + i * 7);
  return out;
}

/// A cassette image as the client's tape holds it: leader, name block of
/// the file type (ASCII flag ascii, no gaps, addresses 0), leader, data
/// blocks of up to 255 bytes, end block.
inline ByteString CassetteImageBytes(uint8_t fileType, uint8_t ascii, const ByteString &data) {
  return TapeImage(TapeNameData("FILE    ", fileType, ascii, 0x00, 0, 0), data, false);
}

class RequestTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!line.ok())
      GTEST_SKIP() << line.unavailableReason();
    ASSERT_TRUE(folder.ok());
    directories = CreateDirPathList();
    ASSERT_NE(directories, nullptr);
    engine.reset(new ServerEngine());
    host = std::make_unique<RecordingHost>(engine.get(), directories);
    ASSERT_EQ(PortOpen(line.portName().c_str(), kClientLineSpeed, &engine->port), noErr);
    current = serve(folder.directory());
    ASSERT_NE(current, nullptr);
  }

  void TearDown() override {
    if (engine) {
      CloseAllFCBs(engine.get());
      DisposeDirItems(engine.get());
      PortClose(&engine->port);
    }
    DestroyDirPathList(directories);
  }

  /// Serves a folder; the first one served is the current directory.
  DirPath *serve(const Directory &dir, bool locked = false) {
    DirPath *path = CreateDirPath(nullptr);
    if (!path)
      return nullptr;
    path->directory = dir;
    path->locked = locked ? 1 : 0;
    return AddPathToList(path, directories);
  }

  /// Serves a new sub-folder of the temporary folder.
  DirPath *serveSubfolder(const std::string &name, bool locked = false) {
    std::filesystem::create_directory(folder.hostPath(name));
    FileSpec spec = folder.spec(name);
    Directory dir = {};
    if (!FolderSpecToDirectory(&spec, &dir))
      return nullptr;
    return serve(dir, locked);
  }

  /// One pass of the request loop, once the client's bytes have arrived.
  void serveRequests() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    int32_t pending = 0;
    while (CountPendingSerialData(engine->port.ref, &pending) != noErr || pending <= 0) {
      if (std::chrono::steady_clock::now() > deadline)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    PollRequests(engine.get());
  }

  std::string log() const { return host->joinedLog(); }

  /// The host path text the log shows for a file of the temporary folder.
  std::string hostPath(const std::string &name) const { return FilePathText(folder, name); }

  TestLine line;
  TempFolder folder;
  DirPathList *directories = nullptr;
  std::unique_ptr<ServerEngine> engine;
  std::unique_ptr<RecordingHost> host;
  DirPath *current = nullptr;
  SerialClient client{line, [this] { serveRequests(); }};
};
