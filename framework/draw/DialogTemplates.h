// DialogTemplates.h - dialog templates: the framework's 'XDlg' resource parsed into dialog items for the control layer, and the services of modal dialogs.
#pragma once

#include "carbon/Controls.h"

#include <cstdint>

// One parsed template item.
struct VXDialogItem {
  uint16_t procID;               // control definition
  int16_t minimum;
  int16_t maximum;
  int16_t value;                 // icons and pictures: the resource id
  Rect rect;                     // dialog coordinates
  int32_t refCon;
  ControlFontStyleRec fontStyle; // flags 0: none
  int16_t itemId;
  char text[256];                // NUL-terminated; tab labels joined with "|"
};
