/*
 * Runs the top and bottom bars inside a whole editor and checks what the user gets: where the menu
 * popup lies, which drawer each entry toggles, the life of the manual window, the captions per
 * language, and that both bars draw. Tests using the editor open it first, as a plug-in or
 * stand-alone, and then reach the bars through it. Clicks go through a Window around the editor,
 * with component positions converted to editor coordinates. Slides, language changes and deferred
 * closing need the message loop, so the tests pump or finish them before reading such a result.
 * The interface language lives in a singleton and is put back to English after each test.
 */
#include "ui/editor/EditorTestSupport.h"

#include "ui/bars/BottomBarPanel.h"
#include "ui/bars/TopBarPanel.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/widgets/UpperCaseText.h"
#include "ui/navigation/LibraryPanel.h"
#include "ui/theme/ThemeApplication.h"
#include "ui/theme/ThemeSeedStore.h"

#include <set>

using namespace EditorTest;
using WidgetTest::Window;

namespace
{
// The accessors walk from the full editor down to the popup on each call, so they need an open
// editor and must not be used once it has been reset. Asking again each time also keeps a test
// that opens a second editor from holding references into the first.
class BarsInEditor : public EditorFixture
{
protected:
    // LocaleManager outlives the fixture, so a language left set here would reach the next test.
    // The reset comes before the base teardown because it still needs the parameters.
    void TearDown() override
    {
        setCurrentLanguageIndex (parameters(), 0);
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        EditorFixture::TearDown();
    }

    BottomBarPanel& bottom() { return *full().getBottomBar(); }
    BottomMenuComponent& menu() { return bottom().getBottomMenu(); }
    BottomMenuPopup& popup() { return menu().getPopup(); }

    /** The popup's bounds in the full editor. */
    juce::Rectangle<int> popupBounds() { return full().getLocalArea (popup().getParentComponent(), popup().getBounds()); }
};

// The menu popup, the dialogs and the manual window take the keyboard focus when they open:
// these tests run on a display of their own (suites ending in "Focus").
using BarsInEditorFocus = BarsInEditor;
} // namespace

// Opens the editor once per wrapper type and follows the popup through opening, resizing and
// closing by the arrow.
TEST_F (BarsInEditorFocus, MenuPopupSitsAboveTheButtonWithTheAudioEntryInTheStandaloneProgram)
{
    struct Case
    {
        bool standalone;
        juce::Rectangle<int> bounds;
        int entries;
    };
    // The height is 38 for the header plus 38 per entry: 38 + 6 * 38 = 266 stand-alone, 38 + 5 *
    // 38 = 228 as a plug-in. The button starts 5 px inside the bar, at y 745, and the popup ends 4
    // px above it, at 741. That gives tops of 741 - 266 = 475 and 741 - 228 = 513.
    for (const auto& c : { Case { true, { 5, 475, 240, 266 }, 6 }, Case { false, { 5, 513, 240, 228 }, 5 } })
    {
        SCOPED_TRACE (c.standalone ? "stand-alone" : "plug-in");
        if (c.standalone)
            openStandalone();
        else
            openPlugin();
        // The expected popup bounds are absolute, so the editor height and the bar's place (780 -
        // 40 = 740) must hold first; otherwise the later failures would only mislead.
        ASSERT_EQ (editor->getHeight(), 780);
        ASSERT_EQ (bottom().getBounds(), juce::Rectangle<int> (0, 740, 960, 40));

        // Declared inside the loop so that it is gone before the next case opens its own editor.
        Window window (*editor);
        window.click (editor->getLocalArea (&menu(), menu().getMenuButton().getBounds()).getCentre().toFloat());
        ASSERT_TRUE (menu().isOpen());
        EXPECT_EQ (popup().getParentComponent(), &full()) << "the popup lies in the full editor";
        EXPECT_TRUE (popup().isVisible());
        EXPECT_EQ (popupBounds(), c.bounds);
        EXPECT_EQ (popup().hasAudioSettingsEntry(), c.standalone);

        // Rows from y 38 every 38 px; the plug-in has no gap where the audio entry would be.
        std::vector<juce::Component*> rows { &popup().getDataEntry(), &popup().getAccountEntry(), &popup().getSettingsEntry(),
            &popup().getColorEntry() };
        // The audio entry comes before the manual entry, so the order of this list is the order on
        // screen. The manual row is at y 38 + 5 * 38 = 228 with the audio entry and at 190 without
        // it.
        if (c.standalone)
            rows.push_back (popup().getAudioSettingsEntry());
        rows.push_back (&popup().getManualEntry());
        // Stops before the row loop if the list does not match the count from which the popup
        // height was worked out.
        ASSERT_EQ ((int) rows.size(), c.entries);
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ (rows[i]->getBounds(), juce::Rectangle<int> (8, 38 + 38 * (int) i, 224, 30)) << i;
        EXPECT_EQ (popup().getCloseButton().getBounds(), juce::Rectangle<int> (208, 8, 24, 24));

        // Every layout pass of the editor places the open popup again.
        editor->setSize (1000, 820);
        pump (10);
        // The bar sticks to the bottom edge, so 40 px more height moves the popup down by 40. The
        // extra width changes nothing, as the popup hangs on the left side.
        EXPECT_EQ (popupBounds(), c.bounds.translated (0, 40));
        editor->setSize (960, 780);
        pump (10);
        EXPECT_EQ (popupBounds(), c.bounds);

        // The arrow is a second handle: pressed while open it closes without running an entry.
        window.click (editor->getLocalArea (&menu(), menu().getArrow().getBounds()).getCentre().toFloat());
        EXPECT_FALSE (menu().isOpen());
        EXPECT_FALSE (popup().isVisible());
        EXPECT_FALSE (full().isColorPanelOpen());
        window.click (editor->getLocalArea (&menu(), menu().getArrow().getBounds()).getCentre().toFloat());
        EXPECT_TRUE (menu().isOpen());
        EXPECT_TRUE (popup().isVisible());
    }
}

