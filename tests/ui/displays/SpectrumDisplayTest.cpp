/*
 * Drives the spectrum analyser, its settings container and its hosted audio feed through fixed
 * cases, and checks their numbers, bounds and pixels. Pairs of samples go in, complete frames come
 * out of the analysis, and a tick then asks for a repaint if a frame has arrived that no paint has
 * shown. Most tests share a fixture holding one processor, whose parameter tree links the views
 * attached to it. Many call the timer callback by hand, so they need no waiting; the last ones put
 * views in real windows and count what they ask for while idle.
 */
#include "../widgets/WidgetTestSupport.h"

#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "support/RepaintRequests.h"
#include "support/TempFolder.h"
#include "ui/displays/common/DisplayColours.h"
#include "ui/displays/spectrogram/SpectrogramComponent.h"
#include "ui/displays/spectrum/FFTComponent.h"
#include "ui/displays/spectrum/FftLayoutMetrics.h"
#include "ui/displays/spectrum/HostedSpectrum.h"
#include "ui/displays/spectrum/SharedFftContainer.h"
#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/theme/ThemeApplication.h"

#include <cmath>
#include <thread>
#include <utility>

using namespace WidgetTest;

namespace
{
struct SpectrumDisplay : WidgetFixture
{
    // Members are built in this order and destroyed in reverse. The folder must exist before the
    // override points at it, and the override must be in place before the processor is made, so
    // that the data root already leads to the temporary folder while the processor lives.
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();

    void SetUp() override
    {
        // The base fixture is set up before the language is loaded. English is loaded for each
        // test because several compare captions such as "MID" literally.
        WidgetFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    }

    juce::AudioProcessorValueTreeState& tree() { return processor->getParameters(); }

    void setChoice (const char* id, int index)
    {
        // The cast gives null both for an unknown id and for a parameter that is not a choice. A
        // failed ASSERT returns from this helper only, so the calling test runs on with the old
        // value.
        auto* p = dynamic_cast<juce::AudioParameterChoice*> (tree().getParameter (id));
        ASSERT_NE (p, nullptr) << id;
        // The setter takes a value from 0 to 1, so the index is converted first; passing the raw
        // index would select the wrong choice. Listeners are called before this returns, on the
        // calling thread, which the thread test further down relies on.
        p->setValueNotifyingHost (p->convertTo0to1 ((float) index));
    }

    /** The container as a tile shows it: over the dark window background. */
    static juce::Image onDarkBackground (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (DisplayColours::windowBackground);
        g.drawImageAt (snapshot (c), 0, 0);
        return image;
    }

    static void feedSine (FFTComponent& fft, double hz, double rate, float amplitude, int pairs, float rightGain = 1.0f)
    {
        // The phase starts from zero on each call. Feeding 768 or 1536 pairs of 1000 Hz at 48000
        // Hz still joins without a click, because a cycle is 48 samples and both lengths hold
        // whole cycles (16 and 32).
        for (int i = 0; i < pairs; ++i)
        {
            const auto v = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
            fft.pushSample (v, v * rightGain);
        }
    }
};
} // namespace

TEST (FftLayoutMetrics, FollowTheSizeWithinTheirLimits)
{
    struct Case
    {
        int w, h;
        float uiScale;
        int rowHeight, topMargin, headerGap, plotTop, wide, narrow;
        float buttonFont, labelFont, corner;
    };
    // Sizes scale from 340 x 250: 272 x 200 gives 0.8, and 1000 x 800 stops at 1.5. The other
    // values scale too but have limits of their own: a row of 22 would be 17.6 at 0.8 and is held
    // at 20, and would be 33 at 1.5 and is held at 28. The plot top is margin plus row plus gap, 6
    // + 22 + 10 = 38. A zero width falls back to scale 1.
    const Case cases[] = {
        { 340, 250, 1.0f, 22, 6, 10, 38, 44, 22, 11.0f, 9.5f, 4.0f },
        { 272, 200, 0.8f, 20, 6, 9, 35, 40, 20, 10.0f, 9.0f, 4.0f },
        { 1000, 800, 1.5f, 28, 9, 14, 51, 56, 28, 13.0f, 10.75f, 6.0f },
        { 0, 250, 1.0f, 22, 6, 10, 38, 44, 22, 11.0f, 9.5f, 4.0f },
    };
    for (const auto& c : cases)
    {
        const auto m = FftLayoutMetrics::forSize (c.w, c.h);
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        EXPECT_FLOAT_EQ (m.uiScale, c.uiScale);
        EXPECT_EQ (m.rowHeight, c.rowHeight);
        EXPECT_EQ (m.topMargin, c.topMargin);
        EXPECT_EQ (m.headerGap, c.headerGap);
        EXPECT_EQ (m.plotTop, c.plotTop);
        EXPECT_EQ (m.wideButtonWidth, c.wide);
        EXPECT_EQ (m.narrowButtonWidth, c.narrow);
        EXPECT_NEAR (m.buttonFontHeight, c.buttonFont, 1.0e-4f);
        EXPECT_NEAR (m.labelFontHeight, c.labelFont, 1.0e-4f);
        EXPECT_FLOAT_EQ (m.cornerRadius, c.corner);
        // The side and bottom margins stay the same for each size in the table. Other tests here
        // build on that when they write 532 - 100 for the plot width.
        EXPECT_EQ (m.plotLeft, 50);
        EXPECT_EQ (m.plotRight, 50);
        EXPECT_EQ (m.plotBottom, 30);
    }
}

