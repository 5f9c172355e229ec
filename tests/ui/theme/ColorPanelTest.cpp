#include "ui/theme/ColorPanel.h"
#include "platform/CommonDataRoot.h"
#include "support/BareProcessor.h"
#include "support/TempFolder.h"
#include "ui/foundation/widgets/CustomErrorDialog.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/RoundedDropDownContainer.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/theme/ThemeFile.h"
#include "ui/theme/ThemeManager.h"
#include "ui/theme/ThemeSeedStore.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::StringArray styleChoices()
{
    juce::StringArray names;
    for (int i = 0; i < 27; ++i)
        names.add ("Style " + juce::String (i));
    return names;
}

/** A panel over a temporary data folder, with the background parameter its chooser binds. */
class ColorPanelTest : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetTest::WidgetFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    }

    void TearDown() override
    {
        panel.reset();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        WidgetTest::pump (10);
        WidgetTest::WidgetFixture::TearDown();
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID ("backgroundStyle", 0), "Background Style", styleChoices(), 0));
        return l;
    }

    ColorPanel& open()
    {
        panel = std::make_unique<ColorPanel> (state);
        panel->setSize (480, 896);
        return *panel;
    }

    static juce::File themeFile() { return Theme::getColorThemeFile(); }

    static juce::var readFile()
    {
        return juce::JSON::parse (themeFile().loadFileAsString());
    }

    static void writeFile (const juce::String& text)
    {
        themeFile().getParentDirectory().createDirectory();
        themeFile().replaceWithText (text);
    }

    float choice() { return state.getRawParameterValue ("backgroundStyle")->load(); }

    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    BareProcessor processor;
    juce::AudioProcessorValueTreeState state { processor, nullptr, "Parameters", layout() };
    std::unique_ptr<ColorPanel> panel;
};

using ColorPanelMenuFocus = ColorPanelTest;

Theme::ThemeSeeds seedsWithAccent (juce::uint32 argb)
{
    Theme::ThemeSeeds s;
    s.accentPrimary = juce::Colour (argb);
    return s;
}

// Counts how often the panel tint seed reaches the state: once per apply of the theme.
struct PanelTintApplyCounter : juce::ValueTree::Listener
{
    explicit PanelTintApplyCounter (int& c)
        : count (c) {}
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override
    {
        if (id.toString() == "theme_seed_panel_tint")
            ++count;
    }
    int& count;
};

} // namespace

// The hex entry takes six or eight digits with or without "#", shows them as #RRGGBB and
// drops an alpha pair; anything else brings the previous text back and changes nothing.
TEST_F (ColorPanelTest, HexEntryAcceptsSixOrEightDigits)
{
    auto& p = open();
    auto& row = p.getColourRow (2);

    struct Case
    {
        const char* typed;
        bool accepted;
        const char* shown;
    };
    const Case cases[] = { { "#12AB34", true, "#12AB34" }, { "12ab34", true, "#12AB34" }, { "#A1B2C3FF", true, "#A1B2C3" }, { "#1A3", false, "#A1B2C3" },
        { "12AB3", false, "#A1B2C3" }, { "", false, "#A1B2C3" }, { " 0a0b0c ", true, "#0A0B0C" } };

    for (const auto& c : cases)
    {
        const auto historyBefore = p.getUndoHistory().size();
        const auto seedBefore = p.getWorkingSeeds().accentPrimary;
        row.hexEntry.setText (c.typed, juce::dontSendNotification);
        row.commitHexText();

        SCOPED_TRACE (c.typed);
        EXPECT_EQ (row.hexEntry.getText(), juce::String (c.shown));
        juce::Colour expected;
        ASSERT_TRUE (Theme::parseHexColour (c.shown, expected));
        EXPECT_EQ (p.getWorkingSeeds().accentPrimary, expected);
        EXPECT_EQ (Theme::ThemeManager::getInstance().getSeeds().accentPrimary, expected);
        if (c.accepted && seedBefore != expected)
            EXPECT_EQ (p.getUndoHistory().size(), historyBefore + 1);
        if (! c.accepted)
            EXPECT_EQ (p.getUndoHistory().size(), historyBefore);
    }

    // The entry is the colour itself, with black text over a light colour.
    row.setColour (juce::Colour (0xffeeeeee), false);
    EXPECT_EQ (row.hexEntry.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xffeeeeee));
    EXPECT_EQ (row.hexEntry.findColour (juce::TextEditor::textColourId), juce::Colour (0xff000000));
    row.setColour (juce::Colour (0xff202020), false);
    EXPECT_EQ (row.hexEntry.findColour (juce::TextEditor::textColourId), juce::Colour (0xffffffff));
}

