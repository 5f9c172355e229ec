/*
 * Checks the global colour table as a whole: which slots exist, their defaults, the values derived
 * from seeds, and the ordered list used for remapping. Tests hand seeds to the theme manager,
 * which rewrites the shared slots, and then read the slots by name. Expected values come from two
 * places: ExpectedTheme lists the designed slots with their rules and defaults, and ReferenceTheme
 * derives the same table independently. Since the slots are global, setSeeds must come before each
 * comparison.
 */
#include "ExpectedColourTable.h"
#include "ReferenceTheme.h"
#include "ThemeTestSupport.h"
#include "ui/theme/ThemeApplication.h"
#include "ui/theme/ThemeColours.h"
#include "ui/theme/ThemeSeedStore.h"

#include <set>

namespace
{
juce::uint32 slotValue (const char* name)
{
    // An unknown name reads as 0, so a missing slot shows up as a mismatch with its name instead
    // of a null dereference.
    const auto* info = Theme::findColourSlot (name);
    return info == nullptr ? 0u : info->slot->getARGB();
}

/** Every slot against the independent derivation of the same seeds. */
void expectTableMatchesReference (const Theme::ThemeSeeds& seeds)
{
    // Only compares; the caller must already have given the same seeds to the manager, because the
    // actual values are read from the live slots.
    const auto expected = ReferenceTheme::deriveTable (ReferenceTheme::fromProduct (seeds));
    for (const auto& slot : ExpectedTheme::slots)
    {
        const auto actual = slotValue (slot.name);
        // Allows 3 per channel instead of the usual 2, as a slot's value can pass through several
        // rounded steps. The lookup with at throws if the reference lacks the slot.
        EXPECT_TRUE (ReferenceTheme::closeColours (actual, expected.at (slot.name), 3))
            << slot.name << ": " << argbText (actual) << " vs " << argbText (expected.at (slot.name));
    }
}
} // namespace

TEST_F (ThemeTest, EverySlotExistsOnceWithItsKind)
{
    const auto& table = Theme::getColourTable();

    std::set<std::string> names, designed;
    for (const auto& slot : ExpectedTheme::slots)
        designed.insert (slot.name);
    // Guards the expected list itself: a duplicated name would shrink the set and make this count
    // fall short.
    ASSERT_EQ (designed.size(), 295u);

    int painted = 0;
    for (const auto& info : table)
    {
        names.insert (info.name);
        if (designed.count (info.name) != 0)
            painted += info.readByPainting ? 1 : 0;
        else // the shared fixed colours beside the designed table
            EXPECT_EQ (info.kind, Theme::SlotKind::fixed) << info.name;
    }
    // Names go into a set, so equal sizes prove that no name occurs twice in the table.
    EXPECT_EQ (names.size(), table.size());
    EXPECT_EQ (painted, 168);

    for (const auto& slot : ExpectedTheme::slots)
    {
        const auto* info = Theme::findColourSlot (slot.name);
        ASSERT_NE (info, nullptr) << slot.name;
        EXPECT_EQ (info->readByPainting, slot.readByPainting) << slot.name;
        const std::string rule = slot.darkRule;
        // The rule text decides the kind: exactly "fixed" is fixed, a text that starts with "ramp"
        // is a ramp, and everything else is a theme slot. Calling rfind with position 0 tests the
        // prefix only.
        const auto kind = rule == "fixed" ? Theme::SlotKind::fixed : rule.rfind ("ramp", 0) == 0 ? Theme::SlotKind::ramp
                                                                                                 : Theme::SlotKind::theme;
        EXPECT_EQ (info->kind, kind) << slot.name;
    }
    EXPECT_EQ (Theme::findColourSlot ("noSuchSlot"), nullptr);
}

TEST_F (ThemeTest, DefaultSeedsGiveEverySlotItsDefault)
{
    for (const auto& slot : ExpectedTheme::slots)
        EXPECT_EQ (argbText (slotValue (slot.name)), argbText (slot.defaultArgb)) << slot.name;
    // Goes through the product's own table as well, which also holds the shared fixed colours that
    // the expected list does not name.
    for (const auto& info : Theme::getColourTable())
        EXPECT_EQ (argbText (info.slot->getARGB()), argbText (info.defaultArgb)) << info.name;

    EXPECT_FALSE (Theme::Colours::panelBackingFlag);
}

TEST_F (ThemeTest, SlotsReturnToTheirDefaultsAfterAnotherTheme)
{
    manager().setSeeds (Theme::makeFactoryThemeSeeds (9));
    // Proves that the first switch really changed the slots; without it, the return to the
    // defaults below could pass without anything having happened.
    EXPECT_NE (Theme::Colours::textPrimary.getARGB(), 0xFFFFFFFFu);

    manager().setSeeds (Theme::ThemeSeeds {});
    for (const auto& slot : ExpectedTheme::slots)
        EXPECT_EQ (argbText (slotValue (slot.name)), argbText (slot.defaultArgb)) << slot.name;
}

// Combines the fixture with an integer parameter, the factory theme's index. The range below
// excludes its end, so indices 0 to 9 are run.
class FactoryThemeTable : public ThemeTest, public ::testing::WithParamInterface<int>
{
};

