#include "ui/search_layout.h"

#include <algorithm>

int ScaleToDpi(int pixels, int dpi) {
    if (dpi <= 0) dpi = kLayoutBaseDpi;
    // In 64 bits, so that no DPI overflows on the way.
    return static_cast<int>((static_cast<long long>(pixels) * dpi + kLayoutBaseDpi / 2) /
                            kLayoutBaseDpi);
}

SearchLayout LayOutSearchWindow(int cx, int cy, int dpi, int topRowBottom) {
    const int margin = ScaleToDpi(24, dpi);
    const int rowHeight = ScaleToDpi(24, dpi);
    const int rowTop = cy - ScaleToDpi(48, dpi);
    const int listTop = std::max(ScaleToDpi(64, dpi), topRowBottom + ScaleToDpi(2, dpi));
    const int listBottom = cy - ScaleToDpi(64, dpi);
    const int statusLeft = ScaleToDpi(164, dpi);

    SearchLayout layout;
    layout.FoundList = {margin, listTop, cx - 2 * margin, listBottom - listTop};
    layout.OpenFolder = {margin, rowTop, ScaleToDpi(112, dpi), rowHeight};
    layout.Status = {statusLeft, rowTop, cx - statusLeft - margin, rowHeight};
    return layout;
}
