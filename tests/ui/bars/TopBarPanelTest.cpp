/*
 * Checks the top bar against a processor: layout, mute and audio buttons, A/B slots, preset
 * stepping, categories and the logo tint. The TopBar fixture builds a bar on demand; TopBarPresets
 * adds preset files on disk whose drive values tell which one was loaded. Tests act through
 * clicks, direct calls or state properties, then compare the bar's getters with the processor and
 * the state tree. Changes made on the message thread are mostly expected at once, while those from
 * another thread must wait for pump(). Whatever the bar should see as it is built, such as a
 * stand-alone processor or muted input, has to be in place before make().
 */
#include "ui/bars/BarTestSupport.h"

#include "presets/PresetFolders.h"
#include "presets/PresetGroups.h"
#include "presets/PresetWriters.h"
#include "ui/bars/TopBarPanel.h"

#include <thread>

using namespace BarTest;
using Slot = HorizontalButtonWDualToggle::ProductStateActionButton;

namespace
{
// The bar is handed the processor that is current when make() runs, so a test that wants the
// stand-alone layout replaces the processor first and builds the bar afterwards.
class TopBar : public BarFixture
{
protected:
    // The bar is sized after construction, so the first real layout comes from setSize. At 40 px
    // high, the content is 30 px high and starts at y = 5, which the expected rectangles below
    // rely on.
    std::unique_ptr<TopBarPanel> make (int width = 960)
    {
        auto bar = std::make_unique<TopBarPanel> (&parameters(), processor.get());
        bar->setSize (width, 40);
        return bar;
    }

    // Takes a value in the parameter's own units and normalises it, because setValueNotifyingHost
    // expects 0 to 1. An unknown id fails the test but leaves only this helper; the caller carries
    // on.
    void setPlain (const char* id, float value)
    {
        auto* parameter = parameters().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The reverse of setPlain, for ids known to exist. The value has been through the 0 to 1 range
    // and back, so tests compare it with a tolerance of 1.0e-3 instead of exactly.
    float plain (const char* id) { return parameters().getParameter (id)->convertFrom0to1 (parameters().getParameter (id)->getValue()); }

    // Measures the title in the font the layout expectation assumes, since text width differs
    // between machines and a fixed number would not hold everywhere.
    static int titleWidth() { return (int) juce::Font (24.0f, juce::Font::bold).getStringWidthFloat ("LIMITER"); }
};

// Tests that open a menu or need the keyboard focus run on a display of their own.
using TopBarMenuFocus = TopBar;
} // namespace

TEST_F (TopBar, PluginLayoutPlacesLogoTitlePresetControlAndBypass)
{
    auto bar = make();
    EXPECT_EQ (bar->getAudioSettingsButton(), nullptr) << "no stand-alone pieces in a plug-in";
    EXPECT_EQ (bar->getMuteIndicator(), nullptr);

    // 40 px bar: content height 30, logo 24 px high, 1189 × 249 source: 114 px wide.
    EXPECT_TRUE (bar->getLogo().isVisible());
    // The content is 940 px wide inside 10 px margins, so a centred 520 px control starts at 470 +
    // 10 - 260 = 220. The second term is the room the logo and title need, titleWidth() + 135, and
    // it wins once the title is wider than 85 px.
    const auto x = std::max (940 / 2 + 10 - 260, titleWidth() + 1 + 15 + 114 + 5);
    EXPECT_EQ (bar->getPresetControl().getBounds(), juce::Rectangle<int> (x, 5, 520, 30));
    // The toggle follows the control after a 5 px gap: 520 + 5 = 525. With x at 220 it starts at
    // 745.
    EXPECT_EQ (bar->getBypassToggle().getBounds(), juce::Rectangle<int> (x + 525, 5, 30, 30));
    EXPECT_TRUE (bar->getBypassToggle().isVisible());
    EXPECT_TRUE (bar->getTitleLabel().isVisible());
    EXPECT_EQ (bar->getTitleLabel().getX(), 10 + 114 + 5);
}

TEST_F (TopBar, NarrowBarHidesMuteTextThenAudioButtonThenBypass)
{
    // The wrapper type decides whether the audio button and mute text are created at all; with the
    // fixture's own processor both getters return null, as the test above shows.
    processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    // Declared before the bar, so the input is already muted while the bar is built, and the bar
    // is destroyed before the services are.
    FakeStandaloneServices services (true);
    auto bar = make();
    ASSERT_NE (bar->getAudioSettingsButton(), nullptr);
    ASSERT_TRUE (bar->getMuteIndicator()->isVisible()) << "muted from the start";
    EXPECT_EQ (bar->getMuteIndicator()->getText(), "Mute");
    EXPECT_TRUE (bar->getAudioSettingsButton()->isAnimating());

    // Without a logo (an image that cannot be decoded) the squeeze shows its order.
    bar->getLogo().setImage (juce::Image());
    // Adding 0.5 before the cast rounds the text width to the nearest pixel; 4 px of padding
    // follow.
    const auto muteW = (int) (juce::Font (12.0f, juce::Font::plain).getStringWidthFloat ("Mute") + 0.5f) + 4;
    // Width of the whole right block: the mute text, a 5 px gap and the 30 px audio button.
    const auto e = muteW + 35;

    struct Case
    {
        int contentWidth;
        bool mute, audio, bypass;
    };
    // Preset control, gap and bypass take 520 + 5 + 30 = 555 px, or 560 with the gap before the
    // right block. Without the mute text the button still needs 35 px more, 590 in all, so 584 is
    // 6 px short. At 554 even the bare 555 px no longer fit. The widths fall from row to row, so
    // each row loses one more piece.
    const Case cases[] = {
        { 560 + e + 1, true, true, true }, // fits: x stays above 10
        { 555 + e - 1, false, true, true }, // short by more than 5: the mute text goes
        { 584, false, false, true }, // then the audio settings button
        { 554, false, false, false }, // then the bypass toggle
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.contentWidth);
        // The table holds content widths; the 20 px are the 10 px margins on both sides.
        bar->setSize (c.contentWidth + 20, 40);
        EXPECT_EQ (bar->getMuteIndicator()->isVisible(), c.mute);
        EXPECT_EQ (bar->getAudioSettingsButton()->isVisible(), c.audio);
        EXPECT_EQ (bar->getBypassToggle().isVisible(), c.bypass);
        EXPECT_EQ (bar->getPresetControl().getWidth(), 520);
        if (! c.mute)
        {
            // Once the mute text has gone there is no slack left, so the control rests against the
            // left margin in all three remaining rows.
            EXPECT_EQ (bar->getPresetControl().getX(), 10);
            EXPECT_FALSE (bar->getTitleLabel().isVisible()) << "no room left of the preset control";
        }
    }

