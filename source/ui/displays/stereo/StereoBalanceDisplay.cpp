/*
 * Keeps running sums of squared samples over a ring of recent pairs, turns them into a left/right
 * ratio on a tick and eases the shown value towards it. Paint places the dot from that shown
 * value. Nothing here calls repaint, so the owner pushes, ticks and then repaints.
 */
#include "ui/displays/stereo/StereoBalanceDisplay.h"

#include "ui/displays/stereo/MeterInput.h"
#include "ui/displays/stereo/SmoothTowards.h"
#include "ui/displays/stereo/StereoColours.h"

#include <cmath>

namespace SharedMetering
{
StereoBalanceDisplay::StereoBalanceDisplay()
{
    setSize (200, 30);
}

void StereoBalanceDisplay::pushSample (float left, float right) noexcept
{
    left = finiteMeterSample (left);
    right = finiteMeterSample (right);
    const auto i = (size_t) writeIndex;
    const float a = left * left, b = right * right;
    // The squares about to be overwritten leave the sums here, so both sums must be updated before
    // the history entries are.
    sumLL += (double) (a - leftSquareHistory[i]);
    sumRR += (double) (b - rightSquareHistory[i]);
    leftSquareHistory[i] = a;
    rightSquareHistory[i] = b;
    dirty = true;
    writeIndex = (writeIndex + 1) % windowLength;

    // Rounding of the running sums is dropped once per turn of the window (see the polarity
    // display).
    if (writeIndex == 0)
        recomputeSums();
}

void StereoBalanceDisplay::recomputeSums() noexcept
{
    double ll = 0.0, rr = 0.0;
    for (int k = 0; k < windowLength; ++k)
    {
        ll += (double) leftSquareHistory[(size_t) k];
        rr += (double) rightSquareHistory[(size_t) k];
    }
    sumLL = ll;
    sumRR = rr;
}

float StereoBalanceDisplay::getTargetBalance() const noexcept
{
    // Rounding can leave a running sum slightly below 0, whose root would be NaN. Sums of 1 and 9
    // give levels of 1 and 3 and a balance of (3 - 1) / 4 = 0.5.
    const double l = std::sqrt (std::max (sumLL, 0.0)), r = std::sqrt (std::max (sumRR, 0.0));
    if (l + r <= 1.0e-6)
        return 0.0f;
    return juce::jlimit (-1.0f, 1.0f, (float) ((r - l) / (r + l)));
}

void StereoBalanceDisplay::tick()
{
    tickAt (juce::Time::getMillisecondCounterHiRes());
}

void StereoBalanceDisplay::tickAt (double nowMs)
{
    // Without new pairs the shown value holds still, even short of its target.
    if (! dirty)
        return;
    const auto target = getTargetBalance();
    const auto dt = meterTickIntervalMs (lastTickMs, nowMs);
    // A gap of 0.175 is half of 0.35, so its time constant is 114 ms, midway between 18 and 210.
    displayedBalance = smoothTowards (displayedBalance, target, dt, 18.0f, 210.0f, 0.35f);
    dirty = false;
}

juce::Point<float> StereoBalanceDisplay::getDotCentre() const noexcept
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto length = 0.9f * w, margin = (w - length) / 2.0f;
    // At a width of 200 and a balance of 0.5, x is 10 + 90 + 45 = 145.
    return { margin + length / 2.0f + length / 2.0f * displayedBalance, h / 2.0f };
}

void StereoBalanceDisplay::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto cy = h / 2.0f, length = 0.9f * w, margin = (w - length) / 2.0f, cx = margin + length / 2.0f;

    g.setColour (StereoColours::balanceScale);
    g.drawLine (margin, cy, margin + length, cy);
    g.drawLine (cx, cy - 5.0f, cx, cy + 5.0f);

    g.setColour (StereoColours::meterCaptionText);
    g.setFont (12.0f);
    g.drawText ("L", (int) margin, (int) (cy + 2.0f), 20, 12, juce::Justification::centredLeft, true);
    g.drawText ("R", (int) (margin + length - 20.0f), (int) (cy + 2.0f), 20, 12, juce::Justification::centredRight, true);

    if (showsDot())
    {
        const auto c = getDotCentre();
        g.setColour (StereoColours::balanceMarker);
        g.fillEllipse (c.x - 4.0f, c.y - 4.0f, 8.0f, 8.0f);
    }
}
} // namespace SharedMetering
