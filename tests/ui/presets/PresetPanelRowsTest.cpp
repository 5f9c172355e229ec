/*
 * Checks which rows the browser's tables hold and when they are rebuilt. Preset files are written
 * into the fixture's temporary data root, mostly before make() so that the first refresh finds
 * them; later files need refresh(). Choices, search text and filters then narrow the rows, and the
 * refresh counter shows how many rescans a burst of requests cost. Counts are compared with a
 * baseline taken after make(), because building the panel already refreshes.
 */
#include "ui/presets/PresetPanelTestSupport.h"

#include "presets/PresetGroups.h"
#include "settings/MigrationRegistry.h"

using namespace PresetPanelTest;

namespace
{
using PresetPanelRows = PanelFixture;
using Row = PresetPanel::TableRow;

// Preset rows carry their name in info, the other kinds in the row itself, so the kind decides
// which one is read.
juce::StringArray namesOf (const std::vector<Row>& rows)
{
    juce::StringArray names;
    for (const auto& r : rows)
        names.add (r.kind == Row::preset ? r.info.name : r.name);
    return names;
}

/** Counts clicks of a button, which a quiet toggle change must not cause. */
struct ClickCounter : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    int clicks = 0;
};
} // namespace

TEST_F (PresetPanelRows, EmptyTreeShowsHeadingsGroupsAndPlaceholders)
{
    auto& p = make();
    EXPECT_EQ (namesOf (p.getCategoryRows()), juce::StringArray ({ "LIMITER", "GRAPHS", "COLOR" }));
    EXPECT_EQ (p.getSelectedCategory(), "LIMITER");
    EXPECT_EQ (p.getSelectedSubcategory(), "FULL_STATE");
    EXPECT_EQ (namesOf (p.getSubcategoryRows()), PresetGroups::listPresetGroupIds());
    EXPECT_EQ (p.getSubcategoryRows().size(), 17u);

    // Only the defaults row: placeholders never reach the preset table.
    ASSERT_EQ (p.getPresetRows().size(), 1u);
    EXPECT_EQ (p.getPresetRows()[0].kind, Row::factoryDefaults);
    EXPECT_EQ (p.getPresetRows()[0].name, "Restore Factory Defaults");

    EXPECT_EQ (namesOf (p.getPass1Rows()),
        juce::StringArray ({ "LIMITER PASS 1", "YSRA_PASS1_L1", "[YSRA_PASS1_L1 - No Presets Available]", "SIMPLE_L1",
            "[SIMPLE_L1 - No Presets Available]", "STANDARD_L1", "[STANDARD_L1 - No Presets Available]", "ENHANCED_L1",
            "[ENHANCED_L1 - No Presets Available]", "MULTIBAND_COLUMN", "[MULTIBAND_COLUMN - No Presets Available]" }));
    // Row 0 is the table title, then each category takes a heading and, being empty, a
    // placeholder: rows 1 and 2 for YSRA_PASS1_L1, 3 and 4 for SIMPLE_L1.
    const auto& placeholder = p.getPass1Rows()[4].info;
    EXPECT_EQ (placeholder.description, "No presets available for SIMPLE_L1");
    EXPECT_FALSE (placeholder.isFactory);
    EXPECT_EQ (placeholder.folderCategory, "SIMPLE_L1");
    EXPECT_EQ (placeholder.file, juce::File());
}

TEST_F (PresetPanelRows, PresetTableFollowsSubcategorySearchAndSource)
{
    writeGroup ("Warm", "SIMPLE_L1");
    writeGroup ("warm room", "SIMPLE_L1");
    writeGroup ("Bright", "SIMPLE_L1");
    writeGroup ("Warm", "SIMPLE_L2"); // another folder: never listed under SIMPLE_L1
    auto factory = limiterRoot().getChildFile ("FACTORY/SIMPLE_L1");
    ASSERT_TRUE (factory.createDirectory());
    // The written file stays in the user folder and its copy goes to the factory one, so the same
    // name is listed twice below: equal names are not merged.
    ASSERT_TRUE (writeGroup ("Warm factory", "SIMPLE_L1").copyFileTo (factory.getChildFile ("Warm factory.xml")));

    auto& p = make();
    chooseSubcategory ("SIMPLE_L1");
    EXPECT_EQ (namesOf (p.getPresetRows()), juce::StringArray ({ "Restore Factory Defaults", "Bright", "Warm", "Warm factory", "Warm factory", "warm room" }))
        << "code-point order: B before W before w";

    // Blanks around the text and letter case do not matter: " warm " finds both "Warm" and "warm
    // room" but not "Bright". The defaults row stays although it does not match.
    p.getSearchBox().setText (" warm ", true);
    settle();
    p.getUserButton().triggerClick();
    settle();
    EXPECT_EQ (p.sourceFilter, 2);
    EXPECT_EQ (namesOf (p.getPresetRows()), juce::StringArray ({ "Restore Factory Defaults", "Warm", "Warm factory", "warm room" }));
    for (const auto& r : p.getPresetRows())
        if (r.kind == Row::preset)
            EXPECT_FALSE (r.info.isFactory) << r.info.name;

    // The search text is still set, so both conditions apply and only the factory copy is left.
    p.getFactoryButton().triggerClick();
    settle();
    EXPECT_EQ (namesOf (p.getPresetRows()), juce::StringArray ({ "Restore Factory Defaults", "Warm factory" }));
}

