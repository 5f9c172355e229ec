/*
 * Checks the evidence view from its list arithmetic up to its drawn strips. The static helpers are
 * tested first on small literal lists: they score bends, choose x values and tidy a lane before it
 * is drawn. The view tests then hand over a synthetic snapshot and inspect the strips, labels and
 * shared ranges built from it, and the strip graph is also tested alone for its ranges, paths and
 * pixels. Label texts are compared in English, so the fixture loads that language before each view
 * test.
 */
#include "ui/waveform/TimelineEvidenceComponent.h"

#include "../widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Evidence = TimelineEvidenceComponent;
constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();

EvidenceSnapshot rampingSnapshot (int points)
{
    EvidenceSnapshot s;
    for (int i = 0; i < points; ++i)
    {
        s.drive().push_back ((float) i * 0.1f);
        s.phase().push_back (0.0f);
        // The six series form three lanes of two: 0 and 1 are lane A, 2 and 3 lane B, 4 and 5 lane
        // C. Zeros in the last pair stand for a lane without data.
        for (int lane = 0; lane < 6; ++lane)
        {
            s.laneDrive (lane).push_back (lane < 4 ? (float) i * 0.2f : 0.0f); // lane C never ran
            s.laneAccel (lane).push_back (lane < 4 ? std::sin ((float) i * 0.3f) : 0.0f);
        }
    }
    return s;
}
} // namespace

TEST (TimelineEvidenceMaths, BendScoreCountsTheRiseAboveANegativeLow)
{
    struct Case
    {
        std::vector<float> in, out;
    };
    // The score is the height above the lowest negative value so far. In the first case the low
    // becomes -2 at the second value, so -1 scores 1 and 3 scores 5.
    const Case cases[] = {
        { { 0.0f, -2.0f, -1.0f, 3.0f }, { 0.0f, 0.0f, 1.0f, 5.0f } },
        { { 1.0f, 2.0f, 3.0f }, { 0.0f, 0.0f, 0.0f } }, // never below zero
        { {}, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Evidence::bendScore (c.in), c.out);
}

TEST (TimelineEvidenceMaths, PickStripXValues)
{
    const std::vector<float> first { 1.0f, 2.0f, 4.0f }, second { 5.0f, 6.0f };
    EXPECT_EQ (Evidence::pickStripXValues (first, second, 3), first);
    EXPECT_EQ (Evidence::pickStripXValues (first, second, 2), second);
    // A list is taken when its length equals the wanted count. If neither fits, the point numbers
    // serve as x values, but two empty lists give zeros instead.
    EXPECT_EQ (Evidence::pickStripXValues (first, second, 5), (std::vector<float> { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f }));
    EXPECT_EQ (Evidence::pickStripXValues ({}, {}, 3), (std::vector<float> { 0.0f, 0.0f, 0.0f }));
    EXPECT_EQ (Evidence::pickStripXValues (first, second, 1), (std::vector<float> { 0.0f }));
}

TEST (TimelineEvidenceMaths, NormaliseLaneDropsSilenceAndDoublesASinglePoint)
{
    EvidenceLane silent { "a", "b", { 0.0f, 0.0f }, { 0.0f, 0.0f }, { 0.0f }, {} };
    Evidence::normaliseLane (silent);
    EXPECT_TRUE (silent.rmsDrive.empty());

    // A shorter list reads as zeros; a single kept point is drawn as a line between two copies.
    EvidenceLane single { "a", "b", { 0.0f, 3.0f, 0.0f }, { 0.0f, 0.5f }, { 0.0f }, {} };
    // The first point is zero in every list and goes. The second has drive 3 and acceleration 0.5
    // and stays. The third has drive 0 and no acceleration entry, so it counts as silent too.
    Evidence::normaliseLane (single);
    EXPECT_EQ (single.rmsDrive, (std::vector<float> { 3.0f, 3.0f }));
    EXPECT_EQ (single.rmsAccel, (std::vector<float> { 0.5f, 0.5f }));
    EXPECT_EQ (single.momAccel, (std::vector<float> { 0.0f, 0.0f }));
}

class TimelineEvidenceView : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetTest::WidgetFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    }
};

