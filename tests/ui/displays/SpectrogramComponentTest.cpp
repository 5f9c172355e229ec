/*
 * Drives a SpectrogramComponent with synthetic sample pairs and checks what comes out at each
 * stage: analysis frames, history rows, view settings, repaint requests and finished pixels. Pairs
 * go in through pushSample or one of the pull calls; once a hop of them has gathered, a frame is
 * analysed and adds one row to the history, which painting turns into slices. Timer ticks are
 * called by hand, so the repaint tests need no waiting. The picture tests compare a partial or
 * cached paint with a complete one, pixel by pixel. Settings arrive through direct setters,
 * through the processor's parameter tree or through parameterChanged, and several tests depend on
 * which thread or in what order that happens.
 */
#include "../widgets/WidgetTestSupport.h"

#include "analysis/RingReadCursor.h"
#include "analysis/StereoPairFifo.h"
#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "support/RepaintRequests.h"
#include "support/TempFolder.h"
#include "ui/displays/common/DisplayColours.h"
#include "ui/displays/spectrogram/SpectrogramComponent.h"
#include "ui/displays/spectrogram/SpectrogramSettings.h"
#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/LocaleManager.h"

#include <cmath>
#include <limits>
#include <functional>
#include <thread>
#include <vector>

using namespace WidgetTest;

namespace
{
// GoogleTest builds a new fixture for each test, so parameter values set in one test do not reach
// the next through this processor.
struct Spectrogram : WidgetFixture
{
    // Declaration order matters: root is built from temp.folder, and the processor is built after
    // the override is in place. Destruction runs in reverse, so the processor goes first, while
    // the override and the folder still exist.
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();

    void SetUp() override
    {
        // The base set-up runs first. The English strings loaded after it are what the channel
        // buttons show before a parameter tree is attached.
        WidgetFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    }

    juce::AudioProcessorValueTreeState& tree() { return processor->getParameters(); }

    // Selects a choice by index. setValueNotifyingHost expects a value from 0 to 1, hence the
    // conversion. The function must return void because it uses ASSERT_NE, and a failed assertion
    // leaves only this helper: the calling test carries on with the parameter unset.
    void setChoice (const char* id, int index)
    {
        auto* p = dynamic_cast<juce::AudioParameterChoice*> (tree().getParameter (id));
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 ((float) index));
    }

    // Both channels get the same value, so the signal is mono and its side part is zero. The phase
    // starts again from zero on each call. The rate only sets the step of the sine; it is not
    // passed to the component.
    static void feedSine (SpectrogramComponent& s, double hz, double rate, float amplitude, int pairs)
    {
        for (int i = 0; i < pairs; ++i)
        {
            const auto v = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
            s.pushSample (v, v);
        }
    }

    /** The index of the display point nearest a frequency (20 x 1000^(k / P) Hz). */
    static int pointNear (const SpectrumAnalysis& a, float hz)
    {
        // The scale covers three decades from 20 Hz, so the position is a third of the decades
        // above 20 Hz times the point count. With 512 points, 1000 Hz gives log10 (50) = 1.699,
        // divided by 3 = 0.566, times 512 = 290 after rounding.
        return (int) std::lround (std::log10 (hz / 20.0f) / 3.0f * (float) a.getPointCount());
    }

    // Lays the snapshot over the window's background colour, so that partly transparent pixels get
    // a definite colour before slicePixels judges them.
    static juce::Image onDarkBackground (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (DisplayColours::windowBackground);
        g.drawImageAt (snapshot (c), 0, 0);
        return image;
    }

    /** Saturated violet pixels below the control row: the slices' ramp, not the grey grid. */
    static int slicePixels (const juce::Image& image)
    {
        // Starting at row 40 keeps the buttons out of the count. A grey pixel has equal blue and
        // green, so its difference is 0 and it cannot pass the threshold of 60.
        int n = 0;
        for (int y = 40; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                n += (int) p.getBlue() - (int) p.getGreen() > 60 ? 1 : 0;
            }
        return n;
    }
};
} // namespace

TEST_F (Spectrogram, AFullScaleSineSettlesInTheNewestRowAtItsLevelAndFrequency)
{
    SpectrogramComponent s;
    ASSERT_EQ (s.getAnalysis().getFftSize(), 1024);
    // 120 hops of 768 pairs make 120 frames, about 2.1 seconds at 44100 Hz, which gives the
    // averaged level time to settle before the newest row is read.
    feedSine (s, 1000.0, 44100.0, 1.0f, 768 * 120);

    const auto rows = s.getHistory().newest (1);
    ASSERT_EQ (rows.size(), 1u);
    const auto& row = rows.front();
    ASSERT_EQ ((int) row.size(), 512);
    const auto peakAt = (int) (std::max_element (row.begin(), row.end()) - row.begin());
    // Bins of a 1024-point transform lie about 43 Hz apart at 44100 Hz, so the peak cannot be
    // expected exactly at 1000 Hz. Two points of slack on a 512-point scale are about 2.7 percent
    // in frequency.
    EXPECT_NEAR (peakAt, pointNear (s.getAnalysis(), 1000.0f), 2);
    EXPECT_GE (row[(size_t) peakAt], -10.0f);
    EXPECT_LE (row[(size_t) peakAt], -8.0f);
    for (auto v : row)
        ASSERT_TRUE (v >= -100.0f && v <= 0.0f) << v;
}