// A new frame repaints only the plot: the picture that leaves must be the one a whole paint
// makes, over a ground that is not plain and at 1x and 2x.
TEST_F (SpectrumDisplay, RepaintingOnlyThePlotLeavesTheWholePicture)
{
    for (const auto scale : { 1.0f, 2.0f })
    {
        FFTComponent fft;
        fft.setSize (532, 400);
        fft.setVisible (true);
        fft.setSampleRate (48000.0);
        for (const auto c : { 0, 3 })
            fft.getChannelButton (c).setToggleState (true, juce::sendNotificationSync);
        const auto m = fft.getLayoutMetrics();
        // At 532 x 400 the scale is 1.5, so the plot starts at (50, 51) and measures 432 x 319.
        const juce::Rectangle<int> plot (m.plotLeft, m.plotTop, 532 - m.plotLeft - m.plotRight, 400 - m.plotTop - m.plotBottom);
        const auto paintInto = [&] (juce::Image& image, juce::Rectangle<int> region)
        {
            juce::Graphics g (image);
            // The transform comes before the clip, so the region and the gradient are both given
            // in the component's own coordinates. The gradient always spans the full 532 x 400,
            // whatever the clip, so a partial and a whole paint lay the same ground under the
            // traces.
            g.addTransform (juce::AffineTransform::scale (scale));
            g.reduceClipRegion (region);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff101830u), 0.0f, 0.0f, juce::Colour (0xff402010u), 532.0f, 400.0f, false));
            g.fillAll();
            fft.paintEntireComponent (g, true);
        };
        const auto w = juce::roundToInt (532 * scale), h = juce::roundToInt (400 * scale);
        feedSine (fft, 1000.0, 48000.0, 0.5f, 8192);
        const auto differing = [w, h] (const juce::Image& a, const juce::Image& b)
        {
            int n = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
            return n;
        };
        juce::Image kept (juce::Image::ARGB, w, h, true);
        paintInto (kept, fft.getLocalBounds());
        // A plain copy of a juce::Image shares its pixels, so the partial paint below would change
        // this one too. createCopy gives it pixels of its own.
        const auto before = kept.createCopy();
        feedSine (fft, 3000.0, 48000.0, 0.7f, 8192);
        // The plot grown by 2 is the very region a tick asks for, as the next repaint test checks.
        // Change one and the other must follow, or this no longer tests what reaches the screen.
        paintInto (kept, plot.expanded (2));
        juce::Image whole (juce::Image::ARGB, w, h, true);
        paintInto (whole, fft.getLocalBounds());
        // Without a visible change between the two frames, the comparison below would pass even if
        // the partial paint did nothing.
        EXPECT_GT (differing (before, whole), 500) << scale << ": the traces moved";
        EXPECT_EQ (differing (kept, whole), 0) << scale;
    }
}

TEST_F (SpectrumDisplay, InactiveDropsPairsAndSwitchingClearsOnlyOnChange)
{
    FFTComponent fft;
    fft.setActive (false);
    fft.pushSample (0.5f, 0.5f);
    EXPECT_EQ (fft.getAnalysis().getWritePosition(), 0) << "inactive: nothing taken";

    fft.setActive (true);
    // Six whole hops of 1536 plus three pairs: the frames fill the levels, and the write position
    // is left at 3. A cleared analysis would show 0 there, so the remainder makes a clear visible.
    feedSine (fft, 1000.0, 44100.0, 1.0f, 1536 * 6 + 3);
    const auto peak = fft.getAnalysis().getLevels (3)[400];
    ASSERT_GT (peak, -100.0f);
    fft.setActive (true);
    EXPECT_EQ (fft.getAnalysis().getWritePosition(), 3) << "a repeated true clears nothing";
    EXPECT_FLOAT_EQ (fft.getAnalysis().getLevels (3)[400], peak);

    // Only the change from off to on is under test here. It must drop the three waiting pairs and
    // put the levels back to the -100 dB floor at each point.
    fft.setActive (false);
    fft.setActive (true);
    EXPECT_EQ (fft.getAnalysis().getWritePosition(), 0);
    for (int k = 0; k < fft.getAnalysis().getPointCount(); ++k)
        ASSERT_FLOAT_EQ (fft.getAnalysis().getLevels (3)[k], -100.0f);
}

TEST_F (SpectrumDisplay, ATickRepaintsOnlyWhenAFrameCameSinceTheLastPaint)
{
    FFTComponent fft;
    fft.setSize (532, 400);
    fft.setVisible (true);
    // JUCE passes a component's repaint calls to its cached image, which lets this object count
    // them and keep the last area. The component deletes it, so the pointer is good only as long
    // as the component lives.
    auto* counter = new RepaintRequests (fft);
    fft.setCachedComponentImage (counter); // owned by fft
    const auto paint = [&fft]
    {
        juce::Image image (juce::Image::ARGB, fft.getWidth(), fft.getHeight(), true);
        juce::Graphics g (image);
        // Called through the base class, where paint is public; the virtual call still reaches the
        // analyser's own override. It also bypasses the counter installed as the cached image.
        static_cast<juce::Component&> (fft).paint (g);
    };

    paint();
    counter->asked = 0;
    fft.timerCallback();
    EXPECT_EQ (counter->asked, 0) << "nothing new since the paint";

    const auto frames = fft.getAnalysis().getFramesAnalysed();
    // One hop is the least that is sure to complete a frame, and the ASSERT after it makes certain
    // that the tick has something new to show.
    feedSine (fft, 1000.0, 48000.0, 0.5f, fft.getAnalysis().getHopSize());
    ASSERT_GT (fft.getAnalysis().getFramesAnalysed(), frames);
    fft.timerCallback();
    EXPECT_EQ (counter->asked, 1) << "a new frame";
    const auto m = fft.getLayoutMetrics();
    EXPECT_EQ (counter->last, juce::Rectangle<int> (m.plotLeft, m.plotTop, 532 - m.plotLeft - m.plotRight, 400 - m.plotTop - m.plotBottom).expanded (2))
        << "only the plot, where the traces move";
    // A tick does not mark the frame as shown; only a paint does. A request whose paint never came
    // is therefore repeated on the next tick instead of being lost.
    fft.timerCallback();
    EXPECT_EQ (counter->asked, 2) << "still not painted: asked again";
    paint();
    fft.timerCallback();
    EXPECT_EQ (counter->asked, 2);

    // Another size has other points: repainted at once, not after the next frame.
    fft.setFftOrder (12, 2);
    EXPECT_EQ (counter->asked, 3);
}

