// Icons.h - Icon Utilities: drawing icon families by resource id.
#pragma once

#include "carbon/QuickDraw.h"

typedef SInt16 IconAlignmentType;
typedef SInt16 IconTransformType;

enum : IconAlignmentType {
  kAlignNone = 0x00,
  kAlignVerticalCenter = 0x01,
  kAlignTop = 0x02,
  kAlignBottom = 0x03,
  kAlignHorizontalCenter = 0x04,
  kAlignAbsoluteCenter = 0x05,
  kAlignLeft = 0x08,
  kAlignRight = 0x0C,
};

enum : IconTransformType {
  kTransformNone = 0x00,
  kTransformDisabled = 0x01,
  kTransformOffline = 0x02,
  kTransformOpen = 0x03,
  kTransformSelected = 0x4000,
};

/// Draws icon family theResID into theRect of the current port;
/// resNotFound when the program has no icon of that id.
OSErr PlotIconID(const Rect *theRect, IconAlignmentType align, IconTransformType transform,
                 SInt16 theResID);
