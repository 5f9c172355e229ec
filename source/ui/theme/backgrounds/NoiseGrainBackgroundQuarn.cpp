/*
 * Collects audio from the ring into blocks, turns them into a smoothed decibel spectrum, and draws
 * that as bars of cells above and below the middle. timerCallback drives the chain: captureAudio
 * fills samples, runTransform updates spectrum when a block is full, and the repaint maps it to
 * bands. Smoothing happens twice, in the spectrum per transform and in shownValues per paint. A
 * paint reads no audio, so it can run at any time between ticks.
 */
#include "ui/theme/backgrounds/NoiseGrainBackgroundQuarn.h"

#include "ui/theme/ThemeColours.h"
#include "ui/theme/backgrounds/BackgroundPainting.h"

using namespace BackgroundPainting;

NoiseGrainBackgroundQuarn::NoiseGrainBackgroundQuarn (bool staticMode)
    : BackgroundStyleBase (staticMode)
{
    // Hann, scaled so that its sum is the transform size.
    float sum = 0.0f;
    for (int k = 0; k < fftSize; ++k)
    {
        window[(size_t) k] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) k / (float) (fftSize - 1));
        sum += window[(size_t) k];
    }
    // The symmetric window sums to 511.5, so the factor is about 2; it makes up for the level the
    // window takes away.
    for (auto& v : window)
        v *= (float) fftSize / sum;
}

double NoiseGrainBackgroundQuarn::getSampleRate() const
{
    const auto rate = sampleRateSource ? sampleRateSource() : 0.0;
    return rate > 0.0 ? rate : 48000.0;
}

void NoiseGrainBackgroundQuarn::captureAudio (double nowMs)
{
    if (ring == nullptr)
        return;

    // A reader the writer came round (a long gap, a fast rate, or one host block of the whole
    // ring) jumps to the newest transform's worth. A backlog beyond one transform is old audio
    // anyway: it does the same.
    const auto lapsBefore = cursor.getLapCount();
    auto available = cursor.prepare (*ring, readerSlot, fftSize);
    // With 600 samples held, 424 more fit; 500 waiting pairs therefore trigger the jump. The
    // partial block is dropped because it would not join up with the newest audio.
    if (cursor.getLapCount() != lapsBefore || available > fftSize - fill)
    {
        ring->skipToNewest (readerSlot, fftSize);
        fill = 0;
        available = ring->getNumReady (readerSlot);
    }

    // The limit keeps both pairs and samples within their fftSize entries. A failed read is
    // handled like missing audio.
    const auto n = juce::jmin (available, fftSize - fill);
    if (n <= 0 || ! ring->read (readerSlot, pairs.data(), n))
    {
        releaseWhenSilent (nowMs);
        return;
    }
    lastAudioMs = nowMs;
    cursor.noteRead (*ring, readerSlot);

    // The channels are averaged to mono, so opposite signals cancel out.
    for (int i = 0; i < n; ++i)
        samples[(size_t) fill++] = 0.5f * (pairs[(size_t) i].left + pairs[(size_t) i].right);

    // Blocks do not overlap, and one call runs at most one transform.
    if (fill == fftSize)
    {
        runTransform();
        fill = 0;
    }
}

void NoiseGrainBackgroundQuarn::releaseWhenSilent (double nowMs)
{
    // Nothing arrives while a host stops processing or a stand-alone program has no device:
    // the bars fall as a silent transform would let them, once per tick. Shorter gaps are
    // a host's large blocks and hold the bars.
    if (! spectrumReady || lastAudioMs < 0.0 || nowMs - lastAudioMs < silenceAfterMs)
        return;

    // Samples from before the gap must not be joined to audio that arrives after it.
    fill = 0;
    // Moves 15 % of the remaining way to -100: -20 becomes -32, then -42.2.
    for (auto& s : spectrum)
        s += (-100.0f - s) * 0.15f;
}

