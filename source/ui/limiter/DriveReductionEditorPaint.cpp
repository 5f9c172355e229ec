/*
 * Draws the editor from back to front: a cached grid picture, the curve through the points, the
 * points, an optional dimming with a caption, the analytic function and the engine's marker. Curve
 * and function are sampled at the same 201 drives and share the header's coordinate mapping, so
 * they can be compared directly. Only the grid is kept between paints; the rest is rebuilt from
 * the point cache and the last probe on each paint.
 */
#include "engine/DriveReductionFormulas.h"
#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/limiter/DriveReductionEditor.h"

namespace
{
using Slot = const Theme::ColourSlot&;

// Points 0..5, the curve, the analytic function and the engine's marker.
const std::array<const Theme::ColourSlot*, 6> pointColours { &Theme::Colours::secondaryBlue, &Theme::Colours::secondaryIndigo,
    &Theme::Colours::secondaryVioletV6, &Theme::Colours::primaryPurpleV4, &Theme::Colours::accentPrimary,
    &Theme::Colours::secondaryBlueV3 };
// These are references to the theme's slots rather than copied colours, so each paint uses
// whatever the slot holds at that moment.
Slot curveColour = Theme::Colours::accentPrimary;
Slot formulaColour = Theme::Colours::secondaryVioletV8;
Slot probeColour = Theme::Colours::accentFuchsia;

// The alpha bytes are fractions of 255: 0x1a is about 10 %, 0x4c 30 %, 0x99 60 % and 0xcc 80 %.
const juce::Colour backgroundWash = juce::Colour (0xff060010).withAlpha ((juce::uint8) 0x1a);
const juce::Colour gridColour = juce::Colour (0xff555555).withAlpha ((juce::uint8) 0x4c);
const juce::Colour zeroLineColour = juce::Colour (0xffffffff).withAlpha ((juce::uint8) 0x4c);
const juce::Colour dimmingColour = juce::Colour (0xff000000).withAlpha ((juce::uint8) 0x99);
const juce::Colour captionColour = juce::Colour (0xffffffff).withAlpha ((juce::uint8) 0xcc);

juce::Path pathThrough (const std::array<juce::Point<float>, DriveReductionEditor::curveSamples>& points)
{
    juce::Path path;
    // A path stores a marker and two coordinates per point, so 201 points need 603 floats;
    // reserving them avoids regrowth while the lines are added.
    path.preallocateSpace (3 * DriveReductionEditor::curveSamples + 3);
    path.startNewSubPath (points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo (points[i]);
    return path;
}
} // namespace

juce::Font DriveReductionEditor::labelFont (float height) const
{
    return juce::Font (height, juce::Font::bold);
}

// The cubic can overshoot the value range, so the pixel position is held inside the plot: a result
// of 1.125 would lie at y = 68.75 and is drawn at 80. Sample 50 stands for 50 / 200 * 20 = 5 dB.
std::array<juce::Point<float>, DriveReductionEditor::curveSamples> DriveReductionEditor::getCurvePoints() const
{
    std::array<juce::Point<float>, curveSamples> points;
    for (int i = 0; i < curveSamples; ++i)
    {
        const auto d = (float) i / 200.0f * 20.0f;
        points[(size_t) i] = { xForDrive (d), juce::jlimit (80.0f, 260.0f, yForValue (evaluateCurve (d))) };
    }
    return points;
}

std::array<juce::Point<float>, DriveReductionEditor::curveSamples> DriveReductionEditor::getFormulaPoints() const
{
    const auto type = getLimiterType();
    std::array<juce::Point<float>, curveSamples> points;
    for (int i = 0; i < curveSamples; ++i)
    {
        const auto d = (float) i / 200.0f * 20.0f;
        // Clamped as a value before the mapping, which keeps y within 80 to 260 without a second
        // limit on the pixels.
        const auto f = juce::jlimit (-1.0f, 1.0f, DriveReductionFormulas::reductionFormulaForType (type, d));
        points[(size_t) i] = { xForDrive (d), yForValue (f) };
    }
    return points;
}

// The order of the calls is the stacking order. The dimming covers the grid, curve and points, and
// whatever must stay readable in math mode has to be drawn after it.
void DriveReductionEditor::paintContent (juce::Graphics& g)
{
    // Setting a colour that has not changed triggers no colour callback, so doing this inside a
    // paint does not cause another one.
    for (auto* label : { &titleLabel, &yAxisTitle, &xAxisTitle })
        label->setColour (juce::Label::textColourId, WidgetColours::text);

    drawGridLayer (g);

    g.setColour (curveColour);
    g.strokePath (pathThrough (getCurvePoints()), juce::PathStrokeType (2.5f));

    paintPoints (g);

    if (isMathMode())
    {
        const auto plot = getPlotArea();
        g.setColour (dimmingColour);
        g.fillRect (plot);
        g.setColour (captionColour);
        g.setFont (labelFont (16.0f));
        g.drawText (LocaleManager::getInstance().getText ("drivecurve_math_caption"), plot, juce::Justification::centred, false);
    }

    // The reference function stays bright over the dimmed plot.
    const auto formula = pathThrough (getFormulaPoints());
    // A wide faint stroke under a narrow, nearly opaque one gives the line a soft glow.
    g.setColour (formulaColour.withAlpha ((juce::uint8) 0x4c));
    g.strokePath (formula, juce::PathStrokeType (4.0f));
    g.setColour (formulaColour.withAlpha ((juce::uint8) 0xf2));
    g.strokePath (formula, juce::PathStrokeType (1.7f));

    paintProbe (g);
}

// Redraws the picture only when the key changes. Whatever paintGridAndLabels() depends on has to
// be part of that key, or an old picture stays on screen; the axis title stands in for the
// language.
void DriveReductionEditor::drawGridLayer (juce::Graphics& g)
{
    const auto scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto key = juce::String (getWidth()) + "x" + juce::String (getHeight()) + "@" + juce::String (scale) + "/"
                     + WidgetColours::text.get().toString() + "/" + yAxisTitle.getText();
    if (key != gridLayerKey || ! gridLayer.isValid())
    {
        gridLayerKey = key;
        // Sized in physical pixels so that text stays sharp: 500 x 300 at scale 2 becomes 1000 x
        // 600. The transform below lets the drawing code keep using logical coordinates, and the
        // minimum of 1 avoids an empty image.
        gridLayer = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) getWidth() * scale)),
            juce::jmax (1, juce::roundToInt ((float) getHeight() * scale)), true);
        juce::Graphics layer (gridLayer);
        layer.addTransform (juce::AffineTransform::scale (scale));
        layer.setColour (backgroundWash);
        layer.fillRect (getLocalBounds());
        paintGridAndLabels (layer);
    }
    g.drawImage (gridLayer, getLocalBounds().toFloat());
}

