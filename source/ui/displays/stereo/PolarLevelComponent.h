#pragma once

#include "ui/displays/common/CachedPixelLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

/** The polar level view: each plotted pair (every second one fed) becomes a bearing (straight up
    for mono, left or right for one-sided content, along the baseline for side signal) and a
    radius (its level), binned into 180 one-degree bins and drawn as decaying envelope outlines
    per sector, glow rays and spikes over the cached half-disc art. Pairs whose mid is negative
    are folded through the centre, so a signal's two half-waves point the same way.

    Constructed active with its repaint timer stopped (its container repaints it); a switch off
    and on again starts its own 16 ms timer. Message thread. */
class PolarLevelComponent : public juce::Component,
                            private juce::Timer
{
public:
    static constexpr int trailSize = 512;
    static constexpr int numBins = 180;
    static constexpr int repaintIntervalMs = 16;

    struct TrailEntry
    {
        float radius = 0.0f; // sample units
        float bearing = 0.0f; // radians, -pi/2 (left) … pi/2 (right)
        int bin = 0;
        bool valid = false;
    };

    PolarLevelComponent();
    ~PolarLevelComponent() override;

    /** One stereo pair; nothing while inactive or when a channel is NaN. */
    void pushSample (float left, float right) noexcept;

    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }
    bool isRepaintTimerRunning() const noexcept { return isTimerRunning(); }

    void paint (juce::Graphics&) override;

    const TrailEntry& getTrailEntry (int index) const noexcept { return trail[(size_t) (index & (trailSize - 1))]; }
    int getWriteIndex() const noexcept { return writeIndex; }
    /** Envelope values of a bin by sector: 0 centre, 1 left, 2 right. */
    float getEnvelope (int sector, int bin) const noexcept;
    const CachedPixelLayer& getBackgroundLayer() const noexcept { return background; }

    /** Where a radius (sample units) at a bearing is drawn at the current size. */
    juce::Point<float> pointFor (float radius, float bearing) const noexcept;

private:
    void timerCallback() override { repaint(); }
    void clearAll() noexcept;
    void buildAngleTables() noexcept;

    std::array<TrailEntry, trailSize> trail {};
    int writeIndex = 0;
    int decimationCounter = 0;
    std::array<float, numBins> centreEnvelope {}, leftEnvelope {}, rightEnvelope {};
    static constexpr float envelopeDecay = 0.99f;

    struct AngleTables
    {
        std::array<float, numBins> sinTheta {}, cosTheta {}, sinPsi {}, cosPsi {};
        std::array<bool, numBins> psiCentre {};
    } angles;
    bool anglesBuilt = false;

    CachedPixelLayer background, foreground;
    bool active = true;
    juce::CriticalSection lock;

    // Per-frame scratch, kept so a paint allocates nothing.
    std::array<float, numBins> frameMax {}, frameBearing {};
    std::array<juce::Path, 3> outlines;
    // Rays and spikes all meet at the centre: stroked as one path per batch, the scanlines
    // there gather hundreds of edges and the fill's edge table keeps growing (15 to 30 ms a
    // frame); drawn line by line, each fill stays small.
    std::array<std::vector<juce::Line<float>>, 16> rayBatches, spikeBatches;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PolarLevelComponent)
};
