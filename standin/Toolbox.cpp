// Toolbox.cpp - what the stand-in's Toolbox managers share: warnings and the reset of all of them.
#include "standin/StandinTest.h"

#include "standin/ToolboxPrivate.h"

#include <cstdarg>
#include <cstdio>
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

} // namespace standin

// Windows go first: their disposal takes their controls and ports.
void StandinResetToolbox() {
  using namespace standin;
  ResetDrags();
  ResetQuartz();
  ResetATSUI();
  ResetWindows();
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
