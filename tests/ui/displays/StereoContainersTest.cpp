/*
 * Checks the three stereo containers (polar sample, polar level and vectorscope) by themselves,
 * without an editor around them. Each test builds containers on the fixture's parameter state,
 * feeds them sample pairs or sizes by hand, and calls their ticks directly, so that no result
 * waits for a real timer. Pairs pushed into a container go on to its display and its two meters,
 * whose targets move at once while the values they show move on a tick. The last test plays a
 * synthetic mix, saves pictures in two themes and counts coloured pixels in them.
 */
#include "../widgets/WidgetTestSupport.h"
#include "StereoDisplayTestSupport.h"

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/displays/stereo/SharedPolarLevelContainer.h"
#include "ui/displays/stereo/SharedPolarSampleContainer.h"
#include "ui/displays/stereo/SharedVectorscopeContainer.h"
#include "ui/displays/stereo/StereoColours.h"
#include "ui/theme/ThemeApplication.h"

#include <gtest/gtest.h>

using namespace WidgetTest;
using R = juce::Rectangle<int>;

namespace
{
class StereoContainers : public WidgetFixture
{
protected:
    // The language is loaded after the base set-up and before a test builds its containers,
    // because the layout test compares titles with their English texts.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    }
    YSRALimiterAudioProcessor processor;
    // Bound to the processor's own state, so it has to be declared after the processor: members
    // are initialised in declaration order.
    juce::AudioProcessorValueTreeState& state = processor.getParameters();
};

// A template because the containers' displays have different types. The bounds are read straight
// after setSize, so the layout must happen inside that call; they are relative to the container,
// and the size is added to a failure's message.
template <typename Container>
void expectLayout (Container& c, int w, int h, R title, R display, R polarity, R balance)
{
    c.setSize (w, h);
    EXPECT_EQ (c.getTitleLabel().getBounds(), title) << w << "x" << h;
    EXPECT_EQ (c.getDisplay().getBounds(), display) << w << "x" << h;
    EXPECT_EQ (c.getPolarityDisplay().getBounds(), polarity) << w << "x" << h;
    EXPECT_EQ (c.getBalanceDisplay().getBounds(), balance) << w << "x" << h;
}

// Takes one container through the ways of being shown or hidden: its own flag, its parent's, the
// window's, and having no window at all. The timer state is read right after each change without
// running messages, so the container must react within the change itself.
template <typename Container>
void expectTimerExactlyWhileShowing (Container& c)
{
    juce::Component parent;
    parent.setSize (600, 400);
    c.setBounds (0, 0, 600, 400);
    EXPECT_FALSE (c.isTickTimerRunning()) << "never shown";
    parent.addAndMakeVisible (c);
    EXPECT_FALSE (c.isTickTimerRunning()) << "visible but not on screen";
    {
        Window window (parent);
        EXPECT_TRUE (c.isTickTimerRunning());
        // The container's own visible flag stays true here, so a timer that followed that flag
        // alone would fail.
        parent.setVisible (false); // a hidden column
        EXPECT_FALSE (c.isTickTimerRunning());
        parent.setVisible (true);
        EXPECT_TRUE (c.isTickTimerRunning());
        window.getHost().setVisible (false);
        EXPECT_FALSE (c.isTickTimerRunning());
        window.getHost().setVisible (true);
        EXPECT_TRUE (c.isTickTimerRunning());
        c.setVisible (false);
        EXPECT_FALSE (c.isTickTimerRunning());
        c.setVisible (true);
        EXPECT_TRUE (c.isTickTimerRunning());
    }
    // The container still sits visible in its parent, but without a window neither is on screen.
    EXPECT_FALSE (c.isTickTimerRunning()) << "the window is gone";
    // The container belongs to the caller and outlives the local parent, so it is detached before
    // the parent is destroyed.
    parent.removeChildComponent (&c);
}
} // namespace

