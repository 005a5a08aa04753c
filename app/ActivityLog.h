// ActivityLog.h - the two texts kept for the user: the activity log, which
// shows what the engine does while the Activity view is on screen, and the
// printer text, every character the client printed during the window's
// life, shown in the Printer view, saved as a text file or copied.
//
// Rules of the activity log:
//  - a log text has at most 255 characters (the engine cuts longer ones,
//    keeping the line end their format ends in);
//  - only while the Activity view is shown is anything kept: the log starts
//    empty each time the view is opened;
//  - a text with a line end (CR) is drawn and revealed at once; a text
//    without one waits for the text that completes its line;
//  - whenever a line completes beyond 500 lines, the oldest 50 are dropped.
// Rules of the printer text:
//  - every CR the client prints becomes CR LF; a CR is held back (the
//    pending CR) until the next character, so that the client's own CR LF
//    gives one line end;
//  - characters 0-8 and 0x80-0xFF are dropped, a lone LF is kept;
//  - the Printer view scrolls to its end about a second after the last
//    character (the reveal countdown of the poll timer).
#pragma once

#include "foundation/VXTypes.h"
#include "server/ServerContext.h"

#include <cstdint>

struct ServerContext;

inline constexpr int32_t kLogMaxLines = 500;  // lines beyond which the oldest are dropped
inline constexpr int32_t kLogDropLines = 50;  // lines dropped at once
inline constexpr int16_t kPrinterRevealTicks = 10; // polls before the printer view shows its end
inline constexpr char kPrinterFileName[] = "Printer.txt";

/// The procedures through which the engine reaches the application.
extern const ServerHostProcs gServerHostProcs;

/// Formats a text (at most 255 characters kept) and appends it to the
/// activity log.
void LogOut(ServerContext *context, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
/// Appends an already formatted text to the activity log.
void AppendActivityText(ServerContext *context, const char *text);
/// Captures one character the client printed.
void RecordPrinterChar(ServerContext *context, int8_t ch);
/// Asks for a file and writes the printer text into it (Printer view only);
/// a failure is shown in an alert.
void SavePrintData(ServerContext *context);
/// Puts the printer text on the clipboard as 'TEXT'.
void CopyPrintDataToClip(ServerContext *context);
