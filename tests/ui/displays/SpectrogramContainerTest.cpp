/*
 * Tests the spectrogram view, its settings overlay, its fading view controls and its hosted form
 * against a real processor's parameters. The parameter tree is the shared state: views built on
 * one tree must show the same settings. Changes enter through parameters, drop-downs or sliders,
 * and the checks read back the analysis, the view settings and exact bounds. Fades are stepped by
 * hand instead of waiting for the timer, and the message loop is pumped where a result may arrive
 * late.
 */
#include "../widgets/WidgetTestSupport.h"

#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "support/RepaintRequests.h"
#include "support/TempFolder.h"
#include "ui/displays/common/DisplayColours.h"
#include "ui/displays/spectrogram/HostedSpectrogram.h"
#include "ui/displays/spectrogram/SharedSpectrogramContainer.h"
#include "ui/displays/spectrum/SharedFftContainer.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/graphs/GraphHosting.h"
#include "ui/theme/ThemeApplication.h"

#include <cmath>

using namespace WidgetTest;

namespace
{
using S = SharedSpectrogramContainer;

// Members are built from top to bottom and destroyed in reverse, so the data root points at the
// temporary folder before the processor is constructed and until it is gone. Moving the processor
// above the override would break that.
struct SpectrogramContainer : WidgetFixture
{
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();

    void SetUp() override
    {
        WidgetFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    }

    juce::AudioProcessorValueTreeState& tree() { return processor->getParameters(); }

    // Host-facing values run from 0 to 1, so the index is converted first; with five choices,
    // index 4 becomes 1.0. A wrong id fails the assertion, which leaves this helper but not the
    // calling test, so the test goes on with the parameter unchanged.
    void setChoice (const char* id, int index)
    {
        auto* p = dynamic_cast<juce::AudioParameterChoice*> (tree().getParameter (id));
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 ((float) index));
    }

    static juce::Image onDarkBackground (juce::Component& c)
    {
        // The image is filled before the snapshot is laid on it, so see-through parts of the
        // component show the window colour instead of empty pixels.
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (DisplayColours::windowBackground);
        g.drawImageAt (snapshot (c), 0, 0);
        return image;
    }
};

// Tests that move the display's real pointer run one at a time (see tests/CMakeLists.txt).
struct SpectrogramContainerPointer : SpectrogramContainer
{
};
} // namespace

TEST_F (SpectrogramContainer, AProjectsStoredSizeWindowAndFloorAreAppliedAtOpen)
{
    // Guards against a new spectrogram ignoring the stored FFT size, window and dB floor.
    setChoice ("spectrogram_fft_size", 1); // "2048"
    setChoice ("spectrogram_window_type", 7); // "Kaiser"
    setChoice ("spectrogram_db_floor", 4); // "-120"
    // The parameters are set before the view is built, so construction has to read the stored
    // values; a view that just listened for changes would miss them.
    S container (tree());
    juce::Component parent;
    parent.setSize (400, 300);
    parent.addAndMakeVisible (container);
    Window window (parent);
    pump (50); // any late asynchronous selection would land here

    const auto& s = container.getSpectrogram();
    EXPECT_EQ (s.getAnalysis().getFftSize(), 2048);
    EXPECT_EQ (s.getAnalysis().getWindowType(), 7);
    EXPECT_FLOAT_EQ (s.getViewSettings().minDb, -120.0f);
    EXPECT_EQ (container.getDropDown (S::fftSize).getSelectedText(), "2048");
    EXPECT_EQ (container.getDropDown (S::window).getSelectedText(), "Kaiser");
    EXPECT_EQ (container.getDropDown (S::dbFloor).getSelectedText(), "-120");

    setChoice ("spectrogram_fft_size", 0);
    setChoice ("spectrogram_db_floor", 3);
    S atDefault (tree());
    EXPECT_EQ (atDefault.getSpectrogram().getAnalysis().getFftSize(), 1024);
    EXPECT_FLOAT_EQ (atDefault.getSpectrogram().getViewSettings().minDb, -100.0f);
}

