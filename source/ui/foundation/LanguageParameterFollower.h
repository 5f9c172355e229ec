#pragma once

#include "core/MessageThreadPoll.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class LocaleManager;

/** Keeps a LocaleManager on the language that "current_language" selects.

    Host automation, a restored state or a language menu may change the parameter on any
    thread; the follower posts the switch to the message thread (from another thread, the audio
    thread among them, it only raises a flag that its poll takes), where the manager loads the
    table only when the code differs from its current one (so a menu that switches the manager
    itself causes no second notification). A switch still queued when the follower is destroyed
    does nothing. Construct on the message thread.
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
    std::atomic<bool> pendingOffMessageThread { false };
    // Asking the framework which thread this is takes a lock.
    const juce::Thread::ThreadID messageThreadId = juce::Thread::getCurrentThreadId();

    // Last, so it stops before what it reads goes.
    MessageThreadPoll poll { [this]
        {
            if (pendingOffMessageThread.exchange (false))
                handleAsyncUpdate();
        },
        10 };

    JUCE_DECLARE_NON_COPYABLE (LanguageParameterFollower)
};
