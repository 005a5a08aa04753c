// ErrorReport.h - showing a status code, or any text, to the user in an alert.
#pragma once

#include "foundation/VXTypes.h"

#include <cstddef>

/// Bytes of the message of an error report, terminator included.
inline constexpr size_t kVXErrorMessageSize = 300;

/// The message VXErrorReport shows for code: "Error:  " and the code's text,
/// or "Error:  #n" for a code without one (n the code itself for negative
/// codes, its low 25 bits for the framework's codes). Empty for success and
/// for the cancelled status, which are never reported. Answers message.
char *VXErrorMessage(VXErrorCode code, char *message);
/// Shows code's message in a note alert: the alert's status, or 0 without
/// showing anything for success and the cancelled status.
VXErrorCode VXErrorReport(VXErrorCode code);
/// Shows text in a note alert with one OK button and returns when the user
/// closes it: the alert's status, or 0 (nothing shown) while the
/// framework's drawing is not set up yet.
VXErrorCode VXDisplayMessage(const char *text);
