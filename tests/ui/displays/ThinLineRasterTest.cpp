/*
 * Checks a rasteriser that collects thin lines as a coverage of 0 to 255 per pixel and then turns
 * that coverage into colour. After reset, segments and polylines add coverage; fill, fillGradient
 * or fillAlpha uses it up and leaves it at 0 for the next lines. fillAlpha gathers alpha in a
 * separate plane, which a compose call later colours in one pass within the bounds from
 * takeDirtyBounds. Small cases are checked against worked numbers, and large random ones pixel by
 * pixel against PlainThinRaster, a simple loop version of the same rules. Many tests run once per
 * vector width, because both must give identical coverage.
 */
#include "ui/displays/common/ThinLineRaster.h"
#include "ui/displays/common/PlaneComposer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#if defined(__GLIBC__)
 #include <malloc.h>
#endif

namespace
{
using Join = ThinLineRaster::Join;

// A full pixel counts 255, so the sum divided by 255 is the height of the line's cut through
// column x.
int columnSum (const ThinLineRaster& r, int x)
{
    int sum = 0;
    for (int y = 0; y < r.getHeight(); ++y)
        sum += r.coverageAt (x, y);
    return sum;
}

/** The set-up's vector width for a scope: the narrow form, or the wider one where the machine
    has it (what it goes back to). */
struct RasterVectorWidth
{
    // The call returns whether the wide form is now in use. Only the narrow request is checked: on
    // a machine without the wide form, asking for it leaves the narrow one running, and the test
    // then simply repeats that.
    explicit RasterVectorWidth (bool wide)
    {
        const auto used = ThinLineRaster::useWideVectors (wide);
        if (! wide)
            EXPECT_FALSE (used) << "the narrow form can be chosen";
    }
    // The setting is shared by all rasterisers, so without this the tests that follow would stay
    // on the narrow form.
    ~RasterVectorWidth() { ThinLineRaster::useWideVectors (true); }
};
} // namespace

TEST (ThinLineRaster, KnownLinesGiveKnownCoverage)
{
    ThinLineRaster r;
    r.reset (20, 12);

    // One pixel wide along row 5's centres: that row full, its neighbours untouched.
    r.addSegment ({ 2.0f, 5.5f }, { 14.0f, 5.5f }, 1.0f, Join::keepMax);
    // A column is covered when its centre lies within the segment, so 2 to 14 reaches columns 2 to
    // 13.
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
    // 0.45 of 255 is 114.75, which rounds to 115.
    EXPECT_NEAR (r.coverageAt (10, 3), 0.45 * 255.0, 1.0);
    // The stroke spans 3.275 to 3.725, wholly within row 3, so the column's sum is that one pixel.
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
            // The line is 80 long and centred off the pixel grid. It crosses row 50 and column 50
            // far from its ends, so the ends do not touch the cut.
            const juce::Point<float> c (50.3f, 50.7f), d (40.0f * std::cos (a), 40.0f * std::sin (a));
            r.addSegment (c - d, c + d, width, Join::keepMax);
            if (degrees < 45.0f)
            {
                // For example, width 1.5 at 30 degrees gives 1.5 / 0.866 * 255, about 442.
                const auto expected = width / std::cos (a) * 255.0f;
                EXPECT_NEAR ((float) columnSum (r, 50), expected, 0.12f * expected + 8.0f) << degrees << " " << width;
            }
            else
            {
                // Steeper lines are stepped row by row, so the clean cut is along a row, and its
                // length is width / sin(theta). Width 0.9 at 60 degrees gives about 265.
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
    // One line at 0.4 gives 102, two give 204, and the five drawn by the end would give 510 but
    // stop at 255.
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
        // The inner scope ends the direct pixel access before the image is read back.
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        r.fill (pixels, juce::Colours::white);
    }
    const auto c = image.getPixelAt (7, 2);
    // 0.5 * 255 + 0.5 is 128, and white at that coverage on an empty pixel leaves the same alpha.
    EXPECT_NEAR (c.getAlpha(), 128, 2);
    EXPECT_EQ (c.getRed(), 255); // unpremultiplied on read
    EXPECT_EQ (image.getPixelAt (7, 1).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (7, 3).getAlpha(), 0);
    // The fill uses the coverage up; otherwise the next fill would paint this line a second time.
    EXPECT_EQ (r.coverageAt (7, 2), 0);

    // Filling again with nothing added changes nothing.
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        // Red, so that any coverage left from the white line would show as a change of colour.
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
        // The two points are the gradient's start and end in pixels, and the last argument is the
        // alpha for the whole stroke.
        r.fillGradient (pixels, table, { 0.0f, 0.0f }, { 100.0f, 0.0f }, 128);
    }
    // Column 1 has its centre at 1.5 percent of the way, so almost pure red; column 50 is at 50.5
    // percent, close to half of each colour.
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
    // Each of these five must draw nothing: a NaN end, an infinite end, a zero width, ends beyond
    // the coordinate limit and a line wholly outside the image.
    r.addSegment ({ nan, 1.0f }, { 5.0f, 5.0f }, 1.0f, Join::keepMax);
    r.addSegment ({ 0.0f, 0.0f }, { inf, 5.0f }, 1.0f, Join::keepMax);
    r.addSegment ({ 0.0f, 0.0f }, { 5.0f, 5.0f }, 0.0f, Join::keepMax);
    // The ends are finite and the line passes through the image, but a segment past the limit is
    // dropped whole and not clipped.
    r.addSegment ({ -1.0e9f, 0.0f }, { 1.0e9f, 5.0f }, 1.0f, Join::keepMax);
    r.addSegment ({ -50.0f, -50.0f }, { -20.0f, -5.0f }, 1.0f, Join::keepMax);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ (columnSum (r, x), 0) << x;

    // Crossing the image from outside: clipped to it, drawn inside.
    r.addSegment ({ -30.0f, 4.5f }, { 40.0f, 4.5f }, 1.0f, Join::keepMax);
    EXPECT_EQ (r.coverageAt (0, 4), 255);
    EXPECT_EQ (r.coverageAt (9, 4), 255);
}

