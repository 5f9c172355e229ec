#pragma once

#include "support/TestPaths.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace StereoDisplayTests
{
/** Writes a snapshot to the test output folder, for looking at. */
inline void savePng (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (KORVANE_TEST_OUTPUT_DIR).getChildFile ("stereo-displays");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

/** Whether two colours differ by at most the tolerance in every RGB channel. */
inline bool closeRgb (juce::Colour a, juce::Colour b, int tolerance = 24)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
           && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
           && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

/** Counts the pixels of a region close to a colour. */
inline int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 24)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (closeRgb (image.getPixelAt (x, y), colour, tolerance))
                ++n;
    return n;
}

/** Counts the pixels of a region that show a trace: saturated and clearly above the dark art
    (the grid is grey, the background gradient nearly black). */
inline int countTrace (const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getSaturation() > 0.5f && c.getBrightness() > 0.15f)
                ++n;
        }
    return n;
}

/** A component's snapshot over an opaque ground, so drawn colours read as drawn. */
inline juce::Image snapshotOn (juce::Component& c, juce::Colour ground)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (ground.withAlpha (1.0f));
    c.paintEntireComponent (g, false);
    return image;
}

inline juce::Image snapshotOnBlack (juce::Component& c) { return snapshotOn (c, juce::Colours::black); }
} // namespace StereoDisplayTests
