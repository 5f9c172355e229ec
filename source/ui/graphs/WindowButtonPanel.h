#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/ArrowButtonComponent.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ZazEzaLookAndFeel.h"
#include "ui/graphs/GraphButtonPopup.h"
#include "ui/theme/ThemeRefreshable.h"

#include <memory>

/** Brings the eight window-button parameters in line with the detached windows that exist:
    1 for a visible window, 0 for a hidden or missing one; a parameter within 0.01 of its target
    is not written. Message thread. */
void syncGraphWindowButtonParameters (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor);

/** The small panel with the "GRAPHS" button that opens the graph window popup beside it, over
    the top-level component. The panel owns the popup; closing only hides it. When the panel goes
    (the editor closes) it first brings the window-button parameters in line with the windows.
    Message thread only, except localeChanged. */
class WindowButtonPanel : public RoundedPanelBase,
                          public Theme::ThemeRefreshable,
                          public juce::Button::Listener,
                          public LocaleListener
{
public:
    WindowButtonPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor);
    ~WindowButtonPanel() override;

    /** Closes the popup without touching any window or parameter. */
    void hidePopup();
    bool isPopupOpen() const noexcept { return popupOpen; }
    /** Places the open popup beside the panel; nothing while it is closed or has no parent. */
    void positionPopup();
    GraphButtonPopup* getPopup() noexcept { return popup.get(); }

    HorizontalButton& getGraphsButton() noexcept { return *graphsButton; }
    ArrowButtonComponent& getArrow() noexcept { return *arrow; }
    bool isArrowExpanded() const noexcept { return arrowExpanded; }

    void resized() override;
    void refreshTheme() override;
    void buttonClicked (juce::Button* button) override;
    void localeChanged() override;

    static constexpr int popupWidth = 200;
    static constexpr int popupHeight = 238;

private:
    void setArrowExpanded (bool expanded);

    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;
    std::unique_ptr<HorizontalButton> graphsButton;
    std::unique_ptr<ArrowButtonComponent> arrow;
    std::unique_ptr<GraphButtonPopup> popup;
    bool popupOpen = false;
    bool arrowExpanded = false;
    std::unique_ptr<ZazEzaLookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowButtonPanel)
};
