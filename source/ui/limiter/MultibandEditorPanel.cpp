#include "ui/limiter/MultibandEditorPanel.h"

MultibandEditorPanel::MultibandEditorPanel (juce::AudioProcessorValueTreeState& p, EditorActions a,
    DynamicBackgroundContainer* backgroundToUse)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , actions (std::move (a))
    , background (backgroundToUse)
{
    setName ("MultibandEditorPanel");
    setCardCached (true);
    setBorderThickness (1.4f);
}

MultibandEditorPanel::~MultibandEditorPanel() = default;
