// ToolTips.h - tooltips: short texts shown in a floating window after the mouse has rested over a control or a pad rectangle of a view.
//
// Each view keeps its tools in a tooltip table (the view record's tooltips
// handle); one tooltip window serves the program and at most one tooltip is
// active. States: idle (no active table); armed (an active tool, the show
// timer running, the table's armed flag set) [a hit while idle, CXEnterToolTipCursorMsg];
// shown (an active tool, the window visible, the flag clear) [ServiceToolTipTimer,
// CXShowToolTip]; back to idle when the mouse leaves the tool or moves over
// the tip, or the table or the control goes away [CXExitToolTipCursorMsg,
// CXCloseToolTip, CXRemoveViewControlToolTip, CXDestroyViewsToolTips].
#pragma once

#include "framework/draw/ControlWrappers.h"

#include "carbon/CarbonEvents.h"

#include <cstdint>

struct ToolTipTableRec;
typedef ToolTipTableRec **ToolTipTable;

/// hook(table, tool index, code, out): 0x10000 when it supplied what the
/// code asks (codes below; placement answers a kToolTipPlace... value).
typedef uint32_t (*ToolTipHook)(ToolTipTable table, int16_t index, int16_t code, void *out);

// The table's header; the tools follow it.
struct ToolTipTableRec {
  View view;          // the view it belongs to
  ToolTipHook hook;   // null: none
  void *reserved;     // null
  double delay;       // seconds before the tip shows (0.5)
  int16_t family;     // font family (1: the application font)
  int16_t size;       // points (9)
  uint8_t face;       // style bits
  uint8_t armed;      // the show timer runs for this table
  int16_t count;      // tools
};

// One tool: 12 bytes of header, then its text, NUL-terminated and padded to
// an even length. The header is read and written field by field.
inline constexpr int32_t kToolHeaderBytes = 12;
inline constexpr int32_t kToolTextLimit = 255; // characters kept of a tool's text
inline constexpr uint8_t kToolControl = 1;      // a control tool; any other kind is a rectangle tool
inline constexpr uint8_t kToolMainPane = 255;   // the view number of the main pane (-1)
inline constexpr int16_t kVXAnyPane = -2;       // CXHitTestToolTip: a tool of any pane
/// The Mac program's help window has a 1-pixel black frame; the Windows
/// program's tip window draws none.
inline constexpr bool kToolTipFramed = !VX_WINDOWS;

// Hook codes.
enum : int16_t {
  kToolTipHookText = 1,       // out: a 256-byte text buffer
  kToolTipHookPlacement = 2,  // out: a global Point
  kToolTipHookTextColor = 3,  // out: an RGBColor
  kToolTipHookBackColor = 4,  // out: an RGBColor
};
inline constexpr uint32_t kToolTipHandled = 0x10000;
inline constexpr uint32_t kToolTipPlaceBelow = 0x10000;
inline constexpr uint32_t kToolTipPlaceRight = 0x20000;
inline constexpr uint32_t kToolTipPlaceAtPoint = 0x40000;

extern CXWindow *gToolTipWindow;       // created once, lives for the program
extern ToolTipTable gActiveToolTip;    // null: idle
extern int16_t gActiveToolTipIndex;    // -1: none
extern EventLoopTimerRef gToolTipTimerRef;
extern EventLoopTimerUPP gToolTipTimerUPP;

/// The tool's index, or -1 when the window or table cannot be made or grown
/// (the table is then left as it was). Texts are cut to 255 characters.
int16_t CXAddViewToolTip(View view, uint8_t viewNumber, uint8_t kind, const void *toolOrRect, uint16_t value,
                         const char *text);
int16_t CXGetControlsToolTip(View view, ControlWrapper wrapper);
void CXRemoveToolTipTool(ToolTipTable table, int16_t index);
void CXRemoveViewControlToolTip(View view, ControlWrapper wrapper);
void CXDestroyViewsToolTips(View view);
/// Mouse movement over a view (a cursor message carrying its CXContainer).
void CXEnterToolTipCursorMsg(View view, CXMessage *message);
/// Mouse movement in general: the tip closes once the mouse leaves its tool.
void CXExitToolTipCursorMsg(CXMessage *message);
/// pane: the signed view number, or -2 for any pane.
int16_t CXHitTestToolTip(ToolTipTable table, int16_t pane, Point padPoint);
void CXShowToolTip(ToolTipTable table, int16_t index);
void CXHideToolTip(uint8_t waitForUpdates);
void CXCloseToolTip();
void ServiceToolTipTimer(EventLoopTimerRef timer, void *data);

/// The tip window's rectangle in screen coordinates for text, placed as
/// the hook answers and kept 2 pixels inside the screen.
void CalcToolTipWindowRect(ToolTipTable table, int16_t index, const char *text, Rect *outRect);

void GetToolTipToolRect(ToolTipTable table, int16_t index, Rect *outRect);
int8_t GetToolTipToolViewNumber(ToolTipTable table, int16_t index);
void GetToolTipColor(ToolTipTable table, int16_t index, uint8_t isText, RGBColor *outColor);
uint32_t CallToolTipHook(ToolTipTable table, int16_t index, int16_t code, void *out);
int32_t CalcToolTipToolSize(const char *text);
int32_t CalcToolTipToolOffset(ToolTipTable table, int16_t index);
uint8_t *GetToolTipToolPtr(ToolTipTable table, int16_t index);
void ToolTipMsgProc(CXWindow *window, CXMessage *message);
