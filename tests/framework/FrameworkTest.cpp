// FrameworkTest.cpp - the start-up's system checks, in both builds.
#include "framework/window/Framework.h"

#include <gtest/gtest.h>

namespace {

TEST(Framework, WindowsBefore98AndNT4DoNotStart) {
  constexpr uint32_t k9x = 1, kNT = 2;
  static const struct {
    const char *name;
    uint32_t platform, major, minor;
    bool supported;
  } kCases[] = {
      {"Windows 95", k9x, 4, 0, false},     {"Windows 98", k9x, 4, 10, true},
      {"Windows Me", k9x, 4, 90, true},     {"NT 3.51", kNT, 3, 51, false},
      {"NT 4.0", kNT, 4, 0, true},          {"Windows 10", kNT, 10, 0, true},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VXIsWindowsSupported(c.platform, c.major, c.minor), c.supported);
  }
}

} // namespace
