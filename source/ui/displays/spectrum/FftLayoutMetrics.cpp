/*
 * Derives the analyser's layout from its size: one clamped scale, relative to 340 by 250, sets the
 * row height and margins, and the row height in turn sets fonts, gaps and button widths.
 */
#include "ui/displays/spectrum/FftLayoutMetrics.h"

#include <algorithm>
#include <cmath>

namespace
{
// Round half to even, as the layout's figures are defined.
int roundEven (float v)
{
    return (int) std::nearbyint (v);
}
} // namespace

FftLayoutMetrics FftLayoutMetrics::forSize (int w, int h)
{
    FftLayoutMetrics m;
    m.uiScale = (w <= 0 || h <= 0) ? 1.0f : std::clamp (std::min ((float) h / 250.0f, (float) w / 340.0f), 0.8f, 1.5f);
    m.rowHeight = std::clamp (roundEven (m.uiScale * 22.0f), 20, 28);
    // Taken from the clamped height, so text follows the row as drawn: scale 1.5 gives 33, capped
    // at 28, hence 1.27.
    m.rowScale = (float) m.rowHeight / 22.0f;
    m.buttonFontHeight = std::clamp (m.rowScale * 11.0f, 10.0f, 13.0f);
    m.labelFontHeight = std::clamp (m.rowScale * 9.5f, 9.0f, 10.75f);
    m.topMargin = std::clamp (roundEven (m.uiScale * 6.0f), 6, 10);
    m.buttonGap = std::clamp (roundEven (m.rowScale * 6.0f), 5, 8);
    m.innerMargin = std::clamp (roundEven (m.uiScale * 8.0f), 8, 12);
    m.headerGap = std::clamp (roundEven (m.uiScale * 10.0f), 9, 14);
    m.plotLeft = 50;
    // innerMargin is at most 12, so this comes to 50.
    m.plotRight = std::max (50, std::max (10, m.innerMargin));
    m.plotBottom = 30;
    m.plotTop = m.topMargin + m.headerGap + m.rowHeight;
    m.wideButtonWidth = roundEven (m.rowScale * 44.0f);
    m.narrowButtonWidth = roundEven (m.rowScale * 22.0f);
    m.cornerRadius = std::clamp (m.uiScale * 4.0f, 4.0f, 7.0f);
    return m;
}
