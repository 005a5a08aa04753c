// Toolbox.cpp - what the stand-in's Toolbox managers share: warnings and the reset of all of them.
#include "standin/StandinTest.h"

#include "standin/ToolboxPrivate.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace standin {

// A misuse is reported once per text, so a test that hammers a stale handle
// does not flood its output.
void Warn(const char *channel, const char *format, ...) {
  static std::set<std::string> said;
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::string line = std::string(channel) + ": " + text;
  if (said.insert(line).second)
    std::fprintf(stderr, "stand-in %s\n", line.c_str());
}

std::string FromPascal(ConstStr255Param s) {
  return s ? std::string(reinterpret_cast<const char *>(s + 1), s[0]) : std::string();
}

void ToPascal(const std::string &text, Str255 out) {
  size_t n = std::min<size_t>(text.size(), 255);
  out[0] = UInt8(n);
  std::memcpy(out + 1, text.data(), n);
}

} // namespace standin

// Windows go first: their disposal takes their controls and ports.
void StandinResetToolbox() {
  using namespace standin;
  ResetDrags();
  ResetQuartz();
  ResetATSUI();
  ResetWindows();
  ResetWindowEvents();
  ResetControls();
  ResetMenus();
  ResetPorts();
  ResetCursors();
  ResetScrap();
  ResetAppearance();
  ResetDialogs();
  ResetNavigation();
  ResetAppleEvents();
  ResetPrinting();
  ResetProcesses();
  ResetSound();
  ResetFonts();
  ResetScreens();
  StandinClearDrawLog();
}
