// PrintSession.h - the print session kept open while it is needed, print records made live for it and flattened back, and the printable page.
//
// Print session: closed (depth 0) -> open (depth 1 or more) [VXOpenPrinter]
// -> closed [the VXClosePrinter that brings the depth to 0]. A print record
// is flat (handles only) or live (objects in the open session, on the live
// list) [AnimatePrintRecord]; it becomes flat again [KillPrintRecord],
// and every record made live during a session is flat again, or at least
// released, when the session closes.
#pragma once

#include "foundation/VXTypes.h"

#include "carbon/Printing.h"

// A printing window's page format and print settings (an item of the live
// list, so its first word is the list link).
struct VXPrintRecord {
  VXPrintRecord *link;            // the live list's link
  Handle flatPageFormat;          // flattened page format, or null
  Handle flatPrintSettings;       // flattened print settings, or null
  PMPageFormat pageFormat;        // live page format, null while not live
  PMPrintSettings printSettings;  // live print settings, null while not live
  void *reserved;                 // 0
  uint8_t live;                   // the record is live in the open session
  uint8_t fontSubstituted;        // a font of the printed text had to be replaced
};

// The printable page (VXGetPrintingMetrics).
struct VXPrintMetrics {
  int32_t pageWidth;   // points, of the adjusted page rectangle
  int32_t pageHeight;
  int32_t hResolution; // dots per inch
  int32_t vResolution;
};

/// Opens the print session on the first call; every successful call raises
/// the depth. A failure leaves the depth as it was.
VXErrorCode VXOpenPrinter();
/// Lowers the depth; the call that brings it to 0 ends every live record
/// and releases the session. At depth 0 it does nothing and answers 0.
VXErrorCode VXClosePrinter();
/// Makes a record live in the open session (0 when it already is).
VXErrorCode AnimatePrintRecord(VXPrintRecord *record);
/// Flattens a live record and releases its live objects; a failure to
/// flatten keeps it live with its data.
VXErrorCode KillPrintRecord(VXPrintRecord *record);
/// Fills metrics with the record's printable page and resolution and
/// answers 1; 0 (metrics all 0) on failure.
uint8_t VXGetPrintingMetrics(VXPrintRecord *record, VXPrintMetrics *metrics);

/// The open print session, null while closed: printing windows begin and
/// end their documents in it.
PMPrintSession VXGetPrintSession();
/// The open depth (for tests and the printing windows).
int16_t VXPrintOpenDepth();

/// Windows program: ends the print job of a printing window's port when
/// the window goes. A port that is not printing answers 3003 and is left
/// alone; a printing one answers 3003 without a device context, else 0 or
/// EndDoc's failure (GetLastError), and is disposed either way.
VXErrorCode ClosePrinterPort(CGrafPtr port);
inline constexpr VXErrorCode kVXErrNotPrinting = 3003;
