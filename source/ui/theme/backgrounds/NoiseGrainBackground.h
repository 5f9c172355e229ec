#pragma once

#include "ui/theme/backgrounds/BackgroundStyleBase.h"

/** "Grain": five slow glows under a film-grain layer that changes every four seconds with a
    cross-fade, and a faint scan band. The grain of a frame number is one image drawn from a
    seeded generator, so the same frame always looks the same; two images (this frame and the
    next) are kept between paints and dropped on a size change. Message thread. */
class NoiseGrainBackground : public BackgroundStyleBase
{
public:
    using BackgroundStyleBase::BackgroundStyleBase;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Draws the grain of one seed into the image (cleared and reused when it has the size). */
    static void renderGrain (juce::Image& image, int width, int height, juce::uint32 seed);

    int getFrameNumberA() const noexcept { return frameA; }
    int getFrameNumberB() const noexcept { return frameB; }
    const juce::Image& getGrainImageA() const noexcept { return grainA; }

    static juce::uint32 seedOfFrame (int frame) noexcept { return (juce::uint32) (7919 * frame + 12345); }

private:
    juce::Image grainA, grainB;
    SoftLayer::SparseImage sparseA, sparseB; // their drawn pixels, blended at every paint
    int frameA = -1, frameB = -1;
};
