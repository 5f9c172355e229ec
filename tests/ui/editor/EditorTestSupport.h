#pragma once

#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "standalone/NowPlayingStatusPanel.h"
#include "support/TempFolder.h"
#include "ui/editor/MasterEditor.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/editor/YSRALimiterAudioProcessorEditorV2.h"
#include "ui/meters/OptimizationPanel.h"
#include "ui/signin/AuthLandingOverlay.h"
#include "ui/theme/backgrounds/DynamicBackgroundContainer.h"
#include "ui/waveform/WaveformContainer.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

/*  Helpers of the editor tests: a real processor over a temporary data folder, the host editor
    as the processor creates it, parameter and state-tree access, and PNGs of the whole editor. */
namespace EditorTest
{
using Editor = YSRALimiterAudioProcessorEditorV2;
using Route = Editor::MainRoute;

using WidgetTest::pump;
using WidgetTest::pumpUntil;

/** Counts a parameter's host notifications. */
struct ParameterWrites : juce::AudioProcessorParameter::Listener
{
    explicit ParameterWrites (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }
    ~ParameterWrites() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++count; }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& parameter;
    int count = 0;
};

/** Counts the changes of one property of a tree. */
struct PropertyCounter : juce::ValueTree::Listener
{
    PropertyCounter (juce::ValueTree treeToWatch, juce::Identifier propertyToCount)
        : tree (std::move (treeToWatch))
        , property (std::move (propertyToCount))
    {
        tree.addListener (this);
    }

    ~PropertyCounter() override { tree.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& changed) override
    {
        if (changed == property)
            ++count;
    }

    juce::ValueTree tree;
    juce::Identifier property;
    int count = 0;
};

class EditorFixture : public WidgetTest::WidgetFixture
{
protected:
    void TearDown() override
    {
        editor.reset();
        pump (10);
        WidgetTest::WidgetFixture::TearDown();
    }

    juce::AudioProcessorValueTreeState& parameters() { return processor->getParameters(); }
    juce::ValueTree state() { return processor->getParameters().state; }

    void setParameter (const char* id, float plainValue)
    {
        auto* parameter = parameters().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    bool parameterOn (const char* id) { return parameters().getRawParameterValue (id)->load() > 0.5f; }

    /** The host editor, as a host gets it from the processor. */
    MasterEditor& open()
    {
        editor.reset (dynamic_cast<MasterEditor*> (processor->createEditor()));
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    Editor& full() { return *editor->getFullEditor(); }

    /** A new processor as the stand-alone program's wrapper (or a plug-in host) makes it, and
        its editor. */
    MasterEditor& openAs (juce::AudioProcessor::WrapperType type)
    {
        editor.reset();
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        processor = std::make_unique<YSRALimiterAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return open();
    }

    /** Runs every drawer slide that is under way to its end at once. */
    void finishSlides()
    {
        auto& e = full();
        for (auto* host : { e.getAccountPanelHost(), e.getColorPanelHost(), e.getAudioSettingsHost(), e.getSettingsGeneralHost(),
                 e.getOptimizationDataHost() })
        {
            if (host != nullptr && host->isTimerRunning())
            {
                host->clock = []
                { return std::numeric_limits<juce::int64>::max() / 2; };
                host->timerCallback();
                host->clock = []
                { return juce::Time::currentTimeMillis(); };
            }
        }
    }

    MasterEditor& openStandalone() { return openAs (juce::AudioProcessor::wrapperType_Standalone); }
    MasterEditor& openPlugin() { return openAs (juce::AudioProcessor::wrapperType_VST3); }

    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();
    std::unique_ptr<MasterEditor> editor;
};

/** Images of the editor tests go to <build>/test-output/editor. */
inline void savePng (const juce::Image& image, const juce::String& name)
{
    WidgetTest::savePng (image, name, "editor");
}
} // namespace EditorTest
