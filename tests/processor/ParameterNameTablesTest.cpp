/*
 * Checks the constant tables that group parameter ids for state and preset handling. The first
 * tests look at the tables alone: order, uniqueness, sizes and the ids at known positions. The
 * next covers the lookup by group id, including its fallback row. The last builds a processor and
 * compares the tables with the parameters it really has, so a renamed or dropped parameter shows
 * up here.
 */
#include "processor/ParameterNameTables.h"
#include "processor/YSRALimiterAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ParameterNameTables;

namespace
{
// A linear search, so it also works for groups whose ids are in no sorted order.
bool contains (const IdList& ids, const std::string& id)
{
    return std::find (ids.begin(), ids.end(), id) != ids.end();
}
} // namespace

TEST (ParameterNameTables, FullStateIdsAreSortedUniqueAndBuiltByRule)
{
    EXPECT_EQ (fullStateIds.size(), 153u);
    EXPECT_TRUE (std::is_sorted (fullStateIds.begin(), fullStateIds.end()));
    // Looks only at neighbours, which finds every duplicate just because the list is sorted.
    EXPECT_EQ (std::adjacent_find (fullStateIds.begin(), fullStateIds.end()), fullStateIds.end());

    EXPECT_TRUE (contains (fullStateIds, "mobile_mood_aggressive"));
    EXPECT_TRUE (contains (fullStateIds, "safetyNavButton"));
    EXPECT_FALSE (contains (fullStateIds, "inputLevelingEnabled"));
    EXPECT_FALSE (contains (fullStateIds, "enabledSimpleLimiter1Slot1"));
    // This id closes several second-pass groups, so a list joined from them without removing
    // duplicates would hold it more than once.
    EXPECT_EQ (std::count (fullStateIds.begin(), fullStateIds.end(), "enabledSimpleLimiter2Slot1"), 1);
}

TEST (ParameterNameTables, GroupSizesAndShapes)
{
    const std::pair<const IdList*, size_t> sizes[] = {
        { &ysraPass1L1Ids, 7 }, { &ysraPass1L2Ids, 9 }, { &simpleL1Ids, 5 }, { &simpleL2Ids, 7 }, { &standardL1Ids, 9 }, { &standardL2Ids, 11 }, { &enhancedL1Ids, 8 }, { &enhancedL2Ids, 10 }, { &globalColumnIds, 6 }, { &multibandColumnIds, 12 }, { &softColumnIds, 19 }, { &softLegacyIds, 8 }, { &softMvp2Ids, 13 }, { &safetyColumnIds, 4 }, { &meterContainerIds, 3 }, { &driveReductionIds, 49 }, { &adaptiveInputIds, 29 }, { &postDspEqIds, 8 }, { &crossfeedIds, 20 }, { &macroPresetIds, 11 }
    };
    // The pairs carry no name, so a group's first id identifies it in the failure message.
    for (const auto& [group, size] : sizes)
        EXPECT_EQ (group->size(), size) << group->front();

    // The drive and reduction ids alternate from index 1, after one leading id. Code that steps
    // through them in pairs depends on that offset.
    EXPECT_EQ (driveReductionIds[1], "ysraPass1Point0Drive");
    EXPECT_EQ (driveReductionIds[2], "ysraPass1Point0Reduction");
    EXPECT_EQ (driveReductionIds.back(), "enhancedPoint5Reduction");

    // Whatever the limiter type, a second-pass group is framed by the same two ids: the type
    // selector first, the enable switch last.
    for (const auto* group : { &ysraPass1L2Ids, &simpleL2Ids, &standardL2Ids, &enhancedL2Ids })
    {
        EXPECT_EQ (group->front(), "typeLimiter2Slot1");
        EXPECT_EQ (group->back(), "enabledSimpleLimiter2Slot1");
    }
    EXPECT_TRUE (contains (multibandColumnIds, "enabledSimpleLimiter2Slot1"));
}

TEST (ParameterNameTables, CatalogueLookupIgnoresCaseAndFallsBackToFullState)
{
    EXPECT_EQ (StateChunkCatalogue.size(), 25u);

    // Aliases are not the table's business: "global" is no group id.
    for (const auto* unknown : { "full_state", "GLOBAL", "global", "", "SIMPLE_L1 " })
    {
        // The key is not trimmed: "SIMPLE_L1 " with its trailing space misses the row and gets the
        // fallback, as the empty string does.
        const auto row = getPresetGroup (unknown);
        EXPECT_EQ (row.name, "Full State") << unknown;
        EXPECT_EQ (row.parameterIds, fullStateIds);
    }

    // Lower case on a row other than the fallback is what proves that case is ignored;
    // "full_state" would give the same result even if it were not found.
    EXPECT_EQ (getPresetGroup ("enhanced_l2").parameterIds, enhancedL2Ids);

    const auto simple = getPresetGroup ("SIMPLE_L2");
    EXPECT_EQ (simple.name, "Simple pass 2");
    EXPECT_EQ (simple.typeCode, 7);
    EXPECT_EQ (simple.parameterIds, simpleL2Ids);

    const auto graphs = getPresetGroup ("GRAPHS_SPLIT");
    EXPECT_EQ (graphs.typeCode, 26);
    EXPECT_EQ (graphs.familyCode, 6);

    for (const auto* empty : { "META_PRESET", "GRAPHS_FULL", "GRAPHS_SPLIT", "COLOR" })
        EXPECT_TRUE (getPresetGroup (empty).parameterIds.empty()) << empty;

    // A lookup hands out a copy; changing it leaves the table alone.
    auto copy = getPresetGroup ("GLOBAL_COLUMN");
    copy.parameterIds.clear();
    EXPECT_EQ (getPresetGroup ("GLOBAL_COLUMN").parameterIds.size(), 6u);
}

TEST (ParameterNameTables, IdsMatchTheParameterLayout)
{
    auto processor = std::make_unique<YSRALimiterAudioProcessor>();
    const auto exists = [&] (const std::string& id)
    { return processor->getParameters().getParameter (id) != nullptr; };

    const auto missing = std::count_if (fullStateIds.begin(), fullStateIds.end(), [&] (const auto& id)
        { return ! exists (id); });
    EXPECT_EQ (missing, 3); // the three mobile mood ids

    for (const auto& [groupId, row] : StateChunkCatalogue)
    {
        // The ids of these three groups must not exist in this processor's layout, so the check
        // below also fails if one of them turns up there.
        const bool foreign = groupId == "CROSSFEED" || groupId == "POSTDSPEQ" || groupId == "MACRO_PRESET";
        // rfind with position 0 is a prefix test. The mood ids are left out because the layout
        // lacks them, whichever group lists them.
        for (const auto& id : row.parameterIds)
            if (id.rfind ("mobile_mood_", 0) != 0)
                EXPECT_EQ (exists (id), ! foreign) << groupId << ": " << id;
    }

    for (const auto& id : adaptiveInputIds)
        EXPECT_TRUE (exists (id)) << id;
}
