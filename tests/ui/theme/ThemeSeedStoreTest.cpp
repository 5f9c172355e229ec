/*
 * These tests follow theme seeds between their forms: colour text, the properties of a parameter
 * state tree, the built-in factory sets, the shared theme file and a saved processor state. The
 * start-up tests fix the order of precedence: the first editor takes a usable file, otherwise its
 * own state, and later editors take the theme the process already shows. That choice rests on the
 * manager's `startupThemeLoaded` flag, which the fixture clears around each test. Tests that touch
 * the file run with the data root pointed at a temporary folder.
 */
#include "ui/theme/ThemeSeedStore.h"
#include "ThemeTestSupport.h"
#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "support/TempFolder.h"
#include "ui/theme/ThemeFile.h"

namespace
{
juce::Colour seedColour (juce::uint32 argb) { return juce::Colour (argb); }

// Sets a single seed, so that the others fall back to their defaults when the tree is read.
juce::ValueTree stateWithBackground (const juce::String& text)
{
    juce::ValueTree state ("Parameters");
    state.setProperty ("theme_seed_background_base", text, nullptr);
    return state;
}

/** A theme test with its own data folder. */
class ThemeStoreTest : public ThemeTest
{
protected:
    // Must stay declared before `root`: the override is built from this folder, and members are
    // destroyed in reverse order, so the override ends before its folder goes.
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };

    // A failed assertion here returns from this helper only; the calling test carries on.
    void writeThemeFile (const juce::String& text)
    {
        const auto file = Theme::getColorThemeFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (text));
    }
};
} // namespace

TEST (ThemeColourText, ParsesTheAcceptedFormsOnly)
{
    // Six digits give an opaque colour. With eight, the last two are the alpha, which moves to the
    // front: `#C315FF80` becomes 0x80C315FF. White space is trimmed at the ends but not accepted
    // after the prefix. `argb` is ignored for rejected texts.
    const struct
    {
        const char* text;
        bool accepted;
        juce::uint32 argb;
    } cases[] = {
        { "#c315ff", true, 0xFFC315FF },
        { " #C315FF\n", true, 0xFFC315FF },
        { "\t0xC315FF\r", true, 0xFFC315FF },
        { "0XC315FF", true, 0xFFC315FF },
        { "C315FF", true, 0xFFC315FF },
        { "#C315FF80", true, 0x80C315FF },
        { "#FFF", false, 0 },
        { "#C315FG", false, 0 },
        { "", false, 0 },
        { "##C315FF", false, 0 },
        { "#C315FF8", false, 0 },
        { "# C315FF", false, 0 },
    };

    for (const auto& c : cases)
    {
        // A marker value: rejected text must leave the caller's colour untouched, so a default set
        // beforehand survives.
        auto colour = seedColour (0x12345678);
        EXPECT_EQ (Theme::parseHexColour (c.text, colour), c.accepted) << '"' << c.text << '"';
        EXPECT_EQ (colour.getARGB(), c.accepted ? c.argb : 0x12345678u) << '"' << c.text << '"';
    }

    EXPECT_EQ (Theme::colourToHexString (seedColour (0x80102030)), "#102030");
    EXPECT_EQ (Theme::colourToHexString (seedColour (0xFFC315FF)), "#C315FF");
}