void DriveReductionEditor::paintGridAndLabels (juce::Graphics& g) const
{
    const auto plotWidth = (float) getPlotWidth();
    const auto axisText = WidgetColours::text.withAlpha ((juce::uint8) 0xcc);

    // The vertical axis title reads upwards along the left margin.
    {
        juce::Graphics::ScopedSaveState state (g);
        // The pivot (15, 170) is the centre of the text box, so the 180 x 10 box turns in place
        // and ends up 10 px wide, spanning the plot's height from 80 to 260. The saved state
        // undoes the rotation for the grid that follows.
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 15.0f, 170.0f));
        g.setColour (axisText);
        g.setFont (labelFont (12.0f));
        g.drawText (yAxisTitle.getText(), juce::Rectangle<int> (-75, 165, 180, 10), juce::Justification::centred, false);
    }

    g.setColour (gridColour);
    for (int d = 0; d <= 20; d += 2)
        g.fillRect ((int) xForDrive ((float) d), 80, 1, 180);

    // The values as the accumulation gives them: the sixth is a tiny negative number.
    std::array<float, 11> values {};
    auto v = -1.0f;
    for (auto& value : values)
    {
        value = v;
        v += 0.2f;
    }

    for (auto value : values)
    {
        const auto y = yForValue (value);
        // An exact test against zero would miss the accumulated sixth value, so a small tolerance
        // picks out the zero line.
        if (std::abs (value) < 0.001f)
        {
            g.setColour (zeroLineColour);
            // Three adjacent rows around y = 170 make the zero line thicker than the one-pixel
            // grid lines.
            for (auto offset : { -1.0f, 0.0f, 1.0f })
                g.fillRect (50, (int) (y + offset), (int) plotWidth, 1);
        }
        else
        {
            g.setColour (gridColour);
            g.fillRect (50, (int) y, (int) plotWidth, 1);
        }
    }

    g.setColour (axisText);
    g.setFont (labelFont (12.0f));
    for (int d = 0; d <= 20; d += 4)
        g.drawText (juce::String (d) + "dB", (int) (xForDrive ((float) d) - 15.0f), 270, 30, 10, juce::Justification::centred, false);

    for (auto value : values)
        g.drawText ((value > 0.0f ? "+" : "") + juce::String (value, 1), 20, (int) (yForValue (value) - 10.0f), 28, 20,
            juce::Justification::centredRight, false);
}

