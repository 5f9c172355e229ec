/*
 * Exercises the settings drawer inside a real editor: its rows, the storage behind its drop-downs,
 * the reset button with its depth menu, translation, theming and the migration dialog. The fixture
 * opens the editor on first use, so a test can prepare parameters or files beforehand and see how
 * the drawer starts up. Choices are then made synchronously, while clicks and outside changes need
 * the message loop to be pumped before they are checked. Results are read back from where they are
 * kept, such as the plugin state, the parameters or the settings file, and not just from the
 * widgets.
 */
#include "ui/settings/SettingsGeneralPanel.h"

#include "core/DataFolders.h"
#include "core/InterProcessFileLock.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/HorizontalButtonWToggle.h"
#include "ui/graphs/layout/StoredGraphLayouts.h"
#include "ui/settings/MigrationDialog.h"
#include "ui/theme/ThemeApplication.h"
#include "ui/theme/ThemeColours.h"

#include <thread>

using namespace EditorTest;
using namespace WidgetTest;

namespace
{
class SettingsDrawer : public EditorFixture
{
protected:
    // Opens the editor if the test has not done so, then lets the slide animation finish so that
    // bounds are final. It can be called again after the drawer was closed. The null check is an
    // EXPECT because gtest's ASSERT macros need a function returning void.
    SettingsGeneralPanel& openDrawer()
    {
        if (editor == nullptr)
            open();
        full().openSettingsGeneralDrawer();
        finishSlides();
        auto* panel = full().getSettingsGeneralPanel();
        EXPECT_NE (panel, nullptr);
        return *panel;
    }

    // The synchronous notification runs the change handler before this returns, so the result can
    // be checked on the next line. A JUCE combo box notifies on a change of selection, so choosing
    // the entry already selected triggers nothing.
    static void choose (RoundedDropDownContainer* dropdown, int index)
    {
        ASSERT_NE (dropdown, nullptr);
        dropdown->getComboBox().setSelectedItemIndex (index, juce::sendNotificationSync);
    }

    // Asks for the settings anew on each call and does not go through the panel. The placeholder
    // text keeps a failed open apart from a key that is missing.
    static juce::String settingsValue (const char* key)
    {
        auto settings = openGraphLayoutSettings();
        return settings != nullptr ? settings->getValue (key) : juce::String ("<unreadable>");
    }

    // JUCE parameters report getValue() in the range 0 to 1, whatever their own units are.
    float normalised (const char* id) { return parameters().getParameter (id)->getValue(); }
};

// Notes the values a parameter passes through, in the order of the callbacks, so that a short
// pulse is seen even if the parameter is back at its old value when the test looks. It listens
// from construction to destruction, so the parameter has to outlive it.
struct ValueRecorder : juce::AudioProcessorParameter::Listener
{
    explicit ValueRecorder (juce::AudioProcessorParameter* p)
        : parameter (p) { parameter->addListener (this); }
    ~ValueRecorder() override { parameter->removeListener (this); }
    void parameterValueChanged (int, float value) override { values.push_back (value); }
    void parameterGestureChanged (int, bool) override {}
    juce::AudioProcessorParameter* parameter;
    std::vector<float> values;
};
} // namespace

