// The search window's resize layout: where the found list, the Open folder
// button and the summary line go in a client area, at the window's DPI.
#pragma once

// The DPI at which the layout's figures are pixels as written.
inline constexpr int kLayoutBaseDpi = 96;

struct LayoutBox {
    int X, Y, Width, Height;
};

struct SearchLayout {
    LayoutBox FoundList, OpenFolder, Status;
};

// A length of 0 or more pixels at 96 DPI, at dpi, to the nearest pixel (halves
// up); a dpi of 0 or less (no answer from the system) counts as 96.
int ScaleToDpi(int pixels, int dpi);

// cx and cy are the client area's size in pixels; topRowBottom is the lowest
// edge of the controls above the list, in pixels from the client area's top.
// At 96 DPI the list lies at (24, 64) sized cx - 48 by cy - 128, Open folder
// at (24, cy - 48) sized 112 by 24 and the summary line at (164, cy - 48)
// sized cx - 188 by 24. At other DPIs every figure is scaled by dpi / 96.
// The list starts at least 2 scaled pixels below topRowBottom, its bottom edge
// kept, so a template font taller than the scale never runs under it.
// Extents below zero (a client area too small) come back as they are.
SearchLayout LayOutSearchWindow(int cx, int cy, int dpi, int topRowBottom);