// A paint clipped to a channel button (a hover) draws no traces: the frame it did not show
// is still asked for.
TEST_F (SpectrumDisplay, APaintThatMissesThePlotLeavesTheNewFrameToShow)
{
    FFTComponent fft;
    fft.setSize (532, 400);
    fft.setVisible (true);
    auto* requests = new RepaintRequests (fft);
    fft.setCachedComponentImage (requests); // owned by fft
    const auto paint = [&fft] (juce::Rectangle<int> clip)
    {
        juce::Image image (juce::Image::ARGB, fft.getWidth(), fft.getHeight(), true);
        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        static_cast<juce::Component&> (fft).paint (g);
    };

    paint (fft.getLocalBounds());
    const auto frames = fft.getAnalysis().getFramesAnalysed();
    feedSine (fft, 1000.0, 48000.0, 0.5f, fft.getAnalysis().getHopSize());
    ASSERT_GT (fft.getAnalysis().getFramesAnalysed(), frames);
    // This clip ends at x 40 and y 20, while the plot starts at x 50 and y 51, so the two do not
    // touch.
    paint ({ 0, 0, 40, 20 });
    requests->clear();
    fft.timerCallback();
    EXPECT_EQ (requests->asked, 1) << "the frame is not on screen yet";
    // Painting just the area that was asked for must be enough to count the frame as shown. If
    // only a full paint counted, the view would ask again on each tick.
    paint (requests->last);
    fft.timerCallback();
    EXPECT_EQ (requests->asked, 1) << "shown by the plot's own paint";
}

// A view its parent cuts off (a tile larger than the space it has) is never painted past the
// parent's edge: the paint of what shows, shows the frame, and an idle view asks for no more.
TEST_F (SpectrumDisplay, APaintOfTheVisiblePartOfACutOffViewShowsTheFrame)
{
    juce::Component parent;
    parent.setSize (300, 200);
    FFTComponent fft;
    parent.addAndMakeVisible (fft);
    fft.setBounds (-20, -10, 532, 400);
    auto* requests = new RepaintRequests (fft);
    fft.setCachedComponentImage (requests); // owned by fft
    const auto paintVisiblePart = [&]
    {
        juce::Image image (juce::Image::ARGB, fft.getWidth(), fft.getHeight(), true);
        juce::Graphics g (image);
        // The parent's 300 x 200 becomes (20, 10, 300, 200) in the view's coordinates. Of a plot
        // running from (50, 51) to (482, 370), only the part up to (320, 210) can ever be painted,
        // so a check for the whole plot would never be met.
        g.reduceClipRegion (fft.getLocalArea (&parent, parent.getLocalBounds()));
        static_cast<juce::Component&> (fft).paint (g);
    };

    feedSine (fft, 1000.0, 48000.0, 0.5f, fft.getAnalysis().getHopSize());
    paintVisiblePart();
    requests->clear();
    for (int tick = 0; tick < 3; ++tick)
        fft.timerCallback();
    EXPECT_EQ (requests->asked, 0) << "every pixel of the plot that can show was painted";

    feedSine (fft, 1000.0, 48000.0, 0.5f, fft.getAnalysis().getHopSize());
    fft.timerCallback();
    EXPECT_EQ (requests->asked, 1) << "a new frame";
}

TEST_F (SpectrumDisplay, TheRepaintTimerRunsOnlyWhileActiveAndShowing)
{
    // Guards against display timers running on their own visibility while hidden or inactive.
    juce::Component parent;
    parent.setSize (340, 250);
    FFTComponent fft;
    parent.addAndMakeVisible (fft);
    EXPECT_EQ (fft.getRepaintIntervalMs(), 0) << "not on screen yet";

    Window window (parent);
    EXPECT_EQ (fft.getRepaintIntervalMs(), 16);

    struct Step
    {
        std::function<void()> action;
        int interval;
        const char* what;
    };
    // The steps run in order on one display, and each starts from the state the last one left.
    // Hiding it keeps a size set meanwhile: order 13 gives 0 while hidden, then 83 once it shows.
    // Switching it on gives 16 whatever the size, as the last step shows after order 12. Moving a
    // row changes what the later ones expect.
    const Step steps[] = {
        { [&]
            { fft.setFftOrder (12, 2); },
            41, "4096 slows it" },
        { [&]
            { fft.setFftOrder (14, 2); },
            83, "16384 slower still" },
        { [&]
            { fft.setActive (true); },
            16, "the host's next tick sets it back" },
        { [&]
            { parent.setVisible (false); },
            0, "an ancestor hidden" },
        { [&]
            { fft.setFftOrder (13, 2); },
            0, "a size change does not restart a hidden display" },
        { [&]
            { parent.setVisible (true); },
            83, "showing again" },
        { [&]
            { fft.setActive (false); },
            0, "inactive" },
        { [&]
            { fft.setFftOrder (12, 2); },
            0, "a size change does not restart an inactive display" },
        { [&]
            { fft.setActive (true); },
            16, "active again" },
    };
    for (const auto& s : steps)
    {
        s.action();
        EXPECT_EQ (fft.getRepaintIntervalMs(), s.interval) << s.what;
    }
}

