#include "ui/editor/EditorTestSupport.h"

#include "ui/bars/BottomBarPanel.h"

using namespace EditorTest;

namespace
{
using BottomBarAnalysing = EditorFixture;
} // namespace

TEST_F (BottomBarAnalysing, TheRealEditorShowsTheStatusWhileARunIsUnderWay)
{
    // Regression: the editor never told the bar where the processor's busy state was, so the
    // "analysing" status could not appear outside tests.
    openPlugin();
    auto& label = full().getBottomBar()->getAdaptiveInputLabel();
    setParameter ("inputLevelingEnabled", 0.0f);
    pump (20);
    full().getBottomBar()->updateAdaptiveInputStatus();
    EXPECT_FALSE (label.isVisible());

    setParameter ("inputLevelingEnabled", 1.0f);
    processor->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (7);
    auto busy = false;
    for (int b = 0; b < 200 && ! busy; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                block.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * 0.1f);
        processor->processBlock (block, midi);
        busy = processor->isAdaptiveEvaluationBusy();
        pump(); // the message thread prepares the shadows when it has to
    }
    ASSERT_TRUE (busy) << "the run started";
    full().getBottomBar()->updateAdaptiveInputStatus();
    EXPECT_TRUE (label.isVisible());
    EXPECT_EQ (label.getText(), LocaleManager::getInstance().getText ("bottombar_adaptive_input_gain_analyzing"));

    // A reset waiting for the next block shows too, but only while leveling is on.
    processor->requestInputLevelingReset();
    setParameter ("inputLevelingEnabled", 0.0f);
    processor->processBlock (block, midi);
    processor->requestInputLevelingReset();
    full().getBottomBar()->updateAdaptiveInputStatus();
    EXPECT_EQ (label.isVisible(), processor->isAdaptiveEvaluationBusy());
}
