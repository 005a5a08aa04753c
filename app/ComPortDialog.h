// ComPortDialog.h - the Windows program's choice of the serial port: a
// modal dialog ('XDLG' 1002) with the list of COM ports and their friendly
// names, "No Connection" first, and a number field that also takes a port
// number typed by hand (0 to 255; 0 is no connection).
#pragma once

#include "framework/window/VXEvents.h"

#include <cstdint>

inline constexpr int16_t kComPortDialogTemplate = 1002;
// Items of the dialog.
enum : uint16_t {
  kComPortItemOK = 1,
  kComPortItemCancel = 2,
  kComPortItemList = 3,
  kComPortItemNumber = 4,
};
inline constexpr int32_t kHighestComPort = 255;

/// Runs the dialog with the current COM number (0: no connection); answers
/// the chosen number, or the current one after Cancel.
uint16_t AskComPortNumber(uint16_t current);
/// The dialog's event handler; its user data is the uint16_t number.
uint8_t ComPortDialogHandler(VXWindow *window, VXEvent *event);
/// The port number of a port text "COM%d:  name": the decimal digits after
/// "COM" up to the colon; 0 when there are none.
uint16_t ParseComPortNumber(const char *text);