TEST_F (SpectrogramContainer, DropDownsOfferTheParametersChoicesAndMoveTogetherAcrossViews)
{
    S first (tree()), second (tree());
    juce::Component parent;
    parent.setSize (800, 300);
    parent.addAndMakeVisible (first);
    parent.addAndMakeVisible (second);

    // Regression: the history drop-down offered 18 entries for a 14-choice parameter.
    auto& historyBox = first.getDropDown (S::history).getComboBox();
    ASSERT_EQ (historyBox.getNumItems(), 14);
    EXPECT_EQ (historyBox.getItemText (0), "30");
    EXPECT_EQ (historyBox.getItemText (13), "540");
    // The setting's number picks the parameter id, so the ids must stand in the order of the
    // Setting enum. A twelfth setting without an id here would index past the array.
    for (int s = 0; s < S::numSettings; ++s)
        if (auto* p = dynamic_cast<juce::AudioParameterChoice*> (tree().getParameter (
                std::array<const char*, 11> { "spectrogram_fft_size", "spectrogram_window_type", "spectrogram_averaging",
                    "spectrogram_release", "spectrogram_history", "spectrogram_slices", "spectrogram_fade", "spectrogram_intensity",
                    "spectrogram_db_floor", "spectrogram_projection", "spectrogram_placement" }[(size_t) s])))
            EXPECT_EQ (first.getDropDown ((S::Setting) s).getComboBox().getNumItems(), p->choices.size()) << s;

    struct Case
    {
        S::Setting setting;
        int index;
        std::function<float (S&)> read;
        float expected;
    };
    // The readers turn integers and flags into float so that one table can hold them. The expected
    // numbers are what the index maps to: history index 13 is 540 rows, and averaging index 7 is
    // one second.
    const Case cases[] = {
        { S::fftSize, 1, [] (S& c)
            { return (float) c.getSpectrogram().getAnalysis().getFftSize(); },
            2048.0f },
        { S::window, 4, [] (S& c)
            { return (float) c.getSpectrogram().getAnalysis().getWindowType(); },
            4.0f },
        { S::dbFloor, 0, [] (S& c)
            { return c.getSpectrogram().getViewSettings().minDb; },
            -40.0f },
        { S::history, 13, [] (S& c)
            { return (float) c.getSpectrogram().getVisibleRows(); },
            540.0f },
        { S::slices, 0, [] (S& c)
            { return (float) c.getSpectrogram().getSlices(); },
            40.0f },
        { S::projection, 0, [] (S& c)
            { return c.getSpectrogram().getViewSettings().projection3D ? 1.0f : 0.0f; },
            0.0f },
        { S::averaging, 7, [] (S& c)
            { return c.getSpectrogram().getAveragingTime(); },
            1.0f },
    };
    for (const auto& c : cases)
    {
        // Synchronous notification runs the drop-down's listeners before this call returns. The
        // checks follow with no pump, so the second view must be up to date by then as well.
        first.getDropDown (c.setting).getComboBox().setSelectedItemIndex (c.index, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (c.read (first), c.expected) << c.setting;
        EXPECT_FLOAT_EQ (c.read (second), c.expected) << "a change in one view shows in the other, " << c.setting;
        EXPECT_EQ (second.getDropDown (c.setting).getSelectedIndex(), c.index) << c.setting;
    }
    // The size case ran first and set 2048, and the cases run without a reset, so a later window
    // change that fell back to another size would show here.
    EXPECT_EQ (second.getSpectrogram().getAnalysis().getFftSize(), 2048) << "the window alone keeps the size";

    // A view slider writes its parameter; the other view's spectrogram and slider follow.
    first.getViewRow (S::yaw).getSlider().setValueAsCompleteGesture (90.0);
    EXPECT_FLOAT_EQ (second.getSpectrogram().getViewSettings().yaw, 90.0f);
    EXPECT_DOUBLE_EQ (second.getViewRow (S::yaw).getSlider().getValue(), 90.0);
    EXPECT_EQ (second.getViewRow (S::yaw).getValueLabel().getText(), "90.0");
}

TEST_F (SpectrogramContainer, GearOverlayAndViewPanelFollowTheSize)
{
    S container (tree());
    struct GearCase
    {
        int w, h;
        juce::Rectangle<int> gear;
        bool viewPanel;
    };
    // 360 x 260 is enough for the view controls, while 359 x 800 lacks one pixel of width and
    // hides them despite its height. The gear is 30 px in four of the cases and 24 px at 272 x
    // 200.
    const GearCase cases[] = {
        { 340, 250, { 300, -1, 30, 30 }, false },
        { 272, 200, { 240, 0, 24, 24 }, false },
        { 1000, 800, { 955, 3, 30, 30 }, true },
        { 360, 260, { 320, 0, 30, 30 }, true },
        { 359, 800, { 318, 0, 30, 30 }, false },
    };
    for (const auto& c : cases)
    {
        container.setSize (c.w, c.h);
        EXPECT_EQ (container.getSettingsButton().getBounds(), c.gear) << c.w << "x" << c.h;
        EXPECT_EQ (container.areViewControlsShown(), c.viewPanel) << c.w << "x" << c.h;
        if (! c.viewPanel)
            EXPECT_TRUE (container.getViewControlPanel().getBounds().isEmpty()) << c.w << "x" << c.h;
    }

    // 360 x 260: scale 0.8, so margin 6, top 42, bottom 14, width 96, rows 42 high.
    container.setSize (360, 260);
    // Left is 360 - 6 - 96 = 258 and top is 42 + 6 = 48; the height is what remains, 260 - 14 - 6
    // - 48 = 192.
    EXPECT_EQ (container.getViewControlPanel().getBounds(), juce::Rectangle<int> (258, 48, 96, 192));
    EXPECT_EQ (container.getViewRow (S::yaw).getBounds(), juce::Rectangle<int> (8, 7, 80, 42));
    EXPECT_EQ (container.getViewRow (S::pitch).getY(), 7 + 42 + 3);

    // The overlay at 400 x 300: a 300 px card at the right, three 80 px columns.
    container.setSize (400, 300);
    container.setSettingsOpen (true);
    EXPECT_TRUE (container.getSettingsButton().getToggleState());
    // The card starts at 400 - 300 = 100 and stops 16 px short of the right edge. Its height holds
    // four rows of an 18 px label over a 28 px drop-down: 12 + 4 x 46 + 3 x 10 + 12 = 238.
    EXPECT_EQ (container.getCard (0).getBounds(), juce::Rectangle<int> (100, 16, 284, 238));
    EXPECT_EQ (container.getCloseButton().getBounds(), juce::Rectangle<int> (348, 28, 24, 24));
    EXPECT_EQ (container.getLabel (S::fftSize).getBounds(), juce::Rectangle<int> (112, 28, 80, 18));
    EXPECT_EQ (container.getDropDown (S::fftSize).getBounds(), juce::Rectangle<int> (112, 46, 80, 28));
    // Columns lie 90 px apart, 80 px wide with a 10 px gap, so the third starts at 112 + 2 x 90 =
    // 292. This drop-down is 60 px wide instead of 80.
    EXPECT_EQ (container.getDropDown (S::averaging).getBounds(), juce::Rectangle<int> (292, 46, 60, 28));
    EXPECT_EQ (container.getLabel (S::release).getBounds(), juce::Rectangle<int> (112, 84, 80, 18));
    // Settings fill the columns three to a row, with rows 56 px apart (18 + 28 + 10). Projection
    // is the tenth, so it opens the fourth row at 28 + 3 x 56 = 196, and placement follows one
    // column on.
    EXPECT_EQ (container.getLabel (S::projection).getBounds(), juce::Rectangle<int> (112, 196, 80, 18));
    EXPECT_EQ (container.getDropDown (S::placement).getBounds(), juce::Rectangle<int> (202, 214, 80, 28));

    // triggerClick posts the click to the message loop, so the overlay closes during the pump, not
    // in this call.
    container.getCloseButton().triggerClick();
    pump (20);
    EXPECT_FALSE (container.isSettingsOpen());
    EXPECT_FALSE (container.getDropDown (S::history).isVisible());
}

TEST_F (SpectrogramContainerPointer, TheViewPanelFadesInUnderThePointerOnlyWhileShowing)
{
    S container (tree());
    container.setSize (900, 560);
    EXPECT_EQ (container.getFadeIntervalMs(), 0) << "not on screen";

    Window window (container, Window::Input::pointer);
    EXPECT_EQ (container.getFadeIntervalMs(), S::fadeIntervalMs);
    window.hover ({ 450.0f, 300.0f });
    // Seven steps reach 0.98 and the eighth would give 1.12, which is held at 1. Stepping directly
    // keeps the result independent of timer speed.
    for (int i = 0; i < 8; ++i)
        container.stepViewControlFade();
    EXPECT_FLOAT_EQ (container.getViewControlsAlpha(), 1.0f) << "eight steps of 0.14";
    EXPECT_TRUE (container.getViewControlPanel().isVisible());

    container.setSettingsOpen (true);
    // One step down from full opacity gives 1 - 0.14 = 0.86. No pump comes in between, so the fade
    // timer cannot add a step of its own.
    container.stepViewControlFade();
    EXPECT_NEAR (container.getViewControlsAlpha(), 0.86f, 1.0e-5f) << "an open overlay fades the panel out";
    container.setSettingsOpen (false);

    container.setVisible (false);
    EXPECT_EQ (container.getFadeIntervalMs(), 0) << "hidden: no fade timer";
    container.setVisible (true);
    EXPECT_EQ (container.getFadeIntervalMs(), S::fadeIntervalMs);
    window.leave();
}

// Guards against a pointer resting over the spectrogram keeping its window busy: every fade
// tick raised the panel over the settings button and the button back over it, two reorders
// that each repaint and send a mouse move, for as long as the pointer stayed.
TEST_F (SpectrogramContainerPointer, APointerRestingOverTheViewControlsAsksForNoRepaint)
{
    S container (tree());
    container.setSize (900, 560);
    Window window (container, Window::Input::pointer);
    // Later children lie in front in JUCE, so this asks for the settings button at the very front
    // and the controls directly behind it.
    const auto order = [&container]
    {
        const auto n = container.getNumChildComponents();
        return container.getChildComponent (n - 1) == &container.getSettingsButton()
               && container.getChildComponent (n - 2) == &container.getViewControlPanel();
    };
    window.hover ({ 450.0f, 300.0f });
    for (int i = 0; i < 8; ++i)
        container.stepViewControlFade();
    ASSERT_FLOAT_EQ (container.getViewControlsAlpha(), 1.0f);
    EXPECT_TRUE (order()) << "the panel over everything but the settings button";

    auto* requests = new RepaintRequests();
    window.getHost().setCachedComponentImage (requests); // owned by the window
    requests->clear(); // installing it repaints
    // The alpha is already 1 and the pointer has not moved, so six more steps have nothing to
    // change and must neither repaint nor reorder the children.
    for (int i = 0; i < 6; ++i)
        container.stepViewControlFade();
    EXPECT_EQ (requests->asked, 0) << requests->requested.toString().toStdString();
    EXPECT_TRUE (order());

    // The overlay's cards come to the front while it is open; the panel that fades back in
    // after it closes lies over them again.
    container.setSettingsOpen (true);
    container.setSettingsOpen (false);
    for (int i = 0; i < 8; ++i)
        container.stepViewControlFade();
    EXPECT_TRUE (order());
    // Clearing the cached image deletes the counter, so requests must not be used after this line.
    window.getHost().setCachedComponentImage (nullptr);
    window.leave();
}

TEST_F (SpectrogramContainer, TheHostedRowFeedsTheSpectrogramFromTheSpectrumRing)
{
    auto graph = makeHostedGraph (GraphKind::spectrogram, *processor, tree());
    auto* hosted = dynamic_cast<HostedSpectrogram*> (graph.get());
    ASSERT_NE (hosted, nullptr) << "the spectrogram row builds the real view, not a placeholder";
    auto& spectrogram = hosted->getSpectrogramContainer().getSpectrogram();
    EXPECT_FALSE (spectrogram.isActive()) << "inactive until the host shows it";

    StereoPairFifo feed (7);
    hosted->setGraphActive (true);
    hosted->restartFeed (feed, 4);
    hosted->setSampleRate (48000.0);
    for (int i = 0; i < 3000; ++i)
        feed.push (0.5f, 0.5f);
    EXPECT_EQ (hosted->pullPairs (feed, 4, 2048), 3000) << "everything ready, past the host's tile limit";
    EXPECT_EQ (spectrogram.getAnalysis().getSampleRate(), 48000.0);
    // A row is added per 768 pairs: 3000 pairs give three rows, and the 696 left over are too few
    // for a fourth.
    EXPECT_EQ (spectrogram.getHistory().getCount(), 3000 / 768);
}

TEST_F (SpectrogramContainerPointer, ScreenshotsWithViewControlsAndTheOverlay)
{
    S container (tree());
    container.setSize (900, 560);
    Window window (container, Window::Input::pointer);
    auto& s = container.getSpectrogram();
    // 360 blocks of 768 samples are about 6.3 seconds at 44100 Hz. 768 is the hop of a 1024-point
    // analysis, so at that size a block makes one row.
    for (int block = 0; block < 360; ++block)
    {
        // An exponential sweep from 200 Hz towards 200 x 30 = 6000 Hz; halfway, at block 180, it
        // stands at about 1095 Hz. Equal times thus cover equal frequency ratios.
        const auto hz = 200.0 * std::pow (30.0, block / 360.0);
        for (int i = 0; i < 768; ++i)
        {
            const auto t = (double) (block * 768 + i) / 44100.0;
            const auto v = 0.4f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * t)
                           + 0.1f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 80.0 * t);
            s.pushSample (v, v * 0.8f);
        }
    }
    window.hover ({ 450.0f, 300.0f });
    for (int i = 0; i < 8; ++i)
        container.stepViewControlFade();
    ASSERT_TRUE (container.getViewControlPanel().isVisible());
    savePng (onDarkBackground (container), "spectrogram-true3d-view-controls", "displays");
    const auto panel = container.getViewControlPanel().getBounds();
    const auto image = onDarkBackground (container);
    // Compares two pixels at the same height, one in the middle of the panel and one 20 px to its
    // left. Equal colours would mean the panel is missing from the picture.
    EXPECT_NE (image.getPixelAt (panel.getCentreX(), panel.getY() + 3), image.getPixelAt (panel.getX() - 20, panel.getY() + 3))
        << "the panel is drawn";

    // Set on the spectrogram itself, not through the parameter. The classic projection then holds
    // for the overlay picture and the first bright one, until it is switched back below.
    s.setProjection3D (false);
    savePng (onDarkBackground (container), "spectrogram-classic-view-controls", "displays");

    container.setSize (400, 300);
    container.setSettingsOpen (true);
    // 400 x 300 has room for the controls, so it is the open overlay that fades them; eight steps
    // cover the whole way from 1 to 0.
    for (int i = 0; i < 8; ++i)
        container.stepViewControlFade();
    EXPECT_FALSE (container.getViewControlPanel().isVisible()) << "faded out under the open overlay";
    savePng (onDarkBackground (container), "spectrogram-overlay-400", "displays");

    // The bright theme, both projections with the view controls.
    container.setSettingsOpen (false);
    container.setSize (900, 560);
    // As the editor applies a theme: the colour table, then every open component re-coloured.
    Theme::applyThemeSeeds ({}, Theme::makeFactoryThemeSeeds (brightFactoryTheme), &container);
    pump (20);
    window.hover ({ 450.0f, 300.0f });
    for (int i = 0; i < 8; ++i)
        container.stepViewControlFade();
    savePng (onDarkBackground (container), "spectrogram-classic-view-controls-bright", "displays");
    s.setProjection3D (true);
    savePng (onDarkBackground (container), "spectrogram-true3d-view-controls-bright", "displays");
    window.leave();
}

