#include "ui/displays/common/ThinLineRaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using Join = ThinLineRaster::Join;

int columnSum (const ThinLineRaster& r, int x)
{
    int sum = 0;
    for (int y = 0; y < r.getHeight(); ++y)
        sum += r.coverageAt (x, y);
    return sum;
}
} // namespace

TEST (ThinLineRaster, KnownLinesGiveKnownCoverage)
{
    ThinLineRaster r;
    r.reset (20, 12);

    // One pixel wide along row 5's centres: that row full, its neighbours untouched.
    r.addSegment ({ 2.0f, 5.5f }, { 14.0f, 5.5f }, 1.0f, Join::keepMax);
    for (int x = 3; x <= 13; ++x)
    {
        EXPECT_EQ (r.coverageAt (x, 5), 255) << x;
        EXPECT_EQ (r.coverageAt (x, 4), 0) << x;
        EXPECT_EQ (r.coverageAt (x, 6), 0) << x;
    }
    EXPECT_EQ (r.coverageAt (17, 5), 0);

    // Two pixels wide on the boundary between rows 8 and 9: both full, 7 and 10 empty.
    r.reset (20, 12);
    r.addSegment ({ 2.0f, 9.0f }, { 14.0f, 9.0f }, 2.0f, Join::keepMax);
    EXPECT_EQ (r.coverageAt (8, 8), 255);
    EXPECT_EQ (r.coverageAt (8, 9), 255);
    EXPECT_EQ (r.coverageAt (8, 7), 0);
    EXPECT_EQ (r.coverageAt (8, 10), 0);

    // Under a pixel wide: the width is the coverage of the row it runs through.
    r.reset (20, 12);
    r.addSegment ({ 0.0f, 3.5f }, { 20.0f, 3.5f }, 0.45f, Join::keepMax);
    EXPECT_NEAR (r.coverageAt (10, 3), 0.45 * 255.0, 1.0);
    EXPECT_EQ (columnSum (r, 10), r.coverageAt (10, 3));
}

TEST (ThinLineRaster, ACrossSectionHoldsTheLinesWidthAtAnyAngle)
{
    // A vertical cut through a line at angle theta is width / cos(theta) long.
    for (const auto degrees : { 0.0f, 10.0f, 30.0f, 44.0f, 60.0f, 80.0f })
        for (const auto width : { 0.4f, 0.9f, 1.5f })
        {
            ThinLineRaster r;
            r.reset (100, 100);
            const auto a = juce::degreesToRadians (degrees);
            const juce::Point<float> c (50.3f, 50.7f), d (40.0f * std::cos (a), 40.0f * std::sin (a));
            r.addSegment (c - d, c + d, width, Join::keepMax);
            if (degrees < 45.0f)
            {
                const auto expected = width / std::cos (a) * 255.0f;
                EXPECT_NEAR ((float) columnSum (r, 50), expected, 0.12f * expected + 8.0f) << degrees << " " << width;
            }
            else
            {
                int sum = 0;
                for (int x = 0; x < 100; ++x)
                    sum += r.coverageAt (x, 50);
                const auto expected = width / std::sin (a) * 255.0f;
                EXPECT_NEAR ((float) sum, expected, 0.12f * expected + 8.0f) << degrees << " " << width;
            }
        }
}

TEST (ThinLineRaster, JoinsNeitherGapNorDoubleAndSeparateLinesAdd)
{
    // A polyline of one-pixel steps covers as one segment does.
    ThinLineRaster whole, steps;
    whole.reset (40, 10);
    steps.reset (40, 10);
    whole.addSegment ({ 2.0f, 4.3f }, { 30.0f, 4.3f }, 0.6f, Join::keepMax);
    std::vector<juce::Point<float>> points;
    for (int i = 0; i <= 28; ++i)
        points.push_back ({ 2.0f + (float) i, 4.3f });
    steps.addPolyline (points.data(), (int) points.size(), 0.6f);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 10; ++y)
            EXPECT_EQ (steps.coverageAt (x, y), whole.coverageAt (x, y)) << x << "," << y;

    // Two lines over the same pixels add, clipped at full.
    ThinLineRaster both;
    both.reset (40, 10);
    both.addSegment ({ 2.0f, 4.5f }, { 30.0f, 4.5f }, 0.4f, Join::addClipped);
    const auto one = both.coverageAt (10, 4);
    both.addSegment ({ 2.0f, 4.5f }, { 30.0f, 4.5f }, 0.4f, Join::addClipped);
    EXPECT_EQ (both.coverageAt (10, 4), 2 * one);
    for (int i = 0; i < 3; ++i)
        both.addSegment ({ 2.0f, 4.5f }, { 30.0f, 4.5f }, 0.4f, Join::addClipped);
    EXPECT_EQ (both.coverageAt (10, 4), 255);
}

