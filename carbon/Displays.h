// Displays.h - the Display Manager: walking the screens.
#pragma once

#include "carbon/QuickDraw.h"

/// The first screen device (the main screen first), and the next one;
/// with activeOnly only screens in use.
GDHandle DMGetFirstScreenDevice(Boolean activeOnly);
GDHandle DMGetNextScreenDevice(GDHandle theDevice, Boolean activeOnly);
