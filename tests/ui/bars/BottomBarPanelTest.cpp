#include "ui/bars/BarTestSupport.h"

#include "ui/bars/BottomBarPanel.h"

#include <thread>

using namespace BarTest;

namespace
{
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}

juce::String withCount (const char* key, int count)
{
    return text (key).replace ("{count}", juce::String (count));
}

/** The numbers a test's migration definitions report, changed by the test. */
struct MigrationKnobs
{
    int manualPending = 0;
    bool manualMet = false;
    int announcedPending = 0;
    int announcedMigrates = 0;
    int silentCounts = 0; // how often the silent definition was counted (one per automatic pass)
};

class BottomBar : public BarFixture
{
protected:
    /** Definitions the bar's registry reports, added before the bar exists. */
    void addTestMigrations()
    {
        using namespace Migration;
        auto& registry = processor->getMigrations();

        Definition manual;
        manual.id = "test.manual";
        manual.titleKey = "migration_pill_label";
        manual.trigger = Trigger::manual;
        manual.scope = Scope::local;
        manual.countPending = [k = knobs]
        { return k->manualPending; };
        Precondition signedIn;
        signedIn.isMet = [k = knobs]
        { return k->manualMet; };
        signedIn.messageKey = "migration_pill_tooltip_blocked";
        manual.preconditions.push_back (signedIn);
        registry.add (manual);

        Definition announced;
        announced.id = "test.announced";
        announced.titleKey = "migration_pill_label";
        announced.trigger = Trigger::automaticAnnounced;
        announced.scope = Scope::local;
        announced.countPending = [k = knobs]
        { return k->announcedPending; };
        announced.run = [k = knobs] (Progress&)
        {
            Result r;
            r.migrated = k->announcedMigrates;
            k->announcedPending = 0;
            return r;
        };
        registry.add (announced);

        Definition silent;
        silent.id = "test.silent";
        silent.trigger = Trigger::automaticSilent;
        silent.scope = Scope::local;
        silent.countPending = [k = knobs]
        {
            ++k->silentCounts;
            return 0;
        };
        registry.add (silent);
    }

    std::unique_ptr<BottomBarPanel> make (int width = 960)
    {
        auto bar = std::make_unique<BottomBarPanel> (parameters(), *processor);
        bar->setSize (width, 40);
        return bar;
    }

    static int pillWidthFor (const juce::String& pillText)
    {
        return std::max (juce::roundToInt (juce::Font (12.0f, juce::Font::bold).getStringWidthFloat (pillText)) + 28, 78);
    }

    static int preferredWidth (juce::Label& label)
    {
        return (int) std::ceil (label.getFont().getStringWidthFloat (label.getText())) + 34;
    }

    std::shared_ptr<MigrationKnobs> knobs = std::make_shared<MigrationKnobs>();
};

// Tests that open a menu or a dialog (which takes the keyboard focus) run on a display of their own.
using BottomBarMenuFocus = BottomBar;
} // namespace

TEST_F (BottomBar, MenuAndGlobeKeepTheirPlacesAtAnyWidth)
{
    auto bar = make();
    for (const auto width : { 320, 960, 1800 })
    {
        SCOPED_TRACE (width);
        bar->setSize (width, 40);
        EXPECT_EQ (bar->getBottomMenu().getBounds(), juce::Rectangle<int> (5, 5, 80, 30));
        EXPECT_EQ (bar->getLanguageButton().getBounds(), juce::Rectangle<int> (93, 5, 62, 30));
        EXPECT_FALSE (bar->isMigrationPillShown());
        EXPECT_TRUE (bar->getMigrationPill().getBounds().isEmpty());
    }
}