TEST_F (SettingsDrawer, OpensFromTheEditorWithBothSectionsAndAllRows)
{
    auto& panel = openDrawer();
    EXPECT_TRUE (full().isSettingsGeneralDrawerOpen());
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getTitleLabel().getText(), "SETTINGS");
    EXPECT_EQ (panel.getPreferencesLabel().getText(), "PREFERENCES");
    EXPECT_EQ (panel.getSystemLabel().getText(), "SYSTEM");

    // Listed from top to bottom: the loop below compares each card with the bottom of the one
    // before it, so a new row has to be entered at its place on screen.
    const std::pair<SettingCard*, const char*> titled[] = { { &panel.getVolumeSliderCard(), "ALWAYS SHOW VOLUME SLIDER" },
        { &panel.getGraphLayoutCard(), "NEW INSTANCE GRAPH LAYOUT" }, { &panel.getBufferDefenseCard(), "BUFFER DEFENSE" },
        { &panel.getAnimationCard(), "ANIMATION" } };
    int previousBottom = 0;
    for (const auto& [card, title] : titled)
    {
        EXPECT_EQ (card->titleLabel.getText(), title);
        EXPECT_TRUE (card->isVisible()) << title;
        EXPECT_EQ (card->getHeight(), 40) << title;
        // Starting from 0, this also demands 6 px above the first card.
        EXPECT_GE (card->getY(), previousBottom + 6) << title;
        EXPECT_EQ (card->getWidth(), panel.getViewport().getWidth()) << title;
        previousBottom = card->getBottom();
    }
    EXPECT_GT (panel.getSystemDividerY(), panel.getGraphLayoutCard().getBottom());
    EXPECT_LT (panel.getSystemDividerY(), panel.getBufferDefenseCard().getY());
    EXPECT_TRUE (panel.getResetCard().isVisible());
    EXPECT_EQ (panel.getResetButton()->getX(), 30) << "the reset button sits left of its description";

    // A fresh data folder has no migration waiting: the row takes no place.
    EXPECT_FALSE (panel.isMigrationsRowVisible());
    EXPECT_FALSE (panel.getMigrationsCard().isVisible());

    // JUCE's triggerClick() posts the click as a message, so the loop has to run before the drawer
    // starts to close, and the slide has to finish after that.
    panel.getCloseButton().triggerClick();
    pump (20);
    finishSlides();
    EXPECT_FALSE (full().isSettingsGeneralDrawerOpen());
    EXPECT_EQ (&openDrawer(), &panel) << "later openings reuse the panel";
}

// Guards against the volume-slider preference living only in the drop-down: it is state that a
// host saves with the session and restores.
TEST_F (SettingsDrawer, VolumeSliderPreferenceIsStateAndTravelsWithIt)
{
    auto& panel = openDrawer();
    auto* dropdown = panel.getVolumeSliderDropdown();
    ASSERT_NE (dropdown, nullptr);
    EXPECT_EQ (dropdown->getSelectedText(), "Off") << "missing means off";

    // In this drop-down index 0 is on and index 1 is off, the reverse of the two system drop-downs
    // tested further down.
    choose (dropdown, 0);
    EXPECT_TRUE ((bool) state().getProperty ("force_volume_slider", false));

    // Saves the state from one processor and loads it into another that never saw the drawer, as a
    // host does when it reopens a session.
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    YSRALimiterAudioProcessor other;
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE ((bool) other.getParameters().state.getProperty ("force_volume_slider", false));

    choose (dropdown, 1);
    // The fallback is the opposite of the expected value, here and in the checks above, so a
    // missing property fails the test and does not pass by default.
    EXPECT_FALSE ((bool) state().getProperty ("force_volume_slider", true));

    // A change from elsewhere (a state load) reaches the open drawer.
    state().setProperty ("force_volume_slider", true, nullptr);
    // The property is set directly on the state, so the drop-down may catch up with a later
    // message; hence the wait.
    EXPECT_TRUE (pumpUntil ([&]
        { return dropdown->getSelectedIndex() == 0; }));
}

TEST_F (SettingsDrawer, NewInstanceLayoutIsWrittenBesideTheOtherKeys)
{
    {
        // The inner block lets go of this settings object before the drawer opens. The planted key
        // shows later whether a write merges into the file or replaces all of it.
        auto settings = openGraphLayoutSettings();
        ASSERT_NE (settings, nullptr);
        settings->setValue ("graph_layout_full", "<kept/>");
        ASSERT_TRUE (settings->saveIfNeeded());
    }
    auto& panel = openDrawer();
    auto* dropdown = panel.getGraphLayoutDropdown();
    ASSERT_NE (dropdown, nullptr);
    EXPECT_EQ (dropdown->getSelectedText(), "Last Used Layout") << "missing key";

    // A second instance keeps storing its layout while this one changes the setting.
    std::atomic<bool> stop { false };
    // Destroying a std::thread that is still joinable ends the program, so nothing between here
    // and join() may leave the test early. A failing ASSERT inside choose() only leaves choose(),
    // so the loop below keeps to this.
    std::thread other ([&stop]
        {
            for (int i = 0; ! stop.load(); ++i)
                storeGraphLayoutInSettingsFile (GraphLayout::PanelMode::split, "split " + juce::String (i)); });
    // Even rounds pick 1 and odd rounds pick 0, so round 19 ends on 0 and the final choice of 1 is
    // a real change that gets written.
    for (int round = 0; round < 20; ++round)
        choose (dropdown, round % 2 == 0 ? 1 : 0);
    choose (dropdown, 1);
    stop = true;
    other.join();

    EXPECT_EQ (settingsValue ("new_instance_layout"), "1");
    EXPECT_EQ (settingsValue ("graph_layout_full"), "<kept/>");
    EXPECT_TRUE (settingsValue ("graph_layout_split").startsWith ("split ")) << "the other writer's key survives";
    EXPECT_TRUE (readNewInstanceLayoutSetting());

    // A second editor reads the same file.
    SettingsGeneralPanel second (parameters());
    // This panel is built straight from the parameters, without an editor, and has to take its
    // selection from the file.
    EXPECT_EQ (second.getGraphLayoutDropdown()->getSelectedText(), "Empty");

    choose (dropdown, 0);
    EXPECT_EQ (settingsValue ("new_instance_layout"), "0");
    EXPECT_FALSE (readNewInstanceLayoutSetting());
}

