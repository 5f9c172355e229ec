#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/theme/ThemeRefreshable.h"

#include <functional>
#include <memory>

class OptimizationPanel;

/** The optimisation data drawer's page: a header with its title and a close button over the
    optimisation panel (DSP load, latency, audio health). The drawer host paints the card
    behind it. Message thread, except prepareToShow and localeChanged, which post themselves
    there when called elsewhere.
*/
class OptimizationDataPanel : public juce::Component,
                              public Theme::ThemeRefreshable,
                              public LocaleListener
{
public:
    OptimizationDataPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor);
    ~OptimizationDataPanel() override;

    /** Run by the close button; the editor hides the drawer. */
    std::function<void()> onCloseRequested;

    /** Brings the figures up to date at once, as the drawer slides in. */
    void prepareToShow();

    juce::Label& getTitle() noexcept { return title; }
    ToggleIconButtonComponent& getCloseButton() noexcept { return *closeButton; }
    OptimizationPanel& getOptimizationPanel() noexcept { return *optimizationPanel; }

    void resized() override;
    void refreshTheme() override;
    void localeChanged() override;

private:
    using SafePanel = juce::Component::SafePointer<OptimizationDataPanel>;

    juce::AudioProcessorValueTreeState& parameters;
    juce::Label title;
    std::unique_ptr<ToggleIconButtonComponent> closeButton;
    std::unique_ptr<OptimizationPanel> optimizationPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptimizationDataPanel)
};