TEST_F (BottomBar, MigrationPillBlockedThenReady)
{
    knobs->manualPending = 3;
    addTestMigrations();
    auto bar = make();
    auto& pill = bar->getMigrationPill();

    // Blocked: the count, the blocked tooltip, no attention animation.
    ASSERT_TRUE (bar->isMigrationPillShown());
    EXPECT_TRUE (pill.isVisible());
    EXPECT_EQ (pill.getButtonText(), withCount ("migration_pill_label_count", 3));
    EXPECT_EQ (pill.getTooltip(), withCount ("migration_pill_tooltip_blocked", 3));
    EXPECT_FALSE (pill.isAttentionPulsing());

    // At the right end, 75 px from the bar's edge, as wide as its text asks.
    EXPECT_EQ (pill.getRight(), 960 - 75);
    EXPECT_EQ (pill.getWidth(), pillWidthFor (pill.getButtonText()));
    EXPECT_EQ (pill.getBounds().getY(), 5);
    EXPECT_EQ (pill.getHeight(), 30);

    // Its precondition met: ready, and the pill asks to be looked at.
    knobs->manualMet = true;
    processor->getMigrations().refresh();
    EXPECT_EQ (pill.getTooltip(), withCount ("migration_pill_tooltip_ready", 3));
    EXPECT_TRUE (pill.isAttentionPulsing());

    // Nothing pending, nothing done: hidden, with its plain text.
    knobs->manualPending = 0;
    processor->getMigrations().refresh();
    EXPECT_FALSE (bar->isMigrationPillShown());
    EXPECT_FALSE (pill.isVisible());
    EXPECT_EQ (pill.getButtonText(), text ("migration_pill_label"));
    EXPECT_FALSE (pill.isAttentionPulsing());
}

TEST_F (BottomBarMenuFocus, MigrationPillReportsChangesUntilTheDialogOpens)
{
    // An announced migration runs while the bar is built and migrates two items.
    knobs->announcedPending = 2;
    knobs->announcedMigrates = 2;
    addTestMigrations();

    juce::Component editor;
    editor.setSize (960, 600);
    auto bar = make();
    editor.addAndMakeVisible (*bar);
    bar->setBounds (0, 560, 960, 40);
    auto& pill = bar->getMigrationPill();

    ASSERT_TRUE (bar->isMigrationPillShown());
    EXPECT_EQ (pill.getButtonText(), text ("migration_pill_label_done"));
    EXPECT_EQ (pill.getTooltip(), withCount ("migration_pill_tooltip_done", 1));
    EXPECT_TRUE (pill.isAttentionPulsing());
    EXPECT_EQ (pill.getWidth(), pillWidthFor (pill.getButtonText()));

    // A click opens the dialog over the editor; the done state is cleared by it.
    Window window (editor);
    window.click (editor.getLocalArea (bar.get(), pill.getBounds()).getCentre().toFloat());
    auto* dialog = bar->getMigrationDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getParentComponent(), &window.getHost());
    EXPECT_TRUE (dialog->isVisible());
    EXPECT_LE (dialog->getWidth(), window.getHost().getWidth() - 32);
    EXPECT_FALSE (bar->isMigrationPillShown());

    // Results from before the opening never bring "done" back.
    processor->getMigrations().refresh();
    EXPECT_FALSE (bar->isMigrationPillShown());

    // A second opening replaces the first dialog; closing deletes it.
    bar->showMigrationDialog();
    auto* second = bar->getMigrationDialog();
    EXPECT_NE (second, nullptr);
    EXPECT_EQ (window.getHost().getIndexOfChildComponent (second), window.getHost().getNumChildComponents() - 1);
    second->onClose();
    EXPECT_EQ (bar->getMigrationDialog(), nullptr);
    EXPECT_EQ (window.getHost().getNumChildComponents(), 1);
}

// Guards against the close a migration dialog posts deleting the dialog the pill opened again
// before the post ran.
TEST_F (BottomBarMenuFocus, AClosedMigrationDialogDoesNotTakeTheReopenedOneAlong)
{
    juce::Component editor;
    editor.setSize (960, 600);
    auto bar = make();
    editor.addAndMakeVisible (*bar);
    bar->setBounds (0, 560, 960, 40);
    Window window (editor);

    bar->showMigrationDialog();
    juce::Component::SafePointer<MigrationDialog> first (bar->getMigrationDialog());
    ASSERT_NE (first, nullptr);
    first->getCloseButton().onClick();
    bar->showMigrationDialog();
    juce::Component::SafePointer<MigrationDialog> second (bar->getMigrationDialog());
    pump (50);

    EXPECT_EQ (first, nullptr);
    ASSERT_NE (second, nullptr) << "the reopened dialog was deleted by the earlier close";
    EXPECT_EQ (bar->getMigrationDialog(), second.getComponent());
    EXPECT_EQ (second->getParentComponent(), &window.getHost());
}

