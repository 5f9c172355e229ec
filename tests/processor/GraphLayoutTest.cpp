/*
 * Pins down the text form of a graph layout: what is written, what survives reading, and where the
 * text is kept. The first two tests work on plain layout values and strings. The other two reach
 * stored data, so they point the data root at a temporary folder before touching the processor
 * state or the settings file. Modes matter throughout, because each panel mode has a stored layout
 * of its own.
 */
#include "processor/GraphLayout.h"
#include "core/DataFolders.h"
#include "platform/CommonDataRoot.h"
#include "processor/StoredGraphLayouts.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "support/DeepText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

TEST (GraphLayout, WritesItsFormAndReadsItBack)
{
    GraphLayout layout;
    layout.mode = GraphLayout::PanelMode::split;
    layout.pinned = true;
    layout.macro = MacroLayoutId::stack;
    // The last two values are the weight and then the locked pixels, the reverse of their order in
    // the text.
    layout.graphs.push_back ({ GraphKind::vectorscope, GraphRegion::column, true, true, 1.5f, 240 });
    layout.graphs.push_back ({ GraphKind::mobile, GraphRegion::hero, false, false, 1.0f, 0 });
    layout.graphs.push_back ({ GraphKind::loudness, GraphRegion::bands, false, false, 0.333333f, 0 });
    layout.dividers.push_back ({ MacroLayoutId::heroColumnBands, DividerId::bandHeight, 120 });

    const auto text = graphLayoutToXml (layout);
    EXPECT_EQ (text, "<GraphLayout version=\"1\" mode=\"split\" pinned=\"1\" macro=\"stack\">\n"
                     "  <Graph kind=\"vectorscope\" region=\"column\" userPlaced=\"1\" locked=\"1\" lockedPx=\"240\" weight=\"1.5\"/>\n"
                     "  <Graph kind=\"loudness\" region=\"bands\" userPlaced=\"0\" locked=\"0\" weight=\"0.3333\"/>\n"
                     "  <Divider macro=\"hero-column-bands\" id=\"bandHeight\" px=\"120\"/>\n"
                     "</GraphLayout>\n");

    GraphLayout back;
    ASSERT_TRUE (graphLayoutFromXml (text, back));
    EXPECT_EQ (back.graphs.size(), 2u); // mobile is never written
    // Weights are written with four decimals, so 0.333333 returns as 0.3333 and the two layouts
    // can't be compared whole. Loudness is at index 1 because the mobile graph before it was
    // skipped.
    EXPECT_FLOAT_EQ (back.graphs[1].weight, 0.3333f);
    EXPECT_EQ (back.dividers, layout.dividers);
}

TEST (GraphLayout, ReadingDropsBadElementsOneByOne)
{
    GraphLayout untouched;
    // A marker value: a reader that cleared its target before failing would lose it and break the
    // comparison below.
    untouched.pinned = true;
    for (const auto* none : { "", "<Other/>", "</GraphLayout>" })
    {
        auto target = untouched;
        EXPECT_FALSE (graphLayoutFromXml (none, target)) << none;
        EXPECT_EQ (target, untouched);
    }

    GraphLayout layout;
    // The layout sits inside another element and neither is ever closed, yet reading still
    // succeeds with what could be used.
    ASSERT_TRUE (graphLayoutFromXml ("<?xml version=\"1.0\"?><GRAPHS_PRESET><GraphLayout mode='Split' pinned='yes' macro='nope'>"
                                     "<Graph kind='spectrum' weight='0'/><Graph kind='spectrum' weight='3'/><Graph kind='mobile'/>"
                                     "<Graph kind='waveform' locked='1' lockedPx='-4' weight='abc'/><Graph kind=metering/>"
                                     "<Divider macro='stack' id='columnWidth' px='-5'/><Divider macro='stack' id='columnWidth' px='10'/>"
                                     "<Divider macro='stack' id='columnWidth' px='20'/>",
        layout));
    // Values match exactly: "Split", "yes" and "nope" are not recognised, which leaves full,
    // unpinned and heroColumnBands.
    EXPECT_EQ (layout.mode, GraphLayout::PanelMode::full);
    EXPECT_FALSE (layout.pinned);
    EXPECT_EQ (layout.macro, MacroLayoutId::heroColumnBands);
    // Of five graphs, the first spectrum and the waveform remain. A repeated kind keeps its first
    // entry, whose weight of 0 becomes 1 rather than the later 3.
    ASSERT_EQ (layout.graphs.size(), 2u);
    EXPECT_EQ (layout.graphs[0].weight, 1.0f);
    EXPECT_EQ (layout.graphs[1].lockedPx, 0);
    ASSERT_EQ (layout.dividers.size(), 1u);
    // Dividers go the other way from graphs: for a repeated macro and id the last value stands,
    // here 20 over 10.
    EXPECT_EQ (layout.dividers[0].px, 20);
}

TEST (GraphLayout, PresetsAreStoredForTheModeTheyAreAppliedTo)
{
    // Destruction runs in reverse, so the processor goes first, while the override and the folder
    // still exist.
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    YSRALimiterAudioProcessor processor;
    auto& state = processor.getParameters();

    auto preset = juce::parseXML ("<GRAPHS_PRESET panel=\"full\"><GraphLayout mode=\"full\"><Graph kind=\"spectrum\"/></GraphLayout></GRAPHS_PRESET>");
    // The preset names full twice, but the mode passed in decides both the slot and the mode
    // written into the stored text.
    ASSERT_TRUE (applyGraphLayoutPreset (state, GraphLayout::PanelMode::split, preset.get()));
    GraphLayout stored;
    ASSERT_TRUE (graphLayoutFromXml (readStoredGraphLayout (state, GraphLayout::PanelMode::split), stored));
    EXPECT_EQ (stored.mode, GraphLayout::PanelMode::split);
    EXPECT_EQ (readStoredGraphLayout (state, GraphLayout::PanelMode::full), "");

    auto nothing = juce::parseXML ("<GRAPHS_PRESET/>");
    EXPECT_FALSE (applyGraphLayoutPreset (state, GraphLayout::PanelMode::full, nothing.get()));
    EXPECT_FALSE (applyGraphLayoutPreset (state, GraphLayout::PanelMode::full, nullptr));

    GraphLayout::PanelMode mode;
    EXPECT_TRUE (parseGraphsPanelMode ("GRAPHS_SPLIT", mode));
    EXPECT_EQ (mode, GraphLayout::PanelMode::split);
    EXPECT_FALSE (parseGraphsPanelMode ("graphs_split", mode));
}

// Guards against a deeply nested settings file exhausting the stack in the framework's settings
// reader when a layout is stored, and against a file it cannot read being replaced.
TEST (GraphLayout, StoringLeavesASettingsFileItCannotReadSafelyAlone)
{
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    const auto file = getGraphLayoutSettingsFile();
    // The deep text is under the full mode's key while split is stored below, so the untouched
    // file shows that the other entry counts too.
    const auto deep = "<PROPERTIES><VALUE name=\"graph_layout_full\">" + DeepText::xml (DeepText::crashingDepth) + "</VALUE></PROPERTIES>";
    ASSERT_TRUE (file.replaceWithText (deep));

    storeGraphLayoutInSettingsFile (GraphLayout::PanelMode::split, graphLayoutToXml ({}));
    EXPECT_EQ (file.loadFileAsString(), deep);

    file.deleteFile();
    storeGraphLayoutInSettingsFile (GraphLayout::PanelMode::split, "<GraphLayout/>");
    EXPECT_TRUE (file.loadFileAsString().contains ("graph_layout_split")) << "a readable (here: new) file is written";
}
