#pragma once

#include "ui/foundation/ParameterBinding.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Binds a button to a boolean parameter of the tree, both ways (see ButtonParameterLink): a
    click writes the new state as one complete gesture, and a change of the parameter (from the
    host, a preset or another control) sets the button's toggle state with a synchronous click
    notification. The button shows the parameter at once, also when the editor is built on a
    host thread holding the message-manager lock.

    Never null. When the tree has no parameter of that id the holder is empty and the button
    works on its own. The holder must be destroyed before the button. Message thread, or a thread
    holding the message-manager lock.
*/
std::unique_ptr<ParameterBinding> makeButtonAttachment (
    juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId, juce::Button& button);
