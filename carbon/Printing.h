// Printing.h - the Carbon Printing Manager: print sessions, page formats and print settings.
//
// Objects are reference counted (PMRetain, PMRelease). A page format and a
// print settings object are made empty, given a session's defaults, and may
// be flattened into Memory Manager handles (carbon/MacMemory.h) and made
// again from them. The stand-in's printer is a letter page (612 x 792
// points at 72 dpi) whose printable area is inset by 18 points at the sides
// and 36 at the top and bottom; tests may take it away
// (standin/StandinTest.h), and a session then fails with kPMNoDefaultPrinter.
#pragma once

#include "carbon/QuickDraw.h"

typedef struct OpaquePMPrintSession *PMPrintSession;
typedef struct OpaquePMPageFormat *PMPageFormat;
typedef struct OpaquePMPrintSettings *PMPrintSettings;
typedef const void *PMObject;

struct PMRect {
  double top;    // points
  double left;
  double bottom;
  double right;
};
struct PMResolution {
  double hRes;   // dots per inch
  double vRes;
};

inline constexpr OSStatus kPMNoError = 0;
inline constexpr OSStatus kPMGeneralError = -30870;
inline constexpr OSStatus kPMOutOfScope = -30871;
inline constexpr OSStatus kPMInvalidParameter = -50;
inline constexpr OSStatus kPMNoDefaultPrinter = -30872;
inline constexpr OSStatus kPMNotImplemented = -30873;
inline constexpr OSStatus kPMInvalidPrintSettings = -30875;
inline constexpr OSStatus kPMInvalidPageFormat = -30876;
inline constexpr OSStatus kPMInvalidPrintSession = -30879;

OSStatus PMCreateSession(PMPrintSession *printSession);
OSStatus PMRetain(PMObject object);
/// Drops a reference; the last frees the object.
OSStatus PMRelease(PMObject object);

OSStatus PMCreatePageFormat(PMPageFormat *pageFormat);
OSStatus PMSessionDefaultPageFormat(PMPrintSession printSession, PMPageFormat pageFormat);
OSStatus PMCreatePrintSettings(PMPrintSettings *printSettings);
OSStatus PMSessionDefaultPrintSettings(PMPrintSession printSession, PMPrintSettings printSettings);

/// A new handle holding the object; kPMInvalidPageFormat (settings) for an
/// object that was never given defaults.
OSStatus PMFlattenPageFormat(PMPageFormat pageFormat, Handle *flatFormat);
OSStatus PMUnflattenPageFormat(Handle flatFormat, PMPageFormat *pageFormat);
OSStatus PMFlattenPrintSettings(PMPrintSettings printSettings, Handle *flatSettings);
OSStatus PMUnflattenPrintSettings(Handle flatSettings, PMPrintSettings *printSettings);

/// The printable area in page coordinates (points).
OSStatus PMGetAdjustedPageRect(PMPageFormat pageFormat, PMRect *pageRect);
OSStatus PMGetAdjustedPaperRect(PMPageFormat pageFormat, PMRect *paperRect);
OSStatus PMGetResolution(PMPageFormat pageFormat, PMResolution *res);

OSStatus PMSessionBeginDocument(PMPrintSession printSession, PMPrintSettings printSettings,
                                PMPageFormat pageFormat);
/// kPMOutOfScope when no document is open.
OSStatus PMSessionEndDocument(PMPrintSession printSession);
OSStatus PMSessionBeginPage(PMPrintSession printSession, PMPageFormat pageFormat,
                            const PMRect *pageFrame);
OSStatus PMSessionEndPage(PMPrintSession printSession);
/// The error of the session's last call.
OSStatus PMSessionError(PMPrintSession printSession);
