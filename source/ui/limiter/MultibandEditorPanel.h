#pragma once

#include "ui/foundation/EditorActions.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

class DynamicBackgroundContainer;

/** The drive panel below the limiter column: the drive/reduction curve of each limiter type.
    The card stands in its place until the curve editor exists; its close control will use the
    editor's actions it is given. Message thread only. */
class MultibandEditorPanel : public RoundedPanelBase
{
public:
    MultibandEditorPanel (juce::AudioProcessorValueTreeState& parameters, EditorActions actions,
        DynamicBackgroundContainer* background);
    ~MultibandEditorPanel() override;

private:
    juce::AudioProcessorValueTreeState& parameters;
    EditorActions actions;
    DynamicBackgroundContainer* background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultibandEditorPanel)
};
