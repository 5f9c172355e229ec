/*
 * Exercises the standalone program's audio settings drawer, its desktop volume section, the
 * now-playing line and the window that holds them. Small tests build one panel around a processor
 * made for a chosen wrapper type; the later ones open the real window and reach the panels through
 * its editor. A fake desktop volume, a private session bus and a private JACK server stand in for
 * the machine's own. Theme and language belong to the whole process, so the fixture sets both
 * before a test, and tests that change them put them back. Much of the interface answers through
 * the message loop, hence the pumping before many checks.
 */
#include "platform/DesktopOutputVolume.h"
#include "platform/PrivateSessionBus.h"
#include "platform/linux/AlsaOutputVolume.h"
#include "standalone/AudioSettingsDrawerPanel.h"
#include "standalone/CustomStandaloneFilterWindow.h"
#include "standalone/NowPlayingStatusPanel.h"
#include "standalone/PrivateJackServer.h"
#include "standalone/StandaloneTestSupport.h"
#include "ui/bars/TopBarPanel.h"
#include "ui/editor/MasterEditor.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/editor/YSRALimiterAudioProcessorEditorV2.h"
#include "ui/theme/ThemeApplication.h"
#include "ui/theme/ThemeManager.h"
#include "ui/theme/backgrounds/DynamicBackgroundContainer.h"
#include "ui/widgets/WidgetTestSupport.h"

using namespace StandaloneTest;

namespace
{
/** A desktop volume the test owns: value, mute and whether there is one. */
struct FakeDesktopVolume
{
    // What the volume section gets to hold. It keeps no values of its own but reads and writes the
    // test's object, so a test can change the desktop after the section was built. The
    // FakeDesktopVolume must outlive its controls, which is why tests declare it before the drawer
    // or window.
    struct Control final : DesktopOutputVolume
    {
        explicit Control (FakeDesktopVolume& o)
            : owner (o) {}
        bool isAvailable() override { return owner.available; }
        float getVolume() override { return owner.volume; }
        void setVolume (float v) override
        {
            owner.volume = v;
            ++owner.writes;
        }
        bool isMuted() override { return owner.muted; }
        FakeDesktopVolume& owner;
    };

    bool available = true, muted = false;
    float volume = 0.5f;
    // Counts calls of setVolume, which tells a value written by the section from one the test put
    // in `volume` itself.
    int writes = 0;
    // Declared last, so the values exist before the factory can hand out a control, and the
    // override goes before they do.
    ScopedDesktopOutputVolumeOverride useIt { [this] (const juce::String&)
        { return std::make_unique<Control> (*this); } };
};

// Searches depth first and gives the first match, the root included, or null when no component has
// the name.
juce::Component* findByName (juce::Component& root, const juce::String& name)
{
    if (root.getName() == name)
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = findByName (*child, name))
            return found;
    return nullptr;
}

/** How far apart the darkest and the brightest pixel of an area are: text that can be read
    stands out from what it is drawn on. */
float brightnessSpread (const juce::Image& image, juce::Rectangle<int> area)
{
    // The limits start crossed, so an empty area gives 0 - 1 = -1 and fails a check for a minimum
    // spread. Text of brightness 0.9 on a ground of 0.2 gives 0.7.
    float lo = 1.0f, hi = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto b = image.getPixelAt (x, y).getPerceivedBrightness();
            lo = juce::jmin (lo, b);
            hi = juce::jmax (hi, b);
        }
    return hi - lo;
}

/** Changes the theme as the program does: the editors' trees are walked. */
void applyTheme (bool bright)
{
    // Default-constructed seeds stand for the default theme. The pump lets what the change has
    // posted run before a test takes a picture.
    Theme::applyThemeSeeds ({}, bright ? Theme::makeFactoryThemeSeeds (WidgetTest::brightFactoryTheme) : Theme::ThemeSeeds {}, nullptr);
    WidgetTest::pump (50);
}

std::unique_ptr<YSRALimiterAudioProcessor> makeProcessor (juce::AudioProcessor::WrapperType type)
{
    // JUCE's processor constructor takes its wrapper type from this setting, so it must be set
    // before the processor is made. It is put back afterwards so that a processor created later
    // does not inherit it.
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return p;
}

