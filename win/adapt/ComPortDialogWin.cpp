// ComPortDialogWin.cpp - the COM-port dialog: the list shows "No
// Connection" and each COM port found (its number as the entry's data), or
// the disabled "No Ports Found"; choosing an entry puts its number into the
// field, a double click chooses it at once, and the field keeps a number
// from 0 to 255.
#include "app/ComPortDialog.h"

#include "app/ControlPanel.h"
#include "foundation/Serial.h"
#include "framework/draw/DialogTemplates.h"
#include "framework/draw/VXControls.h"

#include <cctype>
#include <cstring>

namespace {

constexpr uint16_t kCentredThirdDown = 2;
constexpr uint32_t kListOptions = 0x1880; // keeps the selection on a click on no item
constexpr uint8_t kUnsigned = 0;

uint16_t *numberOf(VXWindow *window) { return static_cast<uint16_t *>(window->userData); }

void fillPortList(VXWindow *dialog, uint16_t current) {
  (void)VXSetListBoxOptions(dialog, kComPortItemList, kListOptions);
  const int16_t count = CountSerialPorts();
  if (count <= 0) {
    VXAddListItem(dialog, kComPortItemList, kNoPortsItem, -1);
    VXSetItemEnabled(dialog, kComPortItemList, 0);
    return;
  }
  VXAddListItem(dialog, kComPortItemList, kNoConnectionItem, -1);
  VXSelectListItem(dialog, kComPortItemList, 0, 1);
  int16_t entry = 0;
  for (int16_t i = 0; i < count; ++i) {
    char text[kSerialPortNameSize];
    if (!GetSerialPortName(i, text))
      continue;
    const uint16_t number = ParseComPortNumber(text);
    if (number == 0)
      continue;
    VXAddListItem(dialog, kComPortItemList, text, -1);
    VXSetListItemData(dialog, kComPortItemList, ++entry, number);
    if (number == current)
      VXSelectListItem(dialog, kComPortItemList, entry, 1);
  }
}

} // namespace

uint16_t ParseComPortNumber(const char *text) {
  if (!text || strncasecmp(text, "COM", 3) != 0)
    return 0;
  uint32_t number = 0;
  for (const char *p = text + 3; std::isdigit(static_cast<unsigned char>(*p)) && number <= 0xFFFF; ++p)
    number = number * 10 + uint32_t(*p - '0');
  return number <= 0xFFFF ? uint16_t(number) : 0;
}

uint16_t AskComPortNumber(uint16_t current) {
  uint16_t number = current;
  VXDoModalDialog(kComPortDialogTemplate, kCentredThirdDown, ComPortDialogHandler, &number);
  return number;
}

uint8_t ComPortDialogHandler(VXWindow *window, VXEvent *event) {
  uint16_t *number = numberOf(window);
  if (!number)
    return 0;
  switch (event->kind) {
  case kVXEventCreate:
    fillPortList(window, *number);
    VXSetItemNumber(window, kComPortItemNumber, *number);
    return 0;
  case kVXEventControl:
    if (event->control.item == kComPortItemList) {
      const int16_t entry = VXGetSelectedListItem(window, kComPortItemList, 0);
      if (entry >= 0) {
        VXSetItemNumber(window, kComPortItemNumber, int32_t(VXGetListItemData(window, kComPortItemList, entry)));
        VXSelectItemText(window, kComPortItemNumber, 0, 32767);
        if (event->control.data[0]) // a double click chooses the entry
          (void)VXEndDialog(window, kComPortItemOK);
      }
      return 1;
    }
    if (event->control.item == kComPortItemNumber) {
      (void)VXValidateNumberItem(window, kComPortItemNumber, 0, kHighestComPort, kUnsigned);
      return 1;
    }
    return 0;
  case kVXEventEndDialog:
    if (event->endDialog.item == kComPortItemOK)
      *number = uint16_t(VXGetItemNumber(window, kComPortItemNumber));
    return 0;
  default:
    return 0;
  }
}
