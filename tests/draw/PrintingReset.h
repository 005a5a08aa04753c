// PrintingReset.h - printing tests: every print session a test left open closed, and the flattened objects of its print record freed.
#pragma once

#include "framework/draw/PrintSession.h"

#include "carbon/MacMemory.h"

#include <initializer_list>

/// Closes the printer as often as it was opened and disposes of the
/// record's flattened page format and print settings.
inline void ResetPrinting(const VXPrintRecord &record) {
  while (VXPrintOpenDepth() > 0)
    (void)VXClosePrinter();
  for (Handle h : {record.flatPageFormat, record.flatPrintSettings})
    if (h)
      DisposeHandle(h);
}
