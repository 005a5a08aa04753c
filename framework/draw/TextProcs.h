// TextProcs.h - the text procedures of the drawing table: text at the window's scales, rotated and mirrored text, and the picture comments of rotated text.
#pragma once

#include "foundation/VXTypes.h"

/// degrees brought into 0..359.
int16_t NormalizeRotationDegrees(int16_t degrees);
