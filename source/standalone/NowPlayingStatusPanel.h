#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ShowingWatcher.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/theme/ThemeRefreshable.h"

/** The now-playing line at the foot of the navigation column: a heading and what the desktop
    plays ("♫  artist - title"), or the no-media text, read from the processor twice a second
    while the line shows. Message thread only. */
class NowPlayingStatusPanel : public RoundedPanelBase,
                              public Theme::ThemeRefreshable,
                              public LocaleListener,
                              private juce::Timer
{
public:
    explicit NowPlayingStatusPanel (YSRALimiterAudioProcessor& processor);
    ~NowPlayingStatusPanel() override;

    /** Reads the processor's text and updates the line when it changed. */
    void refresh();
    void applyThemeColours();

    void resized() override;
    void paintContent (juce::Graphics&) override;
    void refreshTheme() override;
    void localeChanged() override;

    juce::Label& getHeadingLabel() noexcept { return headingLabel; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }
    bool hasMedia() const noexcept { return media; }
    bool isPolling() const noexcept { return isTimerRunning(); }

    static constexpr int refreshIntervalMs = 500;

private:
    void timerCallback() override { refresh(); }
    void updateTimer();

    YSRALimiterAudioProcessor& processor;
    juce::Label headingLabel, valueLabel;
    juce::String lastShownText;
    bool media = false;
    ShowingWatcher showingWatcher { *this, [this] (bool)
        { updateTimer(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NowPlayingStatusPanel)
};