TEST_F (BottomBar, RegistryToldOnAnotherThreadUpdatesThePillOnTheMessageThread)
{
    knobs->manualPending = 1;
    addTestMigrations();
    auto bar = make();
    ASSERT_TRUE (bar->isMigrationPillShown());

    knobs->manualPending = 0;
    std::thread ([&]
        { processor->getMigrations().refresh(); })
        .join();
    EXPECT_TRUE (bar->isMigrationPillShown()) << "nothing touched off the message thread";
    pump (20);
    EXPECT_FALSE (bar->isMigrationPillShown());
}

TEST_F (BottomBar, ProfileSyncRunsTheAutomaticMigrationsOncePerChange)
{
    addTestMigrations();
    auto bar = make();
    const auto before = knobs->silentCounts;
    EXPECT_GE (before, 1) << "run while the bar was built";

    state().setProperty ("profile_sync_last_success_ms", 1000, nullptr);
    state().setProperty ("profile_sync_last_success_ms", 2000, nullptr);
    state().setProperty ("something_else", 1, nullptr);
    EXPECT_EQ (knobs->silentCounts, before) << "posted";
    pump (20);
    EXPECT_EQ (knobs->silentCounts, before + 2);

    // Posted after the bar has gone: nothing runs.
    state().setProperty ("profile_sync_last_success_ms", 3000, nullptr);
    bar.reset();
    pump (20);
    EXPECT_EQ (knobs->silentCounts, before + 2);
}

//==============================================================================
TEST_F (BottomBar, StatusPillsAreCentredAndShareANarrowMiddle)
{
    auto bar = make();
    auto& player = bar->getPlayerStatusLabel();
    auto& adaptive = bar->getAdaptiveInputLabel();

    // One status centred on the whole bar.
    bar->setInternalAudioPlayerStatus (true);
    ASSERT_TRUE (player.isVisible());
    EXPECT_EQ (player.getText(), text ("bottombar_internal_audio_player_enabled"));
    const auto w = preferredWidth (player);
    EXPECT_EQ (player.getBounds(), juce::Rectangle<int> (5 + (950 - w) / 2, 5, w, 30));

    // Middle zone of a 960 px bar: from 167 (5 + 80 + 8 + 62 + 8 + 4) to 733 (960 - 5 - 70 - 148 - 4).
    bool analysing = true;
    bar->isAdaptiveInputAnalysing = [&]
    { return analysing; };
    bar->updateAdaptiveInputStatus();
    ASSERT_TRUE (adaptive.isVisible());
    const auto wa = preferredWidth (adaptive);
    const auto wp = preferredWidth (player);
    const auto group = wa + 8 + wp;
    if (group <= 733 - 167)
    {
        const auto gx = std::clamp (5 + (950 - group) / 2, 167, std::max (167, 733 - group));
        EXPECT_EQ (adaptive.getBounds(), juce::Rectangle<int> (gx, 5, wa, 30));
        EXPECT_EQ (player.getBounds(), juce::Rectangle<int> (gx + wa + 8, 5, wp, 30));
    }

    // Too narrow for both: they shrink in proportion and keep the 8 px gap inside the zone.
    bar->setSize (560, 40); // middle zone 167 … 333
    const auto available = 333 - 167 - 8;
    EXPECT_EQ (adaptive.getX(), 167);
    EXPECT_NEAR (adaptive.getWidth(), (double) wa * available / (wa + wp), 1.0);
    EXPECT_EQ (player.getX(), adaptive.getRight() + 8);
    EXPECT_EQ (player.getRight(), 333);

    // No middle zone at all: zero widths.
    bar->setSize (380, 40);
    EXPECT_EQ (adaptive.getWidth(), 0);
    EXPECT_EQ (player.getWidth(), 0);

    analysing = false;
    bar->updateAdaptiveInputStatus();
    EXPECT_FALSE (adaptive.isVisible());
    EXPECT_TRUE (adaptive.getText().isEmpty());
}

TEST_F (BottomBar, PeakDetectionWarningShowsTheEngineReasonInCapitals)
{
    auto bar = make();
    EXPECT_FALSE (bar->getPeakDetectionWarningLabel().isVisible());

    processor->prepareToPlay (200000.0, 64);
    bar->updatePeakDetectionWarning();
    EXPECT_TRUE (bar->getPeakDetectionWarningLabel().isVisible());
    EXPECT_EQ (bar->getPeakDetectionWarningLabel().getText(), "WINDOW PEAK DETECTION FORCED: SAMPLE RATE ABOVE 196 KHZ");
    processor->releaseResources();
}