// Amounts show as whole percentages: the bipolar rows with a "+" before positive values.
TEST_F (ColorPanelTest, PastelRowsShowSignedPercentages)
{
    auto& p = open();
    struct Case
    {
        float amount;
        const char* bipolar;
        const char* pastel;
    };
    for (const auto& c : { Case { -0.4f, "-40%", "0%" }, Case { 0.0f, "0%", "0%" }, Case { 0.25f, "+25%", "25%" }, Case { 1.0f, "+100%", "100%" } })
    {
        p.getBackingPastelRow (0).setAmount (c.amount);
        p.getPastelRow().setAmount (c.amount);
        EXPECT_EQ (p.getBackingPastelRow (0).valueLabel.getText(), juce::String (c.bipolar));
        EXPECT_EQ (p.getPastelRow().valueLabel.getText(), juce::String (c.pastel));
    }

    // Moving a slider is an edit of its seed.
    p.getBackingPastelRow (1).slider.setValue (-40.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (p.getWorkingSeeds().sunlightStackedPastel, -0.4f);
    EXPECT_FLOAT_EQ (Theme::ThemeManager::getInstance().getSeeds().sunlightStackedPastel, -0.4f);
    EXPECT_EQ (p.getBackingPastelRow (1).valueLabel.getText(), "-40%");
    EXPECT_FLOAT_EQ ((float) state.state.getProperty ("theme_seed_sunlight_stacked_pastel"), -0.4f);
}

// After 33 distinct edits the history holds the last 32 previous themes; Undo walks back one
// at a time, adds nothing, and is disabled once the history is empty.
TEST_F (ColorPanelTest, UndoKeepsTheLast32Steps)
{
    auto& p = open();
    EXPECT_FALSE (p.getUndoButton().isEnabled());

    std::vector<juce::Colour> shown { p.getWorkingSeeds().accentPrimary };
    for (int i = 1; i <= 33; ++i)
    {
        const juce::Colour c ((juce::uint8) (4 * i), 0x40, 0x80);
        p.getColourRow (2).setColour (c, true);
        shown.push_back (c);
    }
    ASSERT_EQ ((int) p.getUndoHistory().size(), ColorPanel::maxUndoSteps);
    EXPECT_TRUE (p.getUndoButton().isEnabled());

    // The same colour again: no step.
    p.getColourRow (2).setColour (shown.back(), true);
    EXPECT_EQ ((int) p.getUndoHistory().size(), ColorPanel::maxUndoSteps);

    for (int step = 1; step <= 32; ++step)
    {
        p.undo();
        EXPECT_EQ (p.getWorkingSeeds().accentPrimary, shown[shown.size() - 1 - (size_t) step]) << step;
        EXPECT_EQ (Theme::ThemeManager::getInstance().getSeeds().accentPrimary, p.getWorkingSeeds().accentPrimary);
        EXPECT_EQ (p.getColourRow (2).getColour(), p.getWorkingSeeds().accentPrimary);
    }
    EXPECT_TRUE (p.getUndoHistory().empty());
    EXPECT_FALSE (p.getUndoButton().isEnabled());
    EXPECT_EQ (p.getWorkingSeeds().accentPrimary, shown[1]) << "the oldest state beyond 32 steps is gone";
    p.undo();
    EXPECT_EQ (p.getWorkingSeeds().accentPrimary, shown[1]);
}

// Factory palette n applies the factory seeds of n - 1 to the theme and every row; choosing
// the palette already shown adds no undo step but re-applies and restarts the save countdown.
TEST_F (ColorPanelTest, FactoryPalettesApplyAndUndo)
{
    auto& p = open();
    for (const auto n : { 3, 10, 1 })
    {
        p.getFactoryButton (n - 1).triggerClick();
        WidgetTest::pump (1);
        const auto expected = Theme::makeFactoryThemeSeeds (n - 1);
        EXPECT_TRUE (p.getWorkingSeeds().equals (expected)) << n;
        EXPECT_TRUE (Theme::ThemeManager::getInstance().getSeeds().equals (expected)) << n;
        EXPECT_EQ (p.getColourRow (0).getColour(), expected.backgroundBase.withAlpha ((juce::uint8) 255));
        EXPECT_EQ (p.getPanelBackingRow().getState(), expected.sunlightPanelBacking);
        EXPECT_TRUE (p.isSavePending());
    }

    const auto steps = p.getUndoHistory().size();
    p.applyFactoryPreset (0);
    EXPECT_EQ (p.getUndoHistory().size(), steps);
    EXPECT_TRUE (p.isSavePending());

    // The save runs once, 400 ms after the last edit.
    const auto end = juce::Time::getMillisecondCounter() + 3000;
    while (p.isSavePending() && juce::Time::getMillisecondCounter() < end)
        WidgetTest::pump (20);
    EXPECT_TRUE (themeFile().existsAsFile());
    EXPECT_EQ (readFile().getProperty ("current", {}).getProperty ("backgroundBase", {}).toString(), Theme::colourToHexString (Theme::makeFactoryThemeSeeds (0).backgroundBase));
}

// The slot menu offers Load, Save (overwrite) and Clear for a used slot, only Save for an
// empty one; saving and clearing write the file at once, loading is one undo step.
TEST_F (ColorPanelTest, UserSlotMenuSavesLoadsAndClears)
{
    auto& p = open();
    const auto menuTexts = [&] (int slot)
    {
        juce::StringArray texts;
        const auto menu = p.getUserSlotMenu (slot);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().isSeparator ? "---" : juce::String (it.getItem().itemID) + " " + it.getItem().text);
        return texts;
    };

    EXPECT_EQ (menuTexts (1), juce::StringArray ("2 Save current to User 2"));
    EXPECT_EQ (p.getUserSlotButton (1).getButtonText(), "U2");

    p.applyFactoryPreset (4);
    p.handleUserSlotMenuResult (1, 2);
    EXPECT_EQ (p.getUserSlotButton (1).getButtonText(), "U2*");
    EXPECT_EQ (menuTexts (1), juce::StringArray ({ "1 Load User 2", "2 Save current to User 2 (overwrite)", "---", "3 Clear User 2" }));
    auto slots = readFile().getProperty ("userSlots", {});
    ASSERT_EQ (slots.size(), 4);
    EXPECT_TRUE (slots[0].isVoid());
    EXPECT_EQ (slots[1].getProperty ("accentPrimary", {}).toString(), Theme::colourToHexString (Theme::makeFactoryThemeSeeds (4).accentPrimary));

    p.applyFactoryPreset (0);
    const auto steps = p.getUndoHistory().size();
    p.handleUserSlotMenuResult (1, 1);
    EXPECT_TRUE (p.getWorkingSeeds().equals (Theme::makeFactoryThemeSeeds (4)));
    EXPECT_EQ (p.getUndoHistory().size(), steps + 1);

    p.handleUserSlotMenuResult (1, 3);
    EXPECT_EQ (p.getUserSlotButton (1).getButtonText(), "U2");
    EXPECT_TRUE (readFile().getProperty ("userSlots", {})[1].isVoid());

    // A load chosen for a slot cleared meanwhile does nothing.
    const auto shown = p.getWorkingSeeds();
    p.handleUserSlotMenuResult (1, 1);
    EXPECT_TRUE (p.getWorkingSeeds().equals (shown));
}

