#pragma once

#include "ui/theme/backgrounds/BackgroundStyleBase.h"
#include "ui/theme/backgrounds/HueClusters.h"

#include <memory>

/** "Crossfeed": a still picture of three layers (backdrop, soft glow, speakers) stretched over
    the component. After a theme change its two dominant hue groups take the theme's accents;
    the recolouring runs on a thread the component owns (at most one at a time, started from
    paint, so a hidden component does no work) and is installed only while the accents it was
    made for are still current. Destroying the component cancels and joins the job.
    Message thread. */
class CrossfeedImageBackground : public BackgroundStyleBase,
                                 private juce::ChangeListener
{
public:
    /** The product's own three pictures. */
    CrossfeedImageBackground();
    /** Three pictures of the same roles (a backdrop, a glow with alpha, speakers with alpha);
        any may be null. */
    CrossfeedImageBackground (juce::Image backdrop, juce::Image glow, juce::Image speakers);
    ~CrossfeedImageBackground() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** A copy with each pixel's brightness (HSB) times `brightness` (at most 1) and alpha
        times `alphaFactor`; a factor of 1 skips its step. */
    static juce::Image adjustImageLevels (const juce::Image& picture, float brightness, float alphaFactor);

    bool isRemapRunning() const noexcept { return remapRunning; }
    /** Whether a recoloured backdrop or glow is shown in place of the designed one. */
    bool hasRemappedLayers() const noexcept { return remappedBackground.isValid() || remappedGlow.isValid(); }
    const juce::Image& getRemappedBackground() const noexcept { return remappedBackground; }
    const juce::Image& getComposite() const noexcept { return composite; }
    int getJobsStarted() const noexcept { return jobsStarted; }

private:
    class RemapJob;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void refreshRemappedBackground();
    void installRemappedBackground (const juce::Image& background, const juce::Image& glow, bool glowGiven, juce::Colour a, juce::Colour b);
    void buildComposite (juce::Rectangle<int> area);

    juce::Image backgroundLayer, glowLayer, speakersLayer;
    juce::Image brightBackground, brightGlow, adjustedSpeakers;
    juce::Image remappedBackground, remappedGlow;
    juce::Image composite;
    juce::Rectangle<int> compositeArea;
    bool themeDirty = false;
    bool remapRequested = false;
    bool remapRunning = false;
    bool compositeDirty = true;
    int jobsStarted = 0;
    std::unique_ptr<RemapJob> job;
};