namespace
{
/** The rasteriser as first written, pixel by pixel with loops and a blend per fill: what the
    faster paths must reproduce. */
struct PlainThinRaster
{
    PlainThinRaster (int w, int h) : width (w), height (h), coverage ((size_t) (w * h), 0) {}

    void add (juce::Point<float> a, juce::Point<float> b, float lineWidth, Join join)
    {
        // NaN fails every comparison, so this one test turns away NaN, infinity and anything
        // beyond a million. The limit itself is allowed. The negated width test likewise drops
        // zero, negative and NaN widths.
        const auto ok = [] (juce::Point<float> p) { return std::abs (p.x) <= 1.0e6f && std::abs (p.y) <= 1.0e6f; };
        if (! ok (a) || ! ok (b) || ! (lineWidth > 0.0f))
            return;
        // The line is walked along its longer direction, so it never moves more than one pixel
        // sideways per step. A line at exactly 45 degrees goes by columns.
        const auto xMajor = std::abs (b.x - a.x) >= std::abs (b.y - a.y);
        // From here m is the position along the walk and n the position across it, whichever of x
        // and y those are.
        auto ma = xMajor ? a.x : a.y, mb = xMajor ? b.x : b.y, na = xMajor ? a.y : a.x, nb = xMajor ? b.y : b.x;
        // The walk goes upwards only. The cross positions swap along with the ends, or the line
        // would be mirrored.
        if (mb < ma)
        {
            std::swap (ma, mb);
            std::swap (na, nb);
        }
        const auto slope = mb > ma ? (nb - na) / (mb - ma) : 0.0f;
        // Half the length of the cut across the walk, which grows with the slope: width 1 at slope
        // 1 gives 0.707.
        const auto halfSpan = 0.5f * lineWidth * std::sqrt (1.0f + slope * slope);
        // Takes the pixels whose centre lies from ma up to but not including mb. For 2 to 14 that
        // is ceil(1.5) = 2 to ceil(13.5) - 1 = 13. A segment that starts at 14 begins with pixel
        // 14, so joined segments share no step. A short segment that passes no centre gets last
        // below first and draws nothing.
        auto first = (int) std::ceil (ma - 0.5f), last = (int) std::ceil (mb - 0.5f) - 1;
        // A point has no length to hold a centre, so it draws the one pixel step it lies in.
        if (! (mb > ma))
            first = last = (int) std::floor (ma);
        // Limits the walk to the image before the loop, so ends up to a million pixels away cost
        // no steps.
        first = std::max (first, 0);
        last = std::min (last, (xMajor ? width : height) - 1);
        for (int m = first; m <= last; ++m)
        {
            // The line's cross position at the centre of step m, from which the cut reaches
            // halfSpan both ways.
            const auto n = na + ((float) m + 0.5f - ma) * slope;
            const auto top = n - halfSpan, bottom = n + halfSpan;
            for (int k = std::max (0, (int) std::floor (top)); k <= std::min ((xMajor ? height : width) - 1, (int) std::floor (bottom)); ++k)
            {
                // The part of pixel k inside the cut, as 0 to 255 and rounded to nearest. A cut
                // from 4.2 to 5.1 gives 204 in pixel 4 and 26 in pixel 5.
                const auto v = (int) ((std::min (bottom, (float) k + 1.0f) - std::max (top, (float) k)) * 255.0f + 0.5f);
                // Reached when the cut only touches the pixel: a bottom of exactly 6.0 puts pixel
                // 6 in the loop with an overlap of 0.
                if (v <= 0)
                    continue;
                // Storage goes row by row, so for a walk along x the cross position is the row,
                // and for a walk along y it is the column.
                auto& c = coverage[(size_t) ((xMajor ? k : m) * width + (xMajor ? m : k))];
                // keepMax lets the parts of one line overlap without growing darker; addClipped
                // lets separate lines build up to full.
                c = join == Join::keepMax ? std::max (c, v) : std::min (255, c + v);
            }
        }
    }

    // Blends one colour per covered pixel straight into the image, which must be ARGB because its
    // pixels are read as PixelARGB. colourAt must return a premultiplied colour.
    void blendInto (juce::Image& image, const std::function<juce::PixelARGB (int, int)>& colourAt)
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (auto& c = coverage[(size_t) (y * width + x)]; c > 0)
                {
                    auto p = colourAt (x, y);
                    p.multiplyAlpha (c);
                    reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y))->blend (p);
                    // c refers to the stored coverage, so this empties the raster for the next
                    // layer, as the fast fills do.
                    c = 0;
                }
    }

    int width, height;
    std::vector<int> coverage;
};

// count must be at least 2, since the spacing divides by count - 1. The points run from 5 pixels
// left of the image to 5 right of it.
std::vector<juce::Point<float>> randomWiggle (juce::Random& random, int count, float w, float h)
{
    // Like a spectrum slice: more points than pixels, steep peaks, now and then off the image.
    std::vector<juce::Point<float>> points;
    auto y = random.nextFloat() * h;
    for (int i = 0; i < count; ++i)
    {
        // About one step in eight jumps by up to 0.3 h either way, the others by up to 2 pixels.
        // The clamp lets the line leave the image by a fifth of its height.
        y = juce::jlimit (-0.2f * h, 1.2f * h, y + (random.nextFloat() - 0.5f) * (random.nextInt (8) == 0 ? 0.6f * h : 4.0f));
        points.push_back ({ -5.0f + (w + 10.0f) * (float) i / (float) (count - 1) + random.nextFloat() * 0.3f, y });
    }
    return points;
}

