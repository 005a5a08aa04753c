// main.cpp - the server program's entry.
#include "app/Startup.h"

#if VX_WINDOWS
#include "win/carbon/CarbonPrivate.h"

// The Win32 entry: the application shell records the instance, makes the
// common controls ready, reads the command line and calls main.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return VDRStartApplication(instance, kApplicationName, kApplicationIcon, nullptr);
}

// The C runtime calls main first, with the program's arguments; it hands
// over to the Win32 entry, whose application shell calls main again with
// none.
int main(int argc, char **) {
  if (argc > 0)
    return WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
  return TolvaneServerMain();
}
#else
int main() { return TolvaneServerMain(); }
#endif
