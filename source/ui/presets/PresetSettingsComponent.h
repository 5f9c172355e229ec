#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/FrostedGlassCard.h"
#include "ui/foundation/widgets/RoundedDropDownContainer.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The preset browser's settings card: how a factory preset's built-in drive is applied
    ("factory_drive_mode": Baseline, Neutral, Personalized), on a frosted card with its own
    seven-language texts. Message thread; changes from other threads are posted. */
class PresetSettingsComponent : public juce::Component,
                                public Theme::ThemeRefreshable,
                                public RoundedDropDownContainer::Listener,
                                public juce::AudioProcessorValueTreeState::Listener,
                                public LocaleListener
{
public:
    explicit PresetSettingsComponent (juce::AudioProcessorValueTreeState& parameters);
    ~PresetSettingsComponent() override;

    std::function<void()> onClose;

    void refreshTexts();
    void syncSelectionFromParameter();
    /** Gives the card a blurred snapshot of what lies beneath it (area in the parent's coordinates). */
    void captureBackdrop (juce::Rectangle<int> area);

    void localeChanged() override;
    void refreshTheme() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void dropDownSelectionChanged (RoundedDropDownContainer*, int selectedIndex) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    ToggleIconButtonComponent& getCloseButton() noexcept { return *closeButton; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getCaptionLabel() noexcept { return captionLabel; }
    juce::Label& getExplanationLabel() noexcept { return explanationLabel; }
    RoundedDropDownContainer& getModeDropDown() noexcept { return *modeDropDown; }
    FrostedGlassCard& getBackgroundCard() noexcept { return backgroundCard; }

private:
    juce::AudioProcessorValueTreeState& parameters;
    FrostedGlassCard backgroundCard;
    std::unique_ptr<ToggleIconButtonComponent> closeButton;
    juce::Label titleLabel, captionLabel;
    std::unique_ptr<RoundedDropDownContainer> modeDropDown;
    juce::Label explanationLabel;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSettingsComponent)
};