// The hop is three quarters of the transform size: 768 pairs for 1024 and 1536 for 2048. Orders
// outside 10 and 11 are pulled to the nearer one, and the history is cleared only when the
// resulting size really differs from the current one.
TEST_F (Spectrogram, AFrameIsAnalysedEveryHopAndTheSizeStaysWithin1024And2048)
{
    struct Case
    {
        int order, expectedSize, hop;
        bool historyCleared;
    };
    // Runs in sequence on one component: order 10 is the starting size.
    const Case cases[] = {
        { 9, 1024, 768, false },
        { 10, 1024, 768, false },
        { 12, 2048, 1536, true },
        { 11, 2048, 1536, false },
        { 10, 1024, 768, true },
    };
    SpectrogramComponent s;
    for (const auto& c : cases)
    {
        // At 1024 points these 2304 pairs give three rows. At 2048 they give one row and leave 768
        // pairs gathered, which is why the write position is taken into account further down.
        feedSine (s, 440.0, 44100.0, 0.5f, 768 * 3);
        const auto rowsBefore = s.getHistory().getCount();
        ASSERT_GT (rowsBefore, 0);
        s.setFftOrder (c.order, 2);
        EXPECT_EQ (s.getAnalysis().getFftSize(), c.expectedSize) << c.order;
        EXPECT_EQ (s.getHistory().getCount(), c.historyCleared ? 0 : rowsBefore) << c.order;
        EXPECT_EQ (s.getHistory().getRowWidth(), c.expectedSize / 2) << c.order;

        const auto frames = s.getAnalysis().getFramesAnalysed();
        const auto rows = s.getHistory().getCount();
        // Stops one pair short of the second frame, wherever the current frame stands. For the
        // second 2048 case, 768 pairs are already gathered, so 3072 - 1 - 768 = 2303 are fed: the
        // first frame completes after 768 of them and the next is left with 1535. The single pair
        // pushed afterwards must complete it.
        feedSine (s, 440.0, 44100.0, 0.5f, c.hop * 2 - 1 - s.getAnalysis().getWritePosition());
        EXPECT_EQ (s.getAnalysis().getFramesAnalysed() - frames, 1) << c.order;
        EXPECT_EQ (s.getHistory().getCount() - rows, 1) << "one row per frame, " << c.order;
        s.pushSample (0.0f, 0.0f);
        EXPECT_EQ (s.getAnalysis().getFramesAnalysed() - frames, 2) << c.order;
    }
}

TEST_F (Spectrogram, SwitchingOffClearsAndInactiveTakesNothing)
{
    SpectrogramComponent s;
    // Four whole hops plus five pairs: the remainder shows whether a call touches the
    // half-gathered frame as well as the rows.
    feedSine (s, 1000.0, 44100.0, 1.0f, 768 * 4 + 5);
    ASSERT_EQ (s.getHistory().getCount(), 4);
    s.setActive (true);
    EXPECT_EQ (s.getHistory().getCount(), 4) << "true on an active view changes nothing";
    EXPECT_EQ (s.getAnalysis().getWritePosition(), 5);

    s.setActive (false);
    EXPECT_EQ (s.getHistory().getCount(), 0);
    s.pushSample (0.5f, 0.5f);
    EXPECT_EQ (s.getAnalysis().getWritePosition(), 0) << "inactive: nothing taken";
    s.setActive (true);
    EXPECT_EQ (s.getHistory().getCount(), 0);
    // Switching off must also reset the averaged levels to the -100 dB floor; otherwise the first
    // rows after switching on would still carry the old sine.
    for (int k = 0; k < s.getAnalysis().getPointCount(); ++k)
        ASSERT_FLOAT_EQ (s.getAnalysis().getLevels (0)[k], -100.0f);
}

// A new row repaints only the slices' area: the picture that leaves must be the one a whole
// paint makes, in both projections, over a ground that is not plain and at 1x and 2x.
TEST_F (Spectrogram, RepaintingOnlyTheSlicesLeavesTheWholePicture)
{
    for (const auto projection : { true, false })
        for (const auto scale : { 1.0f, 2.0f })
        {
            SpectrogramComponent s;
            s.setSize (532, 400);
            s.setProjection3D (projection);
            // The clip is set after the scale, so the region is in the component's own units at 1x
            // and 2x alike. The gradient repaints the ground inside the clip only, and the pixels
            // outside keep what an earlier call left there.
            const auto paintInto = [&] (juce::Image& image, juce::Rectangle<int> region)
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.reduceClipRegion (region);
                g.setGradientFill (juce::ColourGradient (juce::Colour (0xff101830u), 0.0f, 0.0f, juce::Colour (0xff402010u), 532.0f, 400.0f, false));
                g.fillAll();
                s.paintEntireComponent (g, true);
            };
            const auto w = juce::roundToInt (532 * scale), h = juce::roundToInt (400 * scale);
            feedSine (s, 1000.0, 44100.0, 0.5f, 768 * 40);
            const auto differing = [w, h] (const juce::Image& a, const juce::Image& b)
            {
                int n = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
                return n;
            };
            juce::Image kept (juce::Image::ARGB, w, h, true);
            paintInto (kept, s.getLocalBounds());
            // A juce::Image is a handle to shared pixels. A plain assignment would follow the next
            // paint into kept, so a real copy is taken.
            const auto before = kept.createCopy();
            feedSine (s, 4000.0, 44100.0, 0.7f, 768 * 20);
            // This is the slices' rectangle for a 532 by 400 view: 4 units in from each side, from
            // y = 35 down to y = 370. The timer tests expect the same rectangle in the repaint
            // request, so a layout change has to update them together.
            paintInto (kept, { 4, 35, 524, 335 });
            juce::Image whole (juce::Image::ARGB, w, h, true);
            paintInto (whole, s.getLocalBounds());
            const auto name = juce::String (projection ? "True 3D " : "Classic ") + juce::String (scale);
            // Without this check the comparison below could pass on a picture that never changed.
            EXPECT_GT (differing (before, whole), 500) << name << ": the slices moved";
            EXPECT_EQ (differing (kept, whole), 0) << name;
        }
}