TEST_F (PresetPanelRows, SourceFilterSetsTogglesQuietlyAndTheTopBarFollows)
{
    auto& p = make();
    ClickCounter all, factory, user;
    p.getAllButton().addListener (&all);
    p.getFactoryButton().addListener (&factory);
    p.getUserButton().addListener (&user);

    // 0 is all, 1 factory, 2 user. Ending on 0 also covers the way back to the starting state.
    for (int value : { 1, 2, 0 })
    {
        p.setSourceFilter (value);
        EXPECT_EQ (p.sourceFilter, value);
        EXPECT_EQ (p.getAllButton().getToggleState(), value == 0);
        EXPECT_EQ (p.getFactoryButton().getToggleState(), value == 1);
        EXPECT_EQ (p.getUserButton().getToggleState(), value == 2);
    }
    EXPECT_EQ (all.clicks + factory.clicks + user.clicks, 0);
    // The counters die with this scope while the panel lives until TearDown(), so they must be
    // taken off the buttons first.
    p.getAllButton().removeListener (&all);
    p.getFactoryButton().removeListener (&factory);
    p.getUserButton().removeListener (&user);
}

TEST_F (PresetPanelRows, FolderCategoryListsInPresetTableOwnCategoryInPassTable)
{
    auto file = writeGroup ("Crossed", "SIMPLE_L1");
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    // The file stays in the SIMPLE_L1 folder but now names SIMPLE_L2 inside. The preset table goes
    // by the folder, the pass tables by this attribute.
    xml->setAttribute ("category", "SIMPLE_L2");
    ASSERT_TRUE (xml->writeTo (file));

    auto& p = make();
    chooseSubcategory ("SIMPLE_L1");
    // Row 0 is the defaults row, so a listed preset has index 1 or more; rowNamed() gives -1 when
    // there is none.
    EXPECT_GE (rowNamed (p.getPresetRows(), "Crossed"), 1);
    EXPECT_EQ (rowNamed (p.getPass1Rows(), "Crossed"), -1);
    const auto inPass2 = rowNamed (p.getPass2Rows(), "Crossed");
    // Stops the test here when the row is missing, since the next line indexes with inPass2 - 1.
    // The row just above must be the heading of the category named in the file.
    ASSERT_GE (inPass2, 1);
    EXPECT_EQ (p.getPass2Rows()[(size_t) inPass2 - 1].name, "SIMPLE_L2");
}

TEST_F (PresetPanelRows, FilterCategoriesRestrictPresetAndPassTables)
{
    writeGroup ("Warm", "SIMPLE_L1");
    writeGroup ("Glue", "STANDARD_L1");
    auto& p = make();
    chooseSubcategory ("SIMPLE_L1");
    ASSERT_GE (rowNamed (p.getPresetRows(), "Warm"), 1);

    // SIMPLE_L1 stays the chosen subcategory, so its presets vanish because of the filter and not
    // because of a new choice.
    p.setFilterCategories ({ "STANDARD_L1" });
    settle();
    EXPECT_EQ (rowNamed (p.getPresetRows(), "Warm"), -1) << "SIMPLE_L1 is filtered out";
    // Filtered categories lose their heading and placeholder as well, and STANDARD_L1 shows no
    // placeholder because it has a preset.
    EXPECT_EQ (namesOf (p.getPass1Rows()), juce::StringArray ({ "LIMITER PASS 1", "STANDARD_L1", "Glue" }));

    p.setFilterCategories ({});
    settle();
    EXPECT_GE (rowNamed (p.getPresetRows(), "Warm"), 1) << "an empty set keeps everything";
}