TEST_P (FactoryThemeTable, DerivedTableMatchesTheRules)
{
    const auto seeds = Theme::makeFactoryThemeSeeds (GetParam());
    manager().setSeeds (seeds);
    expectTableMatchesReference (seeds);
    EXPECT_EQ (Theme::Colours::panelBackingFlag, seeds.sunlightPanelBacking);

    // Properties that hold in every theme.
    EXPECT_EQ (Theme::Colours::accentVioletA0.getAlpha(), 0);
    EXPECT_TRUE (Theme::Colours::panelOverlay.isOpaque());
    EXPECT_TRUE (Theme::Colours::panelOverlayV2.isOpaque());
    // Fixed slots must keep their default in whichever theme is active.
    for (const auto& info : Theme::getColourTable())
        if (info.kind == Theme::SlotKind::fixed)
            EXPECT_EQ (info.slot->getARGB(), info.defaultArgb) << info.name;
}

// Dark (1, 2, 8), pastel (6), sunlight-backed dark (5) and bright (7 with pastel, 9) sets.
INSTANTIATE_TEST_SUITE_P (AllFactoryThemes, FactoryThemeTable, ::testing::Range (0, 10));

TEST_F (ThemeTest, UnusualSeedsMatchTheRules)
{
    Theme::ThemeSeeds grey; // bright grey background, extreme pastel controls
    grey.backgroundBase = juce::Colour (0xFF808080);
    grey.panelTint = juce::Colour (0xFF202020);
    grey.accentPrimary = juce::Colour (0xFF00FF00);
    // The two sunlight controls are set to opposite extremes, -1 and 1, so that mixing them up
    // would show.
    grey.sunlightBasePastel = -1.0f;
    grey.sunlightStackedPastel = 1.0f;

    Theme::ThemeSeeds saturatedDark; // saturated dark background with full pastel
    saturatedDark.backgroundBase = juce::Colour (0xFF000040);
    saturatedDark.accentSecondary = juce::Colour (0xFFFF8000);
    saturatedDark.pastelAmount = 1.0f;

    for (const auto& seeds : { grey, saturatedDark })
    {
        // The second set is applied on top of the first, so values left over from the earlier
        // theme would show up as mismatches.
        manager().setSeeds (seeds);
        expectTableMatchesReference (seeds);
    }
}

TEST_F (ThemeTest, BrightFactoryThemeWorkedValues)
{
    const auto seeds = Theme::makeFactoryThemeSeeds (9);
    ASSERT_EQ (seeds.backgroundBase.getARGB(), 0xFFE4E2EEu);

    manager().setSeeds (seeds);
    EXPECT_EQ (argbText (Theme::Colours::textPrimary.getARGB()), "FF111827");
    // Compared exactly with the product's own function to show which formula the slot uses, then
    // with the reference on the next line to check the formula itself.
    EXPECT_EQ (Theme::Colours::accentPrimary.getARGB(), Theme::mutedTextColour (seeds.accentPrimary, 0.78f, 1.0f).getARGB());
    EXPECT_TRUE (ReferenceTheme::closeColours (Theme::Colours::accentPrimary.getARGB(), ReferenceTheme::mutedTextColour (0xFFC315FF, 0.78, 1.0)));
    EXPECT_EQ (argbText (Theme::Colours::textOnOverlay.getARGB()), "FF111827");
    EXPECT_EQ (argbText (Theme::Colours::backingDeepOrBlack.getARGB()), argbText (Theme::Colours::backgroundDeep.getARGB()));
    // Same text colour with 90 % alpha: 0.9 * 255 = 229.5, rounded to 230, which is E6.
    EXPECT_EQ (argbText (Theme::Colours::textPrimaryA90.getARGB()), "E6111827");

    // No bright rule: the dark pass's value stays.
    const auto palette = Theme::buildBasePalette (seeds);
    EXPECT_EQ (Theme::Colours::accentIndigo.getARGB(), palette.accentIndigo.getARGB());
    EXPECT_EQ (Theme::Colours::fixedRed.getARGB(), 0xFFFF0000u);
    EXPECT_EQ (Theme::Colours::secondaryIndigo.getARGB(),
        Theme::remapDesignColour (seeds, Theme::anchorAccentSecondary, juce::Colour (0xFF5B15B6)).getARGB());
}

TEST_F (ThemeTest, RemapListHoldsItsSlotsInOrder)
{
    const auto& list = Theme::collectThemeColourSlots();
    ASSERT_EQ (list.size(), std::size (ExpectedTheme::remapListOrder));
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto* info = Theme::findColourSlot (ExpectedTheme::remapListOrder[i]);
        ASSERT_NE (info, nullptr) << ExpectedTheme::remapListOrder[i];
        // Compares slot addresses, not colours, because different slots can hold the same colour
        // and a swapped pair would go unnoticed.
        EXPECT_EQ (list[i], info->slot) << "entry " << i << " should be " << ExpectedTheme::remapListOrder[i];
    }

    // Exactly the marked slots of the table take part.
    std::set<const Theme::ColourSlot*> members (list.begin(), list.end());
    for (const auto& slot : ExpectedTheme::slots)
        EXPECT_EQ (members.count (Theme::findColourSlot (slot.name)->slot) == 1, slot.inRemapList) << slot.name;

    // The snapshot has one colour per list entry, in list order. That matters because
    // buildColourRemap pairs two snapshots by index, so a change of order would pair the wrong
    // colours.
    const auto snapshot = Theme::snapshotThemeColours();
    ASSERT_EQ (snapshot.size(), list.size());
    EXPECT_EQ (snapshot.front(), Theme::Colours::background.get());
    EXPECT_EQ (snapshot.back(), Theme::Colours::transparentV4.get());
}