// Guards against the drop-down claiming a value that was never written because another
// instance held the file.
TEST_F (SettingsDrawer, AChoiceThatCannotBeWrittenShowsTheStoredValueAgain)
{
    auto& panel = openDrawer();
    auto* dropdown = panel.getGraphLayoutDropdown();
    // Stays held to the end of the test, so the write started by choose() meets a lock that is
    // already taken.
    InterProcessFileLock held (getGraphLayoutSettingsFile(), 0, 3600);
    ASSERT_TRUE (held.isHeld());

    choose (dropdown, 1);
    // No layout key was stored, so the stored value shown again is the default at index 0.
    EXPECT_EQ (dropdown->getSelectedIndex(), 0);
    EXPECT_FALSE (readNewInstanceLayoutSetting());
}

TEST_F (SettingsDrawer, SystemDropDownsFollowTheirParametersBothWays)
{
    // Pairs a parameter with the getter of its drop-down, so both go through the same steps. In
    // both, index 0 stands for the parameter at 0 and index 1 for the parameter at 1.
    struct Case
    {
        const char* id;
        RoundedDropDownContainer* (SettingsGeneralPanel::*dropdown)() const noexcept;
        const char* off;
        const char* on;
    };
    const Case cases[] = { { "bgAnimationPaused", &SettingsGeneralPanel::getAnimationDropdown, "PLAYING", "PAUSED" },
        { "buff_defense", &SettingsGeneralPanel::getBufferDefenseDropdown, "OFF", "ON" } };

    // Set before the drawer opens: the first check is about the selection it starts with, not
    // about a later update.
    for (const auto& c : cases)
        setParameter (c.id, 1.0f);
    auto& panel = openDrawer();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* dropdown = (panel.*c.dropdown)();
        ASSERT_NE (dropdown, nullptr);
        EXPECT_EQ (dropdown->getItemText (0), c.off);
        EXPECT_EQ (dropdown->getSelectedText(), c.on) << "opened with the parameter on";

        // The drop-down stands at index 1 here, so this is a real change and the handler runs.
        choose (dropdown, 0);
        EXPECT_FALSE (parameterOn (c.id));

        // The host automates it while the drawer is open.
        setParameter (c.id, 1.0f);
        EXPECT_TRUE (pumpUntil ([&]
            { return dropdown->getSelectedIndex() == 1; }));
    }
}

TEST_F (SettingsDrawer, ResetRaisesAnEngineResetAndLeavesParametersAlone)
{
    auto& panel = openDrawer();
    // Has to be listening before the click. The parameter goes to 1 and is back at 0 when the test
    // reads it, so the recorded values are the proof that the reset was raised.
    ValueRecorder forceReset (parameters().getParameter ("force_reset"));
    setParameter ("threshold", -6.0f);
    const auto thresholdBefore = normalised ("threshold");

    panel.getResetButton()->triggerClick();
    pump (20);
    ASSERT_FALSE (forceReset.values.empty());
    EXPECT_EQ (forceReset.values.front(), 1.0f);
    EXPECT_EQ (normalised ("force_reset"), 0.0f) << "the processor returns it";
    EXPECT_EQ (normalised ("threshold"), thresholdBefore) << "the card says parameters are kept";

    // Its texts describe that engine reset, not a return to factory settings.
    const auto description = panel.getResetCard().descriptionLabel.getText();
    EXPECT_TRUE (description.contains ("engine")) << description;
    EXPECT_FALSE (description.containsIgnoreCase ("factory")) << description;
    EXPECT_FALSE (panel.getResetButton()->getTooltip().containsIgnoreCase ("factory"));
}