TEST_F (StereoContainers, Layouts)
{
    SharedPolarSampleContainer polarSample (state, false);
    // Heights add up as title 20, gap 8, display, gap 8, balance strip 36; widths as display, gap
    // 8, polarity strip 40. With 800 across, the display gets 752, and half of that, 376, in
    // height. The block is then 448 high, and (600 - 448) / 2 = 76 puts the title at y 76.
    expectLayout (polarSample, 800, 600, R (0, 76, 752, 20), R (0, 104, 752, 376), R (760, 104, 40, 376), R (0, 488, 752, 36));
    expectLayout (polarSample, 448, 272, R (0, 0, 400, 20), R (0, 28, 400, 200), R (408, 28, 40, 200), R (0, 236, 400, 36));
    // Smaller than 48 x 72: a 48 x 72 block, centred, with an empty component.
    expectLayout (polarSample, 40, 60, R (-4, -6, 0, 20), R (-4, 22, 0, 0), R (4, 22, 40, 0), R (-4, 30, 0, 36));

    SharedPolarLevelContainer polarLevel (state, false);
    expectLayout (polarLevel, 448, 272, R (0, 0, 400, 20), R (0, 28, 400, 200), R (408, 28, 40, 200), R (0, 236, 400, 36));
    // The width allows no larger display than 400 x 200, so the 200 spare pixels of height are
    // split and the block starts at y 100.
    expectLayout (polarLevel, 448, 472, R (0, 100, 400, 20), R (0, 128, 400, 200), R (408, 128, 40, 200), R (0, 336, 400, 36));
    // One spare pixel must not shift or stretch anything: 401 across still gives a height of 200
    // and so a width of 400, and half of the one pixel left over rounds down to 0.
    expectLayout (polarLevel, 449, 272, R (0, 0, 400, 20), R (0, 28, 400, 200), R (408, 28, 40, 200), R (0, 236, 400, 36));
    expectLayout (polarLevel, 800, 600, R (0, 76, 752, 20), R (0, 104, 752, 376), R (760, 104, 40, 376), R (0, 488, 752, 36));

    SharedVectorscopeContainer vectorscope (state, false);
    // The vectorscope's display is square, so 248 x 272 less the fixed 48 x 72 gives exactly 200 x
    // 200.
    expectLayout (vectorscope, 248, 272, R (0, 0, 200, 20), R (0, 28, 200, 200), R (208, 28, 40, 200), R (0, 236, 200, 36));
    expectLayout (vectorscope, 600, 272, R (176, 0, 200, 20), R (176, 28, 200, 200), R (384, 28, 40, 200), R (176, 236, 200, 36));
    // The smaller side decides: 800 - 48 = 752 across but 600 - 72 = 528 down, so the square is
    // 528. The block is 576 wide and starts at (800 - 576) / 2 = 112.
    expectLayout (vectorscope, 800, 600, R (112, 0, 528, 20), R (112, 28, 528, 528), R (648, 28, 40, 528), R (112, 564, 528, 36));
    // The smallest block is still centred when it does not fit: (30 - 48) / 2 = -9 and (30 - 72) /
    // 2 = -21, and the empty display sits 28 below the title, at y 7.
    expectLayout (vectorscope, 30, 30, R (-9, -21, 0, 20), R (-9, 7, 0, 0), R (-1, 7, 40, 0), R (-9, 15, 0, 36));

    EXPECT_EQ (polarSample.getTitleLabel().getText(), "Polar Sample");
    EXPECT_EQ (polarLevel.getTitleLabel().getText(), "Polar Level");
    EXPECT_EQ (vectorscope.getTitleLabel().getText(), "Lissajous");
}

TEST_F (StereoContainers, TimersRunExactlyWhileShowing)
{
    // Guards against the containers ticking in a hidden column or window: they followed only
    // their own visible flag.
    SharedPolarSampleContainer polarSample (state, false);
    SharedPolarLevelContainer polarLevel (state, false);
    SharedVectorscopeContainer vectorscope (state, false);
    expectTimerExactlyWhileShowing (polarSample);
    expectTimerExactlyWhileShowing (polarLevel);
    expectTimerExactlyWhileShowing (vectorscope);
    // The container's timer and its display's timer are separate: showing the container starts the
    // first and must leave the second alone.
    EXPECT_FALSE (polarSample.getDisplay().isTickTimerRunning()) << "the view ticks only once a host switches it on";
}