struct PixelDifference
{
    int alpha = 0, colour = 0; // the largest, premultiplied
    double meanColour = 0.0;   // over the pixels either image drew
};

// Both images must be ARGB, and b at least as large as a, because a's size drives the loops. The
// stored premultiplied values are compared, so rounding is not magnified where alpha is low.
PixelDifference differenceBetween (const juce::Image& a, const juce::Image& b)
{
    PixelDifference d;
    double sum = 0.0;
    int drawn = 0;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = *reinterpret_cast<const juce::PixelARGB*> (pa.getPixelPointer (x, y));
            const auto q = *reinterpret_cast<const juce::PixelARGB*> (pb.getPixelPointer (x, y));
            d.alpha = std::max (d.alpha, std::abs ((int) p.getAlpha() - (int) q.getAlpha()));
            // Pixels that neither image drew are left out of the mean, which they would otherwise
            // pull towards 0.
            if (p.getAlpha() == 0 && q.getAlpha() == 0)
                continue;
            ++drawn;
            for (const auto c : { (int) p.getRed() - (int) q.getRed(), (int) p.getGreen() - (int) q.getGreen(), (int) p.getBlue() - (int) q.getBlue() })
            {
                d.colour = std::max (d.colour, std::abs (c));
                // The three channels share one pixel's weight: differences of 3, 0 and 3 add 2.
                sum += std::abs (c) / 3.0;
            }
        }
    d.meanColour = drawn > 0 ? sum / drawn : 0.0;
    return d;
}
} // namespace

TEST (ThinLineRaster, CoverageMatchesThePlainRasteriserExactly)
{
    // Both widths of the set-up: the narrow one is what machines without AVX2 run.
    for (const bool wide : { false, true })
    {
        SCOPED_TRACE (wide ? "wide vectors" : "narrow vectors");
        const RasterVectorWidth width (wide);
        // Seeded anew for each width, so both draw the same lines.
        juce::Random random (11);
        for (int round = 0; round < 40; ++round)
        {
            // Widths from 20 to 199 and heights from 20 to 139, so rows often end in the middle of
            // a vector.
            const auto w = 20 + random.nextInt (180), h = 20 + random.nextInt (120);
            ThinLineRaster fast;
            fast.reset (w, h);
            PlainThinRaster plain (w, h);
            const auto join = round % 2 == 0 ? Join::keepMax : Join::addClipped;
            for (int i = 0; i < 60; ++i)
            {
                // Starts lie up to a fifth of the image outside it on each side.
                const juce::Point<float> a (random.nextFloat() * 1.4f * (float) w - 0.2f * (float) w, random.nextFloat() * 1.4f * (float) h - 0.2f * (float) h);
                // About one in ten is a point, which takes its own branch in the plain version.
                const auto b = random.nextInt (10) == 0 ? a : a + juce::Point<float> ((random.nextFloat() - 0.5f) * 80.0f, (random.nextFloat() - 0.5f) * 80.0f);
                // The product of two random numbers favours thin strokes while still reaching up
                // to 3.2.
                const auto lineWidth = 0.2f + 3.0f * random.nextFloat() * random.nextFloat();
                fast.addSegment (a, b, lineWidth, join);
                plain.add (a, b, lineWidth, join);
            }
            // The polyline joins with keepMax, so it can only be added to a raster that uses the
            // same rule.
            if (join == Join::keepMax)
            {
                // And a dense polyline, which takes the two-list path.
                const auto points = randomWiggle (random, 3 * w / 2, (float) w, (float) h);
                fast.addPolyline (points.data(), (int) points.size(), 0.45f);
                for (size_t i = 1; i < points.size(); ++i)
                    plain.add (points[i - 1], points[i], 0.45f, Join::keepMax);
            }
            // Covered pixels must lie within these bounds, but the bounds may be larger: only
            // covered pixels are looked up in them.
            const auto dirty = fast.takeDirtyBounds();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    ASSERT_EQ (fast.coverageAt (x, y), plain.coverage[(size_t) (y * w + x)]) << round << ": " << x << "," << y;
                    if (fast.coverageAt (x, y) > 0)
                        ASSERT_TRUE (dirty.contains (x, y)) << round << ": " << x << "," << y << " outside " << dirty.toString();
                }
        }
    }
}