    // Wide again: the mute text sits at the right edge, the button left of it.
    bar->setSize (1200, 40);
    // A 1200 px bar has its right content edge at 1190. The text ends there and the button ends 5
    // px before the text.
    EXPECT_EQ (bar->getMuteIndicator()->getBounds(), juce::Rectangle<int> (1190 - muteW, 5, muteW, 30));
    EXPECT_EQ (bar->getAudioSettingsButton()->getBounds(), juce::Rectangle<int> (1190 - muteW - 5 - 30, 5, 30, 30));

    // Unmuting hides the text, stops the animation and gives its room back.
    services.setMuted (false);
    EXPECT_FALSE (bar->getMuteIndicator()->isVisible());
    EXPECT_FALSE (bar->getAudioSettingsButton()->isAnimating());
    // With the text hidden the button moves up to the right edge itself: 1190 - 30 = 1160. No
    // resize is needed, as the mute change lays the bar out again.
    EXPECT_EQ (bar->getAudioSettingsButton()->getBounds(), juce::Rectangle<int> (1160, 5, 30, 30));
}

TEST_F (TopBar, WithTheLogoATooNarrowBarHidesTheRightBlockAndBypassTogether)
{
    processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    FakeStandaloneServices services (true);
    // The content is 680 px wide. Without the logo, 560 + 35 px plus the mute text would fit as
    // long as that text stays under 85 px, so it is the logo's room that makes the difference to
    // the test above.
    auto bar = make (700);
    ASSERT_TRUE (bar->getLogo().isVisible());
    // 114 + 15 is the 10 px margin, the 114 px logo and the 5 px gap after it.
    EXPECT_GE (bar->getPresetControl().getX(), 114 + 15) << "never left of the logo";
    EXPECT_FALSE (bar->getMuteIndicator()->isVisible());
    EXPECT_FALSE (bar->getAudioSettingsButton()->isVisible());
    EXPECT_FALSE (bar->getBypassToggle().isVisible());
}

TEST_F (TopBar, AudioButtonHiddenWhileItsDrawerIsOpenClosesTheDrawer)
{
    processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto bar = make (1200);
    int opened = 0, closed = 0;
    // Stands in for the owner of the drawer: the bar asks for the drawer, and the owner confirms
    // by toggling the button on. The closing callback below only counts, so the toggle going off
    // again is the bar's own doing.
    bar->onAudioSettingsRequested = [&]
    {
        ++opened;
        bar->setAudioSettingsButtonToggled (true);
    };
    bar->onAudioSettingsClosed = [&]
    { ++closed; };

    Window window (*bar);
    auto* button = bar->getAudioSettingsButton();
    window.click (button->getBounds().getCentre().toFloat());
    EXPECT_EQ (opened, 1);
    EXPECT_TRUE (bar->isAudioSettingsButtonToggled());
    window.click (button->getBounds().getCentre().toFloat());
    EXPECT_EQ (closed, 1);
    EXPECT_FALSE (bar->isAudioSettingsButtonToggled());

    window.click (button->getBounds().getCentre().toFloat());
    EXPECT_EQ (opened, 2);
    // Content width 580 is below the 590 px that the preset control, bypass and audio button need
    // together, so the button is hidden while toggled on. That must run the same closing path as a
    // click, or the drawer would stay open with nothing left in the bar to close it.
    bar->setSize (600, 40);
    EXPECT_FALSE (button->isVisible());
    EXPECT_FALSE (bar->isAudioSettingsButtonToggled());
    EXPECT_EQ (closed, 2) << "the drawer closes with its button";
}