TEST_F (SpectrumDisplay, AutomatedTimesFromAnotherThreadOnlyStoreUntilTheMessageThreadTakesThem)
{
    // Guards against parameterChanged writing analysis members on the audio thread.
    juce::Component parent;
    parent.setSize (340, 250);
    FFTComponent fft;
    fft.attachToParameters (tree());
    parent.addAndMakeVisible (fft);
    Window window (parent);

    const auto before = fft.getAnalysis().getAttackCoefficient();
    std::thread host ([this]
        { setChoice ("fft_attack", 0); });
    // The join guarantees that the parameter's listeners have run, while no message has been
    // handled on this thread yet. That makes the next check meaningful: the value has been
    // announced but must not have reached the analysis. The pump below then lets it through.
    host.join();
    EXPECT_FLOAT_EQ (fft.getAnalysis().getAttackCoefficient(), before) << "nothing written off the message thread";
    EXPECT_TRUE (pumpUntil ([&]
        { return fft.getAnalysis().getAttackCoefficient() > 0.9999f; }));

    struct Case
    {
        const char* id;
        float value;
        float expected; // coefficient afterwards, -1 for unchanged
    };
    // Index 7 is the last one taken for the attack, and gives 1 - exp(-1/6), about 0.154. The
    // indices 8 and -1 lie outside the range and must leave that value standing, so these rows
    // depend on the one before them.
    const Case cases[] = {
        { "fft_attack", 7.0f, 1.0f - std::exp (-1.0f / 6.0f) },
        { "fft_attack", 8.0f, -1.0f },
        { "fft_attack", -1.0f, -1.0f },
        { "fft_release", 0.0f, 1.0f - std::exp (-1.0f / 0.6f) },
        { "fft_averaging", 3.0f, 0.0540f },
    };
    for (const auto& c : cases)
    {
        auto& listener = fft;
        // Read again for each row, so "unchanged" means against what the previous row left. Only
        // the attack is remembered, so an expected -1 works for fft_attack rows alone.
        const auto attack = fft.getAnalysis().getAttackCoefficient();
        listener.parameterChanged (c.id, c.value); // on the message thread: applied at once
        const auto now = juce::String (c.id) == "fft_attack"    ? fft.getAnalysis().getAttackCoefficient()
                         : juce::String (c.id) == "fft_release" ? fft.getAnalysis().getReleaseCoefficient()
                                                                : fft.getAnalysis().getAveragingCoefficient();
        EXPECT_NEAR (now, c.expected < 0.0f ? attack : c.expected, 1.0e-4f) << c.id << " " << c.value;
    }
}

TEST_F (SpectrumDisplay, ChannelButtonsReadTheLanguageOfTheTree)
{
    FFTComponent detached;
    EXPECT_EQ (detached.getChannelButton (3).getButtonText(), "MID");

    FFTComponent fft;
    fft.attachToParameters (tree());
    struct Case
    {
        int language;
        const char* stereo;
        const char* sides;
    };
    // English comes last on purpose, since the title check after the loop expects the English
    // text. fromUTF8 is needed because a juce::String made from a plain char pointer takes the
    // text as ASCII, which would spoil the accents and the Japanese.
    for (const auto c : { Case { 2, "ステレオ", "サイド" }, Case { 6, "STÉRÉO", "CÔTÉS" }, Case { 0, "STEREO", "SIDES" } })
    {
        setCurrentLanguageIndex (tree(), c.language);
        // The views are told by hand that the language changed; the text is then read from the
        // index stored in the tree.
        fft.localeChanged();
        EXPECT_EQ (fft.getChannelButton (0).getButtonText(), juce::String::fromUTF8 (c.stereo)) << c.language;
        EXPECT_EQ (fft.getChannelButton (4).getButtonText(), juce::String::fromUTF8 (c.sides)) << c.language;
    }
    EXPECT_EQ (fft.getTitleLabel().getText(), "FFT Spectrum");
}

TEST_F (SpectrumDisplay, CachedArtIsRedrawnOnlyForANewSizeFloorOrTheme)
{
    FFTComponent fft;
    fft.setSize (340, 250);
    snapshot (fft);
    EXPECT_EQ (fft.getLayerBuildCount(), 1);
    snapshot (fft);
    EXPECT_EQ (fft.getLayerBuildCount(), 1) << "same size, floor and colours";

    fft.getRangeBox().setSelectedId (1, juce::sendNotificationSync); // -20 dB
    EXPECT_FLOAT_EQ (fft.getDbFloor(), -20.0f);
    snapshot (fft);
    EXPECT_EQ (fft.getLayerBuildCount(), 2);
    // From here on the snapshots stay at 2x, so that the theme is the only thing that differs in
    // the next step and the count can rise for that reason alone.
    snapshot (fft, 2.0f);
    EXPECT_EQ (fft.getLayerBuildCount(), 3) << "another pixel scale";
    useBrightTheme();
    snapshot (fft, 2.0f);
    EXPECT_EQ (fft.getLayerBuildCount(), 4) << "a theme change";

    FFTComponent narrow;
    // The two margins of 50 use up the whole width of 100, so nothing is left for a plot. No layer
    // may be built then, and the point tested in the middle must stay fully transparent.
    narrow.setSize (100, 250);
    const auto image = snapshot (narrow);
    EXPECT_EQ (narrow.getLayerBuildCount(), 0) << "narrower than 101: no plot";
    EXPECT_EQ (pixel (image, 75, 150).getAlpha(), 0);
}