TEST (ThinLineRaster, AlphaPlanesLayTheColoursThatLayerByLayerBlendingDoes)
{
    // Slices in one gradient at many alphas, as the spectrogram draws them.
    constexpr int w = 240, h = 150;
    juce::Random random (5);
    const juce::ColourGradient ramp (juce::Colour (0xff3050ff), 0.0f, 0.0f, juce::Colour (0xffff40c0), (float) w, (float) h, false);
    const auto table = ThinLineRaster::makeGradientTable (ramp);
    // A plane holds a single alpha per pixel, so the table itself must not bring in a varying
    // alpha.
    ASSERT_TRUE (ThinLineRaster::isOpaque (table));
    const juce::Point<float> start (0.0f, 0.0f), end ((float) w, (float) h);

    juce::Image layered (juce::Image::ARGB, w, h, true), composed (juce::Image::ARGB, w, h, true);
    PlainThinRaster plain (w, h);
    ThinLineRaster fast;
    fast.reset (w, h);
    std::vector<std::uint8_t> plane ((size_t) (w * h), 0);
    for (int slice = 0; slice < 60; ++slice)
    {
        const auto points = randomWiggle (random, 300, (float) w, (float) h);
        const auto alpha = (juce::uint8) (26 + random.nextInt (220));
        // The plain raster blends each slice into the image at once, while the fast one only
        // gathers alpha and is coloured after the last slice.
        for (size_t i = 1; i < points.size(); ++i)
            plain.add (points[i - 1], points[i], 0.45f, Join::keepMax);
        // The table's colour at the pixel, at the slice's alpha, as fillGradient looks it up.
        plain.blendInto (layered, [&] (int x, int y)
            {
                const auto d = end - start;
                const auto top = (float) (table.size() - 1);
                // Projects the pixel's centre onto the gradient's line and scales it to a table
                // index, with 0.5 added to round to the nearest entry. The point (120, 75) is
                // halfway: (120 * 240 + 75 * 150) / (240 * 240 + 150 * 150) = 0.5.
                const auto position = (((float) x + 0.5f) * d.x + ((float) y + 0.5f) * d.y) / (d.x * d.x + d.y * d.y) * top + 0.5f;
                auto p = table[(size_t) juce::jlimit (0.0f, top, position)];
                // The table's entries are opaque, so the slice's alpha replaces theirs: (255 *
                // alpha + 127) / 255 is alpha again. The colour must then be premultiplied for the
                // blend.
                p = juce::PixelARGB ((juce::uint8) ((255u * alpha + 127u) / 255u), p.getRed(), p.getGreen(), p.getBlue());
                p.premultiply();
                return p;
            });
        fast.addPolyline (points.data(), (int) points.size(), 0.45f);
        // Lays the slice over the alpha already in the plane and clears the coverage. Without a
        // fill per slice, crossing slices would merge by maximum instead of building up.
        fast.fillAlpha (plane.data(), alpha);
    }
    {
        juce::Image::BitmapData pixels (composed, juce::Image::BitmapData::readWrite);
        // The bounds are taken once after all 60 slices, so they must keep growing through the
        // fills in between.
        ThinLineRaster::composeGradient (plane.data(), pixels, table, start, end, fast.takeDirtyBounds());
    }
    // The alpha is worked out as the blends do; the colours are laid on once instead of
    // losing a little to each blend's rounding down.
    const auto slices = differenceBetween (layered, composed);
    EXPECT_LE (slices.alpha, 1);
    EXPECT_LE (slices.colour, 12);
    EXPECT_LT (slices.meanColour, 1.5);
    EXPECT_TRUE (std::all_of (plane.begin(), plane.end(), [] (std::uint8_t a) { return a == 0; })) << "composing clears the plane";

    // Two colours, back then front, in buckets of separate lines, as the party links are drawn.
    juce::Image layered2 (juce::Image::ARGB, w, h, true), composed2 (juce::Image::ARGB, w, h, true);
    // Each group has its own alpha plane, as one plane cannot tell two colours apart. Both rasters
    // are empty again here and are used further.
    std::vector<std::uint8_t> back ((size_t) (w * h), 0), front ((size_t) (w * h), 0);
    const auto backColour = juce::Colour (0xff40e0ff), frontColour = juce::Colour (0xffffa030);
    for (int bucket = 0; bucket < 40; ++bucket)
    {
        const auto colour = bucket < 20 ? backColour : frontColour;
        const auto alpha = (juce::uint8) (5 + random.nextInt (140));
        const auto lineWidth = 0.3f + random.nextFloat();
        for (int i = 0; i < 30; ++i)
        {
            const juce::Point<float> a (random.nextFloat() * (float) w, random.nextFloat() * (float) h);
            const juce::Point<float> b (random.nextFloat() * (float) w, random.nextFloat() * (float) h);
            // Lines within a bucket add up as coverage before the bucket's alpha is applied; only
            // the buckets are blended over each other.
            plain.add (a, b, lineWidth, Join::addClipped);
            fast.addSegment (a, b, lineWidth, Join::addClipped);
        }
        const auto source = colour.withAlpha (alpha).getPixelARGB();
        plain.blendInto (layered2, [source] (int, int) { return source; });
        // The first 20 buckets go to the back plane and the last 20 to the front, the same order
        // in which the layered image receives them.
        fast.fillAlpha ((bucket < 20 ? back : front).data(), alpha);
    }
    {
        juce::Image::BitmapData pixels (composed2, juce::Image::BitmapData::readWrite);
        ThinLineRaster::composeColours (back.data(), backColour, front.data(), frontColour, pixels, fast.takeDirtyBounds());
    }
    // Here the front group goes over the back once, not bucket by bucket: a little more
    // rounding apart, still out of sight.
    const auto links = differenceBetween (layered2, composed2);
    EXPECT_LE (links.alpha, 4);
    EXPECT_LE (links.colour, 12);
    EXPECT_LT (links.meanColour, 1.5);
}

TEST (ThinLineRaster, ComposingOverLastFramesReachClearsWhatItLeft)
{
    constexpr int w = 60, h = 30;
    juce::Image layer (juce::Image::ARGB, w, h, true);
    ThinLineRaster r;
    r.reset (w, h);
    std::vector<std::uint8_t> back ((size_t) (w * h), 0), front ((size_t) (w * h), 0);
    // Draws one line, composes it over its own reach joined with the previous frame's, and returns
    // its own reach for the next call. The caller must pass that on, or the old line stays in the
    // layer.
    const auto frame = [&] (juce::Point<float> a, juce::Point<float> b, juce::Rectangle<int> previous)
    {
        r.addSegment (a, b, 1.0f, Join::addClipped);
        r.fillAlpha (back.data(), 200);
        const auto reach = r.takeDirtyBounds();
        juce::Image::BitmapData pixels (layer, juce::Image::BitmapData::readWrite);
        // Composing also writes the pixels whose planes are empty, which is what wipes the earlier
        // line. Only white is drawn here; the front plane stays at 0 throughout.
        ThinLineRaster::composeColours (back.data(), juce::Colours::white, front.data(), juce::Colours::red, pixels, reach.getUnion (previous));
        return reach;
    };
    const auto first = frame ({ 2.0f, 5.5f }, { 20.0f, 5.5f }, {});
    EXPECT_GT (layer.getPixelAt (10, 5).getAlpha(), 150);
    // The second line must lie outside the first reach, or the union would not be put to the test.
    EXPECT_FALSE (first.contains (40, 20));
    frame ({ 35.0f, 20.5f }, { 55.0f, 20.5f }, first);
    EXPECT_EQ (layer.getPixelAt (10, 5).getAlpha(), 0) << "the first frame's line is gone";
    EXPECT_GT (layer.getPixelAt (45, 20).getAlpha(), 150);
    EXPECT_EQ (layer.getPixelAt (45, 20).getRed(), 255);
}