class StandalonePanels : public DataFolderFixture
{
protected:
    void SetUp() override
    {
        WidgetTest::useDefaultTheme();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        WidgetTest::pump (20);
    }
    // Lets messages posted by the panels just destroyed run out before the next test begins.
    void TearDown() override { WidgetTest::pump (10); }
};
} // namespace

// A plug-in has neither a device nor a desktop volume of its own to set, so the drawer leaves out
// that section and the card fills it from the top. The viewport ends at 62 + 526 = 588, 12 short
// of the bottom, the same margin as at the sides.
TEST_F (StandalonePanels, ThePlugInsDrawerHasOnlyTheCardHeaderAndAnEmptyViewport)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    AudioSettingsDrawerPanel drawer (processor->getParameters());
    drawer.setSize (320, 600);

    EXPECT_EQ (drawer.getVolumeSection(), nullptr);
    auto& card = drawer.getCompactPanel();
    EXPECT_EQ (card.getBounds(), juce::Rectangle<int> (0, 0, 320, 600));
    EXPECT_TRUE (card.isEmbedded());
    EXPECT_EQ (card.getDeviceSelector(), nullptr);
    EXPECT_FALSE (card.getMuteToggle().isVisible());
    EXPECT_EQ (card.getTitleLabel().getText(), "Audio Settings");
    // c = 296, b = 30, d = 576, t = 38, g1 = 12: the viewport takes all below the header.
    EXPECT_EQ (card.getViewport().getBounds(), juce::Rectangle<int> (12, 62, 296, 526));
    EXPECT_EQ (card.getCloseButton().getBounds(), juce::Rectangle<int> (280, 14, 26, 34));

    // triggerClick() posts the click, so the callback comes with a later message. Counting instead
    // of setting a flag shows a request sent twice.
    int closes = 0;
    drawer.onCloseRequested = [&]
    { ++closes; };
    card.getCloseButton().triggerClick();
    WidgetTest::pumpUntil ([&]
        { return closes > 0; });
    EXPECT_EQ (closes, 1);
    // Showing and hiding must also work without a volume section to start or stop; nothing is
    // checked beyond getting through.
    drawer.prepareToShow();
    drawer.prepareToHide();
}

TEST_F (StandalonePanels, TheCardLaysOutWithoutNegativeSizes)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    CompactAudioSettingsPanel card (&processor->getParameters());
    // The small sizes leave less room than the fixed parts need: 20 is under the two margins of
    // 12, and at 300 x 70 the mute toggle, which would end at 62 + 30 = 92, does not fit. Sizes
    // have to stop at 0 there.
    for (auto size : { juce::Point<int> (320, 600), juce::Point<int> (20, 20), juce::Point<int> (0, 0), juce::Point<int> (300, 70) })
    {
        card.setSize (size.x, size.y);
        for (auto* c : card.getChildren())
            EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0) << c->getName() << " at " << size.toString();
    }
    // With the toggle the viewport starts 8 below it, at 62 + 30 + 8 = 100, and is 38 shorter than
    // the plug-in's: 526 - 38 = 488. It still ends at 588.
    card.setSize (320, 600);
    EXPECT_EQ (card.getMuteToggle().getBounds(), juce::Rectangle<int> (12, 62, 296, 30));
    EXPECT_EQ (card.getViewport().getBounds(), juce::Rectangle<int> (12, 100, 296, 488));
    EXPECT_FALSE (card.getViewport().getVerticalScrollBar().isVisible());

    // Stand alone it draws its card; embedded only the divider under the header.
    EXPECT_TRUE (card.getBackground()->isVisible());
    card.setEmbedded (true);
    EXPECT_FALSE (card.getBackground()->isVisible());
    EXPECT_TRUE (card.isOutlineOnly());
    EXPECT_EQ (card.getBorderThickness(), 0.0f);
    auto image = WidgetTest::snapshot (card);
    // One pixel lies on the divider, the other in the open card. The second must stay fully
    // transparent, so that the drawer shows through.
    EXPECT_GT (image.getPixelAt (160, 50).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (160, 300).getAlpha(), 0);
}