// Guards against the "Mute" text looking like a button and doing nothing: unmuting was only
// possible in the audio drawer.
TEST_F (TopBar, MuteTextUnmutesByClickKeyAndAccessibilityAsTheDrawerSwitchDoes)
{
    processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    FakeStandaloneServices services (true);
    auto bar = make (1200);
    // JUCE hands out an accessibility handler only for a component that sits in a native window,
    // so the bar needs this window for the press action further down as well as for the click.
    Window window (*bar);
    auto* mute = bar->getMuteIndicator();
    ASSERT_TRUE (mute->isVisible());
    EXPECT_EQ (mute->getTooltip(), "Input is muted. Click to unmute.");
    EXPECT_EQ (mute->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    window.click (mute->getBounds().getCentre().toFloat());
    EXPECT_FALSE (services.muted);
    EXPECT_FALSE (mute->isVisible());
    EXPECT_FALSE (bar->getAudioSettingsButton()->isAnimating());

    // Every way of unmuting leaves the input unmuted, so it is muted again before the next one is
    // tried. Otherwise the later checks would pass without the key or the press action doing
    // anything.
    services.setMuted (true);
    ASSERT_TRUE (mute->isVisible());
    // The key goes straight to the component, so the test does not depend on which component has
    // the keyboard focus.
    EXPECT_TRUE (mute->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (services.muted);

    services.setMuted (true);
    auto* handler = mute->getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_FALSE (services.muted);

    // The tooltip follows the language.
    services.setMuted (true);
    setLanguage (4); // German
    EXPECT_EQ (mute->getText(), "Stumm");
    EXPECT_EQ (mute->getTooltip(), juce::String::fromUTF8 ("Eingang ist stumm. Klicken hebt die Stummschaltung auf."));
}

TEST_F (TopBar, OffThreadCallsArePostedAndDroppedWhenTheBarHasGone)
{
    processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    FakeStandaloneServices services (false);
    auto bar = make (1200);

    // join() keeps the message thread blocked until the three calls have returned. Nothing they
    // posted can have run by then, so the two checks that follow see the bar as it was before.
    std::thread ([&]
        {
            bar->setAudioSettingsButtonToggled (true);
            bar->muteInputStateChanged (true);
            bar->localeChanged(); })
        .join();
    EXPECT_FALSE (bar->isAudioSettingsButtonToggled()) << "nothing touched off the message thread";
    EXPECT_FALSE (bar->getMuteIndicator()->isVisible());
    pump (20);
    EXPECT_TRUE (bar->isAudioSettingsButtonToggled());
    EXPECT_TRUE (bar->getMuteIndicator()->isVisible());

    std::thread ([&]
        {
            bar->setAudioSettingsButtonToggled (false);
            bar->productStateActionStateChanged(); })
        .join();
    // The bar is destroyed while the calls are still queued; pumping afterwards delivers them. A
    // callback holding a plain pointer to the bar would use freed memory here.
    bar.reset();
    pump (20); // the posted calls find no bar
}

TEST_F (TopBar, BypassFollowsTheParameterBothWays)
{
    auto bar = make();
    Window window (*bar);
    // The two halves cover both directions: the click must reach the parameter, and the parameter
    // set below must reach the toggle.
    window.click (bar->getBypassToggle().getBounds().getCentre().toFloat());
    EXPECT_EQ (parameters().getParameter ("bypass")->getCurrentValueAsText(), "out");

    setPlain ("bypass", 0.0f);
    pump (10);
    EXPECT_FALSE (bar->getBypassToggle().getToggleState());
}

TEST_F (TopBar, NamesAndTooltipsFollowTheLanguage)
{
    struct Expected
    {
        const char* bypass;
        const char* preset;
    };
    // Rows are in language index order: English, Russian, Japanese, Portuguese, German, Spanish,
    // French. Only Russian and Japanese have their own words for these two names.
    const Expected expected[] = {
        { "Bypass", "Preset" },
        { "Обход", "Пресет" },
        { "バイパス", "プリセット" },
        { "Bypass", "Preset" },
        { "Bypass", "Preset" },
        { "Bypass", "Preset" },
        { "Bypass", "Preset" },
    };

    auto bar = make();
    // Duplicates are not added, so a size of 7 at the end proves that all seven tooltips differ. A
    // language falling back to another one's text would leave 6.
    juce::StringArray bypassTips, slotTips;
    for (int language = 0; language < 7; ++language)
    {
        SCOPED_TRACE (language);
        setLanguage (language);
        EXPECT_EQ (bar->getBypassToggle().getName(), juce::String::fromUTF8 (expected[language].bypass));
        EXPECT_EQ (bar->getPresetControl().getName(), juce::String::fromUTF8 (expected[language].preset));
        EXPECT_EQ (bar->getTitleLabel().getText(), LocaleManager::getInstance().getText ("topbarpanel_plugin_title"));
        EXPECT_TRUE (bar->getPresetControl().getButtonText().endsWith (":")) << "the category line follows the language";
        bypassTips.addIfNotAlreadyThere (bar->getBypassToggle().getTooltip());
        slotTips.addIfNotAlreadyThere (bar->getPresetCategoryDropDown().getTooltip());
    }
    EXPECT_EQ (bypassTips.size(), 7) << "one tooltip per language";
    EXPECT_EQ (slotTips.size(), 7);

    // Each language has its own entry (one lost entry would shift every later language by one).
    for (auto [language, start] : { std::pair<int, const char*> { 1, "Открыть" }, { 2, "プリセット" }, { 3, "Abrir o" }, { 4, "Preset-Manager" },
             { 5, "Abrir el" }, { 6, "Ouvrir" } })
    {
        // Comparing the beginning of the tooltip is enough to tell the languages apart and lets
        // the rest of the wording change.
        setLanguage (language);
        EXPECT_TRUE (bar->getPresetControl().getTooltip().startsWith (juce::String::fromUTF8 (start))) << language;
    }

    setLanguage (2);
    EXPECT_EQ (bar->getPresetControl().getButtonText(), "Limiter Full State:") << "the full-state name is the same everywhere";
    // Set on the message thread, so the button text has to follow without a pump.
    parameters().state.setProperty ("selectedPresetCategory", "STANDARD_L1", nullptr);
    EXPECT_EQ (bar->getPresetControl().getButtonText(), juce::String::fromUTF8 ("スタンダードパス1:"));
}

//==============================================================================
TEST_F (TopBar, SlotBarFollowsClicksAgainstTheProcessor)
{
    auto bar = make();
    Window window (*bar);
    WidgetTest::snapshot (*bar); // the slots are placed when painted
    auto& control = bar->getPresetControl();
    // Slot bounds are relative to the control; adding the control's position turns them into bar
    // coordinates for the click.
    const auto press = [&] (int slot)
    {
        window.click (control.getSlotBounds (slot).getCentre() + control.getPosition().toFloat());
    };

    // The processor starts with its state in A, active.
    ASSERT_EQ (control.getSelectedSlot(), 0);
    ASSERT_TRUE (control.isSlotFilled (0));

    // An empty slot captures; pressed again it recalls.
    setPlain ("drive", 2.0f);
    // Slot B is empty, so this press stores drive 2 in it and makes it active. Drive then moves to
    // 5, and the second press brings 2 back. Had it captured again, drive would have stayed at 5.
    press (Slot::SlotB);
    EXPECT_TRUE (processor->hasProductStateSlot (1));
    EXPECT_EQ (processor->getActiveProductStateSlot(), 1);
    EXPECT_EQ (control.getSelectedSlot(), 1);
    EXPECT_TRUE (control.isSlotFilled (1));
    EXPECT_FALSE (control.isSlotFilled (2));

    setPlain ("drive", 5.0f);
    press (Slot::SlotB);
    EXPECT_NEAR (plain ("drive"), 2.0f, 1.0e-3f) << "recalled, not captured again";

    // Copy, then A: A receives the copied state, which is applied; copy returns to idle.
    setPlain ("drive", 7.0f);
    // Copy takes the state with drive at 7. Slot A is already filled, so a plain press would
    // recall its old content, but while copy is armed the press pastes instead. Drive is moved to
    // 1 in between, so the 7 checked afterwards can only come from the pasted state.
    press (Slot::Copy);
    EXPECT_TRUE (bar->isCopyArmed());
    EXPECT_TRUE (control.isCopyActive());
    const auto clipboard = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE (clipboard.isNotEmpty());

    setPlain ("drive", 1.0f);
    press (Slot::SlotA);
    EXPECT_FALSE (bar->isCopyArmed());
    EXPECT_FALSE (control.isCopyActive());
    EXPECT_EQ (control.getSelectedSlot(), 0);
    EXPECT_TRUE (control.isSlotFilled (0));
    EXPECT_NEAR (plain ("drive"), 7.0f, 1.0e-3f);

    // Undo and redo leave copy armed; copy pressed twice pastes nothing and keeps the clipboard.
    press (Slot::Copy);
    const auto armedCopy = juce::SystemClipboard::getTextFromClipboard();
    press (Slot::Undo);
    EXPECT_TRUE (bar->isCopyArmed());
    press (Slot::Redo);
    EXPECT_TRUE (bar->isCopyArmed());
    // Drive changes after the copy was taken, so a second copy would produce different text. The
    // unchanged clipboard shows that the second press only disarms, and drive staying at 3 shows
    // that nothing was applied.
    setPlain ("drive", 3.0f);
    press (Slot::Copy);
    EXPECT_FALSE (bar->isCopyArmed());
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), armedCopy);
    EXPECT_NEAR (plain ("drive"), 3.0f, 1.0e-3f);
    EXPECT_FALSE (processor->hasProductStateSlot (2));

    // A new bar shows the processor's slots at once, with copy idle.
    auto second = make();
    // The slots live in the processor, so a bar built later has to read them during construction
    // rather than wait for the next notification.
    EXPECT_EQ (second->getPresetControl().getSelectedSlot(), 0);
    EXPECT_TRUE (second->getPresetControl().isSlotFilled (0));
    EXPECT_TRUE (second->getPresetControl().isSlotFilled (1));
    EXPECT_FALSE (second->getPresetControl().isSlotFilled (3));
    EXPECT_FALSE (second->isCopyArmed());
}