// The menu itself opens below the slot button in the panel's own look and runs its choice.
TEST_F (ColorPanelMenuFocus, SlotButtonOpensItsMenu)
{
    auto& p = open();
    // Small enough for the test window's part of the screen, scrolled down to the slots.
    p.setSize (480, 440);
    p.getViewport().setViewPosition (0, p.getContent().getHeight() - 440);
    WidgetTest::Window window (p);
    ASSERT_TRUE (window.giveFocusTo (p));
    p.getUserSlotButton (2).triggerClick();
    juce::Component* menu = nullptr;
    for (int i = 0; i < 100 && menu == nullptr; ++i)
    {
        WidgetTest::pump (10);
        if (auto* host = p.getTopLevelComponent())
            for (auto* child : host->getChildren())
                if (child != &p && child->isVisible())
                    menu = child;
    }
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (&menu->getLookAndFeel(), &p.getUserSlotMenuLookAndFeel());
    const auto button = p.getTopLevelComponent()->getLocalArea (&p.getUserSlotButton (2), p.getUserSlotButton (2).getLocalBounds());
    // Aimed at the strip under the button (the framework moves it where there is room).
    EXPECT_TRUE (menu->getX() <= button.getRight() && menu->getRight() >= button.getX()) << menu->getBounds().toString() << " " << button.toString();
    EXPECT_GE (menu->getWidth(), 170);

    // Guards against the menu being opaque while its background is a rounded rectangle: the
    // pixels outside its corners were left to the framework, which fills an opaque menu white.
    // Over an empty window, the menu's corners stay empty (black).
    EXPECT_FALSE (menu->isOpaque());
    auto& top = *p.getTopLevelComponent();
    ASSERT_EQ (menu->getParentComponent(), &top);
    const auto snapshotOfTop = [&top]
    { return top.createComponentSnapshot (top.getLocalBounds(), true, 1.0f); };
    WidgetTest::savePng (snapshotOfTop(), "color-panel-slot-menu", "theme");
    p.setVisible (false);
    const auto overNothing = snapshotOfTop();
    p.setVisible (true);
    const auto m = menu->getBounds();
    for (const auto corner : { m.getTopLeft(), m.getTopRight().translated (-1, 0), m.getBottomLeft().translated (0, -1), m.getBottomRight() - juce::Point<int> (1, 1) })
    {
        const auto c = overNothing.getPixelAt (corner.x, corner.y);
        EXPECT_LT (juce::jmax (c.getRed(), c.getGreen(), c.getBlue()), 48) << corner.toString() << " " << c.toString();
    }

    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    WidgetTest::pump (50);
    EXPECT_EQ (p.getUserSlotButton (2).getButtonText(), "U3") << "dismissing chose nothing";
    EXPECT_FALSE (themeFile().existsAsFile());
}