// Guards against the bar crashing as it is built while a status already shows (a state with the
// internal player on, a sample rate that forces window peak detection): its layout reached the
// migration pill before the pill existed.
TEST_F (BottomBar, BuiltWhileStatusesAlreadyShow)
{
    parameters().getParameter ("demoPlayerEnabled")->setValueNotifyingHost (1.0f);
    processor->prepareToPlay (200000.0, 64);

    auto bar = make();
    auto& player = bar->getPlayerStatusLabel();
    auto& warning = bar->getPeakDetectionWarningLabel();
    EXPECT_TRUE (player.isVisible());
    EXPECT_TRUE (warning.isVisible());
    EXPECT_EQ (player.getText(), text ("bottombar_internal_audio_player_enabled"));
    EXPECT_GT (player.getWidth(), 0);
    EXPECT_GT (warning.getWidth(), 0);
    EXPECT_FALSE (player.getBounds().intersects (warning.getBounds()));
    processor->releaseResources();
}

TEST_F (BottomBar, PlayerStatusFollowsAutomationFromAnotherThread)
{
    auto bar = make();
    auto window = std::make_unique<Window> (*bar);
    auto& player = bar->getPlayerStatusLabel();
    ASSERT_FALSE (player.isVisible());

    auto* parameter = parameters().getParameter ("demoPlayerEnabled");
    ASSERT_NE (parameter, nullptr);
    std::thread ([&]
        { parameter->setValueNotifyingHost (1.0f); })
        .join();
    EXPECT_FALSE (player.isVisible()) << "taken on the message thread, not set on the automation thread";
    EXPECT_TRUE (pumpUntil ([&]
        { return player.isVisible(); }));
    EXPECT_EQ (player.getText(), text ("bottombar_internal_audio_player_enabled"));

    std::thread ([&]
        { parameter->setValueNotifyingHost (0.0f); })
        .join();
    window.reset();
    bar.reset();
    pump (20); // finds no bar
}

// Guards against the bar's poll of parameter changes made off the message thread running for the
// bar's whole life, shown or not: a bar never shown woke the message thread every 10 ms.
TEST_F (BottomBar, OffThreadChangesArePolledOnlyWhileTheBarShows)
{
    auto bar = make();
    EXPECT_FALSE (bar->isParameterPollRunning());

    auto* parameter = parameters().getParameter ("demoPlayerEnabled");
    std::thread ([&]
        { parameter->setValueNotifyingHost (1.0f); })
        .join();
    pump (50);
    EXPECT_FALSE (bar->isParameterPollRunning());

    {
        Window window (*bar);
        EXPECT_TRUE (bar->isParameterPollRunning());
        EXPECT_TRUE (bar->getPlayerStatusLabel().isVisible()) << "what arrived while hidden is taken as the bar shows";
        bar->setVisible (false);
        EXPECT_FALSE (bar->isParameterPollRunning());
        bar->setVisible (true);
        EXPECT_TRUE (bar->isParameterPollRunning());
    }
    EXPECT_FALSE (bar->isParameterPollRunning());
}