TEST_F (SettingsDrawer, ResetDepthMenuTicksTheCurrentLevelAndSetsTheChosenOne)
{
    auto& panel = openDrawer();
    auto* level = parameters().getParameter ("reset_level");
    // Four levels spread over 0 to 1 lie 1/3 apart, so 2/3 is the third of them, MED.
    level->setValueNotifyingHost (2.0f / 3.0f);

    juce::StringArray texts, ticked;
    // The iterator walks the items of this menu object, so the menu is kept in a local that
    // outlives the loop.
    const auto resetMenu = panel.makeResetLevelMenu();
    for (juce::PopupMenu::MenuItemIterator it (resetMenu); it.next();)
    {
        texts.add (it.getItem().text);
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);
    }
    EXPECT_EQ (texts, juce::StringArray ({ "NONE", "MIN", "MED", "FULL" }));
    EXPECT_EQ (ticked, juce::StringArray ({ "MED" }));

    // JUCE popup menus report 0 when they are closed without a choice, so item ids start at 1 and
    // 0 must leave the level as it is.
    panel.applyResetLevelChoice (0);
    EXPECT_FLOAT_EQ (level->getValue(), 2.0f / 3.0f) << "dismissed";
    // The value is (id - 1) / 3, so id 2 gives 1/3. Id 3 comes after id 4, when the level stands
    // at 1, so reaching 2/3 takes a real write.
    const std::pair<int, float> choices[] = { { 1, 0.0f }, { 2, 1.0f / 3.0f }, { 4, 1.0f }, { 3, 2.0f / 3.0f } };
    for (const auto& [id, value] : choices)
    {
        panel.applyResetLevelChoice (id);
        EXPECT_NEAR (level->getValue(), value, 1.0e-6f) << id;
    }
}

// A real popup menu closes when another program takes the keyboard focus: run with the focus tests.
using SettingsDrawerFocus = SettingsDrawer;

// The alias keeps the fixture but gives the test another suite name, by which a test filter can
// pick it out.
TEST_F (SettingsDrawerFocus, ThePressOnTheArrowOpensTheMenuAndResetsNothing)
{
    auto& panel = openDrawer();
    ValueRecorder forceReset (parameters().getParameter ("force_reset"));
    Window window (*editor);
    auto* button = panel.getResetButton();
    const auto arrow = button->getToggleBounds().getCentre();
    // The click is given in the editor's coordinates, so the arrow's centre is converted from
    // those of the button.
    window.click (editor->getLocalPoint (button, arrow));
    pump (50);

    EXPECT_TRUE (forceReset.values.empty());
    // This call both closes the menus and reports whether one was open, so it serves as check and
    // clean-up in one.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "a menu was open";
    pump (20);

    // Every press opens it again: the arrow does not stay latched.
    window.click (editor->getLocalPoint (button, arrow));
    pump (50);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pump (20);
    EXPECT_TRUE (forceReset.values.empty());
}

TEST_F (SettingsDrawer, ExpandingACardPushesTheRowsBelowAndTheDivider)
{
    auto& panel = openDrawer();
    const auto dividerBefore = panel.getSystemDividerY();
    const auto animationYBefore = panel.getAnimationCard().getY();
    auto& card = panel.getVolumeSliderCard();

    // The point lies in the title row, left of the control, where a press toggles the card.
    card.mouseDown (mouseEventAt (card, { 60.0f, 20.0f }, { 60.0f, 20.0f }));
    // The text is measured at the card's width less 10 px on both sides. To its height come the 40
    // px row and 10 px below. A text measured at 37 would make the card 87 high and move what lies
    // below it by 87 - 40 = 47.
    const auto grown = card.descriptionLabel.getHeightForWidth (card.getWidth() - 20) + 50;
    EXPECT_EQ (card.getHeight(), grown);
    EXPECT_EQ (panel.getSystemDividerY(), dividerBefore + grown - 40);
    EXPECT_EQ (panel.getAnimationCard().getY(), animationYBefore + grown - 40);
    EXPECT_GE (panel.getRowsContent().getHeight(), panel.getResetCard().getBottom());

    // Too small for the panel's margins: widths have to stop at 0 and not turn negative.
    panel.setSize (20, 10);
    EXPECT_EQ (panel.getViewport().getWidth(), 0);
    EXPECT_EQ (card.getWidth(), 0);
}