namespace
{
/** Segments of one kind, for the batched path's table. */
std::vector<juce::Line<float>> segmentsOfKind (juce::Random& random, int kind, int w, int h)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const auto fw = (float) w, fh = (float) h;
    // A random point on the image or beyond it, by up to spread times its size on each side.
    const auto anywhere = [&] (float spread)
    { return juce::Point<float> ((random.nextFloat() * (1.0f + 2.0f * spread) - spread) * fw, (random.nextFloat() * (1.0f + 2.0f * spread) - spread) * fh); };
    std::vector<juce::Line<float>> lines;
    for (int i = 0; i < 200; ++i)
    {
        const auto a = anywhere (0.3f);
        switch (kind)
        {
            case 0: // random lengths and directions, some leaving the image
                lines.push_back ({ a, a + juce::Point<float> ((random.nextFloat() - 0.5f) * 3.0f * fw, (random.nextFloat() - 0.5f) * 3.0f * fh) });
                break;
            case 1: // dense: short and overlapping in a small patch
            {
                const juce::Point<float> b (fw * 0.4f + random.nextFloat() * 6.0f, fh * 0.4f + random.nextFloat() * 6.0f);
                lines.push_back ({ b, b + juce::Point<float> (random.nextFloat() * 3.0f - 1.5f, random.nextFloat() * 3.0f - 1.5f) });
                break;
            }
            case 2: // wholly off the image, on every side
            {
                const auto side = random.nextInt (4);
                // At least 3 pixels away, more than half of the widest stroke of 3.2, so unmapped
                // lines cannot touch the image. Each line then runs parallel to its side and keeps
                // that distance.
                const auto off = 3.0f + random.nextFloat() * 100.0f;
                const juce::Point<float> b (side == 0 ? -off : side == 1 ? fw + off : random.nextFloat() * fw,
                    side == 2 ? -off : side == 3 ? fh + off : random.nextFloat() * fh);
                lines.push_back ({ b, b + juce::Point<float> (side < 2 ? 0.0f : random.nextFloat() * 40.0f - 20.0f, side < 2 ? random.nextFloat() * 40.0f : 0.0f) });
                break;
            }
            case 3: // zero length, at centres, on edges and anywhere
            {
                // The first form puts x on a pixel centre, starting with -0.5 just outside, and y
                // on the edge between two rows, where rounding decides which pixel a point takes.
                const auto b = random.nextBool() ? juce::Point<float> ((float) random.nextInt (w + 2) - 0.5f, (float) random.nextInt (h + 2)) : a;
                lines.push_back ({ b, b });
                break;
            }
            case 4: // non-finite ends among good ones
            {
                const float bad[] = { nan, inf, -inf };
                auto b = a + juce::Point<float> (random.nextFloat() * 30.0f, random.nextFloat() * 30.0f);
                auto c = a;
                // Four of five lines get one bad coordinate and the fifth stays good, so good and
                // bad ones meet in the same group and a bad one must not take its neighbours with
                // it.
                switch (random.nextInt (5))
                {
                    case 0: c.x = bad[random.nextInt (3)]; break;
                    case 1: c.y = bad[random.nextInt (3)]; break;
                    case 2: b.x = bad[random.nextInt (3)]; break;
                    case 3: b.y = bad[random.nextInt (3)]; break;
                    default: break;
                }
                lines.push_back ({ c, b });
                break;
            }
            default: // huge coordinates, either side of the limit, crossing the image
            {
                // The first two are accepted by the plain raster when unmapped, as its limit
                // includes a million; the other three are dropped.
                const float huge[] = { 9.9e5f, 1.0e6f, 1.01e6f, 3.0e7f, 1.0e30f };
                const auto far = huge[random.nextInt (5)] * (random.nextBool() ? 1.0f : -1.0f);
                const auto y = random.nextFloat() * fh;
                // Crosses the image sideways or from top to bottom, so nearly all of the walk lies
                // outside it.
                lines.push_back (random.nextBool() ? juce::Line<float> ({ far, y }, { -far, y + random.nextFloat() * 4.0f })
                                                   : juce::Line<float> ({ a.x, far }, { a.x + random.nextFloat(), -far }));
                break;
            }
        }
    }
    return lines;
}
} // namespace

