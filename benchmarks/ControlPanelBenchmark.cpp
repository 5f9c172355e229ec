#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/limiter/ControlPanel.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
/** A processor over a data folder of its own, every section of the control panel switched on. */
struct ControlPanelBench
{
    ControlPanelBench()
    {
        folder.createDirectory();
        for (auto* id : { "globalNavButton", "pass2NavButton", "autoNavButton", "safetyNavButton" })
            processor->getParameters().getParameter (id)->setValueNotifyingHost (1.0f);

        panel = std::make_unique<ControlPanel> (processor->getParameters(), *processor, nullptr);
        parent.setSize (730, 900);
        parent.addAndMakeVisible (*panel);
        panel->setBounds (parent.getLocalBounds());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // the posted start-up
    }

    ~ControlPanelBench()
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
    std::unique_ptr<ControlPanel> panel;
};
} // namespace

// One full repaint of the control panel 730 px wide with every section shown: the target is
// under 8 ms.
static void controlPanelFullRepaint (benchmark::State& state)
{
    ControlPanelBench bench;
    juce::Image target (juce::Image::ARGB, bench.panel->getWidth(), bench.panel->getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (target);
        bench.panel->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (target.getPixelAt (365, 450));
    }
}
BENCHMARK (controlPanelFullRepaint)->Unit (benchmark::kMillisecond);

// Building the panel with its 100 bindings, as the editor does when it opens.
static void controlPanelConstruction (benchmark::State& state)
{
    ControlPanelBench bench;

    for (auto _ : state)
    {
        auto panel = std::make_unique<ControlPanel> (bench.processor->getParameters(), *bench.processor, nullptr);
        benchmark::DoNotOptimize (panel.get());
        state.PauseTiming();
        panel.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        state.ResumeTiming();
    }
}
BENCHMARK (controlPanelConstruction)->Unit (benchmark::kMillisecond);

// One layout pass, as every scroll step and every tick of the reveal slide runs it.
static void controlPanelLayoutPass (benchmark::State& state)
{
    ControlPanelBench bench;

    for (auto _ : state)
    {
        bench.panel->resized();
        benchmark::DoNotOptimize (bench.panel->getColumn (ControlPanel::multibandColumn).getBounds());
    }
}
BENCHMARK (controlPanelLayoutPass)->Unit (benchmark::kMillisecond);
