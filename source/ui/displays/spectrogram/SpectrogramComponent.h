#pragma once

#include "analysis/RingReadCursor.h"
#include "analysis/SpectrumAnalysis.h"
#include "analysis/StereoPairFifo.h"
#include "ui/displays/common/CachedPixelLayer.h"
#include "ui/displays/common/PlaneComposer.h"
#include "ui/displays/common/ThinLineRaster.h"
#include "ui/displays/spectrogram/SpectrogramHistory.h"
#include "ui/displays/spectrogram/SpectrogramViewTransform.h"
#include "ui/displays/spectrum/ArrowOnlyComboBoxLookAndFeel.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class MessageThreadPoll;
class ShowingWatcher;

/** The scrolling 3-D spectrogram: stereo pairs in, one chosen signal (stereo, L, R, mid, sides)
    analysed into level rows on a 20 Hz to 20 kHz log axis, the newest rows drawn as slices in a
    projected box ("True 3D" perspective or "Classic" oblique).

    The analysis is the spectrum analyser's (sizes 1024 and 2048 only; averaging 0.3 s, attack
    0.01 s, release 0.05 s to start). Hosts switch it on while they show it and pull pairs into
    it with the processor's rate. Its 55 ms repaint timer runs exactly while it is active and
    showing. Message thread, except parameterChanged: off the message thread it only stores
    atomics that the message thread applies.
*/
class SpectrogramComponent : public juce::Component,
                             private juce::Timer,
                             private juce::Button::Listener,
                             public juce::AudioProcessorValueTreeState::Listener,
                             public Theme::ThemeRefreshable,
                             public LocaleListener
{
public:
    static constexpr int maxPairsPerPull = 8192;
    static constexpr int repaintIntervalMs = 55;

    SpectrogramComponent();
    ~SpectrogramComponent() override;

    /** Follows the thirteen view and analysis parameters from now on, applying their values. */
    void attachParameters (juce::AudioProcessorValueTreeState& parameters);
    void detachParameters();

    /** A changed value clears the analysis and the history. */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    /** One pair; dropped while inactive. */
    void pushSample (float left, float right) noexcept;

    /** Hands up to maxPairsPerPull pairs from read (false when none is left) to pushSample;
        returns how many were taken. */
    int pullFrom (int ready, const std::function<bool (float& left, float& right)>& read);

    /** Takes what is ready for the reader, at most maxPairsPerPull. After the writer lapped the
        reader it jumps to the newest pairs and the frame restarts empty, levels kept. */
    int pullSamples (StereoPairFifo& feed, int reader, RingReadCursor& cursor);

    /** The rate of the pairs; the frequency axis follows it. Ignored unless above 0. */
    void setSampleRate (double sampleRate) { analysis.setSampleRate (sampleRate); }

    /** Order clamped to 10..11; the same order changes nothing, not even the window. */
    void setFftOrder (int order, int windowType);
    void setWindowType (int windowType) { analysis.setWindowType (windowType); }

    // View settings; each repaints.
    void setViewAngles (float yaw, float pitch, float roll, float depth);
    void setPerspective (float perspective);
    void setGridWarp (float warp);
    void setSlices (int slices);
    void setFade (float fade);
    void setIntensity (float intensity);
    /** maxDb = max; minDb = min(max - 1, floor). */
    void setLevelRange (float floorDb, float maxDb);
    void setProjection3D (bool trueThreeD);
    void setPlacement (int placement);
    void setVisibleRows (int rows);
    /** Option indexes of "spectrogram_averaging" and "spectrogram_release"; others change nothing. */
    void setAveraging (int index);
    void setRelease (int index);
    void setChannel (int channel);

    const SpectrumAnalysis& getAnalysis() const noexcept { return analysis; }
    const SpectrogramHistory& getHistory() const noexcept { return history; }
    const SpectrogramViewSettings& getViewSettings() const noexcept { return view; }
    int getChannel() const noexcept { return channel; }
    int getVisibleRows() const noexcept { return visibleRows; }
    int getSlices() const noexcept { return slices; }
    float getFade() const noexcept { return fade; }
    float getIntensity() const noexcept { return intensity; }
    float getAveragingTime() const noexcept { return averagingTime; }
    float getReleaseTime() const noexcept { return releaseTime; }
    /** The repaint timer's interval, 0 while it is stopped. */
    int getRepaintIntervalMs() const noexcept { return isTimerRunning() ? getTimerInterval() : 0; }

    HorizontalButton& getChannelButton (int c) noexcept { return *buttons[(size_t) c]; }
    juce::ComboBox& getFloorMenu() noexcept { return floorMenu; }
    juce::Label& getTitleLabel() noexcept { return title; }
    juce::Slider& getWarpSlider() noexcept { return warpSlider; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void refreshTheme() override;
    void localeChanged() override;

    /** The repaint tick: repaints when what it shows changed since the last paint. */
    void timerCallback() override;

private:
    void buttonClicked (juce::Button*) override;

    void updateTimer();
    void showingChanged (bool showing);
    void applyPending();
    void applySetting (int index, float value);
    void setupChannelButton (int c);
    void applyThemeColours();
    void onFloorMenuChanged();

    // Drawing (SpectrogramComponentPaint.cpp).
    juce::uint32 artKey (const SpectrogramViewTransform&, int plotW, int plotH, float timeDepth) const;
    void drawFloorGrid (juce::Graphics&, const SpectrogramViewTransform&) const;
    void drawFrameBox (juce::Graphics&, const SpectrogramViewTransform&) const;
    void drawAxesAndLabels (juce::Graphics&, const SpectrogramViewTransform&) const;
    void drawSlices (juce::Graphics&, const SpectrogramViewTransform&, const std::vector<std::vector<float>>& rows);
    juce::Rectangle<int> intersectWithBounds (juce::Rectangle<float>) const;
    /** Where the slices are drawn (the paint clips them to it), logical pixels. */
    juce::Rectangle<float> sliceArea() const noexcept;

    SpectrumAnalysis analysis;
    SpectrogramHistory history;
    SpectrogramViewSettings view;
    bool active = true;
    juce::uint64 paintedHistoryVersion = ~(juce::uint64) 0; // the history a paint last showed
    int channel = 0;
    int visibleRows = 360;
    int slices = 160;
    float fade = 1.0f;
    float intensity = 1.0f;
    float averagingTime = 0.3f;
    float releaseTime = 0.05f;
    bool warpHover = false;
    float timeDepthScale = 1.0f;
    float plotWidthFactor = 0.9f, plotHeightFactor = 0.9f;
    float sliceStrokeWidth = 0.45f;
    std::vector<int> columnStarts;
    std::vector<float> columnPositions;
    std::vector<float> columnX; // Classic: each column's x before the slice's shift
    std::vector<float> columnX3D; // True 3D: each column's x about the centre
    std::vector<float> sliceLevels;
    // The slices are rasterised into this layer (physical pixels over the plot) and drawn once.
    CachedPixelLayer art;
    juce::Image sliceLayer;
    juce::Rectangle<int> sliceLayerInk; // where sliceLayer may hold slices; transparent elsewhere
    ThinLineRaster sliceRaster;
    std::vector<std::uint8_t> slicePlane; // the slices' accumulated alpha, sliceRaster's size
    PlaneComposer sliceComposer; // slicePlane into sliceLayer
    std::vector<juce::Point<float>> slicePoints;

    std::array<std::unique_ptr<HorizontalButton>, SpectrumAnalysis::numChannels> buttons;
    ArrowOnlyComboBoxLookAndFeel floorLookAndFeel;
    juce::ComboBox floorMenu;
    juce::Label title;
    juce::Slider warpSlider;

    juce::AudioProcessorValueTreeState* parameters = nullptr;

    // Settings changed on another thread (host automation): stored here, applied on the
    // message thread.
    static constexpr int numSettings = 13;
    const juce::Thread::ThreadID messageThreadId;
    std::array<std::atomic<float>, numSettings> pendingValue {};
    std::atomic<unsigned> pendingMask { 0 };
    std::unique_ptr<MessageThreadPoll> settingsPoll;
    std::unique_ptr<ShowingWatcher> showingWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrogramComponent)
};