TEST_F (ThemeTest, StateTreeReadsClampAndFallBack)
{
    juce::ValueTree state ("Parameters");
    state.setProperty ("theme_seed_background_base", "#101010", nullptr);
    state.setProperty ("theme_seed_panel_tint", "not a colour", nullptr);
    // Numbers are accepted as numbers or as text and then limited: 3.5 drops to 1 and the text
    // "-2" rises to -1. Text that holds no number reads as 0.
    state.setProperty ("theme_seed_pastel_amount", 3.5, nullptr);
    state.setProperty ("theme_seed_sunlight_base_pastel", "-2", nullptr);
    state.setProperty ("theme_seed_sunlight_stacked_pastel", "soft", nullptr);
    state.setProperty ("theme_seed_sunlight_panel_backing", 1, nullptr);

    const auto seeds = Theme::readThemeSeedsFromState (state);
    EXPECT_EQ (seeds.backgroundBase.getARGB(), 0xFF101010u);
    EXPECT_EQ (seeds.panelTint.getARGB(), 0xFF4E198Eu); // the default, not the current seed
    EXPECT_EQ (seeds.accentPrimary.getARGB(), 0xFFC315FFu);
    EXPECT_FLOAT_EQ (seeds.pastelAmount, 1.0f);
    EXPECT_FLOAT_EQ (seeds.sunlightBasePastel, -1.0f);
    EXPECT_FLOAT_EQ (seeds.sunlightStackedPastel, 0.0f);
    EXPECT_TRUE (seeds.sunlightPanelBacking);

    // A non-finite number would poison the whole table: it reads as 0.
    state.setProperty ("theme_seed_pastel_amount", std::numeric_limits<double>::quiet_NaN(), nullptr);
    // Comparisons with NaN are false, so a plain range clamp would let it through.
    EXPECT_FLOAT_EQ (Theme::readThemeSeedsFromState (state).pastelAmount, 0.0f);

    // A tree without any theme properties, such as one saved without them, gives the default
    // theme.
    EXPECT_TRUE (Theme::readThemeSeedsFromState (juce::ValueTree ("Parameters")).isDefault());
}

TEST_F (ThemeTest, StoringWritesTextWithoutAlphaAndReadsBackOpaque)
{
    auto seeds = Theme::makeFactoryThemeSeeds (5);
    // Half-transparent on purpose: the text form holds six digits, so the alpha 80 is lost and the
    // colour returns as FF102030.
    seeds.backgroundBase = seedColour (0x80102030);
    manager().setSeeds (seeds);

    juce::ValueTree state ("Parameters");
    Theme::storeThemeSeedsToState (state);
    EXPECT_EQ (state["theme_seed_background_base"].toString(), "#102030");
    EXPECT_EQ (state["theme_seed_accent_secondary"].toString(), "#B39DFF");
    // Amounts and the flag keep their own types in the tree; only colours become text.
    EXPECT_TRUE (state["theme_seed_pastel_amount"].isDouble());
    EXPECT_TRUE (state["theme_seed_sunlight_panel_backing"].isBool());

    const auto back = Theme::readThemeSeedsFromState (state);
    EXPECT_EQ (back.backgroundBase.getARGB(), 0xFF102030u);
    // Colours compare bit for bit, so the expected seeds need the opaque background too; the rest
    // must survive unchanged.
    auto expected = seeds;
    expected.backgroundBase = seedColour (0xFF102030);
    EXPECT_TRUE (back.equals (expected));
}

// Set 0 is the default theme, and indexes on either side of 0 to 9 fall back to it instead of
// failing.
TEST (ThemeFactorySeeds, SetsAndOutOfRangeIndexes)
{
    EXPECT_TRUE (Theme::makeFactoryThemeSeeds (0).isDefault());
    EXPECT_TRUE (Theme::makeFactoryThemeSeeds (-1).isDefault());
    EXPECT_TRUE (Theme::makeFactoryThemeSeeds (10).isDefault());

    const auto seven = Theme::makeFactoryThemeSeeds (7);
    EXPECT_EQ (seven.backgroundBase.getARGB(), 0xFFFAFAFAu);
    EXPECT_EQ (seven.panelTint.getARGB(), 0xFF0E121Du);
    EXPECT_EQ (seven.accentPrimary.getARGB(), 0xFF4F7CFFu);
    EXPECT_EQ (seven.accentSecondary.getARGB(), 0xFF7C5CFFu);
    EXPECT_FLOAT_EQ (seven.pastelAmount, 0.88f);
    EXPECT_FLOAT_EQ (seven.sunlightBasePastel, -0.29f);
    EXPECT_FLOAT_EQ (seven.sunlightStackedPastel, 1.0f);
    EXPECT_TRUE (seven.sunlightPanelBacking);

    const auto nine = Theme::makeFactoryThemeSeeds (9);
    EXPECT_EQ (nine.backgroundBase.getARGB(), 0xFFE4E2EEu);
    EXPECT_EQ (nine.accentSecondary.getARGB(), 0xFF5B3FD6u);
    EXPECT_FLOAT_EQ (nine.sunlightBasePastel, -0.2f);
    EXPECT_FLOAT_EQ (nine.sunlightStackedPastel, 0.3f);

    EXPECT_FLOAT_EQ (Theme::makeFactoryThemeSeeds (6).pastelAmount, 0.65f);
    EXPECT_EQ (Theme::makeFactoryThemeSeeds (4).accentSecondary.getARGB(), 0xFF006E75u);
}

