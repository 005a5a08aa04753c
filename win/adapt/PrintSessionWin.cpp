// PrintSessionWin.cpp - the Windows program's printing: it opens no print session of its own (the server never prints), and ends the print job of a printing port.
#include "framework/draw/PrintSession.h"

#include "win/carbon/CarbonPrivate.h"

#include <cstring>

// The Windows program has no print session: nothing opens one, and the
// records stay flat.
VXErrorCode VXOpenPrinter() { return kVXErrUnimplemented; }

VXErrorCode VXClosePrinter() { return noErr; }

VXErrorCode AnimatePrintRecord(VXPrintRecord *) { return kVXErrUnimplemented; }

VXErrorCode KillPrintRecord(VXPrintRecord *record) {
  if (record)
    record->live = 0;
  return noErr;
}

uint8_t VXGetPrintingMetrics(VXPrintRecord *, VXPrintMetrics *metrics) {
  if (metrics)
    std::memset(metrics, 0, sizeof *metrics);
  return 0;
}

PMPrintSession VXGetPrintSession() { return nullptr; }

int16_t VXPrintOpenDepth() { return 0; }

// ClosePrinterPort: the port's document ends with EndDoc on its own
// device context; a printing port is disposed whether or not it has one
// and whether or not EndDoc succeeds.
VXErrorCode ClosePrinterPort(CGrafPtr port) {
  VDRPort *p = port ? VDRPortOf(port) : nullptr;
  if (!p || p->kind != kVDRPortPrinter)
    return kVXErrNotPrinting;
  VXErrorCode result = kVXErrNotPrinting;
  if (p->hdc)
    result = EndDoc(p->hdc) > 0 ? noErr : VXErrorCode(GetLastError());
  DisposePort(port);
  return result;
}
