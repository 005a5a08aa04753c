// ErrorReportMac.cpp - the Mac program's message alert: a standard note alert with one OK button.
#include "framework/draw/ErrorReport.h"

#include "framework/window/Framework.h"

#include "foundation/Strings.h"

#include "carbon/Cursors.h"
#include "carbon/Dialogs.h"


VXErrorCode VXDisplayMessage(const char *text) {
  if (!_vx.scratchPort)
    return noErr; // too early: nothing can be drawn yet
  Cursor arrow;
  SetCursor(GetQDGlobalsArrow(&arrow));
  Str255 message;
  StrCpyC2P(message, text);
  SInt16 item = 0;
  return StandardAlert(kAlertNoteAlert, message, nullptr, nullptr, &item);
}