TEST (ThinLineRaster, BatchedSegmentsMatchThePlainRasteriserExactly)
{
    // Both widths of the set-up: the narrow one is what machines without AVX2 run.
    for (const bool wide : { false, true })
    {
        SCOPED_TRACE (wide ? "wide vectors" : "narrow vectors");
        const RasterVectorWidth width (wide);
        // Sizes down to one pixel and odd ones; every kind of segment; both joins; with and
        // without the mapping the batch applies to its ends.
        const juce::Point<int> sizes[] = { { 1, 1 }, { 1, 9 }, { 9, 1 }, { 3, 7 }, { 257, 13 }, { 61, 190 }, { 200, 120 } };
        juce::Random random (23);
        for (const auto size : sizes)
            for (int kind = 0; kind < 6; ++kind)
                for (const auto join : { Join::keepMax, Join::addClipped })
                    for (const auto mapped : { false, true })
                    {
                        const auto w = size.x, h = size.y;
                        const auto lines = segmentsOfKind (random, kind, w, h);
                        const auto lineWidth = 0.2f + 3.0f * random.nextFloat() * random.nextFloat();
                        // Each end becomes (p - origin) * scale. With the mapping on, (7.25, 0.5)
                        // lands on (4 * 1.25, 8 * 0.75), which is (5, 6).
                        const juce::Point<float> origin = mapped ? juce::Point<float> (3.25f, -7.5f) : juce::Point<float>();
                        const juce::Point<float> scale = mapped ? juce::Point<float> (1.25f, 0.75f) : juce::Point<float> (1.0f, 1.0f);
                        // Three batches of odd lengths, so the groups of four end anywhere.
                        ThinLineRaster fast;
                        fast.reset (w, h);
                        // The batches hold 1, 66 and 133 of the 200 lines. None is a multiple of
                        // four, so each ends with a partial group.
                        fast.addSegments (lines.data(), 1, lineWidth, join, origin, scale);
                        fast.addSegments (lines.data() + 1, 66, lineWidth, join, origin, scale);
                        fast.addSegments (lines.data() + 67, lines.size() - 67, lineWidth, join, origin, scale);
                        PlainThinRaster plain (w, h);
                        // The plain raster gets ends that are already mapped, so the batch must
                        // map before it tests the limits and works out the slope. The width is not
                        // scaled.
                        for (const auto& l : lines)
                            plain.add ((l.getStart() - origin) * scale, (l.getEnd() - origin) * scale, lineWidth, join);

                        // A lambda, so the text is only put together when a check fails and not
                        // for each pixel.
                        const auto where = [&] { return juce::String (w) + "x" + juce::String (h) + " kind " + juce::String (kind) + (mapped ? " mapped" : ""); };
                        // Read before fillAlpha, while the coverage that it is compared with still
                        // stands.
                        const auto dirty = fast.takeDirtyBounds();
                        std::vector<std::uint8_t> plane ((size_t) (w * h), 0);
                        for (int y = 0; y < h; ++y)
                            for (int x = 0; x < w; ++x)
                            {
                                const auto expected = plain.coverage[(size_t) (y * w + x)];
                                ASSERT_EQ (fast.coverageAt (x, y), expected) << where() << ": " << x << "," << y;
                                if (expected > 0)
                                    ASSERT_TRUE (dirty.contains (x, y)) << where() << ": " << x << "," << y << " outside " << dirty.toString();
                            }
                        // Every covered pixel was listed once for the fill, which leaves no coverage.
                        fast.fillAlpha (plane.data(), 200);
                        for (int y = 0; y < h; ++y)
                            for (int x = 0; x < w; ++x)
                            {
                                const auto c = plain.coverage[(size_t) (y * w + x)];
                                // The plane starts at 0, so each pixel holds its coverage times
                                // 200: c = 255 gives 200 * 256 / 256 = 200, and c = 128 gives 100
                                // after rounding down.
                                ASSERT_EQ ((int) plane[(size_t) (y * w + x)], c > 0 ? (200 * (c + 1)) >> 8 : 0) << where() << ": " << x << "," << y;
                                ASSERT_EQ (fast.coverageAt (x, y), 0) << where() << ": " << x << "," << y;
                            }
                    }
    }
}

TEST (ThinLineRaster, PolylinesWithBadOddAndHugePointsMatchThePlainRasteriser)
{
    // Both widths of the set-up: the narrow one is what machines without AVX2 run.
    for (const bool wide : { false, true })
    {
        SCOPED_TRACE (wide ? "wide vectors" : "narrow vectors");
        const RasterVectorWidth width (wide);
        const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
        struct Case
        {
            const char* name;
            int w, h;
            std::vector<juce::Point<float>> points;
        };
        juce::Random random (31);
        std::vector<Case> cases = {
            { "two points", 17, 9, { { 1.0f, 1.0f }, { 15.0f, 7.5f } } },
            { "one pixel image", 1, 1, { { -2.0f, 0.3f }, { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 3.0f, -1.0f } } },
            { "repeated points", 20, 20, { { 5.5f, 5.5f }, { 5.5f, 5.5f }, { 5.5f, 5.5f }, { 12.0f, 5.5f }, { 12.0f, 5.5f } } },
            { "breaks at non-finite points", 40, 30,
                { { 1.0f, 1.0f }, { 10.0f, 20.0f }, { nan, 5.0f }, { 20.0f, 5.0f }, { 30.0f, 25.0f }, { 31.0f, inf }, { -inf, 3.0f }, { 35.0f, 3.0f },
                    { 38.0f, 28.0f } } },
            { "huge coordinates", 50, 40, { { -1.0e9f, 20.0f }, { 25.0f, 20.0f }, { 1.0e6f, 21.0f }, { 25.0f, -9.9e5f }, { 26.0f, 39.0f }, { 1.0e30f, 1.0e30f } } },
            { "all off the image", 30, 30, { { -50.0f, -50.0f }, { -20.0f, -5.0f }, { -3.0f, -40.0f }, { 80.0f, -10.0f }, { 90.0f, 90.0f } } },
        };
        // Shapes that are narrow, flat or tall, and one larger image, so the walk along either
        // axis meets short and long runs.
        for (const auto [w, h] : { std::pair<int, int> { 3, 5 }, { 101, 7 }, { 7, 133 }, { 333, 211 } })
        {
            // Dense zig-zags in every direction, a point a third of a pixel apart.
            Case c { "dense", w, h, {} };
            juce::Point<float> p (random.nextFloat() * (float) w, random.nextFloat() * (float) h);
            // The limit draws a new random number on each pass, so the loop ends after 3 * (w + h)
            // points or up to three more, and the total need not divide evenly into groups.
            for (int i = 0; i < 3 * (w + h) + random.nextInt (4); ++i)
            {
                // About one step in ten goes up to 15 pixels each way, the others at most 0.35.
                // Nothing holds the walk inside the image, so parts of it may lie outside.
                p += juce::Point<float> (random.nextFloat() - 0.5f, random.nextFloat() - 0.5f) * (random.nextInt (10) == 0 ? 30.0f : 0.7f);
                c.points.push_back (p);
            }
            cases.push_back (c);
        }
        for (const auto& c : cases)
            for (const auto lineWidth : { 0.3f, 0.45f, 1.0f, 2.6f })
            {
                ThinLineRaster fast;
                fast.reset (c.w, c.h);
                fast.addPolyline (c.points.data(), (int) c.points.size(), lineWidth);
                PlainThinRaster plain (c.w, c.h);
                // A pair with a bad point draws nothing, so one bad point removes the segments on
                // both sides of it and the line goes on from the next good pair.
                for (size_t i = 1; i < c.points.size(); ++i)
                    plain.add (c.points[i - 1], c.points[i], lineWidth, Join::keepMax);
                const auto dirty = fast.takeDirtyBounds();
                for (int y = 0; y < c.h; ++y)
                    for (int x = 0; x < c.w; ++x)
                    {
                        ASSERT_EQ (fast.coverageAt (x, y), plain.coverage[(size_t) (y * c.w + x)]) << c.name << " " << lineWidth << ": " << x << "," << y;
                        if (fast.coverageAt (x, y) > 0)
                            ASSERT_TRUE (dirty.contains (x, y)) << c.name << ": " << x << "," << y;
                    }
                std::vector<std::uint8_t> plane ((size_t) (c.w * c.h), 0);
                fast.fillAlpha (plane.data(), 255);
                // The fill only visits pixels the rasteriser has listed, so coverage that is still
                // there belongs to a pixel missing from the list.
                for (int y = 0; y < c.h; ++y)
                    for (int x = 0; x < c.w; ++x)
                        ASSERT_EQ (fast.coverageAt (x, y), 0) << c.name << ": " << x << "," << y << " was not listed";
            }
    }
}