TEST_F (Spectrogram, APartialRepaintAfterAScaleChangeAtAFractionalPlaceLeavesTheWholePicture)
{
    // The scale changes between frames as a window moves between displays, the view sits a
    // fraction of a physical pixel off the grid, and the new frame's area reaches the renderer
    // as many whole-pixel rectangles, as a window's repaint does: the kept layers follow.
    for (const auto projection : { true, false })
    {
        // One component lives through the whole list of scales, and 1.25 and 1.0 come round a
        // second time, so layers kept from an earlier scale would show up if they were reused
        // wrongly.
        SpectrogramComponent s;
        s.setSize (532, 400);
        s.setProjection3D (projection);
        feedSine (s, 1000.0, 48000.0, 0.5f, 768 * 30);
        for (const auto scale : { 1.0f, 1.25f, 1.5f, 2.0f, 1.25f, 1.0f })
        {
            // The image is 8 units larger than the view in each direction, leaving room for the
            // offset of 3 on either side. At 1.25 this gives 675 by 510 pixels.
            const auto w = (int) std::ceil (540.0f * scale), h = (int) std::ceil (408.0f * scale);
            const auto paintInto = [&] (juce::Image& image, const juce::RectangleList<int>& physical)
            {
                juce::Graphics g (image);
                // Here the clip comes before the transform, so the rectangles are physical pixels.
                // The origin of 3 units then falls at 3.75 pixels for a scale of 1.25 and at 4.5
                // for 1.5, while 1.0 and 2.0 land on whole pixels.
                g.reduceClipRegion (physical);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.setOrigin (3, 3);
                g.fillAll (juce::Colour (0xff102030u));
                s.paintEntireComponent (g, true);
            };
            // Rounds outward, so a tile covers every pixel it touches. Neighbouring tiles may
            // overlap by a pixel at fractional scales, but no gap opens between them.
            const auto toPhysical = [scale] (juce::Rectangle<int> r)
            { return (r.translated (3, 3).toFloat() * scale).getSmallestIntegerContainer(); };
            juce::Image kept (juce::Image::ARGB, w, h, true);
            paintInto (kept, toPhysical (s.getLocalBounds()));
            for (int frame = 0; frame < 3; ++frame)
            {
                feedSine (s, 1000.0 * (frame + 2), 48000.0, 0.3f + 0.2f * (float) frame, 768 * 6);
                juce::RectangleList<int> parts;
                const juce::Rectangle<int> area (4, 35, 524, 335);
                // Tiles of 37 by 53 units cut the area into 15 columns and 7 rows. The last column
                // and row are shortened to the area's edge, so the paint never reaches beyond what
                // a row repaint covers.
                for (int x = area.getX(); x < area.getRight(); x += 37)
                    for (int y = area.getY(); y < area.getBottom(); y += 53)
                        parts.add (toPhysical (juce::Rectangle<int>::leftTopRightBottom (x, y, juce::jmin (x + 37, area.getRight()),
                            juce::jmin (y + 53, area.getBottom()))));
                paintInto (kept, parts);
            }
            juce::Image whole (juce::Image::ARGB, w, h, true);
            paintInto (whole, toPhysical (s.getLocalBounds()));
            // Off the pixel grid the layers are drawn interpolated, which rounds by a step or two
            // where a span of the clip starts: anything a kept layer left behind is far more.
            const auto apart = [] (juce::Colour p, juce::Colour q)
            {
                return std::abs ((int) p.getRed() - (int) q.getRed()) > 2 || std::abs ((int) p.getGreen() - (int) q.getGreen()) > 2
                       || std::abs ((int) p.getBlue() - (int) q.getBlue()) > 2;
            };
            int differing = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    differing += apart (kept.getPixelAt (x, y), whole.getPixelAt (x, y)) ? 1 : 0;
            EXPECT_EQ (differing, 0) << (projection ? "True 3D " : "Classic ") << scale;
        }
    }
}