TEST_F (StandalonePanels, TheVolumeSectionFollowsTheDesktopWhileTheDrawerShows)
{
    FakeDesktopVolume desktop;
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    AudioSettingsDrawerPanel drawer (processor->getParameters());
    drawer.setSize (320, 600);
    auto* section = drawer.getVolumeSection();
    ASSERT_NE (section, nullptr);
    // The section ends at 12 + 74 = 86, where the card begins; the card's 514 then reach the
    // drawer's full height of 600.
    EXPECT_EQ (section->getBounds(), juce::Rectangle<int> (12, 12, 296, 74));
    EXPECT_EQ (drawer.getCompactPanel().getBounds(), juce::Rectangle<int> (0, 86, 320, 514));
    EXPECT_EQ (section->getTitleLabel().getText(), "Output Volume");
    EXPECT_EQ (section->getDeviceLabel().getText(), "System Output");

    auto* slider = section->getSlider();
    ASSERT_NE (slider, nullptr);
    EXPECT_TRUE (slider->isEnabled());
    EXPECT_DOUBLE_EQ (slider->getValue(), 0.5);

    // The user's move sets the desktop's volume; the desktop's own change moves the slider back
    // without being written again; a change under 0.005 moves nothing.
    slider->setValue (0.37, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (desktop.volume, 0.37f);
    // Taken after the user's move, so the check at the end proves that neither refresh wrote the
    // desktop's value back.
    const int writes = desktop.writes;
    desktop.volume = 0.8f;
    section->refreshFromSystem();
    // 0.8f is not exactly 0.8 as a double, so this match needs the value to be rounded on its way
    // into the slider.
    EXPECT_DOUBLE_EQ (slider->getValue(), 0.8);
    // 0.803 is 0.003 away from the shown 0.8, under the threshold of 0.005.
    desktop.volume = 0.803f;
    section->refreshFromSystem();
    EXPECT_DOUBLE_EQ (slider->getValue(), 0.8);
    EXPECT_EQ (desktop.writes, writes);

    // Polls only while the drawer shows it.
    WidgetTest::Window window (drawer);
    // Being on screen is not enough: polling waits for prepareToShow().
    EXPECT_FALSE (section->isPolling());
    drawer.prepareToShow();
    EXPECT_TRUE (section->isPolling());
    // Both values change before messages run again and no refresh is called, so they can reach the
    // section only through its poll. One poll finds them together, which is why waiting for the
    // mute is enough to check the volume too.
    desktop.muted = true;
    desktop.volume = 0.2f;
    WidgetTest::pumpUntil ([&]
        { return section->isMutedOnSystem(); },
        2000);
    EXPECT_TRUE (section->isMutedOnSystem());
    EXPECT_DOUBLE_EQ (slider->getValue(), 0.2);
    drawer.prepareToHide();
    EXPECT_FALSE (section->isPolling());

    desktop.available = false;
    section->refreshFromSystem();
    EXPECT_FALSE (slider->isEnabled());
}

// The volume poll went on while the page holding the drawer was hidden, and stayed off once
// it was shown again (until the drawer was reopened).
TEST_F (StandalonePanels, TheVolumePollFollowsThePageTheDrawerSitsIn)
{
    FakeDesktopVolume desktop;
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    // The drawer sits inside a page so that the page can be hidden while the drawer's own visible
    // flag stays true. The section has to notice the change in an ancestor.
    juce::Component root, page;
    root.setSize (320, 600);
    page.setBounds (0, 0, 320, 600);
    AudioSettingsDrawerPanel drawer (processor->getParameters());
    drawer.setBounds (0, 0, 320, 600);
    page.addAndMakeVisible (drawer);
    root.addAndMakeVisible (page);
    WidgetTest::Window window (root);
    auto& section = *drawer.getVolumeSection();

    drawer.prepareToShow();
    EXPECT_TRUE (section.isPolling());
    page.setVisible (false);
    EXPECT_FALSE (section.isPolling());
    // Changed while the poll is off, so the slider can reach 0.9 only if polling has really
    // resumed.
    desktop.volume = 0.9f;
    page.setVisible (true);
    EXPECT_TRUE (section.isPolling());
    ASSERT_TRUE (WidgetTest::pumpUntil ([&]
        { return section.getSlider()->getValue() == 0.9; },
        2000));

    // Polling needs both an open drawer and a showing page. Here the page comes back while the
    // drawer is closed, which must not start it.
    drawer.prepareToHide();
    page.setVisible (false);
    page.setVisible (true);
    EXPECT_FALSE (section.isPolling()); // a closed drawer stays quiet
}

// Guards against an empty volume bar with no word why: without a desktop mixer the section
// says "unavailable", in the user's language, and stops saying so once a mixer is there.
TEST_F (StandalonePanels, WithoutADesktopVolumeTheSliderIsOffUnlessForcedAndSaysUnavailable)
{
    FakeDesktopVolume desktop;
    desktop.available = false;
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    {
        // The block ends this drawer before the setting is changed, so the next one is built with
        // the slider already forced.
        AudioSettingsDrawerPanel drawer (processor->getParameters());
        drawer.setSize (320, 600);
        auto& section = *drawer.getVolumeSection();
        EXPECT_FALSE (section.getSlider()->isEnabled());
        auto& unavailable = section.getUnavailableLabel();
        EXPECT_TRUE (unavailable.isVisible());
        EXPECT_EQ (unavailable.getText(), "unavailable");
        EXPECT_EQ (unavailable.getY(), section.getTitleLabel().getY());
        // The label must be wide enough for its text, or the reason would be cut off.
        EXPECT_GE (unavailable.getWidth(), (int) unavailable.getFont().getStringWidthFloat ("unavailable"));
        WidgetTest::savePng (WidgetTest::snapshot (section), "volume-unavailable", "standalone");

        LocaleManager::getInstance().loadEmbeddedLanguage ("de");
        section.updateTexts();
        EXPECT_EQ (unavailable.getText(), juce::String::fromUTF8 ("nicht verfügbar"));
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");

        desktop.available = true;
        section.refreshFromSystem();
        EXPECT_FALSE (unavailable.isVisible());
        EXPECT_TRUE (section.getSlider()->isEnabled());
    }
    // The setting lives in the processor's state tree, not in the section, so it can be set before
    // a drawer exists.
    processor->getParameters().state.setProperty ("force_volume_slider", true, nullptr);
    desktop.available = false;
    AudioSettingsDrawerPanel drawer (processor->getParameters());
    auto* slider = drawer.getVolumeSection()->getSlider();
    EXPECT_TRUE (slider->isEnabled());
    // The fake's volume is still 0.5, but without a mixer that value must not be shown, and the
    // slider stays at 0.
    EXPECT_DOUBLE_EQ (slider->getValue(), 0.0);
    EXPECT_TRUE (drawer.getVolumeSection()->getUnavailableLabel().isVisible()) << "a forced slider sets nothing either";

    // Guards against the section reading the setting only when it was built.
    processor->getParameters().state.setProperty ("force_volume_slider", false, nullptr);
    // No messages are pumped between the change and the check: the section has to follow the
    // property at once.
    EXPECT_FALSE (slider->isEnabled());
    processor->getParameters().state.setProperty ("force_volume_slider", true, nullptr);
    EXPECT_TRUE (slider->isEnabled());

    // A state load replaces the tree: the section follows the loaded value.
    juce::MemoryBlock saved;
    // False is saved and true is then set, so the slider can go off again only through the load.
    // Without the second change the test would pass even if loading did nothing.
    processor->getParameters().state.setProperty ("force_volume_slider", false, nullptr);
    processor->getStateInformation (saved);
    processor->getParameters().state.setProperty ("force_volume_slider", true, nullptr);
    ASSERT_TRUE (slider->isEnabled());
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (WidgetTest::pumpUntil ([&] { return ! drawer.getVolumeSection()->isSliderForced(); }));
    EXPECT_FALSE (slider->isEnabled());
}

TEST_F (StandalonePanels, NowPlayingLineShowsNoMediaAndFollowsTheLanguage)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    NowPlayingStatusPanel line (*processor);
    line.setSize (180, 46);
    EXPECT_EQ (line.getHeadingLabel().getText(), "NOW PLAYING");
    EXPECT_EQ (line.getValueLabel().getText(), "No media playing");
    EXPECT_FALSE (line.hasMedia());
    // The labels keep 8 from the sides and 5 from top and bottom: 180 - 16 = 164 wide, and 5 + 13
    // + 23 + 5 = 46 high.
    EXPECT_EQ (line.getHeadingLabel().getBounds(), juce::Rectangle<int> (8, 5, 164, 13));
    EXPECT_EQ (line.getValueLabel().getBounds(), juce::Rectangle<int> (8, 18, 164, 23));
    EXPECT_FALSE (line.isPolling()); // not on screen

    LocaleManager::getInstance().loadEmbeddedLanguage ("de");
    WidgetTest::pump (20);
    EXPECT_NE (line.getHeadingLabel().getText(), "NOW PLAYING");
    EXPECT_NE (line.getValueLabel().getText(), "No media playing");
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    WidgetTest::pump (20);

    // Too small for the margins: 12 - 16 would be negative, so the width stops at 0. Of the height
    // 12 - 10 = 2 is left; the heading takes it and the value gets nothing.
    line.setSize (12, 12);
    EXPECT_EQ (line.getHeadingLabel().getBounds(), juce::Rectangle<int> (8, 5, 0, 2));
    EXPECT_EQ (line.getValueLabel().getHeight(), 0);
}