TEST_F (SpectrogramContainer, ASavedProjectReopensAnalysingAndShowingItsSettings)
{
    setChoice ("spectrogram_fft_size", 1); // "2048"
    setChoice ("spectrogram_window_type", 7); // "Kaiser"
    setChoice ("spectrogram_db_floor", 4); // "-120"
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    auto reopened = std::make_unique<YSRALimiterAudioProcessor>();
    reopened->setStateInformation (saved.getData(), (int) saved.getSize());
    // The graph is built on the reopened processor's parameters, so it is declared after that
    // processor and destroyed before it.
    auto graph = makeHostedGraph (GraphKind::spectrogram, *reopened, reopened->getParameters());
    auto& container = dynamic_cast<HostedSpectrogram&> (*graph).getSpectrogramContainer();
    graph->setSize (900, 560);
    WidgetTest::Window window (*graph);
    // Gives late selections time to arrive, so a drop-down that overwrote a restored value after
    // opening would be caught below.
    pump (50);

    const auto& s = container.getSpectrogram();
    EXPECT_EQ (s.getAnalysis().getFftSize(), 2048);
    EXPECT_EQ (s.getAnalysis().getWindowType(), 7);
    EXPECT_FLOAT_EQ (s.getViewSettings().minDb, -120.0f);
    EXPECT_EQ (container.getDropDown (S::fftSize).getSelectedText(), "2048");
    EXPECT_EQ (container.getDropDown (S::window).getSelectedText(), "Kaiser");
    EXPECT_EQ (container.getDropDown (S::dbFloor).getSelectedText(), "-120");
}

