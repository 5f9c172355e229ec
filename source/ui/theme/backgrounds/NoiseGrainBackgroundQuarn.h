#pragma once

#include "analysis/DisplayRings.h"
#include "analysis/DisplayState.h"
#include "analysis/RingReadCursor.h"
#include "analysis/StereoPairFifo.h"
#include "ui/theme/backgrounds/BackgroundStyleBase.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <functional>

/** "Grain B": a mirrored bar display of rounded cells driven by a 1024-point spectrum of the
    program's audio, read on its own ticks (message thread) from the processor's stereo-pair
    ring as reader 1. Each tick takes the newest audio: a reader that fell behind, or was away
    so long that the ring may have lapped it, starts again from the newest 1024 pairs. Bands
    are mapped with the actual sample rate. The tick slows to 500 ms while the spectrum is
    quiet, and the spectrum falls to silence once no audio has arrived for 300 ms. Without a
    ring every bar shows its idle value. Message thread. */
class NoiseGrainBackgroundQuarn : public BackgroundStyleBase
{
public:
    static constexpr int fftOrder = 10;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2;
    static constexpr int maxBands = 64;
    static constexpr int readerSlot = DisplayRings::Readers::background;
    static constexpr int quietIntervalMs = 500;
    /** Without audio for this long the spectrum falls towards silence. */
    static constexpr double silenceAfterMs = 300.0;

    explicit NoiseGrainBackgroundQuarn (bool staticMode);

    /** Not owned; the processor keeps them alive while the editor exists. */
    void setRing (StereoPairFifo* ringToRead) noexcept
    {
        ring = ringToRead;
        cursor.forget();
    }
    void setDisplayState (const DisplayState* state) noexcept { displayState = state; }
    /** How strongly lit cells glow in the theme colours (1 at construction). */
    void setLevel (float newLevel) noexcept { level = newLevel; }
    /** Where the ring's sample rate comes from (48 kHz when unset or not positive). */
    void setSampleRateSource (std::function<double()> source) { sampleRateSource = std::move (source); }

    StereoPairFifo* getRing() const noexcept { return ring; }
    const DisplayState* getDisplayState() const noexcept { return displayState; }
    float getLevel() const noexcept { return level; }

    /** Reads the ring and updates the spectrum; `nowMs` is the millisecond counter now. */
    void captureAudio (double nowMs);
    /** Band values of the current spectrum for `numBands` bands (idle 0.01 before any). */
    void computeBandValues (int numBands, float* out) const;

    bool isSpectrumReady() const noexcept { return spectrumReady; }
    const std::array<float, numBins>& getSpectrum() const noexcept { return spectrum; }
    double getSampleRate() const;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

protected:
    /** A quiet spectrum resumes at its quiet pace. */
    int getResumeIntervalMs() const noexcept override { return tickInterval; }

private:
    void runTransform();
    void releaseWhenSilent (double nowMs);

    const DisplayState* displayState = nullptr;
    StereoPairFifo* ring = nullptr;
    std::function<double()> sampleRateSource;
    float level = 1.0f;
    std::array<float, maxBands> bandValues {};
    std::array<float, maxBands> shownValues {};
    juce::dsp::FFT transform { fftOrder };
    std::array<float, fftSize> window {};
    std::array<float, 2 * fftSize> work {};
    std::array<float, numBins> spectrum {};
    std::array<float, fftSize> samples {};
    std::array<StereoPair, fftSize> pairs {};
    int fill = 0;
    bool spectrumReady = false;
    int tickInterval = BackgroundClock::tickIntervalMs;
    double lastAudioMs = -1.0;
    RingReadCursor cursor;
};