// The line's poll did not follow its ancestors: it went on polling inside a hidden column, and
// never started in a column that was hidden as the window opened and shown later.
TEST_F (StandalonePanels, NowPlayingLinePollsExactlyWhileItsColumnShows)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    juce::Component page, column;
    page.setSize (200, 60);
    column.setBounds (0, 0, 200, 60);
    NowPlayingStatusPanel line (*processor);
    line.setBounds (0, 0, 180, 46);
    column.addAndMakeVisible (line);
    // addChildComponent() leaves the column hidden, unlike addAndMakeVisible(), so the window
    // opens with the line inside a hidden parent.
    page.addChildComponent (column);
    WidgetTest::Window window (page);
    EXPECT_FALSE (line.isPolling());

    column.setVisible (true);
    EXPECT_TRUE (line.isPolling());
    column.setVisible (false);
    EXPECT_FALSE (line.isPolling());
    column.setVisible (true);
    EXPECT_TRUE (line.isPolling());
    // Hides the outermost component while the column stays visible, so the line must look at the
    // whole chain and not just at its parent.
    window.getHost().setVisible (false);
    EXPECT_FALSE (line.isPolling());
    window.getHost().setVisible (true);
    EXPECT_TRUE (line.isPolling());
    // The line's own visible flag is still true here. Leaving the tree alone has to stop the poll.
    column.removeChildComponent (&line);
    EXPECT_FALSE (line.isPolling());
}