// Uses a bar of its own in a bare parent, because in the full editor there is room above the
// button. The button's top is at 20 + 5 = 25, far less than the 228 + 4 px the popup needs above
// it. Placed below, it starts at 25 + 30 + 4 = 59 and ends at 287, still inside the parent's 300.
TEST_F (BarsInEditor, MenuOpensBelowTheButtonWhenThereIsNoRoomAbove)
{
    BottomBarPanel bar (parameters(), *processor);
    juce::Component parent;
    parent.setSize (600, 300);
    parent.addAndMakeVisible (bar);
    bar.setBounds (0, 20, 600, 40);

    // Bar at the top of a short parent: the popup goes below the MENU button.
    bar.getBottomMenu().getMenuButton().setToggleState (true, juce::sendNotificationSync);
    auto& p = bar.getBottomMenu().getPopup();
    EXPECT_EQ (p.getParentComponent(), &parent);
    EXPECT_EQ (p.getBounds(), juce::Rectangle<int> (5, 25 + 30 + 4, 240, 228));
}

TEST_F (BarsInEditorFocus, EntriesToggleTheirDrawersAndCloseTheMenu)
{
    open();
    auto& e = full();
    Window window (*editor);
    const auto openMenu = [&]
    {
        // Clicks only when the menu is closed, since the button is a toggle. The ASSERT leaves
        // just this lambda, not the test.
        if (! menu().isOpen())
            window.click (editor->getLocalArea (&menu(), menu().getMenuButton().getBounds()).getCentre().toFloat());
        ASSERT_TRUE (menu().isOpen());
    };
    // One full round: open the menu, click the entry, check that popup and button state both went
    // back, then let the drawers finish sliding so that the caller reads a settled state.
    const auto choose = [&] (juce::Component& entry)
    {
        openMenu();
        window.click (editor->getLocalArea (&entry, entry.getLocalBounds()).getCentre().toFloat());
        EXPECT_FALSE (menu().isOpen()) << "every entry closes the menu";
        EXPECT_FALSE (menu().getMenuButton().getToggleState());
        finishSlides();
    };

    choose (popup().getColorEntry());
    EXPECT_TRUE (e.isColorPanelOpen());
    choose (popup().getColorEntry());
    EXPECT_FALSE (e.isColorPanelOpen()) << "COLOR on an open colour drawer closes it";

    // These drawers are chosen one after another without closing the one before, so each entry
    // must also work while another drawer is open.
    choose (popup().getDataEntry());
    EXPECT_TRUE (e.isOptimizationDataDrawerOpen());
    choose (popup().getSettingsEntry());
    EXPECT_TRUE (e.isSettingsGeneralDrawerOpen());
    choose (popup().getAccountEntry());
    EXPECT_TRUE (e.isAccountPanelOpen());
    choose (popup().getAccountEntry());
    EXPECT_FALSE (e.isAccountPanelOpen());

    // The close button goes through the same round as the entries, but must leave the colour
    // drawer shut.
    choose (popup().getCloseButton());
    EXPECT_FALSE (e.isColorPanelOpen());
}

