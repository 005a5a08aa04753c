// ComLinkTest.cpp - the COM-port links of tools/com-links.sh: a Windows
// program under Wine serves a client over a port linked to a new
// pseudo-terminal pair, and the links are taken away again when it ends.
//
//   com_link_tests --server=serial-serve.exe --links=tools/com-links.sh
//
// Runs in the Wine environment of the project (tests/e2e/run-with-wine-env.sh).
#include "tests/support/Polling.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/SerialClient.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr int kStartLimitMs = 60000; // Wine's start on a loaded machine
constexpr int kLinkLimitMs = 10000;
constexpr int kStopLimitMs = 20000;
constexpr int kComPort = 151; // above the ports other tests link
constexpr char kClientEndText[] = ": the client's end of the line is ";

std::string gServer, gLinks;

fs::path dosDevices() {
  const char *prefix = std::getenv("WINEPREFIX");
  return fs::path(prefix ? prefix : "") / "dosdevices";
}

// A host path as a Windows program names it: the host's "/" is drive Z:.
std::string drivePath(const fs::path &path) {
  std::string text = fs::absolute(path).lexically_normal().string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return "Z:" + text;
}

// The path printed after "COMn: the client's end of the line is ", once it
// is there.
std::string clientEnd(const ProgramProcess &script, int port) {
  std::string marker = "COM" + std::to_string(port) + kClientEndText;
  std::string output = script.output();
  size_t at = output.find(marker);
  if (at == std::string::npos) return {};
  size_t end = output.find('\n', at);
  if (end == std::string::npos) return {};
  return output.substr(at + marker.size(), end - at - marker.size());
}

std::string linkTarget(const fs::path &link) {
  std::error_code ec;
  return fs::read_symlink(link, ec).string();
}

class ComLinks : public testing::Test {
protected:
  void SetUp() override {
    if (gServer.empty() || gLinks.empty() || !std::getenv("WINEPREFIX"))
      GTEST_SKIP() << "needs --server=serial-serve.exe, --links=com-links.sh and a Wine prefix";
    ASSERT_TRUE(folder.ok());
  }

  TempFolder folder;
  ProgramProcess script;
};

TEST_F(ComLinks, APortLinkedToANewPairServesTheClientOnItsOtherEnd) {
  std::vector<uint8_t> picture(2500);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 7 + (i >> 8));
  folder.write("picture.gra", picture);

  std::string port = std::to_string(kComPort);
  std::string why;
  ASSERT_TRUE(script.start(gLinks, {"--com", port + "=pty", "--", "wine", gServer, "##" + port,
                                    drivePath(folder.hostPath())},
                           {}, folder.hostPath("script-output.txt"), &why))
      << why;
  std::string end;
  ASSERT_TRUE(PollUntil(kLinkLimitMs, [&] { return !(end = clientEnd(script, kComPort)).empty(); }))
      << "no client end printed:\n" << script.output();
  fs::path link = dosDevices() / ("com" + port);
  EXPECT_EQ(linkTarget(link).rfind("/dev/pts/", 0), 0u) << link;

  TestLine line(end);
  ASSERT_TRUE(line.ok()) << line.unavailableReason();
  // The first reply also says that the program is up: until then the
  // request waits in the line.
  ASSERT_TRUE(line.send(std::string_view("!D\x00\x00", 4)));
  ASSERT_EQ(line.receive(2, kStartLimitMs).size(), 2u) << script.output();
  SerialClient client(line, {});
  ClientLoad load = client.loadFile(8, "picture.gra");
  ASSERT_FALSE(load.failure) << "the load broke off with " << int(*load.failure);
  EXPECT_EQ(load.data(), picture);

  script.stop(kStopLimitMs);
  EXPECT_FALSE(fs::is_symlink(link)) << "the link outlived the program";
}

TEST_F(ComLinks, WithoutAChoiceComOneIsLinkedForTheCommandAlone) {
  fs::path com1 = dosDevices() / "com1";
  std::string before = linkTarget(com1);
  std::string why;
  ASSERT_TRUE(script.start(gLinks, {"--", "readlink", com1.string()}, {},
                           folder.hostPath("script-output.txt"), &why))
      << why;
  ASSERT_EQ(script.waitForExit(kLinkLimitMs), 0) << script.output();
  std::string output = script.output();
  // COM 1 reaches the first USB serial adapter, or a new pair.
  std::string seen = output.substr(output.rfind('\n', output.size() - 2) + 1);
  seen.pop_back();
  bool adapter = fs::exists("/dev/ttyUSB0") || fs::exists("/dev/ttyACM0");
  if (!adapter) {
    EXPECT_NE(output.find(std::string("COM1") + kClientEndText), std::string::npos) << output;
    EXPECT_EQ(seen.rfind("/dev/pts/", 0), 0u) << output;
  }
  EXPECT_EQ(linkTarget(com1), before) << "COM 1 is not as it was";
}

TEST_F(ComLinks, RefusesWhatIsNoSerialDevice) {
  const struct {
    const char *name;
    std::string request;
  } kCases[] = {
      {"no such device", "7=" + folder.hostPath("nothing").string()},
      {"a folder", "7=" + folder.hostPath().string()},
      {"port 0", "0=pty"},
      {"no device", "7"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    ProgramProcess refused;
    std::string why;
    ASSERT_TRUE(refused.start(gLinks, {"--com", c.request, "--", "true"}, {},
                              folder.hostPath("refused.txt"), &why))
        << why;
    EXPECT_EQ(refused.waitForExit(kLinkLimitMs), 2) << refused.output();
    EXPECT_FALSE(fs::is_symlink(dosDevices() / "com7"));
  }
}

} // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument.rfind("--server=", 0) == 0) gServer = argument.substr(9);
    if (argument.rfind("--links=", 0) == 0) gLinks = argument.substr(8);
  }
  return RUN_ALL_TESTS();
}