TEST_F (StandalonePanels, NowPlayingLineShowsThePlayersTrackFromTheSessionBus)
{
    NowPlayingTest::PrivateSessionBus bus;
    ASSERT_TRUE (bus.isRunning());
    const auto previous = juce::SystemStats::getEnvironmentVariable ("DBUS_SESSION_BUS_ADDRESS", {});
    // Comes before the line is built, so that it finds the test's player and not one running on
    // the desktop. The player gets the address directly.
    bus.makeSessionBus();

    NowPlayingTest::TestPlayer::State state;
    // The blanks around the title are there to be trimmed: the line shows "Blue Hour". With no
    // artist set, no dash appears either.
    state.title = "  Blue Hour  ";
    NowPlayingTest::TestPlayer player (bus.getAddress(), "korvaneline", state);
    ASSERT_TRUE (player.isPublished());

    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    NowPlayingStatusPanel line (*processor);
    line.setSize (180, 46);
    WidgetTest::Window window (line);
    ASSERT_TRUE (line.isPolling());

    // Goes through CharPointer_UTF8 because a juce::String made from plain characters expects
    // ASCII.
    const juce::String note (juce::CharPointer_UTF8 ("\xe2\x99\xab  "));
    ASSERT_TRUE (WidgetTest::pumpUntil ([&]
        { return line.hasMedia(); },
        5000));
    EXPECT_EQ (line.getValueLabel().getText(), note + "Blue Hour");

    // With an artist the text becomes "Mira - Blue Hour". The player changes while the line is
    // already showing, so this covers an update and not just the first reading.
    state.artists = { "Mira" };
    player.setState (state);
    ASSERT_TRUE (WidgetTest::pumpUntil ([&]
        { return line.getValueLabel().getText() == note + "Mira - Blue Hour"; },
        5000));

    // A language switch while media plays changes only the heading.
    LocaleManager::getInstance().loadEmbeddedLanguage ("fr");
    WidgetTest::pump (20);
    EXPECT_EQ (line.getValueLabel().getText(), note + "Mira - Blue Hour");
    EXPECT_NE (line.getHeadingLabel().getText(), "NOW PLAYING");
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    WidgetTest::pump (20);

    setenv ("DBUS_SESSION_BUS_ADDRESS", previous.toRawUTF8(), 1);
}