TEST_F (ThemeStoreTest, FirstEditorTakesTheFileThemeAndWritesItBack)
{
    // The file and the state disagree, so the result shows which one won. The state is then
    // rewritten to match, which keeps the saved parameters in step with the theme on screen.
    writeThemeFile (R"({"version": 2, "current": {"backgroundBase": "#202020"}})");
    auto state = stateWithBackground ("#101010");

    Theme::loadThemeAtStartup (state);
    EXPECT_TRUE (manager().startupThemeLoaded);
    EXPECT_EQ (manager().getSeeds().backgroundBase.getARGB(), 0xFF202020u);
    EXPECT_EQ (state["theme_seed_background_base"].toString(), "#202020");
}

TEST_F (ThemeStoreTest, FirstEditorKeepsTheStateThemeWithoutAUsableFile)
{
    // In order: no file, broken JSON, a root that is not an object, no `current` entry, and a
    // `current` that is not an object.
    const char* files[] = { nullptr, "{ not json", "[1, 2, 3]", R"({"version": 2})", R"({"current": "dark"})" };
    for (const auto* content : files)
    {
        SCOPED_TRACE (content == nullptr ? "no file" : content);
        // Each round has to look like a fresh process. The fixture resets only once per test, and
        // with the flag still set from the round before, start-up would take the process theme and
        // ignore this state.
        reset();
        Theme::getColorThemeFile().deleteFile();
        if (content != nullptr)
            writeThemeFile (content);

        auto state = stateWithBackground ("#101010");
        Theme::loadThemeAtStartup (state);
        EXPECT_EQ (manager().getSeeds().backgroundBase.getARGB(), 0xFF101010u);

        // A damaged or foreign file is left exactly as it was.
        if (content != nullptr)
            EXPECT_EQ (Theme::getColorThemeFile().loadFileAsString(), juce::String (content));
        else
            EXPECT_FALSE (Theme::getColorThemeFile().exists());
    }
}

TEST_F (ThemeStoreTest, LaterEditorsShowTheProcessTheme)
{
    // Three backgrounds tell the sources apart: 101010 is the process theme, 404040 the file and
    // 303030 the second editor's own state. With no file yet, the first load takes 101010 from its
    // state.
    auto first = stateWithBackground ("#101010");
    Theme::loadThemeAtStartup (first);

    // The shared file changing afterwards is not read again at start-up.
    writeThemeFile (R"({"current": {"backgroundBase": "#404040"}})");
    auto second = stateWithBackground ("#303030");
    Theme::loadThemeAtStartup (second);

    EXPECT_EQ (manager().getSeeds().backgroundBase.getARGB(), 0xFF101010u);
    EXPECT_EQ (second["theme_seed_background_base"].toString(), "#101010");
    // The second state never had an accent, so this shows that the whole theme is written into it,
    // not just the seeds it already held.
    EXPECT_EQ (second["theme_seed_accent_primary"].toString(), "#C315FF");
}

TEST_F (ThemeTest, SeedsTravelWithTheSavedProcessorState)
{
    manager().setSeeds (Theme::makeFactoryThemeSeeds (5));
    YSRALimiterAudioProcessor source;
    // `setSeeds` changes the manager alone; the seeds reach the saved data only once they are
    // stored in the processor's tree.
    Theme::storeThemeSeedsToState (source.getParameters().state);

    juce::MemoryBlock block;
    source.getStateInformation (block);
    YSRALimiterAudioProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());

    // Reads the restored tree and not the manager, which still holds set 5 and would match even if
    // nothing had been restored.
    EXPECT_TRUE (Theme::readThemeSeedsFromState (restored.getParameters().state).equals (Theme::makeFactoryThemeSeeds (5)));
}
