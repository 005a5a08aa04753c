// ServerContextTest.cpp - the engine's calls out to its host: log texts
// within their limit.
#include "server/ServerContext.h"

#include "tests/support/RecordingHost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how LogOut formats a text and hands it to its host, with RecordingHost collecting what
// arrives. A text over kMaxLogTextLength is cut to exactly that length but keeps a closing line
// end, and a text that just fits passes unchanged.
TEST(LogOut, CutsALongTextButNeverItsLineEnd) {
  const std::string lineEnd = kLineEnd;
  const std::string longName(300, 'n');
  static const struct {
    const char *name;
    const char *format;
    bool endsLine;
  } kCases[] = {
      {"a line", "Set Current Directory: \"%s\"" VX_LINE_END, true},
      {"the start of a line", "Open \"%s\" for Loading", false},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    ServerEngine engine;
    RecordingHost host(&engine);
    LogOut(&engine, c.format, longName.c_str());
    LogOut(&engine, "next" VX_LINE_END);
    ASSERT_EQ(host.logTexts.size(), 2u);
    const std::string &text = host.logTexts[0];
    EXPECT_EQ(text.size(), size_t(kMaxLogTextLength));
    EXPECT_EQ(text.ends_with(lineEnd), c.endsLine) << text;
    EXPECT_EQ(text.substr(0, 5), std::string(c.format).substr(0, 5));
    EXPECT_NE(text.find("nnnn"), std::string::npos);
  }
}

TEST(LogOut, KeepsATextWithinTheLimitAsItIs) {
  ServerEngine engine;
  RecordingHost host(&engine);
  // The two quotes and the line end bring the formatted text to exactly the limit; sizeof counts
  // the terminating zero, hence the minus one.
  std::string name(kMaxLogTextLength - 2 - int(sizeof kLineEnd - 1), 'x');
  LogOut(&engine, "\"%s\"" VX_LINE_END, name.c_str());
  // An empty text does not reach the host, so the count below stays at one.
  LogOut(&engine, "%s", "");
  ASSERT_EQ(host.logTexts.size(), 1u);
  EXPECT_EQ(host.logTexts[0], "\"" + name + "\"" + kLineEnd);
}

} // namespace
