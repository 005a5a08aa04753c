// ServerContext.h - the file server engine's part of the server context and
// the procedures through which the engine reaches its host.
//
// The engine keeps its state in a ServerEngine record: the serial port, the
// printer-save flag, the served directories and the 16 FCBs. The host (the
// server application, or a test) owns the record, zero-fills it, and
// supplies three procedures in a ServerHostProcs table:
//  - logText: append a text of at most 255 characters to the activity log;
//  - recordPrinterChar: take one character that the client printed;
//  - invalDirectoryList: redraw the served-directory list.
// A table rather than functions the host links lets the engine run under any
// host, several in one program (the application and the test tools), and a
// host that leaves a slot null simply does without it. The engine relies on
// no result or effect of them, and none of them touches the serial line or
// the FCBs. The engine calls them only through LogOut, RecordPrinterChar and
// InvalDirectoryList below.
#pragma once

#include "foundation/VXTypes.h"
#include "server/FCB.h"
#include "server/ServerPort.h"

#include <cstdarg>

struct DirPathList;

// Line end of log lines and of BASIC program text: CR in the Mac program,
// CR LF in the Windows program. The macro lets a log format end in it.
#if VX_WINDOWS
#define VX_LINE_END "\r\n"
#else
#define VX_LINE_END "\r"
#endif
inline constexpr char kLineEnd[] = VX_LINE_END;

inline constexpr int32_t kMaxLogTextLength = 255; // characters of one formatted log text

struct ServerHostProcs {
  void (*logText)(void *hostData, const char *text);    // appends text to the activity log
  void (*recordPrinterChar)(void *hostData, int8_t ch); // one printed character
  void (*invalDirectoryList)(void *hostData);           // redraws the served-directory list
};

// The listing of "D" and "F" being handed out: its names sorted ignoring
// case, no two equal ignoring case. Zero-filled it is no listing.
struct DirListing {
  Handle text;        // the names, each ended by a NUL, in the order they came; null = none
  int32_t textUsed;   // bytes of text in use (the handle grows ahead of them)
  Handle order;       // int32 offsets into text: the names in listing order
  int32_t count;      // names in order
  int32_t index;      // the name "$" sends next
};

struct ServerEngine {
  ServerPort port;              // the open serial port and its read-ahead; ref 0 when none
  const ServerHostProcs *host;  // the host's procedures; null = none
  void *hostData;               // passed to every host procedure
  uint8_t printerSaveFlag;      // set while the host saves the printer text: "P" is ignored
  DirPathList *directories;     // the served directories; owned by the host
  FCB fcbs[kFCBCount];          // file numbers 0-15
  DirListing listing;           // the listing "$" hands out; freed by DisposeDirItems
  VXErrorCode lastPortError;    // the serial error the request loop logged last; 0 once the line works
  bool lastErrorInReply;        // lastPortError came from writing a reply
};

/// Clears the record and sets the host's procedures and the directory list.
void InitServerEngine(ServerEngine *engine, const ServerHostProcs *host, void *hostData,
                      DirPathList *directories);

/// Formats a text of at most 255 characters and hands it to the host's log.
/// A longer text is cut there; when its format ends in the line end, the
/// cut text still ends in it. An empty or null format logs nothing.
void LogOut(ServerEngine *engine, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
/// LogOut with the format's arguments in a va_list.
void LogOutV(ServerEngine *engine, const char *format, va_list args);
/// Hands one printed character to the host.
void RecordPrinterChar(ServerEngine *engine, int8_t ch);
/// Asks the host to redraw the served-directory list.
void InvalDirectoryList(ServerEngine *engine);
