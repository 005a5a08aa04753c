// Startup.h - the whole life of the server program: memory, signal frames
// and the framework are prepared, the served-directory list is read, the
// server window opened, the event loop run until the user quits, and the
// list written back.
//
// Lifecycle: started -> framework ready -> list loaded -> window open ->
// event loop -> windows destroyed (the serial port closed, the client's
// open files closed unwritten) -> list saved -> ended.
#pragma once

#include <cstdint>

inline constexpr char kApplicationName[] = "Tolvane Server";
inline constexpr int16_t kServerMenuBar = 1;
inline constexpr int16_t kApplicationIcon = 10;
inline constexpr uint32_t kGeneralPoolPageSize = 0x8000;
inline constexpr int kSignalFrames = 16;

/// Runs the server program; answers the process's exit status (0).
int TolvaneServerMain();
/// The platform's preparations before the framework starts (the Windows
/// program describes its frame window: title, icon and size).
void PreparePlatformStart();
/// The platform's additions once the framework is up (the Mac program over
/// the stand-in answers the automation's questions about its views).
void InstallPlatformHooks();