TEST_F (StereoContainers, APairReachesTheDisplayAndBothMeters)
{
    SharedPolarSampleContainer polarSample (state, false);
    SharedPolarLevelContainer polarLevel (state, false);
    SharedVectorscopeContainer vectorscope (state, false);
    // The polar level container is left without this call on purpose of comparison: its write
    // index below must advance all the same.
    polarSample.setDisplayActive (true);
    vectorscope.setDisplayActive (true);
    for (int i = 0; i < 600; ++i)
    {
        // Only the left channel carries signal. That gives a balance of -1, fully left, and a
        // correlation of 0, since every product of left and right is zero.
        const auto x = (float) std::sin (i * 0.3);
        polarSample.pushSample (x, 0.0f);
        polarLevel.pushSample (x, 0.0f);
        vectorscope.pushSample (x, 0.0f);
    }
    EXPECT_EQ (polarSample.getDisplay().getPushCount(), 300) << "every second pair is stored";
    // The write index wraps at 512, so 300 stored pairs leave it at 300. The 600 pushed pairs are
    // halved here as in the other two displays.
    EXPECT_EQ (polarLevel.getDisplay().getWriteIndex(), 300 % 512);
    EXPECT_EQ (vectorscope.getDisplay().getWriteIndex(), 300);
    // Targets are compared, not shown values: no tick has run yet, so the shown values have had no
    // chance to follow.
    for (auto* meters : { &polarSample.getBalanceDisplay(), &polarLevel.getBalanceDisplay(), &vectorscope.getBalanceDisplay() })
        EXPECT_FLOAT_EQ (meters->getTargetBalance(), -1.0f);
    for (auto* meters : { &polarSample.getPolarityDisplay(), &polarLevel.getPolarityDisplay(), &vectorscope.getPolarityDisplay() })
        EXPECT_FLOAT_EQ (meters->getTargetCorrelation(), 0.0f);

    vectorscope.timerCallback();
    // One tick need only bring the shown balance past halfway to its target of -1, which leaves
    // room for smoothing.
    EXPECT_LT (vectorscope.getBalanceDisplay().getDisplayedBalance(), -0.5f) << "the tick moves the meters";
}

TEST_F (StereoContainers, ThePolarSampleRepaintLimitSurvivesTheClockBeingSetBack)
{
    // Guards against the meters freezing after the system clock is set back (daylight saving,
    // a time server): the limit waited for the clock to pass the last repaint time again.
    SharedPolarSampleContainer polarSample (state, false);
    polarSample.setVisible (true);
    // Well above the hour taken off later, so the time stays positive throughout.
    juce::int64 now = 10'000'000;
    // Captures the variable by reference, so each change to it below is the time the container
    // reads at its next callback.
    polarSample.clock = [&now]
    { return now; };

    polarSample.timerCallback();
    EXPECT_EQ (polarSample.getLastRepaintMs(), now);
    now += 5;
    polarSample.timerCallback();
    EXPECT_EQ (polarSample.getLastRepaintMs(), now - 5) << "under 16 ms: no repaint";
    // Now exactly 16 ms after the last repaint (5 + 11), so the limit must let a repaint through
    // at 16 and not only beyond it.
    now += 11;
    polarSample.timerCallback();
    EXPECT_EQ (polarSample.getLastRepaintMs(), now);

    // The time drops to 6,400,016 while the last repaint is still noted as 10,000,016, so the
    // elapsed time is negative.
    now -= 3'600'000; // an hour back
    polarSample.timerCallback();
    EXPECT_EQ (polarSample.getLastRepaintMs(), now) << "repaints at once and counts from the new time";
    now += 16;
    polarSample.timerCallback();
    EXPECT_EQ (polarSample.getLastRepaintMs(), now);
}

