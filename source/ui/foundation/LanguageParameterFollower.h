#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class LocaleManager;

/** Keeps a LocaleManager on the language that "current_language" selects.

    Host automation, a restored state or a language menu may change the parameter on any
    thread; the follower posts the switch to the message thread, where the manager loads the
    table only when the code differs from its current one (so a menu that switches the manager
    itself causes no second notification). A switch still queued when the follower is destroyed
    does nothing.
*/
class LanguageParameterFollower : private juce::AudioProcessorValueTreeState::Listener,
                                  private juce::AsyncUpdater
{
public:
    LanguageParameterFollower (juce::AudioProcessorValueTreeState& parameters, LocaleManager& manager);
    ~LanguageParameterFollower() override;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    juce::AudioProcessorValueTreeState& parameters;
    LocaleManager& manager;
    std::atomic<int> pendingIndex { 0 };

    JUCE_DECLARE_NON_COPYABLE (LanguageParameterFollower)
};