TEST_F (TopBar, SlotActionsOutsideTheRangeAndAfterTheBarAreIgnored)
{
    auto bar = make();
    const auto active = processor->getActiveProductStateSlot();
    // Calls the handler directly, because no click on the control could produce these numbers. An
    // action outside the range must neither switch slots nor arm copy.
    bar->handleProductStateAction (7);
    bar->handleProductStateAction (-1);
    EXPECT_EQ (processor->getActiveProductStateSlot(), active);
    // Slot 0 is left out because it holds the processor's starting state.
    for (int slot = 1; slot < 4; ++slot)
        EXPECT_FALSE (processor->hasProductStateSlot (slot));
    EXPECT_FALSE (bar->isCopyArmed());

    // A slot changed by someone else reaches the bar through the processor's notification.
    processor->storeProductStateSlot (3, "elsewhere");
    EXPECT_EQ (bar->getPresetControl().getSelectedSlot(), 3);
    EXPECT_TRUE (bar->getPresetControl().isSlotFilled (3));
}

//==============================================================================
namespace
{
// Every test starts with four loadable user presets, Alpha, Beta, Gamma and Loud master, one
// broken file and no files in the factory folder. Drive is 1, 2 and 3 in the first three; Loud
// master is a copy of Gamma and shares its 3, so current() is what tells those two apart.
class TopBarPresets : public TopBar
{
protected:
    // A failed assertion in SetUp makes GoogleTest skip the test body, so the tests can rely on
    // the files being there.
    void SetUp() override
    {
        TopBar::SetUp();
        PresetFolders::createMissingFolders();
        // The second argument picks the tree: false for the user's presets, true for the factory
        // ones.
        userFolder = PresetFolders::getInstance().resolvePresetGroup ("FULL_STATE", false);
        factoryFolder = PresetFolders::getInstance().resolvePresetGroup ("FULL_STATE", true);
        // The factory tree holds what the processor installs; these tests bring their own.
        for (const auto& f : factoryFolder.findChildFiles (juce::File::findFiles, false))
            f.deleteFile();

        for (auto [name, drive] : { std::pair<const char*, float> { "Alpha", 1.0f }, { "Beta", 2.0f }, { "Gamma", 3.0f } })
        {
            // The writer saves the current parameter values, so drive has to be set before each
            // file is written.
            setPlain ("drive", drive);
            const auto written = PresetWriters::writeFullStatePresetFile (name, {}, parameters());
            ASSERT_TRUE (written.success) << written.errorMessage;
            // Plain file names, whatever the writer chose.
            const auto plainFile = userFolder.getChildFile (juce::String (name) + ".xml");
            // The tests look files up by plain name and read the loaded preset from its path, so a
            // file written under another name is moved first.
            if (written.file != plainFile)
                ASSERT_TRUE (written.file.moveFileTo (plainFile));
            files[name] = plainFile;
        }

        // A name carrying its identifier is listed without it.
        const auto tagged = userFolder.getChildFile ("Loud master [id=7f00].xml");
        // The copy still has Gamma's name inside, so a listing that shows "Loud master" must have
        // taken it from the file name.
        ASSERT_TRUE (files["Gamma"].copyFileTo (tagged));
        files["Loud master"] = tagged;

        // Not XML: never listed.
        userFolder.getChildFile ("Garbage.xml").replaceWithText ("this is not a preset");

        // Zero matches none of the presets, so a drive of 1, 2 or 3 seen later comes from a load.
        setPlain ("drive", 0.0f);
    }

