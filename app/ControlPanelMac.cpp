// ControlPanelMac.cpp - the Mac strip's port control: a popup of the ports
// found, whose entry is opened when chosen.
#include "app/ControlPanel.h"

#include "app/ServerWindow.h"
#include "framework/draw/VXControls.h"

void CreatePortControls(ServerContext *context) { BuildPortListPopup(context); }

void HandlePortControl(ServerContext *context) {
  ChoosePort(context, VXGetSelectedListItem(context->controlPanel, kItemPortPopup, 0));
}

void DrawStripDecoration(VXWindow *) {}