TEST_F (StereoContainers, ThemeRecoloursTheTitleAtOnce)
{
    SharedVectorscopeContainer vectorscope (state, false);
    SharedPolarLevelContainer polarLevel (state, false);
    // The theme changes after the containers were built, so their labels hold the earlier colour
    // until refreshTheme sets it anew.
    useBrightTheme();
    vectorscope.refreshTheme();
    polarLevel.refreshTheme();
    // Read after the switch, so that it is the bright theme's colour.
    const juce::Colour now = StereoColours::textPrimary;
    EXPECT_EQ (vectorscope.getTitleLabel().findColour (juce::Label::textColourId), now);
    EXPECT_EQ (polarLevel.getTitleLabel().findColour (juce::Label::textColourId), now);
}

TEST_F (StereoContainers, ScreenshotsWithAStereoMix)
{
    SharedPolarSampleContainer polarSample (state, false);
    SharedPolarLevelContainer polarLevel (state, false);
    SharedVectorscopeContainer vectorscope (state, false);
    // Holds the containers by their common base so that one loop can size and draw them. The tile
    // sizes are those that the layout fills without spare room.
    const struct
    {
        juce::Component* container;
        const char* name;
        int tileWidth, tileHeight;
    } shots[] = { { &polarSample, "polar-sample", 448, 272 }, { &polarLevel, "polar-level", 448, 272 }, { &vectorscope, "vectorscope", 248, 272 } };

    polarSample.setDisplayActive (true);
    polarLevel.setDisplayActive (true);
    vectorscope.setDisplayActive (true);
    // A fixed seed makes the noise, and with it the pictures, the same in each run.
    juce::Random random (5);
    double clock = 100.0;
    // One second of audio at 44100 pairs a second.
    for (int i = 0; i < 44100; ++i)
    {
        // A mix: a centred voice, a guitar panned left, a wide pad and a little noise.
        const auto t = (double) i / 44100.0;
        const auto voice = 0.35f * (float) std::sin (2.0 * 3.141592653589793 * 220.0 * t);
        // Goes to the left at 0.25 and to the right at 0.3 of that, 0.075, which moves the balance
        // left.
        const auto guitar = 0.25f * (float) std::sin (2.0 * 3.141592653589793 * 330.0 * t);
        const auto pad = 0.15f * (float) std::sin (2.0 * 3.141592653589793 * 110.0 * t);
        const auto noise = 0.05f * (random.nextFloat() - 0.5f);
        // The pad enters the two sides with opposite signs, so it lowers the correlation and
        // spreads the picture, while voice and noise are equal on both.
        const auto left = voice + guitar + pad + noise, right = voice + 0.3f * guitar - pad + noise;
        polarSample.pushSample (left, right);
        polarLevel.pushSample (left, right);
        vectorscope.pushSample (left, right);
        // 16 ms at 44100 Hz is 705.6 samples, so a tick every 706 keeps the meters' hand-driven
        // clock in step with the audio. The second yields 63 ticks, the first at sample 0.
        if (i % 706 == 0)
        {
            clock += 16.0;
            for (auto* c : { &polarSample.getPolarityDisplay(), &polarLevel.getPolarityDisplay(), &vectorscope.getPolarityDisplay() })
                c->tickAt (clock);
            for (auto* b : { &polarSample.getBalanceDisplay(), &polarLevel.getBalanceDisplay(), &vectorscope.getBalanceDisplay() })
                b->tickAt (clock);
        }
    }
    polarSample.getDisplay().setVisible (true);
    // The sparkles' directions from a fixed seed, so that two runs' pictures can be compared.
    polarSample.getDisplay().setRandomSource ([seeded = std::make_shared<juce::Random> (19)] { return seeded->nextFloat(); });
    for (const auto* theme : { "dark", "bright" })
    {
        if (juce::String (theme) == "bright")
        {
            // The old colours must be taken before the switch, because the remap pairs each old
            // colour with its new one to recolour the components already built.
            const auto before = Theme::snapshotThemeColours();
            useBrightTheme();
            const auto remap = Theme::buildColourRemap (before, Theme::snapshotThemeColours());
            for (const auto& shot : shots)
                Theme::refreshComponentTree (shot.container, remap);
        }
        for (const auto& shot : shots)
            for (auto size : { juce::Point<int> (shot.tileWidth, shot.tileHeight), juce::Point<int> (800, 600) })
            {
                shot.container->setSize (size.x, size.y);
                // No message loop runs here, so the polar sample view is ticked by hand to bring
                // it up to date with the size just set.
                polarSample.getDisplay().timerCallback();
                // Over the editor's own ground, as the column shows it.
                const auto image = StereoDisplayTests::snapshotOn (*shot.container, Theme::Colours::backgroundDeep);
                StereoDisplayTests::savePng (image, juce::String ("container-") + shot.name + "-" + theme + "-" + juce::String (size.x) + "x" + juce::String (size.y));
                EXPECT_GT (StereoDisplayTests::countTrace (image, image.getBounds()), 200) << shot.name << " " << theme;
                // The title reads in the theme's text colour.
                const auto& title = dynamic_cast<SharedStereoContainerBase&> (*shot.container).getTitleLabel();
                EXPECT_EQ (title.findColour (juce::Label::textColourId), (juce::Colour) StereoColours::textPrimary) << shot.name << " " << theme;
            }

        // The polar sample view with its party layer, then in 3D.
        auto& view = polarSample.getDisplay();
        polarSample.setSize (800, 600);
        // A synchronous notification lets the button's listeners act before the tick and the
        // picture that follow.
        view.getPartyButton().setToggleState (true, juce::sendNotificationSync);
        view.timerCallback();
        const auto party = StereoDisplayTests::snapshotOn (polarSample, Theme::Colours::backgroundDeep);
        StereoDisplayTests::savePng (party, juce::String ("container-polar-sample-party-") + theme + "-800x600");
        // On a 2x display the link layer is kept at physical size and drawn back one to one.
        juce::Image partyTwice (juce::Image::ARGB, 1600, 1200, true);
        {
            juce::Graphics g (partyTwice);
            g.fillAll (juce::Colour (Theme::Colours::backgroundDeep).withAlpha (1.0f));
            g.drawImageAt (polarSample.createComponentSnapshot (polarSample.getLocalBounds(), true, 2.0f), 0, 0);
        }
        StereoDisplayTests::savePng (partyTwice, juce::String ("container-polar-sample-party-") + theme + "-800x600-2x");
        // Twice the scale means four times the pixels, so the threshold of 200 becomes 800 and the
        // view's bounds are doubled to match the picture.
        EXPECT_GT (StereoDisplayTests::countTrace (partyTwice, view.getBounds() * 2), 4 * 200) << theme << " at 2x";
        view.setThreeDMode (1);
        // The ticks stand in for the timer, giving the view time to take up the 3D mode before its
        // picture is taken.
        for (int t = 0; t < 30; ++t)
            view.timerCallback();
        const auto threeD = StereoDisplayTests::snapshotOn (polarSample, Theme::Colours::backgroundDeep);
        StereoDisplayTests::savePng (threeD, juce::String ("container-polar-sample-3d-") + theme + "-800x600");
        EXPECT_GT (StereoDisplayTests::countTrace (threeD, view.getBounds()), 200) << theme;
        // Back to the flat view without the party layer, so that the bright pass starts as the
        // dark one did.
        view.setThreeDMode (0);
        view.getPartyButton().setToggleState (false, juce::sendNotificationSync);
    }
    // The squared gains sum to 0.1225 + 0.0625 + 0.0225 = 0.2075 on the left, but only to about
    // 0.1506 on the right, where the guitar adds 0.0056.
    EXPECT_LT (polarSample.getBalanceDisplay().getDisplayedBalance(), -0.05f) << "the guitar pulls the image left";
    // The voice outweighs the opposed pad: the products of the gains sum to 0.1225 + 0.0188 -
    // 0.0225, which is clearly positive.
    EXPECT_GT (polarSample.getPolarityDisplay().getDisplayedCorrelation(), 0.2f);
}