TEST_F (SpectrumDisplay, TheTitleHidesRatherThanBeingCut)
{
    // The title gets what is left of the header row after button 2 and a gap of 12. At 600 wide it
    // fits; at 300 it does not, and it must then be hidden and also have empty bounds, so that no
    // shortened text is left behind.
    FFTComponent fft;
    fft.setSize (600, 300);
    EXPECT_TRUE (fft.getTitleLabel().isVisible());
    EXPECT_GT (fft.getTitleLabel().getWidth(), 0);
    EXPECT_EQ (fft.getTitleLabel().getX(), fft.getChannelButton (2).getRight() + 12);
    fft.setSize (300, 250);
    EXPECT_FALSE (fft.getTitleLabel().isVisible());
    EXPECT_TRUE (fft.getTitleLabel().getBounds().isEmpty());
    EXPECT_EQ (fft.getChannelButton (4).getRight(), 300 - 50) << "sides ends at the plot's right edge";
}

TEST_F (SpectrumDisplay, TheContainerStartsWithTheStoredSettings)
{
    // Guards against a new view ignoring the stored FFT size and window.
    setChoice ("fft_size", 1); // 2048
    // The choices are stored before the container is made, because it is the constructor that must
    // pick them up.
    setChoice ("window_type", 7); // Kaiser
    setChoice ("fft_averaging", 7);
    SharedFftContainer container (tree());
    EXPECT_EQ (container.getAnalyser().getAnalysis().getFftSize(), 2048);
    EXPECT_EQ (container.getAnalyser().getAnalysis().getWindowType(), 7);
    EXPECT_NEAR (container.getAnalyser().getAnalysis().getAveragingCoefficient(), 1.0f - std::exp (-1.0f / 60.0f), 1.0e-6f);

    // Index 1 above equals the analyser's built-in 2048, so that case would pass even if the
    // stored size were ignored. Index 0 gives 1024 and tells the two apart.
    setChoice ("fft_size", 0);
    SharedFftContainer atDefault (tree());
    EXPECT_EQ (atDefault.getAnalyser().getAnalysis().getFftSize(), 1024) << "the stored 1024, not the built-in 2048";
}

TEST_F (SpectrumDisplay, DropDownsAndParametersMoveTogetherAcrossViews)
{
    // Both containers listen to one tree, so a drop-down in the first writes the parameter and the
    // second follows it. This happens on the message thread with synchronous notification, so the
    // checks need no pump in between.
    SharedFftContainer first (tree()), second (tree());
    juce::Component parent;
    parent.setSize (700, 300);
    parent.addAndMakeVisible (first);
    parent.addAndMakeVisible (second);

    auto& sizeBox = first.getDropDown (SharedFftContainer::size).getComboBox();
    sizeBox.setSelectedItemIndex (2, juce::sendNotificationSync); // 4096
    EXPECT_EQ (first.getAnalyser().getAnalysis().getFftSize(), 4096);
    EXPECT_EQ (second.getAnalyser().getAnalysis().getFftSize(), 4096) << "a change in one view shows in the other";
    EXPECT_EQ (second.getDropDown (SharedFftContainer::size).getSelectedIndex(), 2);

    first.getDropDown (SharedFftContainer::window).getComboBox().setSelectedItemIndex (4, juce::sendNotificationSync);
    EXPECT_EQ (second.getAnalyser().getAnalysis().getWindowType(), 4);
    EXPECT_EQ (second.getAnalyser().getAnalysis().getFftSize(), 4096) << "the window alone keeps the size";

    first.setOverlayVisible (true);
    EXPECT_TRUE (first.getSettingsButton().getToggleState());
    // triggerClick only posts the click as a message. Without the pump after it, the overlay would
    // still be open when it is checked.
    first.getCloseButton().triggerClick();
    pump (20);
    EXPECT_FALSE (first.isOverlayVisible());
    EXPECT_FALSE (first.getSettingsButton().getToggleState());
    EXPECT_EQ (first.getAnalyser().getAnalysis().getFftSize(), 4096) << "opening and closing changes no setting";
}

TEST_F (SpectrumDisplay, OverlayLayoutFollowsTheContainer)
{
    SharedFftContainer container (tree());
    container.setSize (532, 400);
    container.setOverlayVisible (true);
    // Area (8, 8, 516, 384): panel width min(400, round(516 x .55) = 284) = 284, right-aligned.
    EXPECT_EQ (container.getPanel (0).getBounds(), juce::Rectangle<int> (8 + 516 - 284 + 8, 16, 268, 368));
    // The panel's contents start at 8 + 516 - 284 + 20 = 260, which is 12 inside the panel's left
    // edge at 248, and are 268 - 24 = 244 wide. Columns are 74 wide and 84 apart. A label of 18
    // sits directly on its drop-down of 28, so 60 leads to 78, and the next label follows after a
    // gap of 10, at 116.
    const auto cl = 8 + 516 - 284 + 20;
    EXPECT_EQ (container.getCloseButton().getBounds(), juce::Rectangle<int> (cl + 244 - 24, 28, 24, 24));
    EXPECT_EQ (container.getLabel (SharedFftContainer::size).getBounds(), juce::Rectangle<int> (cl, 60, 74, 18));
    EXPECT_EQ (container.getDropDown (SharedFftContainer::window).getBounds(), juce::Rectangle<int> (cl + 84, 78, 74, 28));
    EXPECT_EQ (container.getLabel (SharedFftContainer::release).getBounds(), juce::Rectangle<int> (cl + 84, 116, 74, 18));
    // Settings button beside the analyser's row: u 1.6 -> 1.5, row 28 (33 clamped), side 30.
    EXPECT_EQ (container.getSettingsButton().getBounds(), juce::Rectangle<int> (532 - 30 - 12, 9 + (28 - 30) / 2, 30, 30));

    // Margins of 8 on both sides leave a width of exactly 0. The layout must end at zero here and
    // not go negative.
    container.setSize (16, 200);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (container.getPanel (i).getWidth(), 0);
    EXPECT_EQ (container.getDropDown (SharedFftContainer::size).getWidth(), 0);
}

