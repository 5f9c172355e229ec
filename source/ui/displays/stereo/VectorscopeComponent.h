#pragma once

#include "ui/displays/common/CachedPixelLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The vectorscope: the last 2048 plotted pairs (every second one fed) as dots in a diamond,
    rotated 45 degrees so mono lies on the vertical axis, side signal on the horizontal one and
    one-channel signals on the diagonals. The static art sits in two cached layers at physical
    pixel size. Hosts feed pairs and switch it with setActive; it repaints itself every 33 ms
    while active. Message thread. */
class VectorscopeComponent : public juce::Component,
                             private juce::Timer
{
public:
    static constexpr int ringSize = 2048;
    static constexpr int repaintIntervalMs = 33;

    VectorscopeComponent();
    ~VectorscopeComponent() override;

    /** One stereo pair; nothing while inactive. A NaN channel stores the pair as empty. */
    void pushSample (float left, float right) noexcept;

    /** A change clears the ring and starts or stops the repaint timer; a repeat does nothing. */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }
    bool isRepaintTimerRunning() const noexcept { return isTimerRunning(); }

    void paint (juce::Graphics&) override;

    /** Stored point i (left, right after clamping). */
    juce::Point<float> getStoredPoint (int index) const noexcept { return ring[(size_t) (index & (ringSize - 1))]; }
    int getWriteIndex() const noexcept { return writeIndex; }
    /** Points that paint draws. */
    int countDrawablePoints() const noexcept;
    /** Where a stored (left, right) is drawn at the current size. */
    juce::Point<float> dotCentreFor (float left, float right) const noexcept;
    float getDotDiameter() const noexcept;
    const CachedPixelLayer& getBackgroundLayer() const noexcept { return background; }

private:
    void timerCallback() override { repaint(); }
    void clearRing() noexcept;
    juce::Path makeDiamond() const;

    std::array<juce::Point<float>, ringSize> ring {};
    int writeIndex = 0;
    int decimationCounter = 0;
    bool active = false;
    const float rotationCos, rotationSin;
    CachedPixelLayer background, foreground;
    juce::Path dots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VectorscopeComponent)
};