TEST_F (Spectrogram, ATickRepaintsOnlyWhenARowCameSinceTheLastPaint)
{
    SpectrogramComponent s;
    s.setSize (532, 400);
    // JUCE drops repaint requests from an invisible component, so without this the counter would
    // stay at zero for the wrong reason.
    s.setVisible (true);
    auto* counter = new RepaintRequests (s);
    s.setCachedComponentImage (counter); // owned by s
    // Calls paint alone, without the child components. Going through the base class works whatever
    // access the override has, because juce::Component::paint is public.
    const auto paint = [&s]
    {
        juce::Image image (juce::Image::ARGB, s.getWidth(), s.getHeight(), true);
        juce::Graphics g (image);
        static_cast<juce::Component&> (s).paint (g);
    };

    paint();
    // Sizing and showing the view may already have asked for repaints; the count starts after the
    // first paint so that only ticks are measured.
    counter->asked = 0;
    s.timerCallback();
    EXPECT_EQ (counter->asked, 0) << "no row since the paint";

    const auto rows = s.getHistory().getCount();
    // 4096 pairs hold five hops of 768, so several rows arrive between two ticks, yet a single
    // request must cover them all.
    for (int i = 0; i < 4096; ++i)
        s.pushSample (0.5f * (float) std::sin (0.13 * i), 0.0f);
    ASSERT_GT (s.getHistory().getCount(), rows);
    s.timerCallback();
    EXPECT_EQ (counter->asked, 1) << "a new row";
    EXPECT_EQ (counter->last, juce::Rectangle<int> (4, 35, 524, 335)) << "only the slices' area";
    // Painting the slices is what marks the rows as shown; the tick itself does not, so the next
    // tick stays silent only because of this paint.
    paint();
    s.timerCallback();
    EXPECT_EQ (counter->asked, 1);
}

// A paint clipped to a button (a hover) draws no slices: the row it did not show is still asked for.
TEST_F (Spectrogram, APaintThatMissesTheSlicesLeavesTheNewRowToShow)
{
    SpectrogramComponent s;
    s.setSize (532, 400);
    s.setVisible (true);
    auto* requests = new RepaintRequests (s);
    s.setCachedComponentImage (requests); // owned by s
    const auto paint = [&s] (juce::Rectangle<int> clip)
    {
        juce::Image image (juce::Image::ARGB, s.getWidth(), s.getHeight(), true);
        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        static_cast<juce::Component&> (s).paint (g);
    };

    paint (s.getLocalBounds());
    for (int i = 0; i < 4096; ++i)
        s.pushSample (0.5f * (float) std::sin (0.13 * i), 0.0f);
    // This clip ends at y = 28, above the slices' top edge at 35, so the paint must not count as
    // having shown the new row.
    paint ({ 4, 4, 60, 24 });
    requests->clear();
    s.timerCallback();
    EXPECT_EQ (requests->asked, 1) << "the row is not on screen yet";
    EXPECT_EQ (requests->last, juce::Rectangle<int> (4, 35, 524, 335));
    // Painting exactly the requested rectangle has to be enough to settle the request. If it were
    // not, the view would ask again on each tick.
    paint (requests->last);
    s.timerCallback();
    EXPECT_EQ (requests->asked, 1) << "shown by the slices' own paint";
}

TEST_F (Spectrogram, TheRepaintTimerRunsOnlyWhileActiveAndShowing)
{
    // Guards against the repaint timer running while hidden or switched off, or being restarted
    // by a size change.
    juce::Component parent;
    parent.setSize (400, 300);
    // The order of the locals sets the order of teardown: the window goes first, then the view,
    // then the parent it sits in.
    SpectrogramComponent s;
    parent.addAndMakeVisible (s);
    EXPECT_EQ (s.getRepaintIntervalMs(), 0) << "not on screen yet";

    Window window (parent);
    EXPECT_EQ (s.getRepaintIntervalMs(), 55);

    struct Step
    {
        std::function<void()> action;
        int interval;
        const char* what;
    };
    // The steps build on one another. Both size changes are real ones, from 1024 to 2048 and back,
    // so they take the path that rebuilds the analysis and could restart the timer.
    const Step steps[] = {
        { [&]
            { parent.setVisible (false); },
            0, "an ancestor hidden" },
        { [&]
            { s.setFftOrder (11, 2); },
            0, "a size change does not restart a hidden view" },
        { [&]
            { parent.setVisible (true); },
            55, "showing again" },
        { [&]
            { s.setActive (false); },
            0, "inactive" },
        { [&]
            { s.setFftOrder (10, 2); },
            0, "a size change does not restart an inactive view" },
        { [&]
            { s.setActive (true); },
            55, "active again" },
    };
    for (const auto& step : steps)
    {
        step.action();
        EXPECT_EQ (s.getRepaintIntervalMs(), step.interval) << step.what;
    }
}