void NoiseGrainBackgroundQuarn::runTransform()
{
    // The JUCE transform works in place and needs twice its size, hence the zeroed second half.
    // The copy leaves samples as collected.
    std::copy (samples.begin(), samples.end(), work.begin());
    std::fill (work.begin() + fftSize, work.end(), 0.0f);
    for (int k = 0; k < fftSize; ++k)
        work[(size_t) k] *= window[(size_t) k];

    transform.performFrequencyOnlyForwardTransform (work.data());

    for (int k = 0; k < numBins; ++k)
    {
        // With the window's scaling, a full-scale sine centred on a bin has a magnitude of about
        // 512, so it comes out near 1, or 0 dB.
        const auto v = work[(size_t) k] / (float) numBins;
        const auto levelDb = v <= 0.0f ? -100.0f : juce::jlimit (-100.0f, 0.0f, 20.0f * std::log10 (v));
        auto& s = spectrum[(size_t) k];
        // Quick rise, slower fall: from -100 towards -20 one step reaches -68, while from -20
        // towards -100 it reaches only -32.
        s += (levelDb - s) * (levelDb > s ? 0.4f : 0.15f);
    }
    spectrumReady = true;
}

void NoiseGrainBackgroundQuarn::timerCallback()
{
    // The ring is not read while paused or hidden; the next captureAudio deals with the backlog.
    if (isPaused() || ! isShowing())
        return;

    captureAudio (juce::Time::getMillisecondCounterHiRes());

    auto active = false;
    // Looks at every eighth bin only; one above -35 dB is enough to count as active.
    if (spectrumReady)
        for (int k = 3; k < numBins && ! active; k += 8)
            active = spectrum[(size_t) k] > -35.0f;

    // The timer is restarted only on a change, since startTimer begins its countdown anew.
    // tickInterval is also the pace that getResumeIntervalMs hands back.
    if (const auto wanted = active ? BackgroundClock::tickIntervalMs : quietIntervalMs; wanted != tickInterval)
    {
        tickInterval = wanted;
        startTimer (tickInterval);
    }

    animationTime = getAnimationTime();
    repaint();
}

// Averages the spectrum over bands spaced evenly in pitch from 120 Hz to 12 kHz, then stretches
// the result to 0..0.8. The caller's buffer must hold the clamped number of bands.
void NoiseGrainBackgroundQuarn::computeBandValues (int numBands, float* out) const
{
    numBands = juce::jlimit (0, maxBands, numBands);
    if (! spectrumReady)
    {
        std::fill (out, out + numBands, 0.01f);
        return;
    }

    const auto binWidth = getSampleRate() / (double) fftSize;
    auto lowest = 0.0f, highest = -100.0f;
    for (int k = 0; k < numBands; ++k)
    {
        const auto f0 = 120.0 * std::pow (100.0, (double) k / numBands);
        const auto f1 = 120.0 * std::pow (100.0, (double) (k + 1) / numBands);
        const auto lo = juce::jlimit (0, numBins - 1, (int) (f0 / binWidth));
        auto hi = juce::jlimit (0, numBins - 1, (int) (f1 / binWidth));
        // Low bands can be narrower than a bin. At 48 kHz a bin is 46.875 Hz wide, so the first of
        // 64 bands, 120 to 129 Hz, falls wholly in bin 2 and is widened to bins 2 and 3.
        if (hi <= lo)
            hi = juce::jmin (lo + 1, numBins - 1);

        auto sum = 0.0f;
        for (int b = lo; b <= hi; ++b)
            sum += spectrum[(size_t) b];
        out[k] = sum / (float) (hi - lo + 1);
        lowest = juce::jmin (lowest, out[k]);
        highest = juce::jmax (highest, out[k]);
    }

    for (int k = 0; k < numBands; ++k)
        out[k] = highest < -35.0f ? 0.0f : (out[k] - lowest) / juce::jmax (1.0f, highest - lowest) * 0.8f;
}