    // Asks the bar for a new listing on every call, so a test can change files or the filter and
    // call it again.
    juce::StringArray listedNames (TopBarPanel& bar, const juce::String& category = "FULL_STATE")
    {
        juce::StringArray names;
        for (const auto& entry : bar.listPresetsInCategory (category))
            names.add (entry.name);
        return names;
    }

    /** The loaded preset, by its file name (copies keep the name written inside them). */
    juce::String current() { return juce::File (state().getProperty ("currentPresetFilePath").toString()).getFileNameWithoutExtension(); }

    juce::File userFolder, factoryFolder;
    // Keyed by the listed name, without the identifier; the path keeps it.
    std::map<juce::String, juce::File> files;
};
} // namespace

TEST_F (TopBarPresets, ListsSortedNamesWithoutIdSuffixOrBrokenFiles)
{
    auto bar = make();
    EXPECT_EQ (listedNames (*bar), juce::StringArray ({ "Alpha", "Beta", "Gamma", "Loud master" }));
    EXPECT_EQ (bar->getPresetControl().getButtonText(), "Limiter Full State:") << "no preset loaded, no category chosen";

    struct Case
    {
        const char* in;
        const char* out;
    };
    // The suffix goes only if it ends the name, trailing spaces aside, and has a space in front.
    // That is why "[id=x]" stays whole while " [id=x]" becomes empty.
    const Case cases[] = {
        { "Loud master [id=abc]", "Loud master" },
        { "Loud master [id=abc]  ", "Loud master" },
        { "Loud [id=1] master", "Loud [id=1] master" },
        { "No id]", "No id]" },
        { " [id=x]", "" },
        { "[id=x]", "[id=x]" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TopBarPanel::stripPresetIdSuffix (c.in), juce::String (c.out)) << c.in;
}

TEST_F (TopBarPresets, StepsWrapAndShowTheLoadedPreset)
{
    auto bar = make();
    Window window (*bar);

    // Nothing loaded: next starts at the second entry, previous at the last.
    bar->stepPreset (+1);
    // The order is Alpha, Beta, Gamma, Loud master. With nothing loaded the position counts as 0,
    // so one step forward lands on index 1, Beta, whose drive is 2.
    EXPECT_EQ (current(), "Beta");
    EXPECT_NEAR (plain ("drive"), 2.0f, 1.0e-3f);
    EXPECT_EQ (bar->getPresetControl().getButtonText(), "Limiter Full State: Beta");

    bar->stepPreset (+1);
    bar->stepPreset (+1);
    // The identifier shows here because current() reads the file name, not the listed name.
    EXPECT_EQ (current(), "Loud master [id=7f00]");
    bar->stepPreset (+1);
    EXPECT_EQ (current(), "Alpha") << "next on the last wraps to the first";
    bar->stepPreset (-1);
    EXPECT_EQ (current(), "Loud master [id=7f00]") << "previous on the first wraps to the last";

    // Through the arrows, as a user steps.
    WidgetTest::snapshot (*bar);
    auto& control = bar->getPresetControl();
    // The last entry but one step earlier was Loud master again, so this arrow, which steps
    // forward, wraps to Alpha.
    window.click (control.getZoneBounds (HorizontalButtonWDualToggle::downZone).getCentre() + control.getPosition().toFloat());
    EXPECT_EQ (current(), "Alpha");
    EXPECT_FALSE (control.isZoneOn (HorizontalButtonWDualToggle::downZone)) << "the arrow acts as a push button";

    // A change after loading dims the text until another preset loads.
    state().setProperty ("currentPresetDirty", true, nullptr);
    EXPECT_TRUE (control.isTextDimmed());
    bar->stepPreset (+1);
    EXPECT_FALSE (control.isTextDimmed());
}

TEST_F (TopBarPresets, StepSkipsAFileThatDoesNotLoad)
{
    // Valid XML, so listed, but no preset: its load fails and stepping goes on.
    userFolder.getChildFile ("Bad.xml").replaceWithText ("<Nothing/>");
    auto bar = make();
    // If Bad were not listed, the steps below would reach the same presets without skipping
    // anything and the test would prove nothing.
    ASSERT_TRUE (listedNames (*bar).contains ("Bad"));

    bar->stepPreset (+1);
    EXPECT_EQ (current(), "Beta") << "Alpha, Bad, Beta …: from Alpha's place the next that loads";
    bar->stepPreset (-1);
    EXPECT_EQ (current(), "Alpha") << "Bad skipped backwards too";
}

TEST_F (TopBarPresets, FactoryOnlyFilterNeverReachesUserPresets)
{
    // The copies get new names so that user and factory entries cannot be confused. Zeta carries
    // Alpha's drive of 1 and Eta carries Beta's 2.
    ASSERT_TRUE (files["Alpha"].copyFileTo (factoryFolder.getChildFile ("Zeta.xml")));
    ASSERT_TRUE (files["Beta"].copyFileTo (factoryFolder.getChildFile ("Eta.xml")));

    auto bar = make();
    PresetPanel page (parameters(), *processor);
    page.sourceFilter = PresetCategoryLister::factoryOnly;
    // The bar takes its source filter from this page at each listing, so changing the filter later
    // needs no further call on the bar.
    bar->presetPage = &page;

    EXPECT_EQ (listedNames (*bar), juce::StringArray ({ "Eta", "Zeta" }));
    juce::StringArray visited;
    for (int i = 0; i < 5; ++i)
    {
        bar->stepPreset (+1);
        visited.add (current());
    }
    // The sorted list is Eta, Zeta. Starting from position 0 the first step gives Zeta, and from
    // there the two alternate; a user preset would show up within the five steps.
    EXPECT_EQ (visited, juce::StringArray ({ "Zeta", "Eta", "Zeta", "Eta", "Zeta" }));

    page.sourceFilter = PresetCategoryLister::userOnly;
    EXPECT_EQ (listedNames (*bar), juce::StringArray ({ "Alpha", "Beta", "Gamma", "Loud master" }));

    // One preset: every press loads it again.
    page.sourceFilter = PresetCategoryLister::factoryOnly;
    // Zeta is the preset loaded last, so its file disappears while it is current. The next step
    // has to cope with a loaded preset that is no longer listed and ends on Eta.
    factoryFolder.getChildFile ("Zeta.xml").deleteFile();
    setPlain ("drive", 9.0f);
    bar->stepPreset (+1);
    EXPECT_EQ (current(), "Eta");
    // Eta is already loaded. Drive is moved away from its value of 2, so finding 2 again shows
    // that the file was applied a second time and not skipped as current.
    setPlain ("drive", 9.0f);
    bar->stepPreset (-1);
    EXPECT_NEAR (plain ("drive"), 2.0f, 1.0e-3f) << "reloaded";
}

TEST_F (TopBarPresets, ListNoticesFilesAddedAndRemoved)
{
    auto bar = make();
    ASSERT_EQ (listedNames (*bar).size(), 4);

    // Added and removed files show at once, however soon after the last read.
    ASSERT_TRUE (files["Alpha"].copyFileTo (userFolder.getChildFile ("Delta.xml")));
    EXPECT_TRUE (listedNames (*bar).contains ("Delta"));
    files["Beta"].deleteFile();
    EXPECT_FALSE (listedNames (*bar).contains ("Beta"));

    // An empty or missing category folder lists nothing and stepping does nothing.
    state().setProperty ("selectedPresetCategory", "ADAPT_IN", nullptr);
    const auto before = current();
    bar->stepPreset (+1);
    EXPECT_EQ (current(), before);
    EXPECT_EQ (bar->getPresetControl().getButtonText(), "Adaptive Input:");
}

TEST_F (TopBarPresets, LoadedPresetShowsOnlyUnderItsOwnCategory)
{
    auto bar = make();
    bar->stepPreset (+1);
    ASSERT_EQ (bar->getPresetControl().getButtonText(), "Limiter Full State: Beta");

    // Choosing a category loads nothing. Beta stays the loaded preset, but its name must not
    // appear under a category it does not belong to; it returns at the end with FULL_STATE.
    state().setProperty ("selectedPresetCategory", "GRAPHS_SPLIT", nullptr);
    EXPECT_EQ (bar->getPresetControl().getButtonText(), juce::String::fromUTF8 ("Graphs \xc2\xb7 Split Panel:"));
    EXPECT_EQ (bar->getSelectedPresetCategory(), "GRAPHS_SPLIT");

    // A section marker never becomes the selected category.
    bar->dropDownSelectionChanged (&bar->getPresetCategoryDropDown(), bar->getCategoryIds().indexOf ("--GRAPHS--"));
    EXPECT_EQ (bar->getSelectedPresetCategory(), "GRAPHS_SPLIT");

    // Changed on another thread: posted.
    std::thread ([&]
        { state().setProperty ("selectedPresetCategory", "FULL_STATE", nullptr); })
        .join();
    EXPECT_EQ (bar->getSelectedPresetCategory(), "GRAPHS_SPLIT");
    pump (20);
    EXPECT_EQ (bar->getPresetControl().getButtonText(), "Limiter Full State: Beta");
}

TEST_F (TopBarPresets, GraphLayoutPresetLoadedByStepping)
{
    setPlain ("drive", 0.0f);
    const auto written = PresetWriters::writeGraphLayoutPresetFile ("Wide", {}, GraphLayout::PanelMode::split, parameters());
    ASSERT_TRUE (written.success) << written.errorMessage;

    // Counts notifications without pumping. An ordinary sendChangeMessage is delivered later by
    // the message loop and would leave the count at 0 when it is checked.
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } rebuilt;
    processor->graphLayoutBroadcaster.addChangeListener (&rebuilt);

    auto bar = make();
    state().setProperty ("selectedPresetCategory", "GRAPHS_SPLIT", nullptr);
    bar->stepPreset (+1);
    // The counter is a local object and the processor belongs to the fixture, so the listener has
    // to be removed before the test body ends.
    processor->graphLayoutBroadcaster.removeChangeListener (&rebuilt);

    EXPECT_EQ (rebuilt.count, 1) << "graph panels told synchronously";
    EXPECT_EQ (state().getProperty ("currentPresetCategory").toString(), "GRAPHS_SPLIT");
    EXPECT_EQ (bar->getPresetControl().getButtonText(), juce::String::fromUTF8 ("Graphs \xc2\xb7 Split Panel: Wide"));
}

