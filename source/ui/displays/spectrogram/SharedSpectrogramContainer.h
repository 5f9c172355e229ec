#pragma once

#include "ui/displays/common/MiniSliderLnF.h"
#include "ui/displays/spectrogram/SpectrogramComponent.h"
#include "ui/displays/spectrogram/SpectrogramViewControlRow.h"
#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/widgets/RoundedDropDownContainer.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"

#include <array>
#include <memory>

/** What a tile or the spectrogram window shows: the spectrogram over the whole area, a gear
    button with an overlay of its eleven settings, and a floating panel of five view sliders
    that fades in while the pointer is over the container. Every control is linked to its
    parameter; the stored size, window and floor are applied once after the links. The fade
    timer runs exactly while the container shows. Message thread.
*/
class SharedSpectrogramContainer : public juce::Component,
                                   private juce::Timer,
                                   public Theme::ThemeRefreshable,
                                   public LocaleListener,
                                   private RoundedDropDownContainer::Listener
{
public:
    enum Setting
    {
        fftSize = 0,
        window,
        averaging,
        release,
        history,
        slices,
        fade,
        intensity,
        dbFloor,
        projection,
        placement,
        numSettings
    };
    enum ViewRow
    {
        yaw = 0,
        pitch,
        roll,
        depth,
        perspective,
        numViewRows
    };
    static constexpr int fadeIntervalMs = 55;

    explicit SharedSpectrogramContainer (juce::AudioProcessorValueTreeState& parameters);
    ~SharedSpectrogramContainer() override;

    SpectrogramComponent& getSpectrogram() noexcept { return spectrogram; }

    /** Takes what is ready for the reader into the spectrogram (see SpectrogramComponent). */
    int pullSamples (StereoPairFifo& feed, int reader, RingReadCursor& cursor) { return spectrogram.pullSamples (feed, reader, cursor); }

    void setSettingsOpen (bool open);
    bool isSettingsOpen() const noexcept { return settingsOpen; }

    RoundedDropDownContainer& getDropDown (Setting s) noexcept { return *dropDowns[(size_t) s]; }
    juce::Label& getLabel (Setting s) noexcept { return *labels[(size_t) s]; }
    SpectrogramViewControlRow& getViewRow (ViewRow r) noexcept { return *viewRows[(size_t) r]; }
    ToggleIconButtonComponent& getSettingsButton() noexcept { return *settingsButton; }
    ToggleIconButtonComponent& getCloseButton() noexcept { return *closeButton; }
    RoundedPanelBase& getCard (int index) noexcept { return *cards[(size_t) index]; }
    juce::Component& getViewControlPanel() noexcept;
    bool areViewControlsShown() const noexcept { return viewControlsShown; }
    float getViewControlsAlpha() const noexcept { return viewControlsAlpha; }
    /** The fade timer's interval, 0 while it is stopped. */
    int getFadeIntervalMs() const noexcept { return isTimerRunning() ? getTimerInterval() : 0; }

    /** One fade step (the timer's work): towards shown while the pointer is over the container
        and the overlay is closed, else towards hidden, 0.14 per step. */
    void stepViewControlFade();

    void paint (juce::Graphics&) override {}
    void resized() override;
    void refreshTheme() override;
    void localeChanged() override;

private:
    class ViewControlPanel;

    void timerCallback() override { stepViewControlFade(); }
    void dropDownSelectionChanged (RoundedDropDownContainer*, int selectedIndex) override;
    void setupSettingsOverlay();
    void applySetting (Setting s);
    void layoutViewControls (juce::Rectangle<int> area);
    void layoutSettingsOverlay (juce::Rectangle<int> area);
    void showingChanged (bool showing);
    juce::StringArray makeWindowItemTexts() const;

    juce::AudioProcessorValueTreeState& parameters;
    bool settingsOpen = false;
    bool viewControlsShown = true;
    float viewControlsAlpha = 0.0f;
    bool viewControlsInteractive = false;
    juce::Rectangle<int> viewPanelBounds;

    SpectrogramComponent spectrogram;
    MiniSliderLnF sliderLookAndFeel;
    std::unique_ptr<ToggleIconButtonComponent> settingsButton, closeButton;
    std::array<std::unique_ptr<RoundedPanelBase>, 3> cards;
    std::unique_ptr<ViewControlPanel> viewPanel;
    std::array<std::unique_ptr<juce::Label>, numSettings> labels;
    std::array<std::unique_ptr<RoundedDropDownContainer>, numSettings> dropDowns;
    std::array<std::unique_ptr<SpectrogramViewControlRow>, numViewRows> viewRows;
    std::array<std::unique_ptr<ParameterBinding>, numSettings + numViewRows> attachments;
    std::unique_ptr<ShowingWatcher> showingWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedSpectrogramContainer)
};