TEST_F (TimelineEvidenceView, EmptyUntilASnapshotThenThreeLanesScroll)
{
    Evidence view;
    view.setBounds (0, 0, 600, 400);
    EXPECT_FALSE (view.hasSnapshotShown());
    EXPECT_FALSE (view.getViewport().isVisible());

    view.setSnapshot (rampingSnapshot (40));
    EXPECT_TRUE (view.hasSnapshotShown());
    // Five strips per lane, stored lane after lane: lane A starts at index 0, B at 5 and C at 10.
    ASSERT_EQ (view.getStrips().size(), 15);
    ASSERT_EQ (view.getLaneLabels().size(), 3);
    EXPECT_EQ (view.getContent().getHeight(), 3 * 266 + 8);
    EXPECT_GT (view.getContent().getHeight(), view.getViewport().getHeight()) << "it scrolls";
    EXPECT_EQ (view.getLaneLabels()[0]->getText(), juce::String ("LANE A FIRST PASS  -  first pass around the current drive"));

    // Lanes A and B have lines; lane C never ran and waits.
    EXPECT_EQ (view.getStrips()[0]->getSeries().size(), 1u);
    EXPECT_EQ (view.getStrips()[5]->getSeries().size(), 1u);
    for (int i = 10; i < 15; ++i)
    {
        EXPECT_TRUE (view.getStrips()[i]->getSeries().empty());
        EXPECT_EQ (view.getStrips()[i]->getWaitingText(), juce::String ("pending pass capture"));
    }
    // One drive range for all lanes: the largest lane drive (39 * 0.2).
    EXPECT_NEAR (view.getStrips()[0]->getXRange().getEnd(), 7.8f, 1.0e-4f);
    // The lowest sampled sine is about -0.996, at point 16, so a start this close to -1 is not
    // simply the smallest value in the data.
    EXPECT_NEAR (view.getStrips()[1]->getYRange().getStart(), -1.0f, 1.0e-4f);

    WidgetTest::savePng (WidgetTest::snapshot (view), "timeline-evidence", "waveform");

    view.clear();
    EXPECT_FALSE (view.hasSnapshotShown());
    EXPECT_TRUE (view.getStrips().isEmpty());
}

TEST_F (TimelineEvidenceView, StripGraphRangesAndPaths)
{
    StripGraphComponent strip;
    strip.setXRange (3.0f, 3.0f);
    EXPECT_EQ (strip.getXRange(), juce::Range<float> (3.0f, 4.0f));
    strip.setYRange (2.0f, 1.0f);
    EXPECT_EQ (strip.getYRange(), juce::Range<float> (2.0f, 3.0f));

    EXPECT_TRUE (StripGraphComponent::plotArea (22, 100).isEmpty());
    // Two margins of 5 px would still leave 8 px of an 18 px height, so the plot is given up below
    // a minimum size, not just at zero.
    EXPECT_TRUE (StripGraphComponent::plotArea (200, 18).isEmpty());
    const auto plot = StripGraphComponent::plotArea (200, 60);
    EXPECT_EQ (plot, (juce::Rectangle<float> (85.0f, 5.0f, 106.0f, 50.0f)));

    strip.setXRange (0.0f, 10.0f);
    strip.setYRange (0.0f, 1.0f);
    StripSeries one;
    one.yValues = { 0.5f };
    EXPECT_TRUE (strip.makeSeriesPath (one, plot).isEmpty());

    StripSeries broken;
    broken.yValues = { notANumber, notANumber, notANumber };
    EXPECT_TRUE (strip.makeSeriesPath (broken, plot).isEmpty());

    // Out-of-range values sit on the edges; x values of another length are ignored.
    StripSeries wild;
    wild.yValues = { -5.0f, 5.0f };
    wild.xValues = { 1.0f, 2.0f, 3.0f };
    // With the y range 0 to 1, -5 lands on the bottom edge and 5 on the top. Had the three x
    // values been used, the line would cover 1 to 2 of a range of 10 instead of the full width.
    const auto bounds = strip.makeSeriesPath (wild, plot).getBounds();
    EXPECT_FLOAT_EQ (bounds.getX(), plot.getX());
    EXPECT_FLOAT_EQ (bounds.getRight(), plot.getRight());
    EXPECT_FLOAT_EQ (bounds.getY(), plot.getY());
    EXPECT_FLOAT_EQ (bounds.getBottom(), plot.getBottom());
}

TEST_F (TimelineEvidenceView, WaitingStripDrawsNoRangeLabels)
{
    StripGraphComponent waiting, drawn;
    for (auto* s : { &waiting, &drawn })
    {
        s->setBounds (0, 0, 300, 42);
        s->setTitle ("DRIVE COVERAGE");
    }
    StripSeries line;
    line.yValues = { 0.0f, 1.0f };
    line.colour = 0xffff0000;
    std::vector<StripSeries> list { line };
    drawn.setSeries (std::move (list));

    const auto a = WidgetTest::snapshot (waiting), b = WidgetTest::snapshot (drawn);
    // The right end of the plot, holds the range labels only
    // when there is a series.
    const juce::Rectangle<int> labels { 240, 5, 50, 30 };
    auto greyText = [] (juce::Colour c) { return c.getSaturation() < 0.25f && c.getBrightness() > 0.45f; };
    EXPECT_GT (WidgetTest::countPixels (b, greyText, labels), WidgetTest::countPixels (a, greyText, labels) + 10);
    // Shows that the red series really was painted, so the label comparison above is between a
    // waiting strip and a working one.
    EXPECT_GT (WidgetTest::countPixels (b, [] (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 80; }), 20);
}