//==============================================================================
TEST_F (TopBar, CategoryMenuListsSectionsAndTicksTheSelection)
{
    auto bar = make();
    auto menu = bar->buildPresetCategoryMenu();
    const auto resultIds = bar->getMenuResultIds();

    juce::StringArray headers, items;
    juce::String ticked;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            headers.add (item.text);
        else
            items.add (item.text);
        if (item.isTicked)
            ticked = item.text;
    }
    EXPECT_EQ (headers, juce::StringArray ({ "-- LIMITER --", "-- GRAPHS --" }));
    EXPECT_EQ (items.size(), 19);
    // Headers get no result id, so the ids match the 19 selectable items one to one, from index 0
    // to 18.
    EXPECT_EQ (resultIds.size(), 19);
    EXPECT_EQ (resultIds[0], "FULL_STATE");
    EXPECT_EQ (resultIds[18], "GRAPHS_SPLIT");
    EXPECT_EQ (ticked, "Limiter Full State");

    // A dismissed menu changes nothing; a chosen item stores and shows its category.
    bar->presetCategoryMenuItemChosen (0);
    EXPECT_FALSE (state().hasProperty ("selectedPresetCategory"));
    // Menu results start at 1, because PopupMenu reports 0 for a dismissed menu. Results 1 to 19
    // are therefore valid here, and the 20 used below is the first one past the list.
    bar->presetCategoryMenuItemChosen (resultIds.indexOf ("SOFT_MVP2") + 1);
    EXPECT_EQ (state().getProperty ("selectedPresetCategory").toString(), "SOFT_MVP2");
    EXPECT_EQ (bar->getPresetControl().getButtonText(), "Soft Safety MVP2:");
    bar->presetCategoryMenuItemChosen (20);
    EXPECT_EQ (state().getProperty ("selectedPresetCategory").toString(), "SOFT_MVP2") << "a result past the list";
}

