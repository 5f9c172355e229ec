#pragma once

#include "ui/displays/common/CachedPixelLayer.h"
#include "ui/displays/common/PlaneComposer.h"
#include "ui/displays/common/ThinLineRaster.h"
#include "ui/displays/stereo/PerspectiveCamera.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class PolarPerspectiveControlPanel;

/** One stored pair of the polar sample view's ring. */
struct PolarSampleEntry
{
    float left = 0.0f, right = 0.0f; // clamped to [-1, 1]
    float height = 0.0f; // the 3D point height, or -1: use the smoothed level
    int stamp = 0; // pushCount when stored
};

/** One plotted point of the 2D view. */
struct PolarPoint
{
    float x = 0.0f, y = 0.0f, radius = 0.0f;
    bool folded = false;
    int age = 0; // 0 for the newest stored pair
};

/** One sparkle of the party layer. */
struct PolarSparkle
{
    float x = 0.0f, y = 0.0f, vx = 0.0f, vy = 0.0f, life = 1.0f;
    bool folded = false;
};

/** The polar sample view: a half-disc goniometer plotting the last 2048 stored pairs (every
    second one fed) by direction and magnitude: mono straight up, left-only to the upper left,
    right-only to the upper right, side signal along the baseline; pairs with a negative mid
    are folded up and drawn in the accent colour. A party toggle adds links, glows and
    sparkles; a 3D toggle (bound to "polar_sample_3d") shows the pairs on a dome under a camera
    set by a fading perspective panel bound to the four "polar_sample_*" angles.

    Its 16 ms timer runs only while active. Message thread. */
class PolarSampleComponent : public juce::Component,
                             private juce::Timer,
                             private juce::Button::Listener,
                             public Theme::ThemeRefreshable,
                             private LocaleListener
{
public:
    /** The pill look of the two buttons: a rounded outline around the passed fill. */
    class PillButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
            bool highlighted, bool down) override;
    };

    static constexpr int ringSize = 2048;
    static constexpr int maxSparkles = 100;
    static constexpr int timerIntervalMs = 16;

    PolarSampleComponent();
    ~PolarSampleComponent() override;

    /** One pair and its 3D height (negative: the smoothed level). Stored even while inactive. */
    void pushSample (float left, float right, float height) noexcept;

    /** A change clears the ring and starts (active) or stops the 16 ms timer; a repeat does nothing. */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }
    bool isTickTimerRunning() const noexcept { return isTimerRunning(); }

    /** One tick of the 16 ms timer: sparkles, points (2D) or the panel fade and dome (3D). */
    void timerCallback() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;

    // 3D
    void setThreeDMode (int mode);
    int getThreeDMode() const noexcept { return threeDMode; }
    /** Clamps and stores the camera; the same values change nothing. */
    void setPerspective (float yaw, float pitch, float roll, float depth);
    void attachParameters (juce::AudioProcessorValueTreeState& state, const juce::String& threeDParameterId);
    void updatePerspectivePanel();
    float getYaw() const noexcept { return yaw; }
    float getPitch() const noexcept { return pitch; }
    float getRoll() const noexcept { return roll; }
    float getDepth() const noexcept { return depth; }
    float getSmoothedLevel() const noexcept { return smoothedLevel; }
    float getPanelFade() const noexcept { return panelFade; }
    bool isPanelInteractive() const noexcept { return panelInteractive; }
    /** Dots of the last 3D rebuild, per group (0 unfolded, 1 folded). */
    int getThreeDDotCount (int group) const noexcept;
    int getThreeDStemCount() const noexcept;

    /** The random source of the sparkles' directions, uniform in [0, 1). */
    void setRandomSource (std::function<float()> source) { randomSource = std::move (source); }

    /** Maps a pair onto the half-disc of radius r about (cx, cy); false when not drawable. */
    static bool mapPair (float left, float right, float cx, float cy, float r, PolarPoint& point) noexcept;

    const std::vector<PolarPoint>& getPoints() const noexcept { return points; }
    const std::vector<PolarSparkle>& getSparkles() const noexcept { return sparkles; }
    const PolarSampleEntry& getEntry (int index) const noexcept { return ring[(size_t) (index & (ringSize - 1))]; }
    int getPushCount() const noexcept { return pushCount; }
    int getWriteIndex() const noexcept { return writeIndex; }
    bool isPartyMode() const noexcept { return partyMode; }
    float getPolarRadius() const noexcept { return polarRadius; }
    juce::TextButton& getPartyButton() noexcept { return partyButton; }
    juce::TextButton& getThreeDButton() noexcept { return threeDButton; }
    PolarPerspectiveControlPanel* getPerspectivePanel() const noexcept { return panel.get(); }
    const CachedPixelLayer& getBackgroundLayer() const noexcept { return background; }
    const CachedPixelLayer& getThreeDBackgroundLayer() const noexcept { return threeDBackground; }

protected:
    /** Whether a pointer hovers the view or its children (or drags in it); tests may override. */
    virtual bool isPointerOver() const;

private:
    void buttonClicked (juce::Button*) override;
    void localeChanged() override;
    void applyLocale();
    void clearRing() noexcept;
    void stepSparkles();
    void birthSparkles();
    void rebuildPoints();
    void paintTwoD (juce::Graphics&, float w, float h);
    void paintParty (juce::Graphics&, float radius);
    void paintLinks (juce::Graphics&, float radius);
    void setup3DPerspectiveControls();
    void rebuildThreeDPoints();
    void paintThreeD (juce::Graphics&, float w, float h);
    void renderThreeDBackground (juce::Graphics&, float w, float h);

    std::array<PolarSampleEntry, ringSize> ring {};
    int writeIndex = 0;
    int pushCount = 0;
    int decimationCounter = 0;
    juce::CriticalSection lock;
    bool active = false;

    float centreX = 0.0f, centreY = 0.0f, polarRadius = 0.0f;
    std::vector<PolarPoint> points;
    std::vector<PolarSparkle> sparkles;
    bool partyMode = false;
    std::function<float()> randomSource;

    CachedPixelLayer background, overlay;
    juce::Path unfoldedDots, foldedDots;
    // The links by colour, alpha and width bucket, rasterised into linkLayer bucket by bucket.
    std::array<std::vector<juce::Line<float>>, 256> links;
    juce::Image linkLayer;
    juce::Rectangle<int> linkLayerInk; // where linkLayer may hold links; transparent elsewhere
    ThinLineRaster linkRaster;
    std::array<std::vector<std::uint8_t>, 2> linkPlanes; // each colour group's alpha, linkRaster's size
    PlaneComposer linkComposer; // the planes into linkLayer
    std::array<juce::Path, 32> glowPaths, sparklePaths;

    PillButtonLookAndFeel pillLook;
    juce::TextButton partyButton, threeDButton;

    int threeDMode = 0;
    float yaw = 0.0f, pitch = 18.0f, roll = 0.0f, depth = 1.15f;
    float smoothedLevel = 0.0f;
    float panelFade = 0.0f;
    bool panelInteractive = false;
    std::array<juce::Path, 24> stemPaths, dotPaths;
    std::array<int, 2> threeDDots {};
    int threeDStems = 0;
    CachedPixelLayer threeDBackground;
    std::unique_ptr<PolarPerspectiveControlPanel> panel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> threeDAttachment;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PolarSampleComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PolarSampleComponent)
};