TEST_F (Spectrogram, APullTakesAtMost8192PairsAndLeavesTheRestForTheNext)
{
    // One pull is capped at 8192 pairs, which bounds the work done in a single call. What is left
    // stays in the source, and the return value tells how many pairs were really taken.
    SpectrogramComponent s;
    int remaining = 10000;
    const auto source = [&remaining] (float& l, float& r)
    {
        if (remaining == 0)
            return false;
        --remaining;
        l = r = 0.25f;
        return true;
    };
    EXPECT_EQ (s.pullFrom (10000, source), 8192);
    EXPECT_EQ (s.pullFrom (remaining, source), 1808);
    EXPECT_EQ (s.pullFrom (remaining, source), 0);
    // The frame carries on across pulls. The first pull gives 10 frames and leaves 512 pairs
    // gathered; with the next 1808 that makes 2320, or 3 more frames and 16 over. 13 in all equals
    // 10000 / 768 rounded down.
    EXPECT_EQ (s.getAnalysis().getFramesAnalysed(), 10000 / 768);

    // A read that fails ends the pull at once.
    remaining = 10;
    EXPECT_EQ (s.pullFrom (50, source), 10);
}

TEST_F (Spectrogram, PullSamplesDrainsTheRingAndRestartsTheFrameAfterALap)
{
    StereoPairFifo feed (7);
    RingReadCursor cursor;
    SpectrogramComponent s;
    // The cursor has to be set to the feed before anything is pushed, so that the first pull
    // counts all 5000 pairs. The same second argument goes to restart and to the pulls.
    cursor.restart (feed, 3);

    for (int i = 0; i < 5000; ++i)
        feed.push (0.1f, -0.1f);
    EXPECT_EQ (s.pullSamples (feed, 3, cursor), 5000) << "everything ready in one pull";
    // 5000 pairs are six hops of 768 with 392 over. These 392 are the half-gathered frame that the
    // lap below has to discard.
    EXPECT_EQ (s.getAnalysis().getWritePosition(), 5000 % 768);
    EXPECT_EQ (s.pullSamples (feed, 3, cursor), 0);

    // The writer comes round the whole ring: the reader jumps to the newest half and the
    // half-gathered frame is dropped rather than joined to audio from a lap later.
    for (int i = 0; i < StereoPairFifo::capacity + 100; ++i)
        feed.push (0.2f, 0.2f);
    const auto frames = s.getAnalysis().getFramesAnalysed();
    EXPECT_EQ (s.pullSamples (feed, 3, cursor), StereoPairFifo::capacity / 2);
    EXPECT_EQ (cursor.getLapCount(), 1);
    // The count matches a frame begun empty at the jump; the 392 older pairs must not bring the
    // first frame forward.
    EXPECT_EQ (s.getAnalysis().getFramesAnalysed() - frames, (StereoPairFifo::capacity / 2) / 768);
}

TEST_F (Spectrogram, StoredSettingsAreAppliedAndAutomationOffTheMessageThreadWaitsForIt)
{
    // These values are stored before the view exists, so attachParameters has to read the current
    // state and cannot rely on change notifications alone.
    setChoice ("spectrogram_history", 13);
    setChoice ("spectrogram_averaging", 0);
    setChoice ("spectrogram_projection", 0);
    tree().getParameter ("spectrogram_yaw")->setValueNotifyingHost (tree().getParameter ("spectrogram_yaw")->convertTo0to1 (30.0f));

    juce::Component parent;
    parent.setSize (400, 300);
    SpectrogramComponent s;
    s.attachParameters (tree());
    EXPECT_EQ (s.getVisibleRows(), 540);
    EXPECT_FLOAT_EQ (s.getAveragingTime(), 0.02f);
    EXPECT_FALSE (s.getViewSettings().projection3D);
    EXPECT_FLOAT_EQ (s.getViewSettings().yaw, 30.0f);
    EXPECT_FLOAT_EQ (s.getViewSettings().pitch, 25.0f) << "the other angles keep their values";
    EXPECT_EQ (s.getSlices(), 160);

    parent.addAndMakeVisible (s);
    Window window (parent);
    // The join guarantees that the change has been made before the check. The message loop has not
    // run in between, so the view must still show 540 rows; only pumpUntil lets the waiting update
    // through.
    std::thread host ([this]
        { setChoice ("spectrogram_history", 0); });
    host.join();
    EXPECT_EQ (s.getVisibleRows(), 540) << "nothing written off the message thread";
    EXPECT_TRUE (pumpUntil ([&]
        { return s.getVisibleRows() == 30; }));

    struct Case
    {
        const char* id;
        float value;
        std::function<float()> read;
        float expected;
    };
    // Values are in the parameters' own units, not 0 to 1, and several lie outside what the view
    // accepts: depth 600 ends at 540, perspective 9 at 2.5, and fade 0 is raised to 0.05.
    // Placement 2.6 is rounded to 3.
    const Case cases[] = {
        { "spectrogram_averaging", 8.0f, [&]
            { return s.getAveragingTime(); },
            0.02f },
        { "spectrogram_release", 10.0f, [&]
            { return s.getReleaseTime(); },
            0.5f },
        { "spectrogram_release", 11.0f, [&]
            { return s.getReleaseTime(); },
            0.5f },
        { "spectrogram_slices", 40.0f, [&]
            { return (float) s.getSlices(); },
            360.0f },
        { "spectrogram_fade", 0.0f, [&]
            { return s.getFade(); },
            0.05f },
        { "spectrogram_placement", 2.6f, [&]
            { return (float) s.getViewSettings().placement; },
            3.0f },
        { "spectrogram_perspective", 9.0f, [&]
            { return s.getViewSettings().perspective; },
            2.5f },
        { "spectrogram_depth", 600.0f, [&]
            { return s.getViewSettings().depth; },
            540.0f },
    };
    for (const auto& c : cases)
    {
        // Called on the message thread, where the change must take effect before the call returns;
        // the read follows at once without pumping messages.
        s.parameterChanged (c.id, c.value);
        EXPECT_FLOAT_EQ (c.read(), c.expected) << c.id << " " << c.value;
    }
    // Relies on the averaging time still being 0.02 s after the loop. The exponent is then -1 /
    // 1.2, which gives a coefficient of about 0.565.
    EXPECT_NEAR (s.getAnalysis().getAveragingCoefficient(), 1.0f - std::exp (-1.0f / (60.0f * 0.02f)), 1.0e-6f);
}