void NoiseGrainBackgroundQuarn::paint (juce::Graphics& g)
{
    using namespace Slate;
    // Base, glows, wash and veil are smooth and drawn small; the cells are blended full size
    // from two sprites drawn once, in the colour the wash at their centre and the veil give.
    const auto frame = beginSoftFrame (g, juce::Colour (black));
    const auto w = frame.w, h = frame.h, T = frame.T;
    // The same wash is painted into the layer and used to tint the cells, so both must keep using
    // this one description.
    const WashSpec washSpec { juce::Colour (ink), 15, { 0.0f, h }, juce::Colour (slate800), 8, { w, 0.0f } };
    {
        const auto a = 0.08f * std::sin (0.5f * T) + 0.12f;
        glow (soft, juce::Colour (grey900), a, (0.35f * std::sin (0.25f * T) + 0.5f) * w, (0.3f * std::cos (0.2f * T) + 0.5f) * h,
            0.4f * w);
        glow (soft, juce::Colour (grey800), 0.6f * a, (0.2f * std::cos (0.18f * T) + 0.7f) * w, (0.25f * std::sin (0.22f * T) + 0.3f) * h,
            0.28f * w);
        wash (soft, washSpec);
        soft.veil();
    }
    soft.scaleUpOnly();

    // Cells of 28 x 10 around the origin, their edges on pixel edges once placed.
    static const auto cellShape = [] (float corner)
    {
        juce::Path p;
        p.addRoundedRectangle (-14.5f, -5.5f, 28.0f, 10.0f, corner);
        return p;
    };
    static const SoftLayer::Sprite outlineSprite (cellShape (3.0f), 1.0f), fillSprite (cellShape (2.0f));

    const auto columns = 1 + (int) (w / 32.0f);
    // When there are more than 64 columns, the ones beyond repeat the last band.
    const auto bands = juce::jmin (columns, maxBands);
    const auto rows = 1 + (int) ((h / 2.0f) / 13.0f);

    computeBandValues (bands, bandValues.data());
    // Kept between paints, so bars glide to new values between transforms and fall more slowly
    // than they rise.
    for (int k = 0; k < bands; ++k)
        shownValues[(size_t) k] += (bandValues[(size_t) k] - shownValues[(size_t) k]) * (bandValues[(size_t) k] > shownValues[(size_t) k] ? 0.3f : 0.08f);

    const juce::Colour palette[4] = { juce::Colour (ink), juce::Colour (grey400), juce::Colour (grey700), juce::Colour (grey600) };
    const auto spark = Theme::Colours::accentViolet.get();
    const auto glowColour = Theme::Colours::accentIndigo.get();

    for (int i = 0; i < columns; ++i)
    {
        const auto band = juce::jmin (i, bands - 1);
        const auto v = shownValues[(size_t) band];
        // 20 rows and a value of 0.4 light 8 cells; the idle 0.01 lights none below 100 rows.
        const auto lit = (int) ((float) rows * v);
        const auto pulse = wave01 (0.15f * (float) i + 0.5f * T);
        const auto base = palette[band % 4];
        const auto low = base.interpolatedWith (juce::Colour (grey400), 0.25f);
        const auto high = base.interpolatedWith (juce::Colour (grey600), 0.75f);

        for (int j = 0; j < rows; ++j)
        {
            // The upper bars grow upwards from the middle, the lower ones downwards with the
            // columns reversed, so the lowest band is at the left above and at the right below.
            const juce::Point<float> centres[2] = { { 32.0f * (float) i + 14.0f, h / 2.0f - 13.0f * (float) (j + 1) + 5.0f },
                { 32.0f * (float) (columns - 1 - i) + 14.0f, h / 2.0f + 13.0f * (float) j + 5.0f } };

            for (const auto& c : centres)
            {
                const auto shown = [&] (juce::Colour colour)
                { return underWashAndVeil (colour, &washSpec, c); };

                if (j >= lit)
                {
                    soft.blendSprite (outlineSprite, c.x, c.y, shown (alpha (base, 0.1f * pulse + 0.15f)));
                    continue;
                }

                // Rises towards the tip and stays below 1: with 8 lit cells it goes from 0.33 to
                // 0.94. In tall bars the cells nearest the middle fall under 0.2 and get no theme
                // colours; with 30 lit the first has 0.18.
                const auto e = std::sqrt ((float) (j + 1) / (float) (lit + 1));
                soft.blendSprite (fillSprite, c.x, c.y, shown (alpha (low.interpolatedWith (high, e), (0.6f * e * v + 0.5f) * 0.03f)));
                if (e > 0.2f)
                {
                    soft.blendSprite (fillSprite, c.x, c.y, shown (alpha (spark, 0.25f * e * level)));
                    soft.blendSprite (fillSprite, c.x, c.y, shown (alpha (glowColour, 0.15f * e * level)));
                }
            }
        }
    }
    // The cells were blended into the soft layer, so it goes to the screen only after the last
    // one.
    soft.drawTo (g);
}
