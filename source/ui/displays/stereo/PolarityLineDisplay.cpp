/*
 * Measures the correlation of two channels with running sums of left * right and both squares, so
 * a pair costs the same however long the window is. pushSample swaps the oldest products for the
 * new ones, tickAt eases the shown value towards the result, and paint places the dot by it.
 */
#include "ui/displays/stereo/PolarityLineDisplay.h"

#include "ui/displays/stereo/MeterInput.h"
#include "ui/displays/stereo/SmoothTowards.h"
#include "ui/displays/stereo/StereoColours.h"

#include <cmath>

namespace SharedMetering
{
PolarityLineDisplay::PolarityLineDisplay()
{
    setSize (40, 200);
}

void PolarityLineDisplay::pushSample (float left, float right) noexcept
{
    // Filtered before any sum is touched, as one NaN would stay in the running sums.
    left = finiteMeterSample (left);
    right = finiteMeterSample (right);
    const auto i = (size_t) writeIndex;
    const float p = left * right, a = left * left, b = right * right;
    // The old product has to be taken off before its slot is overwritten below. Slots not yet
    // filled hold 0.
    sumLR += (double) (p - productHistory[i]);
    sumLL += (double) (a - leftSquareHistory[i]);
    sumRR += (double) (b - rightSquareHistory[i]);
    productHistory[i] = p;
    leftSquareHistory[i] = a;
    rightSquareHistory[i] = b;
    dirty = true;
    writeIndex = (writeIndex + 1) % windowLength;

    // The running sums gather rounding with every replacement; once per turn of the window
    // they are taken afresh, so silence after loud noise reads exactly 0.
    if (writeIndex == 0)
        recomputeSums();
}

void PolarityLineDisplay::recomputeSums() noexcept
{
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (int k = 0; k < windowLength; ++k)
    {
        lr += (double) productHistory[(size_t) k];
        ll += (double) leftSquareHistory[(size_t) k];
        rr += (double) rightSquareHistory[(size_t) k];
    }
    sumLR = lr;
    sumLL = ll;
    sumRR = rr;
}

float PolarityLineDisplay::getTargetCorrelation() const noexcept
{
    // Rounding can push a sum just below 0, and its root would be NaN.
    const double d = std::sqrt (std::max (sumLL, 0.0) * std::max (sumRR, 0.0));
    // Silence in either channel leaves nothing to divide by and reads 0.
    if (d <= 1.0e-9)
        return 0.0f;
    // With left = 0.5 and right = -0.5 throughout, the result is -128 / 128 = -1; the clamp takes
    // off rounding.
    return juce::jlimit (-1.0f, 1.0f, (float) (sumLR / d));
}

void PolarityLineDisplay::tick()
{
    tickAt (juce::Time::getMillisecondCounterHiRes());
}

void PolarityLineDisplay::tickAt (double nowMs)
{
    // Without new pairs the dot rests where it is, even short of its target.
    if (! dirty)
        return;
    const auto target = getTargetCorrelation();
    const auto dt = meterTickIntervalMs (lastTickMs, nowMs);
    displayedCorrelation = smoothTowards (displayedCorrelation, target, dt, 28.0f, 260.0f, 0.5f);
    dirty = false;
}

float PolarityLineDisplay::getDotCentreY() const noexcept
{
    const auto h = (float) getHeight();
    const auto span = h - 4.0f;
    // At height 200, +1 lies at 2, 0.5 at 51 and -1 at 198.
    return h / 2.0f - span / 2.0f * displayedCorrelation;
}

void PolarityLineDisplay::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();
    const float top = 2.0f, span = h - 4.0f, bottom = top + span, centre = h / 2.0f;

    g.setColour (StereoColours::polarityScale);
    g.drawLine (5.0f, top, 5.0f, bottom);
    for (auto y : { top, centre, bottom })
        g.drawLine (2.0f, y, 8.0f, y);

    g.setColour (StereoColours::meterCaptionText);
    g.setFont (12.0f);
    const auto caption = [&g] (const char* text, float y)
    { g.drawText (text, 15, (int) (y - 6.0f), 30, 12, juce::Justification::left, false); };
    caption ("+1", top);
    caption ("0", centre);
    caption ("-1", bottom);

    g.setColour (StereoColours::polarityMarker);
    g.fillEllipse (1.0f, getDotCentreY() - 4.0f, 8.0f, 8.0f);
}
} // namespace SharedMetering