TEST_F (SpectrumDisplay, ScreenshotsOfAMixWithMidAndSidesAndWithTheOverlay)
{
    SharedFftContainer container (tree());
    container.setSize (532, 400);
    juce::Component parent;
    parent.setSize (532, 400);
    parent.addAndMakeVisible (container);
    Window window (parent);

    auto& fft = container.getAnalyser();
    fft.setActive (true);
    fft.setSampleRate (48000.0);
    // The fixed seed gives the same noise on each run, so the saved pictures can be compared with
    // earlier ones.
    juce::Random random (5);
    for (int i = 0; i < 48000; ++i)
    {
        const auto t = (double) i / 48000.0;
        const auto bass = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t);
        const auto lead = 0.2f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1760.0 * t);
        const auto air = 0.02f * (random.nextFloat() * 2.0f - 1.0f);
        // The bass is equal on both sides, so it shows in the mid and cancels in the sides. The
        // lead is inverted and weaker on the right, and the noise is halved there, which gives the
        // sides trace something to draw.
        fft.pushSample (bass + lead + air, bass - lead * 0.3f + air * 0.5f);
    }
    EXPECT_TRUE (fft.getChannelButton (3).getToggleState());
    EXPECT_TRUE (fft.getChannelButton (4).getToggleState());
    const auto plain = snapshot (container);
    savePng (onDarkBackground (container), "spectrum-mid-sides", "displays");
    // The mid trace is drawn over the plot near 110 Hz.
    const auto x110 = juce::roundToInt (50.0 + std::log10 (110.0 / 20.0) / 3.0 * (532 - 100));
    bool traced = false;
    // Red and blue must both be bright in the same pixel, and one hit in the column is enough. The
    // scan ends at 370, the plot's bottom edge (400 - 30).
    for (int y = 40; y < 370 && ! traced; ++y)
        traced = pixel (plain, x110, y).getRed() > 150 && pixel (plain, x110, y).getBlue() > 150;
    EXPECT_TRUE (traced);

    container.setOverlayVisible (true);
    savePng (onDarkBackground (container), "spectrum-overlay", "displays");

    // The bright theme: the plot keeps its dark scope, the traces their colours.
    container.setOverlayVisible (false);
    // As the editor applies a theme: the colour table, then every open component re-coloured.
    Theme::applyThemeSeeds ({}, Theme::makeFactoryThemeSeeds (brightFactoryTheme), &container);
    pump (20);
    savePng (onDarkBackground (container), "spectrum-mid-sides-bright", "displays");
    container.setOverlayVisible (true);
    savePng (onDarkBackground (container), "spectrum-overlay-bright", "displays");
}

TEST_F (SpectrumDisplay, AFeedJumpRestartsTheFrameAndKeepsTheLevels)
{
    // Guards against a frame joining the audio before a ring lap to the audio after it.
    auto& rings = processor->getDisplayRings();
    rings.allocate();
    HostedSpectrum hosted (tree());
    hosted.setGraphActive (true);
    auto& fifo = rings.spectrumFifo;
    const auto reader = DisplayRings::Readers::spectrumTile;
    // Sets this reader's place in the ring before anything is pushed, so that the first pull finds
    // exactly the 5000 pairs that follow.
    hosted.restartFeed (fifo, reader);
    const auto& analysis = hosted.getSpectrumContainer().getAnalyser().getAnalysis();
    ASSERT_EQ (analysis.getHopSize(), 768) << "the stored size, 1024";

    for (int i = 0; i < 5000; ++i)
        fifo.push (0.5f * (float) std::sin (0.3 * i), 0.0f);
    EXPECT_EQ (hosted.pullPairs (fifo, reader, 2048), 5000) << "everything ready, past the tile's 2048 limit too";
    // Six whole hops use 4608 of the 5000 pairs, which leaves 392 in the unfinished frame. Those
    // are the pairs that must not be joined to the audio after the jump.
    EXPECT_EQ (analysis.getWritePosition(), 5000 % 768);
    const auto level = analysis.getLevels (SpectrumAnalysis::left)[300];
    ASSERT_GT (level, -100.0f);

    for (int i = 0; i < 9000; ++i) // more than the ring holds: the reader is lapped
        fifo.push (0.0f, 0.0f);
    const auto taken = hosted.pullPairs (fifo, reader, 2048);
    EXPECT_EQ (taken, StereoPairFifo::capacity / 2) << "jumped to the newest half";
    // Had the 392 old pairs been kept, the position would be (392 + taken) % 768 instead.
    EXPECT_EQ (analysis.getWritePosition(), taken % 768) << "the frame restarted empty at the jump";
    EXPECT_EQ (std::as_const (hosted).getFeedCursor().getLapCount(), 1);
    EXPECT_GT (analysis.getLevels (SpectrumAnalysis::left)[300], -99.0f) << "levels kept: five silent frames only let them fall";
    EXPECT_LT (analysis.getLevels (SpectrumAnalysis::left)[300], level);

    // A second lap checks that the reader recovers: after the jump it has caught up with the
    // writer, so the next pull returns exactly the 500 new pairs, with none repeated or skipped.
    for (int i = 0; i < 10000; ++i)
        fifo.push (0.0f, 0.0f);
    hosted.pullPairs (fifo, reader, 2048);
    for (int i = 0; i < 500; ++i)
        fifo.push (0.0f, 0.0f);
    EXPECT_EQ (hosted.pullPairs (fifo, reader, 2048), 500);
}