TEST_F (Spectrogram, TheLevelRangeKeepsOneDecibelAndTheHistoryClampsToIt)
{
    SpectrogramComponent s;
    struct Case
    {
        float floor, max, minDb;
    };
    // The floor stays at least 1 dB below the maximum: asking for 5 with a maximum of 0 gives -1.
    // This keeps the range from being empty or upside down, so a level can be scaled by its width.
    for (const auto c : { Case { -20.0f, 0.0f, -20.0f }, Case { 5.0f, 0.0f, -1.0f }, Case { -100.0f, 0.0f, -100.0f } })
    {
        s.setLevelRange (c.floor, c.max);
        EXPECT_FLOAT_EQ (s.getViewSettings().minDb, c.minDb) << c.floor;
        EXPECT_FLOAT_EQ (s.getViewSettings().maxDb, c.max) << c.floor;
    }

    // The floor drop-down's "-120" item.
    auto* floorParameter = dynamic_cast<juce::AudioParameterChoice*> (tree().getParameter ("spectrogram_db_floor"));
    ASSERT_NE (floorParameter, nullptr);
    // The index is looked up by its text, so the test follows the item if the list is reordered,
    // and checks that floorDbFor agrees with the wording the user sees.
    const auto index = floorParameter->choices.indexOf ("-120");
    ASSERT_GE (index, 0);
    s.setLevelRange (SpectrogramSettings::floorDbFor (index), 0.0f);
    EXPECT_FLOAT_EQ (s.getViewSettings().minDb, -120.0f);

    s.setLevelRange (-20.0f, 0.0f);
    // An amplitude of 0.01 is -40 dB, well under the floor of -20 just set, so rows that were not
    // clamped would fail the check below.
    feedSine (s, 1000.0, 44100.0, 0.01f, 768 * 4);
    const auto rows = s.getHistory().newest (1);
    ASSERT_EQ (rows.size(), 1u);
    for (auto v : rows.front())
        ASSERT_TRUE (v >= -20.0f && v <= 0.0f) << v;
}

TEST_F (Spectrogram, ChannelButtonsChooseTheSignalAndReadTheTreesLanguage)
{
    SpectrogramComponent s;
    EXPECT_EQ (s.getChannelButton (1).getButtonText(), "LEFT") << "the locale's text before a tree is attached";
    s.attachParameters (tree());
    // Changing the index does not by itself promise new button texts here; localeChanged is called
    // by hand to make the view read the tree's language again.
    setCurrentLanguageIndex (tree(), 2);
    s.localeChanged();
    EXPECT_EQ (s.getChannelButton (1).getButtonText(), juce::String::fromUTF8 ("左"));
    EXPECT_EQ (s.getChannelButton (2).getButtonText(), juce::String::fromUTF8 ("右"));
    setCurrentLanguageIndex (tree(), 0);
    s.localeChanged();
    EXPECT_EQ (s.getChannelButton (1).getButtonText(), "L");

    // 4 comes twice because a second click on the chosen button must leave it on. A plain toggle
    // would switch it off and leave no channel selected.
    for (const auto c : { 4, 4, 1, 0 })
    {
        s.getChannelButton (c).triggerClick();
        // triggerClick only posts a message, so the loop has to run briefly before the channel can
        // have changed.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_EQ (s.getChannel(), c);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (s.getChannelButton (i).getToggleState(), i == c) << "clicked " << c << ", button " << i;
    }

    // Only sides enters the history: a mono signal leaves its rows empty.
    s.setChannel (4);
    feedSine (s, 1000.0, 44100.0, 1.0f, 768 * 30);
    const auto row = s.getHistory().newest (1).front();
    EXPECT_FLOAT_EQ (*std::max_element (row.begin(), row.end()), -100.0f);
}

