#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"

/** The bar along the editor's bottom edge: the MENU button with its popup, the status pills,
    the migration pill and the language menu.

    The card stands in its place until its controls exist. Message thread only.
*/
class BottomBarPanel : public RoundedPanelBase
{
public:
    BottomBarPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor);
    ~BottomBarPanel() override;

    /** Brings the language menu in line with "current_language" (the sign-in overlay's own
        language choice calls it through the host editor). */
    void syncLanguageFromParameter (bool force);

    /** Called after every layout of the editor: an open menu popup is placed again above its
        button and raised. */
    void refreshMenuPopupPlacement();

private:
    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BottomBarPanel)
};