TEST_F (PresetPanelRows, RefreshBurstRescansOnceAndDetachedRefreshDoesNothing)
{
    // Guards against one rescan per notification: a migration telling every run would loop.
    auto& p = make();
    const auto before = p.getRefreshCount();
    // Twenty broadcasts and five direct requests are all made before the message loop runs, so
    // they must merge into one refresh.
    for (int i = 0; i < 20; ++i)
        processor->presetBroadcaster.sendChangeMessage();
    for (int i = 0; i < 5; ++i)
        p.scheduleRefresh();
    settle();
    EXPECT_EQ (p.getRefreshCount(), before + 1);

    writeGroup ("Late", "SIMPLE_L1");
    // Only detaches the panel; the fixture's unique_ptr still owns it.
    parent.removeChildComponent (panel.get());
    p.scheduleRefresh();
    settle();
    EXPECT_EQ (p.getRefreshCount(), before + 1);
    EXPECT_EQ (rowNamed (p.getPass1Rows(), "Late"), -1) << "rows kept until a refresh runs attached";

    parent.addAndMakeVisible (p);
    // Attaching again and this explicit request together may cost one rescan, hence + 2 in total.
    refresh();
    EXPECT_EQ (p.getRefreshCount(), before + 2);
    EXPECT_GE (rowNamed (p.getPass1Rows(), "Late"), 1);
}

TEST_F (PresetPanelRows, ChosenPresetSurvivesRebuildsAndIsForgottenWhenGone)
{
    // Guards against acting on whatever row now has the old index after a rescan.
    writeGroup ("Mellow", "SIMPLE_L1");
    auto& p = make();
    chooseSubcategory ("SIMPLE_L1");
    const auto mellow = rowNamed (p.getPresetRows(), "Mellow");
    // Index 1 follows from the defaults row at 0 and a single preset in the folder.
    ASSERT_EQ (mellow, 1);
    clickRow (p.getPresetRows(), mellow);
    EXPECT_EQ (p.getSelectedPresetRow(), 1);
    EXPECT_EQ (parameters.state.getProperty ("selectedPresetCategory").toString(), "SIMPLE_L1");

    writeGroup ("Airy", "SIMPLE_L1"); // sorts before Mellow
    refresh();
    // "Airy" takes index 1 and pushes "Mellow" to 2. A selection kept as a bare index would now
    // point at "Airy".
    EXPECT_EQ (p.getSelectedPresetRow(), rowNamed (p.getPresetRows(), "Mellow"));
    EXPECT_EQ (p.getSelectedPresetRow(), 2);

    // The file goes behind the browser's back; the next rescan finds no such preset and the
    // selection drops to -1 instead of moving to a neighbour.
    ASSERT_TRUE (p.getPresetRows()[2].info.file.deleteFile());
    refresh();
    EXPECT_EQ (p.getSelectedPresetRow(), -1);

    // LOAD now does nothing: no notice, no load, still shown.
    bool closed = false;
    p.onCloseRequested = [&closed]
    { closed = true; };
    p.getLoadButton().triggerClick();
    settle();
    EXPECT_FALSE (closed);
    EXPECT_EQ (p.getNoticeDialog(), nullptr);
}

TEST_F (PresetPanelRows, MigrationThatTellsOnEveryRunCostsOneRescanPerBurst)
{
    // Guards against a rescan loop: every refresh runs the automatic migrations, and this one
    // tells the preset broadcaster each time it runs.
    int runs = 0;
    Migration::Definition noisy;
    noisy.id = "2026-12-test-noisy-v1";
    noisy.trigger = Migration::Trigger::automaticSilent;
    noisy.scope = Migration::Scope::local;
    // Reports pending work every time, so the migration never counts as finished and runs again
    // with each refresh.
    noisy.countPending = []
    { return 1; };
    noisy.run = [this, &runs] (Migration::Progress&)
    {
        ++runs;
        processor->presetBroadcaster.sendChangeMessage();
        Migration::Result result;
        result.migrated = 1;
        result.changed = true;
        return result;
    };
    // Added before make(), so the first refresh already runs it; both baselines below are taken
    // after that.
    processor->getMigrations().add (std::move (noisy));

    auto& p = make();
    const auto refreshesBefore = p.getRefreshCount();
    const auto runsBefore = runs;
    for (int i = 0; i < 10; ++i)
        processor->presetBroadcaster.sendChangeMessage();
    // Pumps ten times as long as settle(), giving a refresh triggered by the migration's own
    // message time to show up.
    pump (300);
    EXPECT_EQ (p.getRefreshCount(), refreshesBefore + 1);
    EXPECT_EQ (runs, runsBefore + 1);
    // The counter must stand still over a second wait with no new request; a loop would keep
    // raising it.
    pump (300);
    EXPECT_EQ (p.getRefreshCount(), refreshesBefore + 1) << "no loop";
}