TEST_F (SettingsDrawer, GermanRelabelsEveryRowAndKeepsTheSelections)
{
    setParameter ("bgAnimationPaused", 1.0f);
    auto& panel = openDrawer();
    // The index is a position in the language list and selects "de". The switch may take effect
    // with a later message, so the test first waits for the language and then pumps again for the
    // labels.
    setCurrentLanguageIndex (parameters(), 4);
    ASSERT_TRUE (pumpUntil ([]
        { return LocaleManager::getInstance().getCurrentLanguage() == "de"; }));
    pump (20);

    // Texts with umlauts go through fromUTF8() because JUCE's plain char constructor expects
    // ASCII.
    EXPECT_EQ (panel.getPreferencesLabel().getText(), juce::String::fromUTF8 ("PRÄFERENZEN"));
    EXPECT_EQ (panel.getVolumeSliderCard().titleLabel.getText(), juce::String::fromUTF8 ("LAUTSTÄRKEREGLER IMMER ANZEIGEN"));
    EXPECT_EQ (panel.getBufferDefenseCard().titleLabel.getText(), "PUFFER SCHUTZ");
    EXPECT_EQ (panel.getAnimationDropdown()->getItemText (0), "WIEDERGABE");
    EXPECT_EQ (panel.getAnimationDropdown()->getSelectedText(), "PAUSIERT");
    EXPECT_EQ (panel.getVolumeSliderDropdown()->getSelectedText(), "Aus");
    EXPECT_EQ (panel.getGraphLayoutDropdown()->getItemText (1), "Leer");
    EXPECT_EQ (panel.getResetButton()->getButtonText(), juce::String::fromUTF8 ("ZURÜCKSETZEN"));
    // Relabelling changes item texts under a live selection; had that sent a change notification,
    // the parameter could have been overwritten.
    EXPECT_TRUE (parameterOn ("bgAnimationPaused")) << "relabelling wrote nothing";

    juce::StringArray menu;
    const auto resetMenu = panel.makeResetLevelMenu();
    for (juce::PopupMenu::MenuItemIterator it (resetMenu); it.next();)
        menu.add (it.getItem().text);
    EXPECT_EQ (menu, juce::StringArray ({ "KEIN", "MIN", "MITTEL", "VOLL" }));
}

TEST_F (SettingsDrawer, ScreenshotsInTwoThemes)
{
    auto& panel = openDrawer();
    // Expands one card so that the pictures also show an open description.
    panel.getGraphLayoutCard().mouseDown (mouseEventAt (panel.getGraphLayoutCard(), { 60.0f, 20.0f }, { 60.0f, 20.0f }));
    auto* host = full().getSettingsGeneralHost();
    ASSERT_NE (host, nullptr);
    const auto standard = snapshot (*editor);
    WidgetTest::savePng (standard, "settings-drawer-default", "settings");

    Theme::applyThemeSeeds (state(), Theme::makeFactoryThemeSeeds (WidgetTest::brightFactoryTheme), nullptr);
    pump (50);
    const auto bright = snapshot (*editor);
    WidgetTest::savePng (bright, "settings-drawer-bright", "settings");
    EXPECT_FALSE (sameImage (standard, bright));
    // The title is painted in the theme's primary text colour.
    EXPECT_EQ (panel.getTitleLabel().findColour (juce::Label::textColourId), Theme::Colours::textPrimary.get());
}