// Reads the cache, so a dragged point follows the mouse at once. The end points are smaller and
// carry a vertical line, as their drive is fixed.
void DriveReductionEditor::paintPoints (juce::Graphics& g) const
{
    for (int k = 0; k < 6; ++k)
    {
        const auto x = xForDrive (getPointDrive (k));
        const auto value = getPointValue (k);
        const auto y = yForValue (value);
        const auto colour = pointColours[(size_t) k]->get();
        const auto end = k == 0 || k == 5;

        if (end)
        {
            g.setColour (colour.withAlpha ((juce::uint8) 0x80));
            g.fillRect ((int) x, 80, 1, 180);
        }

        const auto diameter = end ? 10.0f : 12.0f;
        const auto circle = juce::Rectangle<float> (diameter, diameter).withCentre ({ x, y });
        g.setColour (colour);
        g.fillEllipse (circle);
        g.setColour (WidgetColours::text);
        g.drawEllipse (circle, end ? 1.5f : 2.0f);

        g.setFont (labelFont (end ? 9.0f : 10.0f));
        // The number is worked back from the pixel position: a value of 0.5 sits at y = 125, and
        // (1 - 45 / 180) * 2 - 1 returns 0.5.
        g.drawText (juce::String ((1.0f - (y - 80.0f) / 180.0f) * 2.0f - 1.0f, 2), (int) (x - 15.0f), (int) (y + 8.0f), 30, 15,
            juce::Justification::centred, false);
    }
}

// Drive and value are limited before they become coordinates, so a readout beyond the axes is
// drawn on the plot's edge. The caption prints the limited value too: 1.2 appears as 1.000.
void DriveReductionEditor::paintProbe (juce::Graphics& g) const
{
    if (! isProbeShown())
        return;

    const auto x = xForDrive (juce::jlimit (0.0f, 20.0f, shownProbe.drive));
    const auto value = juce::jlimit (-1.0f, 1.0f, shownProbe.value);
    const auto y = yForValue (value);

    g.setColour (probeColour.withAlpha ((juce::uint8) 0x59));
    g.drawLine (x, 80.0f, x, 260.0f, 1.0f);

    const auto circle = juce::Rectangle<float> (10.0f, 10.0f).withCentre ({ x, y });
    g.setColour (probeColour);
    g.fillEllipse (circle);
    g.setColour (WidgetColours::text);
    g.drawEllipse (circle, 1.5f);

    g.setFont (labelFont (11.0f));
    g.drawText (juce::String (value, 3), (int) (x + 9.0f), (int) (y - 16.0f), 64, 14, juce::Justification::centredLeft, false);
}
