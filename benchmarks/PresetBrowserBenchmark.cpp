// The preset browser over 2,000 presets of one subcategory: the rescan and rebuild that every
// opening runs when nothing changed on disk (target under 50 ms), filtering the preset table by
// a search text (under 5 ms) and one paint of the visible preset table (under 4 ms).
#include "platform/CommonDataRoot.h"
#include "presets/PresetWriters.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/presets/PresetPanel.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int presetCount = 2000;

// Builds the preset files on disk, then a panel over them with their subcategory clicked, so the
// benchmarks start from a filled preset table.
struct BrowserFixture
{
    BrowserFixture()
    {
        folder.createDirectory();
        auto& parameters = processor->getParameters();
        const auto first = PresetWriters::writeParameterGroupPresetFile ("Preset 0000", "SIMPLE_L1", {}, parameters).file;
        // The first file comes from the real writer and serves as a template; starting at 1 brings
        // the total to presetCount. Each copy gets its own name and UUID, so no two presets share
        // an identity: i = 7 becomes "Preset 0007" in "Preset 0007.xml".
        for (int i = 1; i < presetCount; ++i)
        {
            auto xml = juce::parseXML (first);
            const auto name = "Preset " + juce::String (i).paddedLeft ('0', 4);
            xml->setAttribute ("name", name);
            xml->setAttribute ("preset_uuid", juce::Uuid().toDashedString());
            xml->writeTo (first.getParentDirectory().getChildFile (name + ".xml"));
        }
        panel = std::make_unique<PresetPanel> (parameters, *processor);
        parent.setSize (942, 600);
        parent.addAndMakeVisible (*panel);
        panel->setBounds (0, 0, 942, 600);
        const auto& rows = panel->getSubcategoryRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == "SIMPLE_L1")
                panel->cellClickedForTable ((int) i, 1, mouseEvent(), rows);
    }

    // Reads the preset table from the panel, so it may be called only once the panel exists.
    juce::MouseEvent mouseEvent()
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        auto* c = panel->getPresetTable().getTable();
        return juce::MouseEvent (source, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, c, c, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1,
            false);
    }

    // The panel holds references to the processor and its parameters, so it goes first. The folder
    // is deleted last, once both are gone.
    ~BrowserFixture()
    {
        panel.reset();
        processor.reset();
        folder.deleteRecursively();
    }

    // Members are initialised in this order: JUCE must be up before any component, and the data
    // root must point at the temporary folder before the processor is constructed.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvane-bench-" + juce::Uuid().toString()) };
    ScopedDataRootOverride root { folder };
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();
    juce::Component parent;
    std::unique_ptr<PresetPanel> panel;
};

BrowserFixture& fixture()
{
    // Built on the first call and kept until the process exits, so the files are written once, and
    // whatever one benchmark changes in the panel is seen by the next.
    static BrowserFixture shared;
    return shared;
}

void presetBrowserRescanUnchanged (benchmark::State& state)
{
    auto& p = *fixture().panel;
    for (auto _ : state)
    {
        // What a refresh runs once it is delivered.
        p.reloadPresets();
        p.rebuildCategoryRows();
        p.rebuildSubcategoryRows();
        p.rebuildPresetRows();
        p.rebuildPass1Rows();
        p.rebuildPass2Rows();
    }
    state.counters["rows"] = (double) p.getPresetRows().size();
}
BENCHMARK (presetBrowserRescanUnchanged)->Unit (benchmark::kMillisecond)->Iterations (20);

// The scan alone, to tell the file walk from the table rebuilds.
void presetBrowserScanOnlyUnchanged (benchmark::State& state)
{
    auto& p = *fixture().panel;
    for (auto _ : state)
        p.reloadPresets();
    state.counters["presets"] = (double) p.getAllPresets().size();
}
BENCHMARK (presetBrowserScanOnlyUnchanged)->Unit (benchmark::kMillisecond)->Iterations (20);

void presetBrowserFilterPresetTable (benchmark::State& state)
{
    auto& p = *fixture().panel;
    int i = 0;
    for (auto _ : state)
    {
        // Cycles through "07", "17" up to "97", so the text differs from the previous pass every
        // time.
        p.setSearchText (juce::String (i++ % 10) + "7");
        p.rebuildPresetRows();
    }
    // Clears the search on the shared panel, so that later benchmarks get the unfiltered table;
    // the counter below therefore reports the full row count, not a filtered one.
    p.setSearchText ({});
    p.rebuildPresetRows();
    state.counters["rows"] = (double) p.getPresetRows().size();
}
BENCHMARK (presetBrowserFilterPresetTable)->Unit (benchmark::kMillisecond);

void presetBrowserPaintPresetTable (benchmark::State& state)
{
    auto& table = fixture().panel->getPresetTable();
    // Allocated once outside the loop, which keeps its cost out of the paint time.
    juce::Image image (juce::Image::ARGB, table.getWidth(), table.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        table.paintEntireComponent (g, true);
    }
    state.counters["rows"] = (double) fixture().panel->getPresetRows().size();
}
BENCHMARK (presetBrowserPaintPresetTable)->Unit (benchmark::kMillisecond);
} // namespace
