#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/editor/MasterEditor.h"
#include "ui/navigation/NavigationMasterPanel.h"
#include "ui/navigation/NavigationPanel.h"

#include <benchmark/benchmark.h>

#include <memory>

// One repaint of the whole navigation column (card list, readout, tiles, now-playing line) in
// the editor at its default size, while input leveling is on and the adaptive-drive card pulses
// through an evaluation: each iteration is one readout tick and one paint. Under 2 ms.
static void navigationColumnPulsingRepaint (benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvane-bench-" + juce::Uuid().toString());
    folder.createDirectory();
    {
        ScopedDataRootOverride root { folder };
        auto processor = std::make_unique<YSRALimiterAudioProcessor>();
        processor->getParameters().getParameter ("inputLevelingEnabled")->setValueNotifyingHost (1.0f);
        processor->adaptiveDriveOffsetDb.store (2.46f);
        processor->adaptivePhase.store (1);

        std::unique_ptr<MasterEditor> editor (dynamic_cast<MasterEditor*> (processor->createEditor()));
        editor->setSize (960, 780);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        auto* full = editor->getFullEditor();
        auto& column = *full->getNavigationMasterPanel();
        auto& rail = *full->getNavigationPanel();
        juce::Image target (juce::Image::ARGB, column.getWidth(), column.getHeight(), true);

        for (auto _ : state)
        {
            rail.timerCallback();
            juce::Graphics g (target);
            column.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (target.getPixelAt (20, 20));
        }

        state.counters["pulse"] = rail.getCard (NavigationPanel::Card::adaptiveDrive).activityPulse;
        editor.reset();
        processor.reset();
    }
    folder.deleteRecursively();
}
BENCHMARK (navigationColumnPulsingRepaint)->Unit (benchmark::kMillisecond);
