#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/editor/MasterEditor.h"
#include "ui/settings/SettingsGeneralPanel.h"

#include <benchmark/benchmark.h>

#include <memory>

// Building the general settings drawer on an open editor's parameter tree, laying it out at the
// drawer's size and painting it once: what the first press on SETTINGS costs. Under 30 ms.
static void settingsDrawerFirstOpening (benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvane-bench-" + juce::Uuid().toString());
    folder.createDirectory();
    {
        ScopedDataRootOverride root { folder };
        auto processor = std::make_unique<YSRALimiterAudioProcessor>();
        std::unique_ptr<MasterEditor> editor (dynamic_cast<MasterEditor*> (processor->createEditor()));
        editor->setSize (960, 780);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        juce::Image target (juce::Image::ARGB, 420, 740, true);

        for (auto _ : state)
        {
            SettingsGeneralPanel panel (processor->getParameters());
            panel.setSize (target.getWidth(), target.getHeight());
            juce::Graphics g (target);
            panel.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (target.getPixelAt (20, 20));
        }

        editor.reset();
        processor.reset();
    }
    folder.deleteRecursively();
}
BENCHMARK (settingsDrawerFirstOpening)->Unit (benchmark::kMillisecond);
