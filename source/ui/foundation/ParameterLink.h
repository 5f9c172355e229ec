#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

/** The parameter side of a widget's binding: follows one parameter and writes it as gestures.

    A host may build the editor on its own thread while holding the message-manager lock, before
    it hands the message loop over (the Linux VST3 wrapper does). Whenever the calling thread is
    the message thread or holds that lock, the widget is set at once; only from other threads
    (audio, a host thread without the lock) does the update wait for the message loop. A widget
    therefore shows its parameter from the moment it is bound, and nothing queued can carry a
    placeholder value into the parameter.

    Writes happen only when the value differs from the parameter's. Message thread for writes.
*/
class ParameterLink final : private juce::AudioProcessorParameter::Listener,
                            private juce::AsyncUpdater
{
public:
    /** @param parameterToFollow  never null
        @param setWidget          receives plain (denormalised) values; runs with the lock held */
    ParameterLink (juce::RangedAudioParameter& parameterToFollow, std::function<void (float)> setWidget,
        juce::UndoManager* undoManager = nullptr);
    ~ParameterLink() override;

    /** Sets the widget from the parameter: at once under the lock, else on the message loop. */
    void sendInitialUpdate();

    /** Applies a parameter change still waiting for the message loop, and says whether there was
        one. A widget notification that arrives meanwhile carries a value older than the
        parameter's and must not be written back. */
    bool applyPendingUpdate();

    void setValueAsCompleteGesture (float plainValue);
    void beginGesture();
    void setValueAsPartOfGesture (float plainValue);
    void endGesture();

    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

private:
    void parameterValueChanged (int, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;

    template <typename Write>
    void writeIfChanged (float plainValue, Write&& write);

    juce::RangedAudioParameter& parameter;
    juce::UndoManager* undoManager = nullptr;
    std::function<void (float)> setWidget;
    std::atomic<float> lastValue { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterLink)
};
