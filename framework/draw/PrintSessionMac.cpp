// PrintSessionMac.cpp - the Mac program's print session and print records over the Carbon Printing Manager.
#include "framework/draw/PrintSession.h"

#include "foundation/Lists.h"
#include "foundation/Memory.h"

#include "carbon/MacMemory.h"

#include <cstring>

namespace {

// Keeps one print session open for nested callers and turns print records from flattened handles
// into live objects and back. VXOpenPrinter and VXClosePrinter count their calls.
// AnimatePrintRecord needs the session open and puts the record on the live list; KillPrintRecord
// stores its state in new handles and takes it off. The close that reaches depth 0 empties that
// list before it releases the session.
PMPrintSession gSession = nullptr;
int16_t gPrintOpenDepth = 0;
LinkedList *gLivePrintList = nullptr; // the live records, newest first

void release(PMObject &object, OSStatus &first) {
  if (!object)
    return;
  OSStatus err = PMRelease(object);
  // A later failure does not replace an earlier one.
  if (first == noErr)
    first = err;
  // Cleared even when the release failed, so the object is not released twice.
  object = nullptr;
}

// Releases a record's live objects (the first failure into first) and
// takes it off the live list without flattening them (its flattened
// handles stay as they were).
void dropLive(VXPrintRecord *record, OSStatus &first) {
  // release clears only these copies, so the record's own fields are set to null separately below.
  PMObject format = record->pageFormat, settings = record->printSettings;
  release(format, first);
  release(settings, first);
  record->pageFormat = nullptr;
  record->printSettings = nullptr;
  record->live = 0;
  (void)LLRemoveOrFree(gLivePrintList, record, nullptr, false);
}

VXErrorCode releaseSession() {
  OSStatus err = PMRelease(gSession);
  // Forgotten even on failure, so the next VXOpenPrinter creates a new session.
  gSession = nullptr;
  return err;
}

} // namespace

int16_t VXPrintOpenDepth() { return gPrintOpenDepth; }

PMPrintSession VXGetPrintSession() { return gSession; }

VXErrorCode VXOpenPrinter() {
  if (gPrintOpenDepth == 0 && !gSession) {
    PMPrintSession session = nullptr;
    // A failed open returns before the depth is raised, so it must not be paired with a close.
    if (OSStatus err = PMCreateSession(&session); err != noErr)
      return err;
    gSession = session;
  }
  ++gPrintOpenDepth;
  return noErr;
}

// A record that cannot be flattened must not stay live over a released
// session: every live record is released and taken off the list first, and
// the error is answered.
VXErrorCode VXClosePrinter() {
  if (gPrintOpenDepth == 0)
    return noErr;
  // After two opens, the first close goes from 2 to 1 and stops here; the second reaches 0 and
  // goes on.
  if (--gPrintOpenDepth > 0)
    return noErr;
  while (gLivePrintList && gLivePrintList->head) {
    auto *record = static_cast<VXPrintRecord *>(gLivePrintList->head);
    // The error can also come from a failed release after the record was flattened. In both cases
    // the records still listed are dropped unflattened and keep their older handles.
    if (VXErrorCode err = KillPrintRecord(record); err != noErr) {
      OSStatus ignored = noErr; // the first failure is reported
      while (gLivePrintList->head)
        dropLive(static_cast<VXPrintRecord *>(gLivePrintList->head), ignored);
      (void)releaseSession();
      return err;
    }
  }
  return releaseSession();
}

VXErrorCode AnimatePrintRecord(VXPrintRecord *record) {
  if (record->live)
    return noErr;
  if (!gSession)
    return kPMInvalidPrintSession;
  // The list is made on first use and kept for later sessions.
  if (!gLivePrintList && !(gLivePrintList = LLCreate(nullptr, sizeof(VXPrintRecord), 0)))
    return kStatusNoMemory;
  PMPageFormat format = nullptr;
  PMPrintSettings settings = nullptr;
  // Flattened data is restored when the record has it; otherwise a new object is filled with the
  // session's defaults. The settings below follow the same rule.
  OSStatus err = record->flatPageFormat ? PMUnflattenPageFormat(record->flatPageFormat, &format)
                                        : PMCreatePageFormat(&format);
  if (err == noErr && !record->flatPageFormat)
    err = PMSessionDefaultPageFormat(gSession, format);
  if (err == noErr) {
    err = record->flatPrintSettings
              ? PMUnflattenPrintSettings(record->flatPrintSettings, &settings)
              : PMCreatePrintSettings(&settings);
    if (err == noErr && !record->flatPrintSettings)
      err = PMSessionDefaultPrintSettings(gSession, settings);
  }
  if (err != noErr) {
    OSStatus ignored = noErr;
    // Either object may still be null here, which release skips.
    PMObject f = format, s = settings;
    release(f, ignored);
    release(s, ignored);
    record->pageFormat = nullptr;
    record->printSettings = nullptr;
    return err;
  }
  record->pageFormat = format;
  record->printSettings = settings;
  // Set only once both objects exist, so a live record has both.
  record->live = 1;
  LLPush(gLivePrintList, record);
  return noErr;
}

VXErrorCode KillPrintRecord(VXPrintRecord *record) {
  if (!record->live)
    return noErr;
  // Both parts go into new handles before the old ones are disposed of, so a failure at either
  // leaves the earlier data in place.
  Handle flatFormat = nullptr, flatSettings = nullptr;
  OSStatus err = PMFlattenPageFormat(record->pageFormat, &flatFormat);
  if (err == noErr)
    err = PMFlattenPrintSettings(record->printSettings, &flatSettings);
  if (err != noErr) {
    if (flatFormat)
      DisposeHandle(flatFormat);
    if (flatSettings)
      DisposeHandle(flatSettings);
    return err;
  }
  if (record->flatPageFormat)
    DisposeHandle(record->flatPageFormat);
  if (record->flatPrintSettings)
    DisposeHandle(record->flatPrintSettings);
  record->flatPageFormat = flatFormat;
  record->flatPrintSettings = flatSettings;
  // The new handles are already stored, so an error from here on means a release failed, not that
  // data was lost; the record is no longer live.
  OSStatus first = noErr;
  dropLive(record, first);
  return first;
}

uint8_t VXGetPrintingMetrics(VXPrintRecord *record, VXPrintMetrics *metrics) {
  std::memset(metrics, 0, sizeof *metrics);
  if (VXOpenPrinter() != noErr)
    return 0;
  if (AnimatePrintRecord(record) != noErr) {
    (void)VXClosePrinter();
    // The close above balances this call's own open and leaves an outer caller's session alone.
    return 0;
  }
  PMRect page;
  PMResolution resolution;
  bool ok = PMGetAdjustedPageRect(record->pageFormat, &page) == noErr &&
            PMGetResolution(record->pageFormat, &resolution) == noErr;
  if (ok) {
    // Fractions are cut off: a width of 559.5 points becomes 559.
    metrics->pageWidth = int32_t(page.right - page.left);
    metrics->pageHeight = int32_t(page.bottom - page.top);
    metrics->hResolution = int32_t(resolution.hRes);
    metrics->vResolution = int32_t(resolution.vRes);
  }
  (void)VXClosePrinter();
  // If this call opened the session, the close has also tried to flatten the record, which can
  // replace its handles; inside an outer session the record stays live.
  return ok ? 1 : 0;
}
