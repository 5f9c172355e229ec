#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Binds a button to a boolean parameter of the tree, both ways: a click writes the new state
    as one complete gesture, and a change of the parameter (from the host, a preset or another
    control) sets the button's toggle state with a synchronous click notification, so that the
    button's listeners also run for changes from outside. A parameter changed on another thread
    reaches the button on the message thread.

    Never null. When the tree has no parameter of that id the holder is empty and the button
    works on its own. The holder must be destroyed before the button. Message thread.
*/
std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> makeButtonAttachment (
    juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId, juce::Button& button);