//==============================================================================
TEST_F (BottomBar, LanguageMenuWritesTheParameterAndEveryTextFollows)
{
    setLanguage (4);
    auto bar = make();

    auto menu = bar->buildLanguageMenu();
    juce::StringArray labels;
    juce::String ticked;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        labels.add (it.getItem().text);
        if (it.getItem().isTicked)
            ticked = it.getItem().text;
    }
    const juce::StringArray expected { "ENGLISH (EN)", juce::String::fromUTF8 ("РУССКИЙ (RU)"), juce::String::fromUTF8 ("日本語 (JP)"),
        juce::String::fromUTF8 ("PORTUGUÊS (PT)"), "DEUTSCH (DE)", juce::String::fromUTF8 ("ESPAÑOL (ES)"), juce::String::fromUTF8 ("FRANÇAIS (FR)") };
    EXPECT_EQ (labels, expected);
    EXPECT_EQ (ticked, "DEUTSCH (DE)");

    // Dismissed: nothing changes.
    bar->languageMenuItemChosen (0);
    EXPECT_EQ (getCurrentLanguageIndex (parameters()), 4);

    // Japanese chosen: the parameter holds 2/6, the table is loaded, and the texts follow.
    bar->languageMenuItemChosen (3);
    EXPECT_NEAR (parameters().getParameter ("current_language")->getValue(), 2.0f / 6.0f, 1.0e-6f);
    EXPECT_EQ (LocaleManager::getInstance().getCurrentLanguage(), "jp");
    pump (20);
    EXPECT_EQ (bar->getBottomMenu().getMenuButton().getButtonText(), juce::String::fromUTF8 ("メニュー"));
    EXPECT_EQ (bar->getLanguageButton().getTooltip(),
        juce::String::fromUTF8 ("インターフェイス言語を選択します。プラグイン全体のテキストとツールチップがリアルタイムに切り替わります。"));
    EXPECT_EQ (bar->getCurrentLanguageIndexShown(), 2);
}

TEST_F (BottomBar, RestoredLanguageSwitchesTheInterfaceOnce)
{
    auto bar = make();

    struct Counter : LocaleListener
    {
        void localeChanged() override { ++count; }
        int count = 0;
    } loads;
    LocaleManager::getInstance().addListener (&loads);

    // As a state load sets it: the bar's posted reaction brings the interface in line.
    setCurrentLanguageIndex (parameters(), 6);
    pumpUntil ([]
        { return LocaleManager::getInstance().getCurrentLanguage() == "fr"; });
    pump (20);
    EXPECT_EQ (LocaleManager::getInstance().getCurrentLanguage(), "fr");
    EXPECT_EQ (loads.count, 1) << "the processor's follower and the bar load it once between them";

    // The same value again loads nothing.
    bar->syncLanguageFromParameter (true);
    pump (20);
    EXPECT_EQ (loads.count, 1);
    LocaleManager::getInstance().removeListener (&loads);
}

TEST_F (BottomBarMenuFocus, GlobeOpensTheLanguageMenuInsideTheEditorAndAChoiceApplies)
{
    juce::Component editor;
    editor.setSize (600, 400);
    editor.setWantsKeyboardFocus (true);
    auto bar = make (600);
    editor.addAndMakeVisible (*bar);
    bar->setTopLeftPosition (0, 360);
    Window window (editor);
    auto& topLevel = window.getHost();
    ASSERT_TRUE (window.giveFocusTo (editor));
    const auto before = topLevel.getNumChildComponents();

    window.click (editor.getLocalArea (bar.get(), bar->getLanguageButton().getBounds()).getCentre().toFloat());
    pump (50);
    ASSERT_EQ (topLevel.getNumChildComponents(), before + 1) << "the menu opens inside the editor";
    auto* menu = topLevel.getChildComponent (topLevel.getNumChildComponents() - 1);
    EXPECT_TRUE (topLevel.getLocalBounds().contains (menu->getBounds())) << "placed where it fits in the editor";
    EXPECT_LE (menu->getBottom(), 360 + bar->getLanguageButton().getY()) << "above the globe, not over it";
    EXPECT_GE (menu->getWidth(), 170);
    ASSERT_EQ (menu->getNumChildComponents(), 7);
    savePng (topLevel.createComponentSnapshot (topLevel.getLocalBounds()), "bottombar-language-menu");

    // "ESPAÑOL (ES)" with the keyboard.
    for (int i = 0; i < 6; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpUntil ([]
        { return LocaleManager::getInstance().getCurrentLanguage() == "es"; });
    EXPECT_EQ (getCurrentLanguageIndex (parameters()), 5);
    EXPECT_EQ (LocaleManager::getInstance().getCurrentLanguage(), "es");

    // Destroying the bar with the menu open closes the menu; nothing changes afterwards.
    window.click (editor.getLocalArea (bar.get(), bar->getLanguageButton().getBounds()).getCentre().toFloat());
    pump (50);
    ASSERT_EQ (topLevel.getNumChildComponents(), before + 1);
    bar.reset();
    pump (100);
    EXPECT_EQ (topLevel.getNumChildComponents(), before);
    EXPECT_EQ (getCurrentLanguageIndex (parameters()), 5);
}