TEST (ThinLineRaster, FillBlendsCoverageOnceAndClearsIt)
{
    juce::Image image (juce::Image::ARGB, 16, 8, true);
    ThinLineRaster r;
    r.reset (16, 8);
    r.addSegment ({ 0.0f, 2.5f }, { 16.0f, 2.5f }, 0.5f, Join::keepMax);
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        r.fill (pixels, juce::Colours::white);
    }
    const auto c = image.getPixelAt (7, 2);
    EXPECT_NEAR (c.getAlpha(), 128, 2);
    EXPECT_EQ (c.getRed(), 255); // unpremultiplied on read
    EXPECT_EQ (image.getPixelAt (7, 1).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (7, 3).getAlpha(), 0);
    EXPECT_EQ (r.coverageAt (7, 2), 0);

    // Filling again with nothing added changes nothing.
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        r.fill (pixels, juce::Colours::red);
    }
    EXPECT_EQ (image.getPixelAt (7, 2), c);

    // A gradient from red at the left to blue at the right, at half alpha.
    juce::Image gradient (juce::Image::ARGB, 100, 4, true);
    r.reset (100, 4);
    r.addSegment ({ 0.0f, 1.5f }, { 100.0f, 1.5f }, 1.0f, Join::keepMax);
    const auto table = ThinLineRaster::makeGradientTable (juce::ColourGradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 100.0f, 0.0f, false));
    {
        juce::Image::BitmapData pixels (gradient, juce::Image::BitmapData::readWrite);
        r.fillGradient (pixels, table, { 0.0f, 0.0f }, { 100.0f, 0.0f }, 128);
    }
    const auto left = gradient.getPixelAt (1, 1), right = gradient.getPixelAt (98, 1), middle = gradient.getPixelAt (50, 1);
    EXPECT_NEAR (left.getAlpha(), 128, 2);
    EXPECT_GT (left.getRed(), 240);
    EXPECT_LT (left.getBlue(), 15);
    EXPECT_GT (right.getBlue(), 240);
    EXPECT_LT (right.getRed(), 15);
    EXPECT_NEAR (middle.getRed(), 128, 8);
    EXPECT_NEAR (middle.getBlue(), 128, 8);
}

TEST (ThinLineRaster, OffImageAndBadPointsAreClippedOrIgnored)
{
    ThinLineRaster r;
    r.reset (10, 10);
    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    r.addSegment ({ nan, 1.0f }, { 5.0f, 5.0f }, 1.0f, Join::keepMax);
    r.addSegment ({ 0.0f, 0.0f }, { inf, 5.0f }, 1.0f, Join::keepMax);
    r.addSegment ({ 0.0f, 0.0f }, { 5.0f, 5.0f }, 0.0f, Join::keepMax);
    r.addSegment ({ -1.0e9f, 0.0f }, { 1.0e9f, 5.0f }, 1.0f, Join::keepMax);
    r.addSegment ({ -50.0f, -50.0f }, { -20.0f, -5.0f }, 1.0f, Join::keepMax);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ (columnSum (r, x), 0) << x;

    // Crossing the image from outside: clipped to it, drawn inside.
    r.addSegment ({ -30.0f, 4.5f }, { 40.0f, 4.5f }, 1.0f, Join::keepMax);
    EXPECT_EQ (r.coverageAt (0, 4), 255);
    EXPECT_EQ (r.coverageAt (9, 4), 255);
}