TEST_F (SpectrumDisplay, TheRepaintTimerRestartsWhenItsWindowComesBack)
{
    // Closing a window tells its children nothing; opening it again must still restart an
    // analyser that was switched off and on while it was closed.
    juce::Component parent;
    parent.setSize (340, 250);
    FFTComponent fft;
    parent.addAndMakeVisible (fft);
    Window window (parent);
    ASSERT_EQ (fft.getRepaintIntervalMs(), 16);

    auto& host = window.getHost();
    host.removeFromDesktop();
    // Switching off and on while there is no window must not start the timer, because the display
    // is not showing. It must still remember that it is active, since only the window's return can
    // start it.
    fft.setActive (false);
    fft.setActive (true);
    EXPECT_EQ (fft.getRepaintIntervalMs(), 0) << "switched on while closed";
    host.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    host.setVisible (true);
    EXPECT_EQ (fft.getRepaintIntervalMs(), 16) << "the window open again";
}

namespace
{
/** Where a live view sits on the display: its window's place, the desktop's scale, a scaled
    parent (an editor scaled by its host or its own setting), its place in that parent, and
    whether a viewport scrolled part of it away. */
struct OnScreenPlacement
{
    // The table below fills these fields by position, and rows leave out the trailing ones to get
    // the defaults. New fields therefore belong at the end.
    const char* what;
    float desktopScale = 1.0f;
    float parentScale = 1.0f;
    juce::Point<int> inParent {};
    juce::Point<int> windowAt { 20, 570 }; // in physical pixels, below and left of where the pointer rests
    juce::Point<int> windowSize { 560, 430 };
    bool inViewport = false;
    bool resizedThroughNothing = false; // the window dragged through 0 x 0 and 1 x 1 while frames come
};

/** Paints until the view has asked for nothing over 200 ms: a loaded machine may take a while
    to paint the last frame. Gives up after ten seconds, as a view that never stops asking would. */
void settleRepaints (RepaintRequests& requests, const std::function<void (int)>& paintFor)
{
    const auto now = []
    { return juce::Time::getMillisecondCounter(); };
    const auto giveUp = now() + 10000;
    auto asked = requests.asked;
    auto quietSince = now();
    // Any new request starts the 200 ms again. That span covers at least two ticks even at 83 ms,
    // the slowest interval seen in these tests, so a view that still wants a repaint cannot slip
    // through between ticks.
    while (now() < giveUp && now() - quietSince < 200)
    {
        paintFor (20);
        if (requests.asked != asked)
        {
            asked = requests.asked;
            quietSince = now();
        }
    }
}

struct OnScreenRepaints
{
    // The first is counted over the feeding rounds and proves that the view was running at all.
    // The second starts from zero after things have settled, so anything above 0 means an idle
    // view is still asking.
    int whileFed = 0, onceShown = 0;
};

/** Puts `view` on the display as `p` says, switched on, feeds it frames through `feed` while
    its window paints, and counts the repaints it asks for then and over the half second of
    ticks after the last frame was shown. */
OnScreenRepaints repaintsOnScreen (juce::Component& view, const OnScreenPlacement& p, const std::function<void()>& feed)
{
    auto& desktop = juce::Desktop::getInstance();
    // The scale is shared by the whole process and must be back at 1 before this returns, or later
    // tests would run scaled. For that reason the checks in between are EXPECTs, and there is no
    // early return.
    desktop.setGlobalScaleFactor (p.desktopScale);
    juce::Component top, scaled;
    juce::Viewport viewport;
    top.setOpaque (true);
    // The place is in physical pixels but the size is in logical ones, so only the place is
    // divided. At 1.5x, (20, 570) becomes (13, 380), while 560 x 430 covers 840 x 645 physical
    // pixels.
    top.setBounds (juce::Rectangle<int> (p.windowSize.x, p.windowSize.y).withPosition ((p.windowAt.toFloat() / p.desktopScale).roundToInt()));
    // Away from where the display's pointer rests (its centre, or where the pointer tests park
    // it and hover): a window that comes up under it would be hovered, and hover others.
    const auto physical = (top.getBounds().toFloat() * p.desktopScale).getSmallestIntegerContainer();
    EXPECT_TRUE (! physical.contains (juce::Point<int> (960, 540)) && ! physical.contains (juce::Point<int> (1910, 1070)) && physical.getRight() < 1500)
        << p.what << ": " << physical.toString().toStdString();
    top.addAndMakeVisible (scaled);
    scaled.setBounds (top.getLocalBounds());
    if (p.parentScale != 1.0f)
        scaled.setTransform (juce::AffineTransform::scale (p.parentScale));
    if (p.inViewport)
    {
        scaled.addAndMakeVisible (viewport);
        viewport.setBounds (scaled.getLocalBounds().reduced (20));
        // The false leaves the view with the caller, which holds it as a local variable; otherwise
        // the viewport would delete it.
        viewport.setViewedComponent (&view, false);
        viewport.setViewPosition (37, 23);
    }
    else
    {
        scaled.addAndMakeVisible (view);
        view.setTopLeftPosition (p.inParent);
    }
    top.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    top.setVisible (true);
    auto* peer = top.getPeer();
    // Installed only once the window is up, so the repaints caused by placing and showing the view
    // are not counted.
    auto* requests = new RepaintRequests (view);
    view.setCachedComponentImage (requests); // owned by the view
    const auto paintFor = [peer] (int ms)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (juce::Time::getMillisecondCounter() < end)
        {
            // The pump lets the timer tick and hand in its requests, and the peer then paints them
            // at once. Left to the system, a paint could come several ticks later, and the view
            // would rightly ask again in the meantime. The peer is gone after removeFromDesktop,
            // so this must not be called past that point.
            pump (8);
            peer->performAnyPendingRepaintsNow();
        }
    };
    // One entry for each of the eight rounds below, so keep the two counts equal. Some have only
    // one side at zero, and the last is empty, so the view has to come back from nothing to its
    // full size.
    const juce::Point<int> sizes[] = { { 0, 0 }, { 1, 1 }, { 2, 1 }, { 0, 7 }, { 61, 0 }, { 1, 1 }, { 120, 90 }, { 0, 0 } };
    for (int i = 0; i < 8; ++i)
    {
        if (p.resizedThroughNothing)
        {
            // The window is kept at 1 x 1 or more while the view itself really goes down to zero.
            top.setSize (juce::jmax (1, sizes[i].x), juce::jmax (1, sizes[i].y));
            view.setSize (sizes[i].x, sizes[i].y);
        }
        feed();
        paintFor (30);
    }
    if (p.resizedThroughNothing)
    {
        // Back to the full size that the callers gave the view. Without this, the idle count below
        // would be taken on an empty view and would prove nothing.
        top.setSize (p.windowSize.x, p.windowSize.y);
        view.setSize (532, 400);
    }
    OnScreenRepaints asked;
    asked.whileFed = requests->asked;
    settleRepaints (*requests, paintFor);
    requests->clear();
    paintFor (500);
    asked.onceShown = requests->asked;
    // This deletes the counter, so both numbers must have been read by now. The view belongs to
    // the caller and goes on living, without a counter.
    view.setCachedComponentImage (nullptr);
    top.removeFromDesktop();
    viewport.setViewedComponent (nullptr, false);
    desktop.setGlobalScaleFactor (1.0f);
    return asked;
}

