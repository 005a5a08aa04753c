// DialogTemplatesPrivate.h - what the two programs' template loaders share: the 'XDlg' layout's sizes, bounded reading of its fields and strings, the checked walk of its items, and the placing and running of dialogs.
//
// Every routine here reads an 'XDlg' in native order (the Mac program flips
// its big-endian resource first; the Windows program's little-endian one is
// native as stored) and never past the end it is given.
#pragma once

#include "framework/draw/DialogTemplates.h"

#include <cstddef>
#include <cstdint>

inline constexpr int kXDlgHeaderBytes = 12;     // rect, count, flags
inline constexpr int kXDlgItemHeaderBytes = 14; // rect, procID, item id, item flags
inline constexpr uint16_t kProcIdFamilyMask = 0x7FF0;
inline constexpr uint16_t kProcIdFamilyBevel = 0x20;
inline constexpr uint16_t kProcIdFamilyIcon = 0x140;
inline constexpr uint8_t kAnyWindowClass = 8; // VXGetNextVisibleWindow: windows of every class

inline bool IsTabsProcID(uint16_t procID) { return procID >= 128 && procID <= 143; }

/// A 16-bit field of native-order template data.
int16_t TemplateField16(const uint8_t *p);
/// The end of an even-padded string at p (text, a zero, padding to even
/// length), or null when no zero lies before end.
const uint8_t *SkipTemplateString(const uint8_t *p, const uint8_t *end);
/// A zero-filled template record with no item read yet, or null.
VXDialogTemplate *NewDialogTemplate();
/// The template of a native-order 'XDlg' held in data (a handle the
/// template takes over, or frees when the data are damaged), or null.
VXDialogTemplate *MakeXDlgTemplate(Handle data);
/// Reads the item at the template's offset and moves past it; 0 when the
/// data end first.
uint8_t ParseXDlgItem(VXDialogTemplate *dialog, VXDialogItem *item);
/// Places rect in area by the placement code's thirds rule (1 top, 2 a
/// third down, 4 two thirds down, else centred; centred across).
void PlaceDialogRect(uint8_t code, const Rect *area, Rect *rect);
/// Runs the window's nested modal loop and notes its end.
void RunModalLoop(VXWindow *window);
/// Whether the window is a modal dialog: a framework dialog of style 2 or
/// 3, or a movable modal Carbon window.
uint8_t IsModalDialogWindow(WindowRef window);
/// Gives the window the template's font as its control style (none when
/// the template has no font).
void SetControlStyleFromTemplate(VXWindow *window, const VXDialogTemplate *dialog);

#if defined(_WIN32)
/// The Windows program's template of 'XDLG' data held in data (taken over
/// as MakeXDlgTemplate takes it), its rectangle scaled unless the template
/// has kDialogNoScaling; null when damaged.
VXDialogTemplate *MakeXDLGTemplate(Handle data);
#endif