// The file keeps "version", "current" and "userSlots"; a save merges with the file as it is
// then, so a slot another editor saved is kept. Guards against a panel writing back all four
// slots as it read them and wiping the other editor's slot.
TEST_F (ColorPanelTest, SavingKeepsAnotherEditorsSlot)
{
    writeFile (R"({ "version": 2, "userSlots": [ { "accentPrimary": "#112233" }, null ], "other": 7 })");
    auto& first = open();
    EXPECT_EQ (first.getUserSlotButton (0).getButtonText(), "U1*");
    EXPECT_EQ (first.getUserSlotButton (1).getButtonText(), "U2");

    ColorPanel second (state);
    first.applyFactoryPreset (6);
    WidgetTest::pump (10); // the theme manager tells the second panel
    first.handleUserSlotMenuResult (2, 2); // the first editor saves slot 3
    second.handleUserSlotMenuResult (3, 2); // the second, which never saw it, saves slot 4

    const auto content = readFile();
    EXPECT_EQ ((int) content.getProperty ("version", {}), 2);
    EXPECT_EQ ((int) content.getProperty ("other", {}), 7);
    const auto slots = content.getProperty ("userSlots", {});
    ASSERT_EQ (slots.size(), 4);
    EXPECT_EQ (slots[0].getProperty ("accentPrimary", {}).toString(), "#112233");
    EXPECT_TRUE (slots[1].isVoid());
    EXPECT_EQ (slots[2].getProperty ("accentPrimary", {}).toString(), Theme::colourToHexString (Theme::makeFactoryThemeSeeds (6).accentPrimary));
    EXPECT_TRUE (slots[3].isObject());
    EXPECT_EQ (second.getUserSlotButton (2).getButtonText(), "U3*") << "the second panel shows what it merged";

    Theme::ThemeSeeds current;
    ASSERT_TRUE (Theme::seedsFromVar (content.getProperty ("current", {}), current));
    EXPECT_TRUE (current.equals (Theme::makeFactoryThemeSeeds (6)));
}

// A slot array of six entries reads four; null and bad entries leave slots empty.
TEST_F (ColorPanelTest, SlotsReadFromTheFile)
{
    writeFile (R"({ "userSlots": [ { "panelTint": "#445566" }, null, 5, {}, {}, {} ] })");
    auto& p = open();
    const juce::StringArray expected { "U1*", "U2", "U3", "U4*" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (p.getUserSlotButton (i).getButtonText(), expected[i]);
    EXPECT_EQ (p.getUserSlots()[0].seeds.panelTint, juce::Colour (0xff445566));

    p.saveThemeFile();
    EXPECT_EQ (readFile().getProperty ("userSlots", {}).size(), 4);
}

// A damaged theme file is set aside before the save, and the error dialog says where; a
// write that fails is reported the same way, never dropped.
TEST_F (ColorPanelTest, DamagedOrUnwritableThemeFileIsReported)
{
    juce::Component editorStandIn;
    editorStandIn.setSize (900, 700);
    writeFile ("{ \"userSlots\": [ {\"accentPrimary\": ");
    auto& p = open();
    editorStandIn.addAndMakeVisible (p);

    p.applyFactoryPreset (2);
    p.saveThemeFile();
    auto* dialog = p.getErrorDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getParentComponent(), &editorStandIn);
    const auto copies = themeFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "color_theme.json.*.damaged");
    ASSERT_EQ (copies.size(), 1);
    EXPECT_TRUE (dialog->getMessageText().contains (copies[0].getFullPathName())) << dialog->getMessageText();
    EXPECT_EQ (copies[0].loadFileAsString(), "{ \"userSlots\": [ {\"accentPrimary\": ");
    EXPECT_TRUE (readFile().isObject());

    // Now the file's place is taken by a folder: the write fails and says so.
    themeFile().deleteFile();
    ASSERT_TRUE (themeFile().createDirectory().wasOk());
    ASSERT_TRUE (themeFile().getChildFile ("keep.txt").replaceWithText ("keep"));
    p.applyFactoryPreset (3);
    p.saveThemeFile();
    ASSERT_NE (p.getErrorDialog(), nullptr);
    EXPECT_NE (p.getErrorDialog(), dialog);
    EXPECT_EQ (p.getErrorDialog()->getTitleText(), "Theme not saved");
    editorStandIn.removeAllChildren();
}

// Destroying the panel while a save is pending writes the file at once.
TEST_F (ColorPanelTest, DestructionWritesAPendingSave)
{
    auto& p = open();
    p.applyFactoryPreset (8);
    EXPECT_TRUE (p.isSavePending());
    EXPECT_FALSE (themeFile().existsAsFile());
    panel.reset();
    ASSERT_TRUE (themeFile().existsAsFile());
    Theme::ThemeSeeds written;
    ASSERT_TRUE (Theme::seedsFromVar (readFile().getProperty ("current", {}), written));
    EXPECT_TRUE (written.equals (Theme::makeFactoryThemeSeeds (8)));
}

// The chooser shows and sets "backgroundStyle"; a language change renames its items and keeps
// the choice without touching the parameter.
TEST_F (ColorPanelTest, ChooserFollowsTheParameterAcrossALanguageChange)
{
    state.getParameter ("backgroundStyle")->setValueNotifyingHost (state.getParameter ("backgroundStyle")->convertTo0to1 (9.0f));
    auto& p = open();
    auto& chooser = p.getBackgroundStyleChooser();
    EXPECT_EQ (chooser.getSelectedIndex(), 9);
    EXPECT_EQ (chooser.getItemText (26), "Vira Hearing Pulse");

    chooser.getComboBox().setSelectedItemIndex (17, juce::sendNotificationSync);
    EXPECT_EQ (choice(), 17.0f);

    int changes = 0;
    struct Counter : juce::AudioProcessorValueTreeState::Listener
    {
        explicit Counter (int& c)
            : count (c) {}
        void parameterChanged (const juce::String&, float) override { ++count; }
        int& count;
    } counter (changes);
    state.addParameterListener ("backgroundStyle", &counter);

    LocaleManager::getInstance().loadEmbeddedLanguage ("de");
    WidgetTest::pump (10);
    EXPECT_EQ (chooser.getSelectedIndex(), 17);
    EXPECT_EQ (chooser.getItemText (0), LocaleManager::getInstance().getText ("colorpanel_background_style_orbs"));
    EXPECT_EQ (choice(), 17.0f);
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (p.getTitleLabel().getText(), LocaleManager::getInstance().getText ("colorpanel_title"));

    // Still bound: the host moves it, the chooser follows.
    state.getParameter ("backgroundStyle")->setValueNotifyingHost (state.getParameter ("backgroundStyle")->convertTo0to1 (3.0f));
    WidgetTest::pump (50);
    EXPECT_EQ (chooser.getSelectedIndex(), 3);
    state.removeParameterListener ("backgroundStyle", &counter);
}

// A picker drag applies the theme at most once a frame and is one undo step; a change after
// the mouse is up starts a new step. Guards against a drag applying the whole theme and
// pushing an undo step for every change message.
TEST_F (ColorPanelTest, APickerDragIsOneUndoStep)
{
    auto& p = open();
    p.showPickerForRow (p.getColourRow (1));
    auto* picker = p.getPicker();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->getBounds(), juce::Rectangle<int> (100, 273, 280, 350));

    bool held = true;
    picker->isMouseHeld = [&held]
    { return held; };

    int applied = 0;
    juce::ValueTree tree = state.state;
    PanelTintApplyCounter counter (applied);
    tree.addListener (&counter);

    // Twenty drag moves, two per frame.
    for (int i = 0; i < 20; ++i)
    {
        picker->selector.setCurrentColour (juce::Colour ((juce::uint8) (40 + 8 * i), 0x30, 0x90));
        WidgetTest::pump (i % 2 == 0 ? 0 : ColorPanel::ColourPickerCallout::frameIntervalMs / 2);
    }
    WidgetTest::pump (60);
    EXPECT_EQ (p.getUndoHistory().size(), 1u);
    EXPECT_LT (applied, 20);
    EXPECT_EQ (p.getWorkingSeeds().panelTint, juce::Colour ((juce::uint8) (40 + 8 * 19), 0x30, 0x90)) << "the last position wins";

    held = false;
    WidgetTest::pump (60);
    picker->selector.setCurrentColour (juce::Colour (0xff102030));
    WidgetTest::pump (60);
    EXPECT_EQ (p.getUndoHistory().size(), 2u);

    // Another row's picker replaces this one; closing leaves none.
    p.showPickerForRow (p.getColourRow (3));
    EXPECT_NE (p.getPicker(), nullptr);
    p.getPicker()->closeButton.triggerClick();
    WidgetTest::pump (1);
    EXPECT_EQ (p.getPicker(), nullptr);
    tree.removeListener (&counter);
}