TEST_F (StandalonePanels, TheDrawerInTheProgramsWindowDrivesTheDeviceAndTheMute)
{
    // Declared before the window, so it is still there when the window destroys the drawer and its
    // volume control.
    FakeDesktopVolume desktop;
    CustomStandaloneFilterWindow window ("Korvane Limiter", juce::Colours::black);
    window.onQuitRequested = [] {};
    auto* editor = dynamic_cast<MasterEditor*> (window.getEditor());
    ASSERT_NE (editor, nullptr);
    auto& full = *editor->getFullEditor();

    full.openAudioSettingsDrawer();
    WidgetTest::pumpUntil ([&]
        { return full.getAudioSettingsPanel() != nullptr; });
    // Waits for the host's timer to stop, so that the bounds checked below are the final ones.
    if (auto* host = full.getAudioSettingsHost())
        while (host->isTimerRunning())
            WidgetTest::pump (10);
    auto* drawer = full.getAudioSettingsPanel();
    ASSERT_NE (drawer, nullptr);
    ASSERT_NE (drawer->getVolumeSection(), nullptr);
    EXPECT_TRUE (drawer->isPreparedToShow());
    EXPECT_TRUE (drawer->getVolumeSection()->isPolling());

    auto& card = drawer->getCompactPanel();
    ASSERT_NE (card.getDeviceSelector(), nullptr);
    WidgetTest::pump (20);
    EXPECT_EQ (card.getDeviceSelector()->getWidth(), card.getViewport().getWidth() - 16);
    EXPECT_FALSE (card.getViewport().getVerticalScrollBar().isVisible());

    auto* indicator = full.getTopBar()->getMuteIndicator();
    ASSERT_NE (indicator, nullptr);
    // The program starts with its input muted, and both the toggle and the top bar's indicator
    // show it. The click then goes from card to window, and setInputMuted() from window to card,
    // so the link is checked both ways.
    EXPECT_TRUE (card.getMuteToggle().getToggleState());
    EXPECT_TRUE (indicator->isVisible());
    card.getMuteToggle().triggerClick();
    WidgetTest::pumpUntil ([&]
        { return ! window.isInputMuted(); });
    EXPECT_FALSE (window.isInputMuted());
    EXPECT_FALSE (indicator->isVisible());
    window.setInputMuted (true);
    EXPECT_TRUE (card.getMuteToggle().getToggleState());

    // The default theme comes second, which also leaves it in place for the tests that follow.
    applyTheme (true);
    WidgetTest::savePng (WidgetTest::snapshot (*window.getContentComponent()), "standalone-audio-drawer-bright", "editor");
    applyTheme (false);
    WidgetTest::savePng (WidgetTest::snapshot (*window.getContentComponent()), "standalone-audio-drawer-default", "editor");
}

