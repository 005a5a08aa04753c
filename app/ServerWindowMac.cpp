// ServerWindowMac.cpp - the Mac server window is a window of its own, with
// no frame around it.
#include "app/ServerWindow.h"

void PrepareServerWindowFrame() {}

void ShowServerWindowFrame(VXWindow *) {}
