#pragma once

#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/theme/ThemeRefreshable.h"

#include <array>
#include <functional>
#include <memory>

/** The small floating bar of a waveform plot: step back, pause/play, step forward, zoom out,
    zoom in and reset. It keeps no transport of its own: each button calls its owner, which
    tells it back whether the view is paused and whether stepping forward is possible. A held
    step button repeats (after 288 ms, then every 48 ms); the bar fades out while the mouse is
    away from its owner and takes no clicks once faded to 0.35 or less. Message thread.
*/
class WaveformTransportToolbar : public RoundedPanelBase,
                                 public Theme::ThemeRefreshable,
                                 private juce::Timer
{
public:
    static constexpr int preferredWidth = 192, preferredHeight = 38;
    static constexpr int timerIntervalMs = 16;
    static constexpr int firstRepeatTicks = 18, repeatTicks = 3;
    static constexpr float fadeStep = 0.12f, clickableAlpha = 0.35f;

    WaveformTransportToolbar();
    ~WaveformTransportToolbar() override;

    std::function<void (bool)> onPauseToggled;
    std::function<void()> onStepBack, onStepForward, onZoomIn, onZoomOut, onReset;

    /** Shows the play icon while paused. */
    void setPaused (bool isPaused);
    /** Enables step forward (alpha 1, else 0.4); disabling it ends a hold on it at once. */
    void setForwardEnabled (bool enabled);
    /** Fades in (true) or out (false). */
    void setHovered (bool hovered);

    bool isPaused() const noexcept { return paused; }
    bool isForwardEnabled() const noexcept { return forwardEnabled; }
    bool isHolding() const noexcept { return holding; }
    float getCurrentAlpha() const noexcept { return currentAlpha; }
    float getTargetAlpha() const noexcept { return targetAlpha; }
    bool isFading() const noexcept { return isTimerRunning(); }

    ToggleIconButtonComponent& getStepBackButton() noexcept { return *stepBackButton; }
    ToggleIconButtonComponent& getPauseButton() noexcept { return *pauseButton; }
    ToggleIconButtonComponent& getStepForwardButton() noexcept { return *stepForwardButton; }
    ToggleIconButtonComponent& getZoomOutButton() noexcept { return *zoomOutButton; }
    ToggleIconButtonComponent& getZoomInButton() noexcept { return *zoomInButton; }
    ToggleIconButtonComponent& getResetButton() noexcept { return *resetButton; }

    /** One 16 ms tick (the timer's; tests drive it by hand). */
    void tick();

    void resized() override;
    void paintContent (juce::Graphics&) override;
    void refreshTheme() override;

private:
    void timerCallback() override { tick(); }
    void stepButtonStateChanged (bool forward);
    void callStep (bool forward);
    static void call (const std::function<void()>& f)
    {
        if (f)
            f();
    }

    std::unique_ptr<ToggleIconButtonComponent> stepBackButton, pauseButton, stepForwardButton, zoomOutButton, zoomInButton, resetButton;
    bool paused = false;
    bool forwardEnabled = false;
    bool holding = false;
    bool holdForward = false;
    std::array<bool, 2> lastPressed { false, false };
    int32_t holdCountdown = 0;
    float currentAlpha = 1.0f;
    float targetAlpha = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformTransportToolbar)
};
