#pragma once

#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "support/TempFolder.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/limiter/ControlPanel.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

/*  Helpers of the control panel tests: a real processor over a temporary data folder and the
    panel inside a parent, as the limiter slot panel holds it, so that its posted calls run. */
namespace ControlPanelTest
{
inline void pump (int ms = 0)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Lets the posted calls (and the calls they post) run. */
inline void settle()
{
    for (int i = 0; i < 6; ++i)
        pump (2);
}

class Fixture : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetTest::WidgetFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    }

    void TearDown() override
    {
        panel.reset();
        settle();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        WidgetTest::WidgetFixture::TearDown();
    }

    juce::AudioProcessorValueTreeState& parameters() { return processor->getParameters(); }

    /** Sets a parameter's plain value as a host does. */
    void set (const char* id, float plainValue)
    {
        auto* parameter = parameters().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float normalised (const char* id) { return parameters().getParameter (id)->getValue(); }
    bool isOn (const char* id) { return normalised (id) > 0.5f; }

    /** Builds the panel in a parent of the given size and lets its posted start-up run. */
    ControlPanel& make (int width = 730, int height = 700)
    {
        panel = std::make_unique<ControlPanel> (parameters(), *processor, nullptr);
        parent.setSize (width, height);
        parent.addAndMakeVisible (*panel);
        panel->setBounds (0, 0, width, height);
        settle();
        return *panel;
    }

    InnerColumnComponent& column (ControlPanel::Column c) { return panel->getColumn (c); }

    RotaryKnobContainer& knob (ControlPanel::Column c, const char* id)
    {
        auto* k = column (c).findKnobRow (id);
        EXPECT_NE (k, nullptr) << id;
        return *k;
    }

    ToggleButtonContainer& toggle (ControlPanel::Column c, const char* id)
    {
        auto* t = column (c).findToggleRow (id);
        EXPECT_NE (t, nullptr) << id;
        return *t;
    }

    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();
    juce::Component parent;
    std::unique_ptr<ControlPanel> panel;
};

/** Counts a parameter's host notifications and change gestures. */
struct ParameterTraffic : juce::AudioProcessorParameter::Listener
{
    explicit ParameterTraffic (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }
    ~ParameterTraffic() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++writes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? gestureStarts : gestureEnds); }

    juce::AudioProcessorParameter& parameter;
    int writes = 0, gestureStarts = 0, gestureEnds = 0;
};

inline void savePng (const juce::Image& image, const juce::String& name)
{
    WidgetTest::savePng (image, name, "limiter");
}
} // namespace ControlPanelTest