TEST_F (BarsInEditorFocus, ManualWindowIsOneWindowOwnedByTheMenuAndGoesWithTheEditor)
{
    open();
    // The language is set before the manual is asked for, because the dialog is expected to open
    // in the current one. Index 4 is "de", the same place German has in the caption table below.
    setCurrentLanguageIndex (parameters(), 4);
    LocaleManager::getInstance().loadEmbeddedLanguage ("de");
    pump (10);

    popup().showUserManual();
    auto* window = popup().getManualWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    ASSERT_NE (window->getDialog(), nullptr);
    EXPECT_EQ (window->getDialog()->getLanguage(), "de");

    // Asked again: the same window, in front.
    popup().showUserManual();
    EXPECT_EQ (popup().getManualWindow(), window);

    // Closed by the user: gone once the close has finished.
    window->closeButtonPressed();
    // Closing finishes in the message loop. The raw window pointer must not be used after this;
    // the popup is asked instead.
    pump (20);
    EXPECT_EQ (popup().getManualWindow(), nullptr);

    // An open one goes with the editor.
    popup().showUserManual();
    // A SafePointer turns null when its component is deleted, so it can still be read after the
    // editor, and the popup with it, has gone.
    const juce::Component::SafePointer<juce::Component> second (popup().getManualWindow());
    ASSERT_NE (second.getComponent(), nullptr);
    editor.reset();
    pump (10);
    EXPECT_EQ (second.getComponent(), nullptr);
}

TEST_F (BarsInEditor, CaptionsInEveryLanguage)
{
    struct Expected
    {
        const char *menu, *data, *account, *color, *manual;
    };
    // Row order must match LocaleManager's language codes, as one index picks both. The captions
    // are UTF-8 bytes, hence fromUTF8 in the comparisons.
    const Expected expected[] = {
        { "MENU", "DATA", "ACCOUNT", "COLOR", "MANUAL" },
        { "МЕНЮ", "ДАННЫЕ", "АККАУНТ", "ЦВЕТ", "РУКОВОДСТВО" },
        { "メニュー", "データ", "アカウント", "カラー", "マニュアル" },
        { "MENU", "DADOS", "CONTA", "COR", "MANUAL" },
        { "MENÜ", "DATEN", "KONTO", "FARBE", "HANDBUCH" },
        { "MENÚ", "DATOS", "CUENTA", "COLOR", "MANUAL" },
        { "MENU", "DONNÉES", "COMPTE", "COULEUR", "MANUEL" },
    };

    // Stand-alone, because the audio settings entry is dereferenced below and the plug-in's popup
    // has none.
    openStandalone();
    for (int language = 0; language < 7; ++language)
    {
        SCOPED_TRACE (language);
        // Switched with the menu closed, as a user switches it in the bar beside it.
        setCurrentLanguageIndex (parameters(), language);
        // Only the parameter is set here; the locale must follow by itself through the message
        // loop. The pump after it gives the captions time to update.
        pumpUntil ([&]
            { return LocaleManager::getInstance().getCurrentLanguage() == LocaleManager::getAvailableLanguageCodes()[language]; });
        pump (20);

        const auto& x = expected[language];
        EXPECT_EQ (menu().getMenuButton().getButtonText(), juce::String::fromUTF8 (x.menu));
        EXPECT_EQ (popup().getDataEntry().getButtonText(), juce::String::fromUTF8 (x.data));
        EXPECT_EQ (popup().getAccountEntry().getButtonText(), juce::String::fromUTF8 (x.account));
        EXPECT_EQ (popup().getColorEntry().getButtonText(), juce::String::fromUTF8 (x.color));
        EXPECT_EQ (popup().getManualEntry().getButtonText(), juce::String::fromUTF8 (x.manual));
        EXPECT_EQ (popup().getSettingsEntry().getButtonText(),
            toDisplayUpperCase (LocaleManager::getInstance().getText ("mobile_topbar_settings")));
        EXPECT_EQ (popup().getAudioSettingsEntry()->getTooltip(), LocaleManager::getInstance().getText ("top_bar_audio_settings_button1"));
        EXPECT_EQ (full().getTopBar()->getTitleLabel().getText(), LocaleManager::getInstance().getText ("topbarpanel_plugin_title"));

        // Opened and closed again, the caption stays in the new language.
        menu().getMenuButton().setToggleState (true, juce::sendNotificationSync);
        menu().getMenuButton().setToggleState (false, juce::sendNotificationSync);
        EXPECT_EQ (menu().getMenuButton().getButtonText(), juce::String::fromUTF8 (x.menu));
    }
}