// Guards against the audio device labels staying in English on translated screens.
TEST_F (StandalonePanels, TheDeviceSelectorSpeaksTheUsersLanguage)
{
    FakeDesktopVolume desktop;
    CustomStandaloneFilterWindow window ("Korvane Limiter", juce::Colours::black);
    window.onQuitRequested = [] {};
    auto& full = *dynamic_cast<MasterEditor*> (window.getEditor())->getFullEditor();
    full.openAudioSettingsDrawer();
    ASSERT_TRUE (WidgetTest::pumpUntil ([&]
        { return full.getAudioSettingsPanel() != nullptr; }));
    auto& card = full.getAudioSettingsPanel()->getCompactPanel();

    // Gathers the texts of labels and buttons in tree order. The std::function is needed because a
    // plain lambda cannot call itself by name.
    const auto labelsOf = [&]
    {
        juce::StringArray texts;
        std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
        {
            if (auto* label = dynamic_cast<juce::Label*> (&c))
                texts.add (label->getText());
            if (auto* button = dynamic_cast<juce::Button*> (&c))
                texts.add (button->getButtonText());
            for (auto* child : c.getChildren())
                collect (*child);
        };
        if (auto* selector = card.getDeviceSelector())
            collect (*selector);
        return texts;
    };

    const std::pair<const char*, const char*> pairs[] = {
        { "Audio device type:", "Audiogerätetyp:" }, { "Output:", "Ausgang:" }, { "Input:", "Eingang:" },
        { "Device:", "Gerät:" }, { "Sample rate:", "Abtastrate:" }, { "Audio buffer size:", "Puffergröße:" },
        { "Test", "Testen" }, { "Reset Device", "Gerät zurücksetzen" },
    };
    // Which labels exist depends on the machine's audio devices, so the English pass records what
    // is shown. At least one must be, or the comparisons below would prove nothing.
    const auto english = labelsOf();
    int shownInEnglish = 0;
    for (const auto& pair : pairs)
        shownInEnglish += english.contains (pair.first) ? 1 : 0;
    ASSERT_GT (shownInEnglish, 0) << english.joinIntoString ("|");

    // Let the editor finish the set-up it posts (the sign-in overlay applies the stored language
    // once attached) before the language changes under it.
    WidgetTest::pump (200);
    LocaleManager::getInstance().loadEmbeddedLanguage ("de");
    WidgetTest::pump (30);
    const auto german = labelsOf();
    for (const auto& pair : pairs)
    {
        // contains() compares whole strings, so "Testen" does not count as a leftover "Test". The
        // German text is asked for only where its English partner was shown.
        EXPECT_FALSE (german.contains (pair.first)) << pair.first;
        if (english.contains (pair.first))
            EXPECT_TRUE (german.contains (juce::String::fromUTF8 (pair.second))) << pair.second << " in " << german.joinIntoString ("|");
    }

    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    WidgetTest::pump (30);
    // Compares the complete list in order, so a text left in German or a label gained or lost on
    // the way also fails.
    EXPECT_EQ (labelsOf(), english) << "back in English";
}