TEST_F (Spectrogram, TheWarpStripWheelMovesOneKilohertzAndTheTitleHidesWhenCramped)
{
    SpectrogramComponent s;
    s.setSize (400, 300);
    // Evaluated afresh on each call, so it follows the current warp.
    const auto oneKilohertz = [&]
    { return SpectrogramViewTransform::frequencyToX (1000.0f, s.getViewSettings().gridWarp); };
    EXPECT_NEAR (oneKilohertz(), 0.35f, 1.0e-4f);

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    // At 400 by 300 this position lies inside the warp strip near the bottom edge. The event is
    // built by hand and passed straight to the handler, so the real mouse plays no part.
    const auto inside = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 120.0f, 285.0f }, {}, 1.0f, 0.0f, 0.0f,
        0.0f, 0.0f, &s, &s, juce::Time::getCurrentTime(), { 120.0f, 285.0f }, juce::Time::getCurrentTime(), 1, false);
    s.mouseWheelMove (inside, wheel);
    EXPECT_NEAR (s.getViewSettings().gridWarp, -0.25f, 1.0e-6f);
    EXPECT_NEAR (oneKilohertz(), 0.35f + 0.085f, 1.0e-4f);

    // Same height, but further right: only the horizontal position decides here that the strip is
    // missed.
    const auto outside = inside.withNewPosition (juce::Point<float> (250.0f, 285.0f));
    s.mouseWheelMove (outside, wheel);
    EXPECT_NEAR (s.getViewSettings().gridWarp, -0.25f, 1.0e-6f) << "outside the strip the wheel goes elsewhere";

    struct Case
    {
        int w, h;
        bool titleShown;
    };
    // The narrow case checks the squeeze: the last button must still lie to the right of button 2
    // and end by x = 316, which is 340 less the 24 units kept free.
    for (const auto c : { Case { 900, 560, true }, Case { 340, 250, false } })
    {
        s.setSize (c.w, c.h);
        EXPECT_EQ (s.getTitleLabel().isVisible(), c.titleShown) << c.w;
        EXPECT_GT (s.getChannelButton (4).getX(), s.getChannelButton (2).getRight()) << c.w;
        EXPECT_LE (s.getChannelButton (4).getRight(), c.w - 24) << "room for the gear, " << c.w;
    }
}

TEST_F (Spectrogram, ScreenshotsInTrue3DAndClassic)
{
    SpectrogramComponent s;
    s.attachParameters (tree());
    s.setSize (400, 300);
    const auto empty = slicePixels (onDarkBackground (s));
    EXPECT_LT (empty, 50) << "no history, no slices";

    // A sweep, so that the slices show a moving peak over a noise floor.
    juce::Random random (7);
    for (int block = 0; block < 400; ++block)
    {
        // The frequency rises by equal ratios from 100 Hz towards 8000 Hz, so the peak moves
        // evenly along the logarithmic axis. Halfway, at block 200, it is 100 times the root of
        // 80, about 894 Hz. A block is 768 pairs, the hop at 1024 points.
        const auto hz = 100.0 * std::pow (80.0, block / 400.0);
        for (int i = 0; i < 768; ++i)
        {
            const auto t = (double) (block * 768 + i) / 44100.0;
            const auto v = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * t) + 0.01f * (random.nextFloat() - 0.5f);
            s.pushSample (v, v);
        }
    }

    for (const auto projection : { true, false })
    {
        s.setProjection3D (projection);
        const auto name = juce::String ("spectrogram-") + (projection ? "true3d" : "classic");
        for (const auto size : { juce::Point<int> (400, 300), juce::Point<int> (900, 560) })
        {
            s.setSize (size.x, size.y);
            const auto image = onDarkBackground (s);
            savePng (image, name + "-" + juce::String (size.x), "displays");
            // The threshold was set for the small size only; the larger picture is saved for
            // looking at and not counted.
            if (size.x == 400)
                EXPECT_GT (slicePixels (image), 3000) << "slices drawn, " << name;
        }

        // On a 2x display the layers are kept at physical size and drawn back one to one.
        juce::Image twice (juce::Image::ARGB, 2 * s.getWidth(), 2 * s.getHeight(), true);
        {
            juce::Graphics g (twice);
            g.fillAll (DisplayColours::windowBackground);
            g.drawImageAt (s.createComponentSnapshot (s.getLocalBounds(), true, 2.0f), 0, 0);
        }
        savePng (twice, name + "-" + juce::String (s.getWidth()) + "-2x", "displays");
        EXPECT_GT (slicePixels (twice), 4 * 3000) << "slices drawn at 2x, " << name;
    }
}

TEST_F (Spectrogram, NonFiniteViewValuesFromAHostLeaveTheViewAsItWas)
{
    // A host may hand a parameter any float; a value that is not a number must not reach the
    // projection, where it would leave nothing drawable until the next good value.
    SpectrogramComponent s;
    s.attachParameters (tree());
    s.setSize (400, 300);
    feedSine (s, 1000.0, 44100.0, 0.5f, 768 * 60);
    const auto drawn = slicePixels (onDarkBackground (s));
    ASSERT_GT (drawn, 1000);

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    // The NaN comes first on purpose: the view is then still in its starting state, so its pixel
    // count can be compared with drawn. Infinities may move a setting to a finite limit, and after
    // them the picture need not match.
    for (const auto value : { nan, inf, -inf })
    {
        for (const auto* id : { "spectrogram_yaw", "spectrogram_pitch", "spectrogram_roll", "spectrogram_depth", "spectrogram_perspective" })
        {
            SCOPED_TRACE (juce::String (id) + " " + juce::String (value));
            // A copy, taken before the change, since the component goes on to alter its own
            // settings.
            const auto prior = s.getViewSettings();
            if (std::isnan (value))
                tree().getParameter (id)->setValueNotifyingHost (value); // the parameter passes it on
            else
                s.parameterChanged (id, value);
            const auto& v = s.getViewSettings();
            // Both arrays list the five values in the same order, so the index in a failure
            // message names the setting: 0 is yaw and 4 is perspective.
            const float now[] = { v.yaw, v.pitch, v.roll, v.depth, v.perspective };
            const float was[] = { prior.yaw, prior.pitch, prior.roll, prior.depth, prior.perspective };
            for (int i = 0; i < 5; ++i)
            {
                ASSERT_TRUE (std::isfinite (now[i])) << i;
                if (std::isnan (value))
                    EXPECT_FLOAT_EQ (now[i], was[i]) << "ignored, " << i;
            }
        }
        if (std::isnan (value))
            EXPECT_EQ (slicePixels (onDarkBackground (s)), drawn) << "drawn as before";
    }
}

