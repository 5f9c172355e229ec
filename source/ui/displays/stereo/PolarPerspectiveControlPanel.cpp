/*
 * Stacks five slider rows and reports the four live ones together. A user's change travels from a
 * row's onValueChange through rowChanged to onChange, while setValues goes the other way and stays
 * silent, so a caller can push values in without hearing them back. The View Depth row takes part
 * in neither path.
 */
#include "ui/displays/stereo/PolarPerspectiveControlPanel.h"

#include "ui/displays/common/ControlPanelPaint.h"

PolarPerspectiveControlPanel::PolarPerspectiveControlPanel (float yaw, float pitch, float roll, float perspective, Callback callback)
    : onChange (std::move (callback))
{
    yawRow.configure (-180.0, 180.0, 0.1, yaw, 1, true);
    pitchRow.configure (-180.0, 180.0, 0.1, pitch, 1, true);
    rollRow.configure (0.0, 360.0, 0.1, roll, 1, false);
    viewDepthRow.configure (0.0, 1.0, 1.0, 1.0, 0, false);
    viewDepthRow.setPlaceholder();
    perspectiveRow.configure (0.5, 2.5, 0.01, perspective, 2, false);

    // Hooked up after configure, so setting the start values can't reach onChange.
    for (auto* row : { &yawRow, &pitchRow, &rollRow, &perspectiveRow })
        row->onValueChange = [this] (float)
        { rowChanged(); };
    for (auto* row : { &yawRow, &pitchRow, &rollRow, &viewDepthRow, &perspectiveRow })
        addAndMakeVisible (*row);

    setBufferedToImage (true);
}

// The rows are declared after the look they share, so they are destroyed first and let go of it in
// time.
PolarPerspectiveControlPanel::~PolarPerspectiveControlPanel() = default;

void PolarPerspectiveControlPanel::rowChanged()
{
    if (onChange)
        onChange ((float) yawRow.getSlider().getValue(), (float) pitchRow.getSlider().getValue(),
            (float) rollRow.getSlider().getValue(), (float) perspectiveRow.getSlider().getValue());
}

void PolarPerspectiveControlPanel::setValues (float yaw, float pitch, float roll, float perspective)
{
    yawRow.setValueQuietly (yaw);
    pitchRow.setValueQuietly (pitch);
    rollRow.setValueQuietly (roll);
    perspectiveRow.setValueQuietly (perspective);
}

void PolarPerspectiveControlPanel::refreshTheme()
{
    for (auto* row : { &yawRow, &pitchRow, &rollRow, &viewDepthRow, &perspectiveRow })
        row->refreshTheme();
    repaint();
}

void PolarPerspectiveControlPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    // Eight pixels stay free above and below, four between rows. At a height of 270, u is 254 and
    // each row gets (254 - 16) / 5 = 47.
    int u = h >= 17 ? h - 16 : 0;
    int e = (u - 16) / 5;
    if (e < 2)
        e = 1;
    int y = 8;
    for (auto* row : { &yawRow, &pitchRow, &rollRow, &viewDepthRow, &perspectiveRow })
    {
        auto g = juce::jmin (u, e);
        row->setBounds (9, y, w >= 19 ? w - 18 : 0, g);
        // The gap comes out of the same budget, so once u is used up the remaining rows get zero
        // height.
        g += juce::jmin (u - g, 4);
        u -= g;
        y += g;
    }
}

void PolarPerspectiveControlPanel::paint (juce::Graphics& g)
{
    paintControlPanel (g, (float) getWidth(), (float) getHeight());
}
