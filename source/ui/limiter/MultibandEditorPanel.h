#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/EditorActions.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/foundation/widgets/ZazEzaLookAndFeel.h"
#include "ui/limiter/DriveReductionEditor.h"

#include <array>
#include <atomic>
#include <memory>

class DynamicBackgroundContainer;

/** The drive panel column below the limiter column ("nav3_button"): one drive/reduction curve
    editor per limiter type, one of them over the whole panel, and a close button that shuts
    the column. Message thread only; localeChanged posts itself from elsewhere.
*/
class MultibandEditorPanel : public RoundedPanelBase,
                             public juce::Button::Listener,
                             public LocaleListener
{
public:
    MultibandEditorPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor,
        EditorActions actions, DynamicBackgroundContainer* background);
    ~MultibandEditorPanel() override;

    /** Shows the curve editor of limiter type 0..3 alone and toggles its tab on. */
    void selectTab (int index);
    int getSelectedTab() const noexcept { return selectedIndex.load(); }

    DriveReductionEditor& getCurveEditor (int type) noexcept { return *curveEditors[(size_t) juce::jlimit (0, 3, type)]; }
    juce::TextButton& getTab (int index) noexcept { return *tabs[(size_t) juce::jlimit (0, 3, index)]; }
    ToggleIconButtonComponent& getCloseButton() noexcept { return closeButton; }

    void setVisible (bool shouldBeVisible) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void resized() override;
    void paintContent (juce::Graphics&) override {}
    void buttonClicked (juce::Button*) override;
    void localeChanged() override;

private:
    void closeColumn();
    void updateCurveEditorPolling();

    juce::AudioProcessorValueTreeState& parameters;
    EditorActions actions;
    ZazEzaLookAndFeel lookAndFeel;
    std::array<std::unique_ptr<DriveReductionEditor>, 4> curveEditors;
    std::atomic<int> selectedIndex { 0 };
    std::array<std::unique_ptr<juce::TextButton>, 4> tabs;
    ToggleIconButtonComponent closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultibandEditorPanel)
};