// Guards against a category this version does not list (a state saved by another version, a
// section header's id) making the bar show and step the "-- LIMITER --" header as its category.
TEST_F (TopBar, AnUnknownStoredCategoryFallsBackToTheDefault)
{
    struct Case
    {
        const char* current;
        const char* selected;
    };
    // The rows mix ids the bar does not know, section markers and empty strings in both
    // properties, so neither one can supply a usable category.
    const Case cases[] = { { "NEWER_GROUP", "" }, { "", "--GRAPHS--" }, { "--LIMITER--", "NEWER_GROUP" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.current) + " / " + c.selected);
        state().setProperty ("currentPresetCategory", c.current, nullptr);
        state().setProperty ("selectedPresetCategory", c.selected, nullptr);
        // A preset name is stored as well. It must not appear in the button text, since its
        // category is not the default one the bar falls back to.
        state().setProperty ("currentPresetName", "Elsewhere", nullptr);

        auto bar = make();
        EXPECT_EQ (bar->getSelectedPresetCategory(), "FULL_STATE");
        EXPECT_EQ (bar->getPresetControl().getButtonText(), "Limiter Full State:");

        juce::String ticked;
        auto menu = bar->buildPresetCategoryMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isTicked)
                ticked = it.getItem().text;
        EXPECT_EQ (ticked, "Limiter Full State");

        setLanguage (4); // the list is built again in German
        EXPECT_EQ (bar->getSelectedPresetCategory(), "FULL_STATE");
        // Back to English, so the next case builds its bar under the same conditions.
        setLanguage (0);
    }
}