TEST_F (SettingsDrawer, MigrationsRowCountsItemsWaitingForTheUserAndOpensTheDialog)
{
    auto& panel = openDrawer();
    const auto resetY = panel.getResetCard().getY();
    ASSERT_FALSE (panel.isMigrationsRowVisible());

    auto& registry = processor->getMigrations();
    // Builds a migration whose run does nothing. The count is captured by value because the
    // callback is called long after this lambda has returned.
    const auto definition = [] (const char* id, Migration::Trigger trigger, int count)
    {
        Migration::Definition d;
        d.id = id;
        d.trigger = trigger;
        d.countPending = [count]
        { return count; };
        d.run = [] (Migration::Progress&)
        { return Migration::Result {}; };
        return d;
    };
    // Manual 3 and silent 5: the text has to say 3, so a sum of 8 or the silent count would both
    // fail.
    registry.add (definition ("2026-01-01.drawer-test.manual.v1", Migration::Trigger::manual, 3));
    registry.add (definition ("2026-01-01.drawer-test.silent.v1", Migration::Trigger::automaticSilent, 5));
    registry.refresh();
    pump (20);

    ASSERT_TRUE (panel.isMigrationsRowVisible());
    auto& card = panel.getMigrationsCard();
    EXPECT_TRUE (card.isVisible());
    EXPECT_GE (card.getY(), panel.getResetCard().getBottom());
    EXPECT_EQ (panel.getResetCard().getY(), resetY) << "the rows above keep their places";
    const auto expected = LocaleManager::getInstance().getText ("migration_settings_description").replace ("{count}", "3");
    // If the translation lacked its {count} placeholder, replace() would change nothing and the
    // comparison below would hold without any number being shown.
    EXPECT_TRUE (expected.contains ("3"));
    EXPECT_EQ (card.descriptionLabel.getText(), expected) << "silent items are not counted";

    panel.getMigrationsButton()->triggerClick();
    pump (20);
    auto* dialog = panel.getMigrationDialog();
    ASSERT_NE (dialog, nullptr);
    // The dialog sits in the top-level component, so it is not confined to the drawer.
    EXPECT_EQ (dialog->getParentComponent(), panel.getTopLevelComponent());
    EXPECT_TRUE (dialog->isVisible());
}

// Guards against the close a migration dialog posts deleting the dialog opened again before the
// post ran (a quick second click on the row under the dialog's CLOSE).
TEST_F (SettingsDrawer, AClosedMigrationDialogDoesNotTakeTheReopenedOneAlong)
{
    auto& panel = openDrawer();
    Migration::Definition d;
    d.id = "2026-01-01.drawer-test.reopen.v1";
    d.trigger = Migration::Trigger::manual;
    d.countPending = []
    { return 2; };
    d.run = [] (Migration::Progress&)
    { return Migration::Result {}; };
    processor->getMigrations().add (d);
    processor->getMigrations().refresh();
    pump (20);
    ASSERT_TRUE (panel.isMigrationsRowVisible());

    auto* row = panel.getMigrationsButton();
    // Calls the handler directly: triggerClick() would go through the message loop, and the posted
    // close could then run between the clicks.
    row->onClick();
    // A SafePointer turns null when its component is deleted, so both dialogs can be checked
    // afterwards without touching freed memory.
    juce::Component::SafePointer<MigrationDialog> first (panel.getMigrationDialog());
    ASSERT_NE (first, nullptr);

    // Both clicks are handled before the message the first dialog's CLOSE posts.
    first->getCloseButton().onClick();
    row->onClick();
    juce::Component::SafePointer<MigrationDialog> second (panel.getMigrationDialog());
    ASSERT_NE (second, nullptr);
    // Runs the close that the first dialog posted, now that the second one is already open.
    pump (50);

    EXPECT_EQ (first, nullptr);
    ASSERT_NE (second, nullptr) << "the reopened dialog was deleted by the earlier close";
    EXPECT_EQ (panel.getMigrationDialog(), second.getComponent());
    EXPECT_TRUE (second->isVisible());
    EXPECT_EQ (second->getParentComponent(), panel.getTopLevelComponent());

    // The reopened dialog still has to close in the normal way, again through a posted message.
    second->getCloseButton().onClick();
    ASSERT_TRUE (pumpUntil ([&panel]
        { return panel.getMigrationDialog() == nullptr; }));
}
