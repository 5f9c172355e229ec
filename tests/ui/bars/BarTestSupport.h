#pragma once

#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "support/TempFolder.h"
#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/StandaloneServices.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

/*  Helpers of the bar tests: a real processor over a temporary data folder (made by the
    stand-alone wrapper or by a plug-in host), the interface language, and a stand-in for the
    stand-alone window's services. */
namespace BarTest
{
using WidgetTest::pump;
using WidgetTest::Window;

inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        pump (5);
    return condition();
}

/** A processor as the given wrapper makes it. */
inline std::unique_ptr<YSRALimiterAudioProcessor> makeProcessor (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<YSRALimiterAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

class BarFixture : public WidgetTest::WidgetFixture
{
protected:
    /** English texts loaded, as the editor loads them before it builds its bars. */
    void SetUp() override
    {
        WidgetTest::WidgetFixture::SetUp();
        setLanguage (0);
    }

    void TearDown() override
    {
        setLanguage (0);
        pump (10);
        WidgetTest::WidgetFixture::TearDown();
    }

    juce::AudioProcessorValueTreeState& parameters() { return processor->getParameters(); }
    juce::ValueTree state() { return processor->getParameters().state; }

    /** Sets "current_language" and lets the language follow it, as a host's automation does. */
    void setLanguage (int index)
    {
        setCurrentLanguageIndex (parameters(), index);
        LocaleManager::getInstance().loadEmbeddedLanguage (LocaleManager::getAvailableLanguageCodes()[index]);
        pump (10);
    }

    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    std::unique_ptr<YSRALimiterAudioProcessor> processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
};

/** The stand-alone window's services as a test drives them: a mute switch and a count of the
    device dialogs asked for. Registered for its lifetime. */
class FakeStandaloneServices : public StandaloneServices
{
public:
    explicit FakeStandaloneServices (bool startMuted)
        : muted (startMuted)
    {
        setInstance (this);
    }
    ~FakeStandaloneServices() override { setInstance (nullptr); }

    bool isInputMuted() const override { return muted; }
    void setInputMuted (bool shouldBeMuted) override { setMuted (shouldBeMuted); }
    void addMuteInputListener (MuteInputListener* l) override { listeners.add (l); }
    void removeMuteInputListener (MuteInputListener* l) override { listeners.remove (l); }
    void showNativeAudioSettingsDialog (juce::Component&, juce::AudioProcessorValueTreeState&) override { ++dialogsShown; }

    void setMuted (bool shouldBeMuted)
    {
        muted = shouldBeMuted;
        listeners.call ([this] (MuteInputListener& l)
            { l.muteInputStateChanged (muted); });
    }

    juce::ListenerList<MuteInputListener> listeners;
    bool muted = false;
    int dialogsShown = 0;
};

inline void savePng (const juce::Image& image, const juce::String& name)
{
    WidgetTest::savePng (image, name, "bars");
}
} // namespace BarTest