// In a bright theme the now-playing line's dimmed texts stayed a fixed white when the program
// started in it, and the strip's no-device notice kept the colour of the theme it was made in:
// both unreadable.
TEST_F (StandalonePanels, TheProgramsWindowStaysReadableInEveryTheme)
{
    // The program starts in a bright theme: the editor is built under it and takes it as the
    // process's theme.
    Theme::ThemeManager::getInstance().startupThemeLoaded = true;
    applyTheme (true);
    CustomStandaloneFilterWindow window ("Korvane Limiter", juce::Colours::black);
    window.onQuitRequested = [] {};
    auto* content = window.getContentComponent();
    auto* line = dynamic_cast<NowPlayingStatusPanel*> (findByName (*content, "NowPlayingStatusPanel"));
    ASSERT_NE (line, nullptr);
    ASSERT_FALSE (line->hasMedia());

    // Turns a component's bounds into the content's coordinates, which are those of the picture.
    const auto areaOf = [content] (juce::Component& c)
    { return content->getLocalArea (&c, c.getLocalBounds()); };

    // Goes there and back, so a colour fixed when the window was built, or kept from the theme
    // before, gets drawn on a ground it does not suit.
    for (const bool bright : { true, false, true })
    {
        SCOPED_TRACE (bright ? "bright" : "default");
        applyTheme (bright);
        const auto image = WidgetTest::snapshot (*content);

        EXPECT_GT (brightnessSpread (image, areaOf (line->getHeadingLabel())), 0.25f);
        EXPECT_GT (brightnessSpread (image, areaOf (line->getValueLabel())), 0.25f);
        // The notice depends on whether the machine has an audio device, so it is checked only
        // when shown.
        if (window.deviceNotice.isVisible())
            EXPECT_GT (brightnessSpread (image, areaOf (window.deviceNotice)), 0.25f);
        // Trimmed by 6 on each side, so that the button's edge does not pass for readable text.
        EXPECT_GT (brightnessSpread (image, areaOf (window.optionsButton).reduced (6)), 0.25f);
    }
    applyTheme (false);
}

// Starts a JACK server: runs apart from the other JACK tests.
using StandalonePanelsJack = StandalonePanels;

// The alias keeps the fixture but gives the test a suite name of its own, by which a test filter
// can pick it or leave it out.
TEST_F (StandalonePanelsJack, TheDrawerShowsTheOpenDeviceAndItsSettings)
{
    // GTEST_FAIL() returns from the test, so nothing below runs without jackd.
    if (! PrivateJackServer::isAvailable())
        GTEST_FAIL() << "jackd is not installed (scripts/setup.sh installs jackd2)";
    // Declared before the window and so destroyed after it: the program's client is gone before
    // the server is stopped.
    PrivateJackServer server (48000, 256, 2, 2);
    ASSERT_TRUE (server.isRunning());
    // Must come before the window, which has already opened its device when its constructor
    // returns, as the next check shows.
    server.makeDefault();

    FakeDesktopVolume desktop;
    CustomStandaloneFilterWindow window ("Korvane Limiter", juce::Colours::black);
    window.onQuitRequested = [] {};
    ASSERT_TRUE (window.getPluginHolder()->hasOpenDevice());
    EXPECT_FALSE (window.deviceNotice.isVisible());

    auto& full = *dynamic_cast<MasterEditor*> (window.getEditor())->getFullEditor();
    full.openAudioSettingsDrawer();
    ASSERT_TRUE (WidgetTest::pumpUntil ([&]
        { return full.getAudioSettingsPanel() != nullptr; }));
    if (auto* host = full.getAudioSettingsHost())
        while (host->isTimerRunning())
            WidgetTest::pump (10);
    auto& drawer = *full.getAudioSettingsPanel();
    auto* selector = drawer.getCompactPanel().getDeviceSelector();
    ASSERT_NE (selector, nullptr);

    const auto setup = window.getPluginHolder()->deviceManager.getAudioDeviceSetup();
    // With a device open the section names that device, where a drawer without one says "System
    // Output".
    EXPECT_EQ (drawer.getVolumeSection()->getDeviceLabel().getText(), setup.outputDeviceName);
    juce::StringArray shown;
    // The device type and the sample rate are read from the combo boxes. The rate has to be the
    // 48000 the server was started with, which shows that the selector describes this server's
    // device.
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
        if (auto* combo = dynamic_cast<juce::ComboBox*> (&c))
            shown.add (combo->getText());
        for (auto* child : c.getChildren())
            collect (*child);
    };
    collect (*selector);
    EXPECT_TRUE (shown.contains ("JACK")) << shown.joinIntoString ("|");
    EXPECT_TRUE (shown.contains ("48000 Hz")) << shown.joinIntoString ("|");

    applyTheme (true);
    WidgetTest::savePng (WidgetTest::snapshot (*window.getContentComponent()), "standalone-audio-drawer-device-bright", "editor");
    applyTheme (false);
    WidgetTest::savePng (WidgetTest::snapshot (*window.getContentComponent()), "standalone-audio-drawer-device-default", "editor");
}
