// TextEnginePrivate.h - what the shared text-editing engine asks of each program's form: how the caret and the selection are drawn, and the extra descent of a style.
//
// The engine calls these with the port prepared for the record: its
// window current, its colours, style and text mode installed, anti-aliased
// text off and drawing clipped to its view rect.
#pragma once

#include "framework/draw/TextEngine.h"

#include "carbon/Regions.h"

/// Draws the caret's stroke at the caret point in XOR mode, so that the
/// same call takes it off again; the caller keeps the pen state.
void DrawTECaretStroke(VXTEHandle te);
/// Shows (show) or removes the highlight of a selection whose area, within
/// the view rect, is region. Active and inactive records both come here.
void PaintTESelection(VXTEHandle te, RgnHandle region, bool show);
/// Pixels a style's rows take beyond its ascent, descent and leading.
int16_t TEExtraDescent(TextStyle *style);

/// Shared: draws the lines of the record that meet rect (no erase, no
/// selection), clipped as the port stands.
void DrawTELines(VXTEHandle te, const Rect *rect);