TEST_F (TopBarMenuFocus, CategoryArrowOpensTheMenuAndClosesItWhenPressedAgain)
{
    juce::Component editor;
    editor.setSize (960, 500);
    auto bar = make();
    editor.addAndMakeVisible (*bar);
    Window window (editor);
    auto& topLevel = window.getHost();
    WidgetTest::snapshot (*bar);

    editor.setWantsKeyboardFocus (true);
    ASSERT_TRUE (window.giveFocusTo (editor));
    // The menu is added as a child of the window's host, so opening and closing are read from this
    // count.
    const auto before = topLevel.getNumChildComponents();
    auto& control = bar->getPresetControl();
    const auto arrow = control.getZoneBounds (HorizontalButtonWDualToggle::leadingZone).getCentre() + control.getPosition().toFloat();

    window.click (arrow);
    pump (50);
    ASSERT_TRUE (bar->isPresetCategoryMenuShowing());
    ASSERT_EQ (topLevel.getNumChildComponents(), before + 1) << "the menu opens inside the editor";
    auto* menu = topLevel.getChildComponent (topLevel.getNumChildComponents() - 1);
    EXPECT_GE (menu->getY(), control.getBottom()) << "below the control";
    EXPECT_GE (menu->getWidth(), 180);
    savePng (topLevel.createComponentSnapshot (topLevel.getLocalBounds()), "topbar-category-menu");

    // "Safety Column" chosen with the keyboard: headers are skipped.
    const auto steps = 1 + PresetGroups::listPresetGroupIds().indexOf ("SAFETY_COLUMN");
    for (int i = 0; i < steps; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpUntil ([&]
        { return ! bar->isPresetCategoryMenuShowing(); });
    EXPECT_EQ (state().getProperty ("selectedPresetCategory").toString(), "SAFETY_COLUMN");
    EXPECT_EQ (bar->getPresetControl().getButtonText(), "Safety Column:");

    // The arrow pressed while the menu is open closes it instead of opening a second one.
    window.click (arrow);
    pump (50);
    ASSERT_TRUE (bar->isPresetCategoryMenuShowing());
    // Toggles the arrow directly, which reaches the bar's own handling. A mouse click would be
    // taken by the open menu first, the case tested after this one.
    control.setLeadingToggleOn (true, juce::sendNotification);
    pump (50);
    EXPECT_FALSE (bar->isPresetCategoryMenuShowing());
    EXPECT_EQ (topLevel.getNumChildComponents(), before);

    // A click on it lands outside the open menu, which closes as any menu does.
    window.click (arrow);
    pump (50);
    ASSERT_TRUE (bar->isPresetCategoryMenuShowing());
    window.click (arrow);
    pumpUntil ([&]
        { return topLevel.getNumChildComponents() == before; });
    EXPECT_EQ (topLevel.getNumChildComponents(), before);
    // Waits once more after the menu has gone, so that a second menu opened late by the same click
    // would be counted.
    pump (50);
    EXPECT_EQ (topLevel.getNumChildComponents(), before) << "no second menu";
}

TEST_F (TopBar, LogoTintKeepsAlphaAndTakesTheColour)
{
    // One transparent, one half-transparent and one opaque pixel, each in a colour other than the
    // tint, so leftover source colour would show.
    juce::Image source (juce::Image::ARGB, 3, 1, true);
    source.setPixelAt (0, 0, juce::Colour (0x00000000));
    source.setPixelAt (1, 0, juce::Colour (0x80FF0000));
    source.setPixelAt (2, 0, juce::Colour (0xFF00FF00));

    const auto tinted = TopBarPanel::tintImageWithColour (source, juce::Colour (0xFF2040C0));
    EXPECT_EQ (tinted.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (tinted.getPixelAt (1, 0).getAlpha(), 0x80);
    // JUCE stores ARGB pixels multiplied by their alpha. At 0x80 the channels keep about half
    // their precision and read back slightly off, hence the tolerance of 3; the opaque pixel below
    // must match exactly.
    EXPECT_TRUE (WidgetTest::colourNear (tinted.getPixelAt (1, 0).withAlpha ((juce::uint8) 255), juce::Colour (0xFF2040C0), 3));
    EXPECT_EQ (tinted.getPixelAt (2, 0), juce::Colour (0xFF2040C0));

    juce::Image rgb (juce::Image::RGB, 2, 2, true);
    EXPECT_EQ (TopBarPanel::tintImageWithColour (rgb, juce::Colours::white).getPixelAt (1, 1), juce::Colours::white) << "RGB: opaque";
    // An invalid image gives an invalid image back, so a logo that could not be decoded can be
    // passed through.
    EXPECT_FALSE (TopBarPanel::tintImageWithColour (juce::Image(), juce::Colours::white).isValid());
}