TEST_F (SpectrogramContainer, BothContainersLayOutAndPaintAtOddSizes)
{
    // Hosts and users resize to anything, the settings open or shut: no child gets a negative
    // size and every paint finishes.
    S spectrogram (tree());
    SharedFftContainer spectrum (tree());
    for (int i = 0; i < 768 * 20; ++i)
    {
        const auto v = 0.4f * (float) std::sin (0.13 * i);
        spectrogram.getSpectrogram().pushSample (v, -v);
        spectrum.getAnalyser().pushSample (v, -v);
    }
    // Walks the whole child tree. The type is written out because the lambda calls itself by name,
    // which an auto variable would not allow.
    std::function<void (juce::Component&, const juce::String&)> checkChildren = [&] (juce::Component& c, const juce::String& where)
    {
        for (auto* child : c.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0) << where << " " << child->getName();
            EXPECT_GE (child->getHeight(), 0) << where << " " << child->getName();
            checkChildren (*child, where);
        }
    };
    // 359 x 259 is one pixel under 360 x 260 both ways, a size at which the view controls are
    // shown.
    const juce::Point<int> sizes[] = { { 0, 0 }, { 1, 1 }, { 16, 16 }, { 17, 17 }, { 40, 300 }, { 101, 69 }, { 359, 259 }, { 2400, 90 },
        { 3000, 2000 } };
    for (const auto open : { false, true })
        for (const auto size : sizes)
        {
            const auto where = juce::String (size.x) + "x" + juce::String (size.y) + (open ? " open" : "");
            // The overlay state is set before the size, so the resize lays out the state under
            // test. The views are reused: the open round starts by going from 3000 x 2000 to 0 x
            // 0.
            spectrogram.setSettingsOpen (open);
            spectrum.setOverlayVisible (open);
            spectrogram.setSize (size.x, size.y);
            spectrum.setSize (size.x, size.y);
            checkChildren (spectrogram, "spectrogram " + where);
            checkChildren (spectrum, "spectrum " + where);
            // An empty component has no area to paint, so 0 x 0 tests the layout alone. The
            // snapshots are dropped because finishing the paint is the point.
            if (size.x > 0 && size.y > 0)
            {
                snapshot (spectrogram);
                snapshot (spectrum);
            }
        }
}