// Guards against closing the picker within a frame of the last change dropping that change:
// the waiting colour is applied once as the picker goes (by its "X", by another row's picker,
// or with the panel), within the drag's undo step, and saved with the panel.
TEST_F (ColorPanelTest, ClosingThePickerKeepsTheLastChange)
{
    enum class Close
    {
        xButton,
        otherRow,
        panelDestroyed
    };
    for (const auto how : { Close::xButton, Close::otherRow, Close::panelDestroyed })
    {
        SCOPED_TRACE ((int) how);
        Theme::ThemeManager::getInstance().setSeeds (Theme::makeFactoryThemeSeeds (0));
        auto& p = open();
        p.showPickerForRow (p.getColourRow (1));
        auto* picker = p.getPicker();
        ASSERT_NE (picker, nullptr);
        picker->isMouseHeld = []
        { return true; };

        int applied = 0;
        juce::ValueTree tree = state.state;
        PanelTintApplyCounter counter (applied);
        tree.addListener (&counter);

        // Two moves within one frame (the selector's change messages, delivered at once): the
        // first is applied, the second waits for the frame.
        const juce::Colour first (0xff203040), last (0xff506070);
        for (const auto colour : { first, last })
        {
            picker->selector.setCurrentColour (colour, juce::dontSendNotification);
            picker->changeListenerCallback (&picker->selector);
        }
        ASSERT_EQ (applied, 1);

        if (how == Close::xButton)
            picker->closeButton.onClick();
        else if (how == Close::otherRow)
            p.showPickerForRow (p.getColourRow (3));
        else
            panel.reset();

        EXPECT_EQ (applied, 2) << "applied once more as the picker went";
        EXPECT_EQ (Theme::ThemeManager::getInstance().getSeeds().panelTint, last);
        if (how == Close::panelDestroyed)
        {
            EXPECT_EQ (readFile()["current"]["panelTint"].toString(), "#506070") << "saved with the panel";
        }
        else
        {
            EXPECT_EQ (p.getWorkingSeeds().panelTint, last);
            EXPECT_EQ (p.getColourRow (1).getColour(), last);
            EXPECT_EQ (p.getUndoHistory().size(), 1u) << "one step for the drag";
        }

        WidgetTest::pump (60);
        EXPECT_EQ (applied, 2) << "nothing applied after the picker closed";
        tree.removeListener (&counter);
        panel.reset();
    }
}

