#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/limiter/MultibandEditorPanel.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
/** The drive panel at its default size over a processor with a data folder of its own, the
    engine's marker shown. */
struct CurveEditorBench
{
    CurveEditorBench()
    {
        folder.createDirectory();
        panel = std::make_unique<MultibandEditorPanel> (processor->getParameters(), *processor, EditorActions {}, nullptr);
        parent.setSize (500, 300);
        parent.addAndMakeVisible (*panel);
        panel->setBounds (parent.getLocalBounds());

        auto& readout = const_cast<DriveReductionReadout&> (processor->getEngine().gainComputer.getReadout());
        readout.curveType.store (0);
        readout.driveDb.store (9.0f);
        readout.reduction.store (0.2f);
        readout.valid.store (true);
        panel->getCurveEditor (0).timerCallback();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    ~CurveEditorBench()
    {
        panel.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        processor.reset();
        folder.deleteRecursively();
    }

    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvane-bench-" + juce::Uuid().toString()) };
    ScopedDataRootOverride root { folder };
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();
    juce::Component parent;
    std::unique_ptr<MultibandEditorPanel> panel;
};
} // namespace

// One repaint of the curve editor at its default 500 x 300, as each move of a dragged point
// or of the engine's marker causes: the target is under 2 ms.
static void driveCurveEditorRepaint (benchmark::State& state)
{
    CurveEditorBench bench;
    auto& editor = bench.panel->getCurveEditor (0);
    juce::Image target (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (target);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (target.getPixelAt (250, 150));
    }
}
BENCHMARK (driveCurveEditorRepaint)->Unit (benchmark::kMillisecond);