TEST (ThinLineRaster, ImagesTallerOrWiderThanAShortHoldEveryPixel)
{
    // Past 32767 rows a pixel's packed place no longer fits a signed short pair.
    for (const bool wide : { false, true })
        for (const auto tall : { true, false })
        {
            SCOPED_TRACE (juce::String (wide ? "wide vectors" : "narrow vectors") + (tall ? ", tall" : ", wide image"));
            const RasterVectorWidth width (wide);
            const auto w = tall ? 3 : 40000, h = tall ? 40000 : 3;
            // m runs along the 40000 pixels and n across the 3, so one set of lines serves both
            // shapes. The next lambda gives the matching index in the plane.
            const auto along = [tall] (float m, float n) { return tall ? juce::Point<float> (n, m) : juce::Point<float> (m, n); };
            const auto at = [&] (int m, int n) { return tall ? (size_t) m * (size_t) w + (size_t) n : (size_t) n * (size_t) w + (size_t) m; };
            ThinLineRaster r;
            r.reset (w, h);
            const juce::Line<float> lines[] = { { along (0.0f, 1.5f), along (40000.0f, 1.5f) } };
            const std::vector<juce::Point<float>> points = { along (0.0f, 0.5f), along (20000.0f, 0.5f), along (40000.0f, 0.5f) };
            std::vector<std::uint8_t> plane ((size_t) w * (size_t) h, 0);
            r.addSegments (lines, 1, 1.0f, Join::addClipped);
            // Takes the middle line out of the coverage before the polyline goes in. Each of the
            // three fills thus handles one line of its own: pixel 1 here, pixel 0 with fill and
            // pixel 2 with fillGradient.
            r.fillAlpha (plane.data(), 255);
            r.addPolyline (points.data(), (int) points.size(), 1.0f);
            juce::Image image (juce::Image::ARGB, w, h, true);
            {
                juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
                r.fill (pixels, juce::Colours::white);
                r.addSegment (along (0.0f, 2.5f), along (40000.0f, 2.5f), 1.0f, Join::keepMax);
                // Both entries have the same colour, so the result does not depend on the position
                // along the gradient, only on whether the pixel was reached.
                const std::vector<juce::PixelARGB> table (2, juce::PixelARGB (255, 10, 20, 30));
                r.fillGradient (pixels, table, {}, along (40000.0f, 0.0f), 255);
            }
            // Both ends of the image and the two places on either side of the largest signed
            // short.
            for (const int m : { 0, 1, 32767, 32768, 39999 })
            {
                EXPECT_EQ (plane[at (m, 1)], 255) << m;
                EXPECT_EQ (plane[at (m, 0)], 0) << m;
                // Pixel 1 must stay transparent in the image, since its line only went to the
                // plane.
                const auto pixel = [&] (int n) { return tall ? image.getPixelAt (n, m) : image.getPixelAt (m, n); };
                EXPECT_EQ (pixel (0), juce::Colours::white) << m;
                EXPECT_EQ (pixel (1).getAlpha(), 0) << m;
                EXPECT_EQ (pixel (2), juce::Colour (10, 20, 30)) << m;
            }
        }
}

