// ListViewPrivate.h - what the list view's two halves share: the hook call, the selection notification, the keys and commands, and the cell editor's placement.
//
// ListView.cpp holds the record, items, selection, scrolling, drawing and
// the mouse; ListViewKeys.cpp the keyboard, type-select and cell editing.
#pragma once

#include "framework/draw/ListView.h"

/// Calls the hook with the list's window current and its main view
/// selected; fills the fields every call carries.
int32_t ListViewCallHook(ListView *list, int16_t message, ListViewHookRecord *record);
void ListViewSendSelectionNotification(ListView *list, bool doubleClick);
bool ListViewHandleKey(ListView *list, VXEvent *event);
uint8_t ListViewHandleCommand(ListView *list, VXEvent *event);

/// Creates the cell editor and its caret timer (editable lists); false
/// when memory runs out.
bool ListViewCreateEditor(ListView *list);
/// Frees the cell editor and kills its caret timer.
void ListViewDisposeEditor(ListView *list);
/// Sets the editor's rects from the hook (message 8): the edit cell's
/// rect, or out of view when its row is not shown or no cell is edited.
void ListViewPlaceEditor(ListView *list);
/// Draws (black) or erases (white) the frame around the cell editor.
void ListViewDrawEditFrame(ListView *list, bool draw);
/// The list's window made current with its main view selected; answers
/// the window that was current.
VXWindow *ListViewFocus(ListView *list);