// The grid, frame and axes are kept between paints: every view setting still redraws them,
// and going back to a view draws exactly what it drew before.
TEST_F (Spectrogram, TheKeptArtFollowsEveryViewChange)
{
    SpectrogramComponent s;
    s.setSize (532, 400);
    // No samples are fed in this test, so the picture holds only the art that is kept between
    // paints and any difference comes from that.
    const auto shot = [&s]
    {
        juce::Image image (juce::Image::ARGB, s.getWidth(), s.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        s.paintEntireComponent (g, true);
        return image;
    };
    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    const auto first = shot();
    EXPECT_TRUE (same (first, shot()));

    // One entry for each setting that must invalidate the kept art. A new view setting needs an
    // entry here and a line in the restoring block below; without the latter, later entries would
    // start from an altered view.
    const std::vector<std::pair<const char*, std::function<void()>>> changes {
        { "angles", [&s] { s.setViewAngles (-30.0f, 40.0f, 5.0f, 200.0f); } },
        { "perspective", [&s] { s.setPerspective (2.0f); } },
        { "warp", [&s] { s.setGridWarp (0.7f); } },
        { "range", [&s] { s.setLevelRange (-60.0f, -6.0f); } },
        { "classic", [&s] { s.setProjection3D (false); } },
        { "placement", [&s] { s.setPlacement (1); } },
        { "rows", [&s] { s.setVisibleRows (90); } },
        { "size", [&s] { s.setSize (533, 400); } },
    };
    for (const auto& change : changes)
    {
        // An untouched component supplies the default values for restoring. Comparing its picture
        // with first shows that the defaults alone produce it, whatever has been done to s
        // meanwhile.
        SpectrogramComponent fresh;
        fresh.setSize (532, 400);
        juce::Image before (juce::Image::ARGB, 532, 400, true);
        {
            juce::Graphics g (before);
            g.fillAll (juce::Colours::black);
            fresh.paintEntireComponent (g, true);
        }
        EXPECT_TRUE (same (before, first)) << change.first;
        change.second();
        const auto after = shot();
        // The size entry makes the picture 533 wide, so the bounds are compared first and the
        // pixels only when both pictures have the same size.
        EXPECT_FALSE (after.getBounds() == first.getBounds() && same (after, first)) << change.first;
        s.setSize (532, 400);
        s.setViewAngles (fresh.getViewSettings().yaw, fresh.getViewSettings().pitch, fresh.getViewSettings().roll, fresh.getViewSettings().depth);
        s.setPerspective (fresh.getViewSettings().perspective);
        s.setGridWarp (fresh.getViewSettings().gridWarp);
        s.setLevelRange (fresh.getViewSettings().minDb, fresh.getViewSettings().maxDb);
        s.setProjection3D (fresh.getViewSettings().projection3D);
        s.setPlacement (fresh.getViewSettings().placement);
        s.setVisibleRows (fresh.getVisibleRows());
        EXPECT_TRUE (same (shot(), first)) << change.first;
    }
}

TEST_F (Spectrogram, TheRepaintTimerRestartsWhenItsWindowComesBack)
{
    // Closing a window tells its children nothing; opening it again must still restart a view
    // that was switched off and on while it was closed.
    juce::Component parent;
    parent.setSize (400, 300);
    SpectrogramComponent s;
    parent.addAndMakeVisible (s);
    Window window (parent);
    ASSERT_EQ (s.getRepaintIntervalMs(), 55);

    // The first half covers the view leaving and rejoining its parent, which JUCE does report to
    // the child. The second half covers the case where the window itself goes.
    parent.removeChildComponent (&s);
    EXPECT_EQ (s.getRepaintIntervalMs(), 0) << "taken out of its parent";
    parent.addAndMakeVisible (s);
    EXPECT_EQ (s.getRepaintIntervalMs(), 55) << "put back";

    auto& host = window.getHost();
    host.removeFromDesktop();
    // Off and on again while closed: switching on must not start the timer, and this leaves the
    // view active but idle with nothing further to prompt it except the window's return.
    s.setActive (false);
    s.setActive (true);
    EXPECT_EQ (s.getRepaintIntervalMs(), 0) << "switched on while closed";
    // Being on the desktop is not enough for the view to be showing; the host is also made visible
    // before the timer is expected to run.
    host.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    host.setVisible (true);
    EXPECT_EQ (s.getRepaintIntervalMs(), 55) << "the window open again";
}