TEST (ThinLineRaster, StrokesWiderThanAnyImageCoverAllTheyReach)
{
    // A width past what the walk's whole pixels can count is drawn as one that still covers
    // every pixel a line within the coordinates could reach; no width draws less than that.
    const auto inf = std::numeric_limits<float>::infinity();
    for (const bool wide : { false, true })
        for (const auto lineWidth : { 1.0e7f, 3.0e9f, 1.0e30f, 3.0e38f, inf })
            for (const auto y : { 5.0f, -9.0e5f, 9.0e5f })
                for (int entry = 0; entry < 3; ++entry)
                {
                    SCOPED_TRACE (juce::String (wide ? "wide vectors" : "narrow vectors") + ", width " + juce::String (lineWidth) + ", at " + juce::String (y)
                                  + ", entry " + juce::String (entry));
                    const RasterVectorWidth width (wide);
                    ThinLineRaster r;
                    r.reset (20, 10);
                    const juce::Point<float> a (2.0f, y), b (15.0f, y);
                    const juce::Line<float> line (a, b);
                    const juce::Point<float> points[] = { a, b };
                    if (entry == 0)
                        r.addSegment (a, b, lineWidth, Join::keepMax);
                    else if (entry == 1)
                        r.addSegments (&line, 1, lineWidth, Join::addClipped);
                    else
                        r.addPolyline (points, 2, lineWidth);
                    for (int x = 0; x < 20; ++x)
                        for (int row = 0; row < 10; ++row)
                            ASSERT_EQ (r.coverageAt (x, row), x >= 2 && x <= 14 ? 255 : 0) << x << "," << row;
                    // Columns 2 to 14 make a width of 13, and the bounds are cut to the 10 rows of
                    // the image.
                    EXPECT_EQ (r.takeDirtyBounds(), juce::Rectangle<int> (2, 0, 13, 10));
                }
}

TEST (ThinLineRaster, ManyLongSegmentsAreDrawnWithoutHoldingAllTheirColumns)
{
    // Thousands of lines across a wide image: ten million columns, which held at once took
    // hundreds of megabytes. They land as the plain rasteriser draws them.
    constexpr int w = 2000, h = 200;
    juce::Random random (41);
    std::vector<juce::Line<float>> lines;
    // Each line starts and ends 10 pixels outside, so all 5000 cross the full 2000 columns.
    for (int i = 0; i < 5000; ++i)
        lines.push_back ({ { -10.0f, random.nextFloat() * (float) h }, { (float) w + 10.0f, random.nextFloat() * (float) h } });
    // Counts the bytes handed out from the heap plus those in separately mapped blocks. With other
    // C libraries it returns 0, so the memory check passes there and only the pixels are compared.
    const auto heapInUse = []
    {
#if defined(__GLIBC__)
        const auto m = mallinfo2();
        return (double) m.uordblks + (double) m.hblkhd;
#else
        return 0.0;
#endif
    };
    for (const bool wide : { false, true })
        for (const auto join : { Join::keepMax, Join::addClipped })
        {
            SCOPED_TRACE (juce::String (wide ? "wide vectors" : "narrow vectors") + (join == Join::keepMax ? ", keepMax" : ", addClipped"));
            const RasterVectorWidth width (wide);
            ThinLineRaster fast;
            fast.reset (w, h);
            // Taken after reset, so the raster's own image-sized buffers are not counted against
            // the batch.
            const auto before = heapInUse();
            fast.addSegments (lines.data(), lines.size(), 0.3f, join);
            // Measured after the call, so it limits what stays allocated. Spread over ten million
            // columns, 64 million bytes would be about 6 bytes for each.
            EXPECT_LT (heapInUse() - before, 64.0e6) << "bytes kept for one batch";
            PlainThinRaster plain (w, h);
            for (const auto& l : lines)
                plain.add (l.getStart(), l.getEnd(), 0.3f, join);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ (fast.coverageAt (x, y), plain.coverage[(size_t) (y * w + x)]) << x << "," << y;
        }
}

TEST (ThinLineRaster, GradientsWithUnusableEndsStillTakeATableColour)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<juce::PixelARGB> table = { juce::PixelARGB (255, 255, 0, 0), juce::PixelARGB (255, 0, 0, 255) };
    // The first three pairs contain NaN or infinity. The last is finite, but the distance between
    // its ends is 6e38, which overflows a float to infinity.
    const std::pair<juce::Point<float>, juce::Point<float>> ends[] = { { { nan, 0.0f }, { 10.0f, 0.0f } }, { { 0.0f, 0.0f }, { inf, 5.0f } },
        { { -inf, 0.0f }, { inf, 0.0f } }, { { 3.0e38f, -3.0e38f }, { -3.0e38f, 3.0e38f } } };
    for (const auto& [start, end] : ends)
    {
        SCOPED_TRACE (start.toString() + " to " + end.toString());
        ThinLineRaster r;
        r.reset (12, 6);
        juce::Image image (juce::Image::ARGB, 12, 6, true);
        std::vector<std::uint8_t> plane (12 * 6, 0);
        {
            juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
            r.addSegment ({ 0.0f, 2.5f }, { 12.0f, 2.5f }, 1.0f, Join::keepMax);
            // Called before the next line is added, as it colours all coverage present. Rows 2, 4
            // and 5 thus each show one way of looking up the gradient.
            r.fillGradient (pixels, table, start, end, 255);
            r.addSegment ({ 0.0f, 4.5f }, { 12.0f, 4.5f }, 1.0f, Join::keepMax);
            r.fillAlpha (plane.data(), 255);
            // The rectangle is row 4 alone, so the row coloured before it is not overwritten by an
            // empty plane.
            ThinLineRaster::composeGradient (plane.data(), pixels, table, start, end, { 0, 4, 12, 1 });
            r.addSegment ({ 0.0f, 5.5f }, { 12.0f, 5.5f }, 1.0f, Join::keepMax);
            r.fillAlpha (plane.data(), 255);
            PlaneComposer composer;
            // Uses the same plane again, now with row 5 in it, and limits the composer to that
            // row.
            composer.composeGradient (plane.data(), pixels, table, start, end, { 0, 5, 12, 1 });
        }
        for (const int y : { 2, 4, 5 })
            for (int x = 0; x < 12; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // Which of the two colours comes out is left open; a mix, black or a transparent
                // pixel would mean the lookup left the table or skipped the pixel.
                EXPECT_TRUE (c == juce::Colours::red || c == juce::Colours::blue) << x << "," << y << ": " << c.toString();
            }
    }
}
