#pragma once

#include "ui/displays/spectrum/FFTComponent.h"
#include "ui/foundation/widgets/RoundedDropDownContainer.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/theme/ThemeRefreshable.h"

#include <array>
#include <memory>

/** What a tile or the spectrum window shows: the analyser over the whole area, a gear button at
    the top right and its overlay with the five analysis settings (size, window, averaging,
    attack, release), each bound to its parameter and applied to the analyser when it changes.
    The stored settings are applied once at construction. Message thread.
*/
class SharedFftContainer : public juce::Component,
                           public Theme::ThemeRefreshable,
                           private RoundedDropDownContainer::Listener
{
public:
    enum Setting
    {
        size = 0,
        window,
        averaging,
        attack,
        release,
        numSettings
    };

    SharedFftContainer (juce::AudioProcessorValueTreeState& parameters, bool drawsBackground = false);
    ~SharedFftContainer() override;

    FFTComponent& getAnalyser() noexcept { return analyser; }

    void setOverlayVisible (bool visible);
    bool isOverlayVisible() const noexcept { return overlayVisible; }

    RoundedDropDownContainer& getDropDown (Setting s) noexcept { return *dropDowns[(size_t) s]; }
    juce::Label& getLabel (Setting s) noexcept { return *labels[(size_t) s]; }
    ToggleIconButtonComponent& getSettingsButton() noexcept { return *settingsButton; }
    ToggleIconButtonComponent& getCloseButton() noexcept { return *closeButton; }
    RoundedPanelBase& getPanel (int index) noexcept { return *panels[(size_t) index]; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;

    /** Places the overlay inside (x, y, w, h). */
    void layoutOverlay (juce::Rectangle<int> area);

private:
    void dropDownSelectionChanged (RoundedDropDownContainer*, int selectedIndex) override;
    void setupSettingsOverlay();
    void applySetting (Setting s);

    juce::AudioProcessorValueTreeState& parameters;
    const bool drawsBackground;
    bool overlayVisible = false;
    FFTComponent analyser;
    std::unique_ptr<ToggleIconButtonComponent> settingsButton, closeButton;
    std::array<std::unique_ptr<RoundedPanelBase>, 3> panels;
    std::array<std::unique_ptr<juce::Label>, numSettings> labels;
    std::array<std::unique_ptr<RoundedDropDownContainer>, numSettings> dropDowns;
    std::array<std::unique_ptr<ParameterBinding>, numSettings> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedFftContainer)
};