TEST_F (BarsInEditor, PresetButtonTogglesTheLibraryPresetPage)
{
    open();
    auto& e = full();
    auto* top = e.getTopBar();
    ASSERT_NE (top->presetPage.getComponent(), nullptr);
    EXPECT_EQ (top->libraryPanel.getComponent(), e.getLibraryPanel());

    Window window (*editor);
    // The target is 40 px right of the down arrow's zone at half height, in the control's own
    // coordinates, and is then converted to the editor's.
    const auto click = [&]
    {
        WidgetTest::snapshot (*top);
        auto& control = top->getPresetControl();
        // On the text, away from the arrows and slots.
        const juce::Point<float> text (control.getZoneBounds (HorizontalButtonWDualToggle::downZone).getRight() + 40.0f, control.getHeight() / 2.0f);
        window.click (editor->getLocalPoint (&control, text));
    };

    click();
    EXPECT_TRUE (e.getLibraryPanel()->isOpen());
    EXPECT_EQ (e.getLibraryPanel()->getCurrentPageId(), "presets");
    // The page is told it shows once the drawer is down.
    auto& library = *e.getLibraryPanel();
    // A clock far in the future makes one timer call finish the slide without waiting. Half of the
    // largest value leaves room for sums on top of it. The real clock goes back in before the next
    // click starts another slide.
    library.clock = []
    { return std::numeric_limits<juce::int64>::max() / 2; };
    library.timerCallback();
    library.clock = []
    { return juce::Time::currentTimeMillis(); };
    EXPECT_TRUE (top->presetPage->isShown());
    click();
    EXPECT_FALSE (e.getLibraryPanel()->isOpen());
    click();
    EXPECT_TRUE (e.getLibraryPanel()->isOpen());
}

TEST_F (BarsInEditor, PicturesOfBothBarsInTwoThemes)
{
    openStandalone();
    auto& e = full();
    parameters().getParameter ("demoPlayerEnabled")->setValueNotifyingHost (1.0f);
    pump (10);
    // The status source is replaced by one that reports a running analysis, and the update call
    // makes the bar read it, so no audio is needed for the picture.
    bottom().isAdaptiveInputAnalysing = []
    { return true; };
    bottom().updateAdaptiveInputStatus();
    state().setProperty ("currentPresetName", "Loud master", nullptr);
    state().setProperty ("currentPresetCategory", "FULL_STATE", nullptr);
    processor->storeProductStateSlot (1, "picture");
    // Opens the popup, so that it is in both pictures too.
    menu().getMenuButton().setToggleState (true, juce::sendNotificationSync);

    for (const auto bright : { false, true })
    {
        SCOPED_TRACE (bright ? "bright" : "default");
        Theme::applyThemeSeeds (state(), bright ? Theme::makeFactoryThemeSeeds (WidgetTest::brightFactoryTheme) : Theme::ThemeSeeds {}, nullptr);
        editor->repaint();
        pump (10);
        const auto image = WidgetTest::snapshot (*editor);
        savePng (image, juce::String ("editor-bars-") + (bright ? "bright" : "default"));

        // Both bars draw their cards and texts: not one flat fill.
        for (auto* bar : std::initializer_list<juce::Component*> { e.getTopBar(), e.getBottomBar() })
        {
            std::set<juce::uint32> colours;
            const auto area = editor->getLocalArea (bar, bar->getLocalBounds());
            // Every second pixel each way is enough: the 960 x 40 bottom bar gives 480 * 20 = 9600
            // samples, while a flat fill would give a single colour. Editor coordinates index the
            // image directly, so the snapshot must have one pixel per unit.
            for (int y = area.getY(); y < area.getBottom(); y += 2)
                for (int x = area.getX(); x < area.getRight(); x += 2)
                    colours.insert (image.getPixelAt (x, y).getARGB());
            EXPECT_GT (colours.size(), 50u) << bar->getName();
        }
    }
    Theme::applyThemeSeeds (state(), Theme::ThemeSeeds {}, nullptr);
}