// The windows for the scaled editors are large enough to show the whole view: at 1.25x it needs
// 532 x 1.25 + 3.75 = 668.75 of 700. The rows named as cut off do the opposite. With an offset of
// (-37, -23) in a 400 x 300 window, the view loses something on all four sides. Odd sizes and
// offsets make the clip edges fall between whole pixels when scaled.
const OnScreenPlacement onScreenPlacements[] = {
    { "at 1x" },
    { "desktop at 1.25x", 1.25f },
    { "desktop at 1.5x", 1.5f },
    { "desktop at 1.75x", 1.75f },
    { "desktop at 2x", 2.0f },
    { "editor at 1.25x", 1.0f, 1.25f, { 3, 7 }, { 20, 570 }, { 700, 560 } },
    { "editor at 1.5x", 1.0f, 1.5f, { 1, 1 }, { 20, 570 }, { 820, 640 } },
    { "editor at 0.75x", 1.0f, 0.75f, { 5, 3 } },
    { "desktop 1.5x, editor 1.25x", 1.5f, 1.25f, { 3, 5 }, { 20, 570 }, { 700, 560 } },
    { "cut off by its window", 1.0f, 1.0f, { -37, -23 }, { 20, 570 }, { 400, 300 } },
    { "cut off by its window, desktop 1.25x", 1.25f, 1.0f, { -37, -23 }, { 20, 570 }, { 401, 301 } },
    { "cut off by a scaled parent", 1.0f, 1.25f, { -7, -9 }, { 20, 570 }, { 403, 307 } },
    { "window partly off screen", 1.0f, 1.0f, {}, { -250, 880 } },
    { "window partly off screen at 1.5x", 1.5f, 1.0f, {}, { -250, 880 } },
    { "in a viewport", 1.0f, 1.0f, {}, { 20, 570 }, { 400, 300 }, true },
    { "in a viewport at 1.25x", 1.25f, 1.0f, {}, { 20, 570 }, { 400, 300 }, true },
    { "resized through nothing", 1.0f, 1.0f, {}, { 20, 570 }, { 560, 430 }, false, true },
    { "resized through nothing at 1.5x", 1.5f, 1.0f, {}, { 20, 570 }, { 560, 430 }, false, true },
};
} // namespace

// Guards against a live view that never counts a real paint as showing the frame (clip
// rounding at a scale, a cut-off edge) and so asks for its plot on every tick while idle.
TEST_F (SpectrumDisplay, AnIdleViewOnScreenAsksForNoRepaintAtAnyScaleOrPlace)
{
    for (const auto& p : onScreenPlacements)
    {
        // A new view for each placement, so that no frame or shown state carries over from the
        // last one. It is switched on before it has a window, and its timer starts when it comes
        // on screen.
        FFTComponent fft;
        fft.setSize (532, 400);
        fft.setActive (true);
        const auto asked = repaintsOnScreen (fft, p, [&]
            { feedSine (fft, 1000.0, 48000.0, 0.5f, fft.getAnalysis().getHopSize()); });
        // Without this, a view that never ticked or never got a frame would pass the idle check
        // below.
        EXPECT_GE (asked.whileFed, 1) << "spectrum " << p.what << ": frames repaint the plot";
        EXPECT_EQ (asked.onceShown, 0) << "spectrum " << p.what;

        SpectrogramComponent s;
        s.setSize (532, 400);
        s.setActive (true);
        const auto bySlices = repaintsOnScreen (s, p, [&]
            {
                for (int i = 0; i < 4096; ++i)
                    s.pushSample (0.5f * (float) std::sin (0.13 * i), 0.0f);
            });
        EXPECT_GE (bySlices.whileFed, 1) << "spectrogram " << p.what << ": rows repaint the slices";
        EXPECT_EQ (bySlices.onceShown, 0) << "spectrogram " << p.what;
    }
}