// Normal layout at 900 px shows no scroll bar and stays at the top; compact always scrolls over
// at least 820 px; Save shows only in the compact layout; cards show only in the drawer.
TEST_F (ColorPanelTest, LayoutNormalAndCompact)
{
    auto& p = open();
    p.setSize (480, 900);
    EXPECT_FALSE (p.getViewport().isVerticalScrollBarShown());
    EXPECT_EQ (p.getViewport().getViewPositionY(), 0);
    EXPECT_FALSE (p.getSaveButton().isVisible());
    EXPECT_EQ (p.getCloseButton().getBounds(), juce::Rectangle<int> (480 - 16 - 30, 16, 30, 30));
    EXPECT_EQ (p.getFactoryButton (0).getWidth(), 34);

    p.setCompactLayout (true);
    EXPECT_TRUE (p.getViewport().isVerticalScrollBarShown());
    EXPECT_GE (p.getContent().getHeight(), 820);
    EXPECT_TRUE (p.getSaveButton().isVisible());
    EXPECT_EQ (p.getFactoryButton (0).getWidth(), 32);

    // Rows and circles in their places: row 1 of the presets holds factory 1 to 7, row 2 the
    // rest and the user slots, seven circles 6 px apart.
    const auto first = p.getFactoryButton (0).getBounds();
    EXPECT_EQ (p.getFactoryButton (6).getX(), first.getX() + 6 * 38);
    EXPECT_EQ (p.getFactoryButton (7).getY(), first.getY() + 32 + 6);
    EXPECT_EQ (p.getUserSlotButton (3).getX(), first.getX() + 6 * 38);
}

// Painted out of the drawer, the panel has its own frame and the rows their own faint cards;
// in the drawer the cards take over and the rows paint nothing.
TEST_F (ColorPanelTest, FrameAndRowPaint)
{
    auto& p = open();
    const auto plain = WidgetTest::snapshot (p);
    WidgetTest::savePng (plain, "color-panel-own-frame", "theme");
    // A row's corner area (no child there) over the panel's black: the row fill shows.
    auto& row = p.getColourRow (0);
    const auto at = row.getBoundsInParent().getPosition() + p.getContent().getPosition() + juce::Point<int> (4, row.getHeight() / 2);
    EXPECT_GT (plain.getPixelAt (at.x, at.y).getBrightness(), 0.02f);

    p.hostedInDrawer = true;
    p.resized();
    const auto hosted = WidgetTest::snapshot (p);
    WidgetTest::savePng (hosted, "color-panel-hosted", "theme");
    EXPECT_FALSE (WidgetTest::sameImage (plain, hosted));
}
