#pragma once

#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "support/TempFolder.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

/*  Helpers of the navigation tests: a real processor over a temporary data folder, parameter
    access and counting, and the interface language put back after a test. */
namespace NavigationTest
{
using EditorTest::ParameterWrites;
using WidgetTest::pump;
using WidgetTest::pumpUntil;

class ProcessorFixture : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetTest::WidgetFixture::SetUp();
        // A test may run alone in its process, before anything has loaded a language.
        LocaleManager::getInstance().setLanguage ("en");
    }

    void TearDown() override
    {
        // The language is process-wide: every test ends in English.
        if (getCurrentLanguageIndex (parameters()) != 0)
            setCurrentLanguageIndex (parameters(), 0);
        LocaleManager::getInstance().setLanguage ("en");
        pump (10);
        WidgetTest::WidgetFixture::TearDown();
    }

    juce::AudioProcessorValueTreeState& parameters() { return processor->getParameters(); }

    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = parameters().getParameter (id);
        jassert (p != nullptr);
        return *p;
    }

    /** A host's change, from its plain value. */
    void setPlain (const char* id, float plainValue)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    float plain (const char* id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    bool on (const char* id) { return parameters().getRawParameterValue (id)->load() > 0.5f; }

    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();
};

/** Images of the navigation tests go to <build>/test-output/navigation. */
inline void savePng (const juce::Image& image, const juce::String& name)
{
    WidgetTest::savePng (image, name, "navigation");
}
} // namespace NavigationTest
