/*
 * Plays generated audio through a real limiter processor and checks what the four spectrum views
 * make of it: a tile and a detached window each for the spectrum and the spectrogram. A test sets
 * parameters, prepares the processor, builds a Views on it, and calls play, which alternates
 * processBlock with hand-driven ticks that let the views drain the processor's ring. Results are
 * then read through Views::all, whose fixed order lets tests match readings by position. Windows
 * belong to the processor, so they are closed through it before it is destroyed. Several tests
 * move automation, state restore or audio onto a second thread, which is joined before the
 * processor goes.
 */
#include "../widgets/WidgetTestSupport.h"

#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "support/RepaintRequests.h"
#include "support/TempFolder.h"
#include "ui/displays/spectrogram/HostedSpectrogram.h"
#include "ui/displays/spectrum/HostedSpectrum.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/graphs/layout/StoredGraphLayouts.h"
#include "ui/windows/GraphWindows.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

using namespace WidgetTest;

/*  The spectrum views on a real processor: pairs go through processBlock into the processor's
    ring and reach a graph-column tile and the detached window the way their timers drain them. */
namespace
{
// Opens the four views on a processor and gives typed access to them. It has no destructor that
// closes the detached windows, so they stay open on the processor when a Views goes out of scope
// without close().
struct Views
{
    // Must stay declared before column, whose initialiser already uses it.
    YSRALimiterAudioProcessor& processor;
    GraphPanel column { processor.getParameters(), processor, {}, GraphLayout::PanelMode::full };
    // Plain pointers to windows reached through the processor. They must not be used once the
    // matching close call has run; the next Views fetches its own.
    YSRAWindowing::FFTWindow* window = nullptr;
    YSRAWindowing::SpectrogramWindow* spectrogramWindow = nullptr;

    // Declared after column so that it is destroyed first, while the component it was built on
    // still exists.
    std::unique_ptr<Window> columnWindow;

    explicit Views (YSRALimiterAudioProcessor& p)
        : processor (p)
    {
        // The graph column on screen with both tiles added as a user adds them, so that they
        // are laid out, show and paint while they are fed.
        column.setSize (600, 800);
        columnWindow = std::make_unique<Window> (column);
        column.addGraph (GraphKind::spectrum);
        column.addGraph (GraphKind::spectrogram);
        for (const auto kind : { GraphKind::spectrum, GraphKind::spectrogram })
        {
            // The accessors below dereference these tiles unchecked, so a missing tile is reported
            // here first. The check is an EXPECT because a gtest ASSERT returns from the function
            // and cannot be used in a constructor.
            auto* t = column.findTile (kind);
            EXPECT_TRUE (t != nullptr && t->isShowing() && ! t->getBounds().isEmpty()) << "tile " << (int) kind << " on screen";
        }
        window = processor.openFFTWindow();
        spectrogramWindow = processor.openSpectrogramWindow();
    }

    // The tile is looked up on each call rather than stored, because loading a project rebuilds
    // the column's tiles and a kept reference would dangle. The cast is to a reference, so content
    // of another type throws std::bad_cast instead of yielding null.
    HostedSpectrum& tile() { return dynamic_cast<HostedSpectrum&> (*column.findTile (GraphKind::spectrum)->getContent()); }
    HostedSpectrum& windowed() { return dynamic_cast<HostedSpectrum&> (*window->getGraph()); }
    HostedSpectrogram& spectrogramTile() { return dynamic_cast<HostedSpectrogram&> (*column.findTile (GraphKind::spectrogram)->getContent()); }
    HostedSpectrogram& spectrogramWindowed() { return dynamic_cast<HostedSpectrogram&> (*spectrogramWindow->getGraph()); }

    /** Every view with its analysis, the pairs it took and its feed cursor. */
    struct View
    {
        const char* name;
        // Refers into the live display, as does cursor, so a View is good only while its tile or
        // window exists. Call all() again after anything that may rebuild them.
        const SpectrumAnalysis& analysis;
        // A function rather than a number, so one View can be asked before and after playing and
        // give the current count each time.
        std::function<std::int64_t()> pairsReceived;
        const RingReadCursor& cursor;
    };
    // The order is part of the contract: spectrum tile, spectrum window, spectrogram tile,
    // spectrogram window. Tests index their arrays by it, and treat positions 0 and 1 as the
    // spectrum views.
    std::vector<View> all()
    {
        auto spectrum = [] (const char* name, HostedSpectrum& h)
        {
            // The inner lambda refers to the display itself, not to a copy, so it must not be
            // called after that display is gone.
            return View { name, h.getSpectrumContainer().getAnalyser().getAnalysis(), [&h]
                { return h.getPairsReceived(); },
                std::as_const (h).getFeedCursor() };
        };
        auto spectrogram = [] (const char* name, HostedSpectrogram& h)
        {
            return View { name, h.getSpectrogramContainer().getSpectrogram().getAnalysis(), [&h]
                { return h.getPairsReceived(); },
                std::as_const (h).getFeedCursor() };
        };
        return { spectrum ("spectrum tile", tile()), spectrum ("spectrum window", windowed()),
            spectrogram ("spectrogram tile", spectrogramTile()), spectrogram ("spectrogram window", spectrogramWindowed()) };
    }

    /** False once a tile or window the views were opened with is gone. */
    bool allOpen() const
    {
        using P = YSRALimiterAudioProcessor;
        // Tiles are checked for presence alone, since a project load may replace them with new
        // ones. Windows are compared with the pointers taken at construction, so a window that was
        // closed and replaced by another counts as gone.
        return column.findTile (GraphKind::spectrum) != nullptr && column.findTile (GraphKind::spectrogram) != nullptr
               && processor.getGraphWindow (P::fftWindow) == window && processor.getGraphWindow (P::spectrogramWindow) == spectrogramWindow;
    }

    // Does by hand what the display timers would do, which makes the moment of each drain part of
    // the test. It goes through both window pointers, so it must not follow the closing of either
    // window.
    void tick()
    {
        column.tickTiles();
        window->tick();
        spectrogramWindow->tick();
    }

    // Closes through the processor, then pumps messages briefly so that work posted by the closing
    // can run before the caller goes on. window and spectrogramWindow are not to be used
    // afterwards.
    void close()
    {
        processor.closeFFTWindow();
        processor.closeSpectrogramWindow();
        pump (10);
    }
};

using Generator = std::function<float (int channel, long long frame)>;

/** Plays `seconds` of the generator through the processor in blocks, ticking the views after
    every `ticksEvery` blocks. Returns the frames played. */
long long play (YSRALimiterAudioProcessor& p, Views& views, double rate, double seconds, int blockSize, const Generator& signal,
    int ticksEvery = 1)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // Whole blocks are played until this count is reached, so the end can overshoot: 0.5 s at
    // 44100 Hz is 22050 frames, which takes 44 blocks of 512, or 22528 frames. Callers that count
    // pairs must therefore use the returned value, not seconds times rate.
    const auto total = (long long) (seconds * rate);
    // Starts at zero in each call, so a tone's phase restarts whenever play is called again.
    long long frame = 0;
    int blocks = 0;
    while (frame < total)
    {
        // The buffer is refilled for each block because processBlock writes its output over the
        // input. The generator is asked for a whole block of channel 0 and then of channel 1,
        // which matters to generators that carry state, such as the noise below.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, signal (ch, frame + i));
        p.processBlock (buffer, midi);
        frame += blockSize;
        if (++blocks % ticksEvery == 0)
            views.tick();
    }
    // Drains the blocks played since the last multiple of ticksEvery; without it the views would
    // lag behind the returned frame count.
    views.tick();
    return frame;
}

// The starting level lies far below the -100 dB that the tests accept as the lowest reading, so
// the first real point replaces it.
struct Peak
{
    float db = -1000.0f, frequency = 0.0f;
};

// Scans the points in order with a strict comparison, so of equal levels the first one wins. With
// no points the result stays at -1000 dB and 0 Hz, which fails the callers' frequency checks.
Peak peakOf (const SpectrumAnalysis& a, int channel)
{
    Peak p;
    for (int k = 0; k < a.getPointCount(); ++k)
        if (a.getLevels (channel)[k] > p.db)
            p = { a.getLevels (channel)[k], a.getPointFrequency (k) };
    return p;
}

/** Mean level (dB) of the points within an octave starting at `low`. */
float octaveMean (const SpectrumAnalysis& a, int channel, float low)
{
    // This averages the decibel values themselves, not their power. The range is half open: with
    // low at 125 a point at 250 Hz belongs to the next octave, so neighbouring octaves share no
    // point. An octave without points gives -1000.
    double sum = 0.0;
    int n = 0;
    for (int k = 0; k < a.getPointCount(); ++k)
        if (const auto f = a.getPointFrequency (k); f >= low && f < 2.0f * low)
            sum += a.getLevels (channel)[k], ++n;
    return n > 0 ? (float) (sum / n) : -1000.0f;
}

// Member order matters here: the folder and the data root override exist before the processor is
// constructed, and outlive it on the way out.
struct SpectrumProcessor : WidgetFixture
{
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();

    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Some tests compare drop-down texts with English words such as Hann, so the language must
        // not depend on the machine.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    }

    // Selects a parameter's choice by index. setValueNotifyingHost expects the normalised 0 to 1
    // value, hence the conversion. The id must exist, as the pointer is not checked.
    void setChoice (const char* id, int index)
    {
        auto* p = processor->getParameters().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 ((float) index));
    }

    void TearDown() override
    {
        // A test may end with windows still open, for instance when an ASSERT returns early. They
        // are closed and the messages pumped while the processor still exists; the base fixture is
        // torn down last.
        processor->closeFFTWindow();
        processor->closeSpectrogramWindow();
        pump (20);
        processor.reset();
        WidgetFixture::TearDown();
    }
};

// Computes the phase from the absolute frame number, so consecutive blocks join without a step
// whatever their size. Both channels get the same signal. The parameters are captured by value
// because the generator outlives this call.
Generator sine (double hz, double rate, float amplitude)
{
    return [=] (int, long long i)
    { return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / rate); };
}
} // namespace

TEST_F (SpectrumProcessor, ASinePeaksAtItsFrequencyAndHalfTheAmplitudeReadsSixDecibelsLessAtEveryRate)
{
    // Index 0 is the first choice, which for fft_averaging is 0.02. With little smoothing the
    // second, quieter tone is not held up by the louder one played just before it.
    for (const auto* id : { "fft_averaging", "fft_attack", "fft_release", "spectrogram_averaging", "spectrogram_release" })
        setChoice (id, 0);
    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        processor->prepareToPlay (rate, 512);
        Views views (*processor);
        // One slot per view, in the order of Views::all.
        float full[4] {}, half[4] {};
        for (const auto amplitude : { 0.1f, 0.05f })
        {
            // Halving the amplitude changes the level by 20 log10 (0.5), about -6.02 dB, which is
            // what the comparison after this loop expects to within 0.5 dB.
            play (*processor, views, rate, 0.5, 512, sine (1000.0, rate, amplitude));
            // Advanced in the assignment at the end of the loop body, where the 0.07 threshold
            // sends 0.1 to full and 0.05 to half.
            int v = 0;
            for (const auto& view : views.all())
            {
                SCOPED_TRACE (view.name);
                const auto& a = view.analysis;
                EXPECT_DOUBLE_EQ (a.getSampleRate(), rate);
                // Positions 0 and 1 are the spectrum views, read on the mid channel; the
                // spectrogram views are read on stereo.
                const auto peak = peakOf (a, v < 2 ? SpectrumAnalysis::mid : SpectrumAnalysis::stereo);
                // One bin is the sample rate divided by the FFT size, so the tolerance widens with
                // the rate: for a size of 2048 it is about 21.5 Hz at 44100 and 93.75 Hz at
                // 192000.
                EXPECT_NEAR (peak.frequency, 1000.0f, rate / a.getFftSize()) << "within one bin";
                (amplitude > 0.07f ? full : half)[v++] = peak.db;
            }

            // The spectrogram's newest history row peaks there too.
            for (auto* hosted : { &views.spectrogramTile(), &views.spectrogramWindowed() })
            {
                const auto& s = hosted->getSpectrogramContainer().getSpectrogram();
                const auto rows = s.getHistory().newest (1);
                // An ASSERT, because front() on an empty result would be undefined.
                ASSERT_EQ (rows.size(), 1u);
                const auto& row = rows.front();
                const auto at = (int) (std::max_element (row.begin(), row.end()) - row.begin());
                EXPECT_NEAR (s.getAnalysis().getPointFrequency (at), 1000.0f, rate / s.getAnalysis().getFftSize()) << "newest row";
                // A row holds one level per analysis point, under the same index. The newest row
                // must match the analysis's current levels, which shows that the history has kept
                // up with the last tick.
                EXPECT_NEAR (row[(size_t) at], s.getAnalysis().getLevels (SpectrumAnalysis::stereo)[at], 1.0e-4f);
            }
        }
        for (int v = 0; v < 4; ++v)
            EXPECT_NEAR (full[v] - half[v], 6.0f, 0.5f) << views.all()[(size_t) v].name;
        views.close();
        // Ends this rate before the next pass prepares the processor for another one.
        processor->releaseResources();
    }
}

TEST_F (SpectrumProcessor, EveryPairOf512FrameBlocksReachesEveryView)
{
    for (const auto rate : { 44100.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        processor->prepareToPlay (rate, 512);
        Views views (*processor);
        views.tick(); // all switched on; what waited before is dropped
        // Baselines are taken after the first tick, so pairs and laps from opening the views do
        // not count against the run.
        std::vector<std::int64_t> before;
        std::vector<int> lapsBefore;
        for (const auto& view : views.all())
        {
            before.push_back (view.pairsReceived());
            lapsBefore.push_back (view.cursor.getLapCount());
        }
        // Ticks as a 16 ms tile timer would see them at this rate: up to 6 blocks at 192 kHz.
        const auto blocksPerTick = juce::jmax (1, (int) (rate * 0.016 / 512));
        // 0.4 s at 44100 Hz is 17640 frames, which play rounds up to 35 blocks or 17920 frames; at
        // 192000 Hz it is exactly 150 blocks, 76800 frames. The views are held to the returned
        // number, frame for frame.
        const auto frames = play (*processor, views, rate, 0.4, 512, sine (440.0, rate, 0.1f), blocksPerTick);
        size_t v = 0;
        for (const auto& view : views.all())
        {
            EXPECT_EQ (view.pairsReceived() - before[v], frames) << view.name;
            EXPECT_EQ (view.cursor.getLapCount(), lapsBefore[v]) << view.name << " never lapped";
            // Becomes the baseline for the odd-sized blocks that follow.
            before[v] = view.pairsReceived();
            ++v;
        }

        // Odd, empty and one-frame blocks, a tick after every few.
        const int odd[] = { 1, 0, 37, 511, 1, 700, 3 };
        juce::AudioBuffer<float> buffer (2, 700);
        juce::MidiBuffer midi;
        long long played = 0;
        for (int b = 0; b < 140; ++b)
        {
            const auto n = odd[b % 7];
            // The last argument avoids reallocation, so the storage made for 700 frames is reused
            // and only the visible length changes. The old content is not kept, which is fine as
            // the loop below overwrites it.
            buffer.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, 0.1f * (float) std::sin (0.07 * (double) (played + i)));
            processor->processBlock (buffer, midi);
            // Carries the phase across blocks of different length and doubles as the expected pair
            // count.
            played += n;
            if (b % 3 == 2)
                views.tick();
        }
        // Block 137 is the last one followed by a tick, so blocks 138 and 139 are still waiting
        // here.
        views.tick();
        v = 0;
        for (const auto& view : views.all())
            EXPECT_EQ (view.pairsReceived() - before[v++], played) << view.name << " with odd blocks";
        views.close();
    }
}

TEST_F (SpectrumProcessor, WhiteNoiseReadsFlatAndPinkFallsThreeDecibelsPerOctave)
{
    // Long averaging steadies the random levels of noise; the six seconds played below give it
    // time to settle.
    setChoice ("fft_averaging", 7); // "1.0"
    setChoice ("fft_size", 2); // 4096: enough points in the lowest octave
    setChoice ("spectrogram_averaging", 7);
    setChoice ("spectrogram_fft_size", 1); // 2048, its largest
    for (const auto rate : { 48000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        processor->prepareToPlay (rate, 512);
        for (const auto pink : { false, true })
        {
            SCOPED_TRACE (pink ? "pink" : "white");
            // New views for each colour, so that levels averaged from the white run do not carry
            // into the pink one.
            Views views (*processor);
            // The fixed seed makes each run repeat the same noise.
            juce::Random random (17);
            // Filter memory per channel, zeroed for each colour. The generator holds it by
            // reference, which is sound because play has returned before it goes out of scope.
            double b[2][7] {};
            const Generator noise = [&] (int ch, long long)
            {
                // Maps the random range 0 to 1 onto -1 to 1, so the noise has no constant offset.
                const auto w = random.nextFloat() * 2.0f - 1.0f;
                if (! pink)
                    return 0.05f * w;
                // Paul Kellet's pink filter.
                auto& s = b[ch];
                s[0] = 0.99886 * s[0] + w * 0.0555179;
                s[1] = 0.99332 * s[1] + w * 0.0750759;
                s[2] = 0.96900 * s[2] + w * 0.1538520;
                s[3] = 0.86650 * s[3] + w * 0.3104856;
                s[4] = 0.55000 * s[4] + w * 0.5329522;
                s[5] = -0.7616 * s[5] - w * 0.0168980;
                // s[6] is added before it is updated on the next line, so it contributes the
                // previous sample's value. Swapping the two lines would remove that one-sample
                // delay and change the filter's slope.
                const auto out = s[0] + s[1] + s[2] + s[3] + s[4] + s[5] + s[6] + w * 0.5362;
                s[6] = w * 0.115926;
                return (float) (0.01 * out);
            };
            play (*processor, views, rate, 6.0, 512, noise);

            for (const auto& view : views.all())
            {
                SCOPED_TRACE (view.name);
                const auto& a = view.analysis;
                // The lowest octave serves as its own reference, so the test checks the slope and
                // not the absolute level, which depends on the FFT size and the rate.
                const auto reference = octaveMean (a, SpectrumAnalysis::left, 125.0f);
                int octave = 0;
                // Runs over the octaves starting at 125, 250, 500, 1000, 2000 and 4000 Hz. Pink
                // noise halves its power density per octave, 10 log10 (2) or 3.01 dB, so the last
                // one is expected 15.05 dB below the reference; white noise is expected level
                // throughout.
                for (auto f = 125.0f; f < 8000.0f; f *= 2.0f, ++octave)
                {
                    const auto expected = reference - (pink ? 3.01f * (float) octave : 0.0f);
                    EXPECT_NEAR (octaveMean (a, SpectrumAnalysis::left, f), expected, 1.5f) << f << " Hz";
                }
            }
            views.close();
        }
    }
}

TEST_F (SpectrumProcessor, HugeBlocksAndAStalledMessageThreadNeverShowWrappedAudio)
{
    // Laps forced by the host's block size or a stalled timer: the views jump to new audio and
    // read no mixture of both sides of the jump.
    for (const auto* id : { "fft_averaging", "fft_attack", "fft_release", "spectrogram_averaging", "spectrogram_release" })
        setChoice (id, 0);
    const auto rate = 192000.0;
    processor->prepareToPlay (rate, 8192);
    Views views (*processor);
    views.tick();

    // The reference: the same views fed without any lap (512-frame blocks, a tick each).
    auto splatter = [] (const SpectrumAnalysis& a)
    {
        auto worst = -1000.0f;
        for (int k = 0; k < a.getPointCount(); ++k)
            if (const auto f = a.getPointFrequency (k); f > 4000.0f && f < 15000.0f)
                worst = juce::jmax (worst, a.getLevels (SpectrumAnalysis::left)[k]);
        return worst;
    };
    // The views stay open across this change of block size, so the clean reading and the lapped
    // ones come from the same displays.
    processor->releaseResources();
    processor->prepareToPlay (rate, 512);
    play (*processor, views, rate, 1.0, 512, sine (1000.0, rate, 0.1f));
    std::vector<float> clean;
    std::vector<int> lapsBefore;
    for (const auto& view : views.all())
    {
        // Taken per view, since each kind of view may have its own FFT size and therefore its own
        // leakage this far from the tone.
        clean.push_back (splatter (view.analysis));
        lapsBefore.push_back (view.cursor.getLapCount());
    }
    processor->releaseResources();
    processor->prepareToPlay (rate, 8192);

    // The first case passes 8192 frames in a single block with a tick after each. The second lets
    // 113 x 512 = 57856 frames pile up between ticks, about 301 ms at 192 kHz. In 1.5 s that
    // second case plays 563 blocks, so four stalled ticks come before the closing one in play.
    for (const auto [blockSize, ticksEvery] : { std::pair { 8192, 1 }, std::pair { 512, 113 } }) // 113 blocks: 300 ms stalled
    {
        SCOPED_TRACE (blockSize);
        play (*processor, views, rate, 1.5, blockSize, sine (1000.0, rate, 0.1f), ticksEvery);
        size_t v = 0;
        for (const auto& view : views.all())
        {
            SCOPED_TRACE (view.name);
            const auto& a = view.analysis;
            // Proves that the run really overran the reader; without a lap the splatter check
            // would say nothing about how one is handled.
            EXPECT_GT (view.cursor.getLapCount(), lapsBefore[v]) << "the ring lapped the view";
            EXPECT_NEAR (peakOf (a, SpectrumAnalysis::left).frequency, 1000.0f, rate / a.getFftSize());
            // Wrapped audio splatters: far from the tone nothing may rise above the clean reading.
            EXPECT_LT (splatter (a), clean[v] + 6.0f);
            ++v;
        }
    }
}

TEST_F (SpectrumProcessor, AProjectReopensAnalysingWithItsStoredSizeAndWindow)
{
    // The values are set by index and later checked by their meaning: an FFT size of 2048, window
    // type 7 and a floor of -40 dB must come back from the saved state, both in the analysis and
    // in the drop-downs.
    setChoice ("fft_size", 1); // "2048"
    setChoice ("window_type", 7); // "Kaiser"
    setChoice ("yAxisRange", 1); // "-40"
    setChoice ("spectrogram_fft_size", 1); // "2048"
    setChoice ("spectrogram_window_type", 7); // "Kaiser"
    setChoice ("spectrogram_db_floor", 4); // "-120"
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    // A second processor that has seen none of the choices made above, so whatever it shows must
    // have come from the state block.
    auto reopened = std::make_unique<YSRALimiterAudioProcessor>();
    reopened->setStateInformation (state.getData(), (int) state.getSize());
    // Lets messages posted by the restore run before the views are opened.
    pump (50);
    reopened->prepareToPlay (48000.0, 512);
    {
        // The inner scope ends the column before reopened is reset, since the column holds a
        // reference to that processor. TearDown looks after the fixture's own processor, so these
        // windows have to be closed here.
        Views views (*reopened);
        for (auto* view : { &views.tile(), &views.windowed() })
        {
            auto& fft = view->getSpectrumContainer().getAnalyser();
            EXPECT_EQ (fft.getAnalysis().getFftSize(), 2048);
            EXPECT_EQ (fft.getAnalysis().getWindowType(), 7);
            EXPECT_FLOAT_EQ (fft.getDbFloor(), -40.0f);
            EXPECT_EQ (view->getSpectrumContainer().getDropDown (SharedFftContainer::window).getSelectedText(), "Kaiser");
        }
        pump (50); // any late asynchronous selection would land here
        for (auto* view : { &views.spectrogramTile(), &views.spectrogramWindowed() })
        {
            auto& container = view->getSpectrogramContainer();
            const auto& s = container.getSpectrogram();
            EXPECT_EQ (s.getAnalysis().getFftSize(), 2048);
            EXPECT_EQ (s.getAnalysis().getWindowType(), 7);
            EXPECT_FLOAT_EQ (s.getViewSettings().minDb, -120.0f);
            EXPECT_EQ (container.getDropDown (SharedSpectrogramContainer::fftSize).getSelectedText(), "2048");
            EXPECT_EQ (container.getDropDown (SharedSpectrogramContainer::window).getSelectedText(), "Kaiser");
            EXPECT_EQ (container.getDropDown (SharedSpectrogramContainer::dbFloor).getSelectedText(), "-120");
        }
        views.close();
    }
    reopened.reset();
}

TEST_F (SpectrumProcessor, OpeningAndClosingUnderAutomationAndOddBlocksStaysSound)
{
    processor->prepareToPlay (96000.0, 1024);
    // A host automates once per block it plays: a sweep per block, not a spinning thread whose
    // posts would keep the message queue from ever running empty.
    std::atomic<bool> running { true };
    std::atomic<int> blocksPlayed { 0 };
    std::thread automation ([this, &running, &blocksPlayed]
        {
            juce::Random random (3);
            auto& tree = processor->getParameters();
            int swept = 0;
            while (running.load())
            {
                // Waits for a block it has not answered yet, sleeping briefly between looks. It
                // then takes the latest count, so blocks that passed during a sweep are answered
                // by one sweep together and the thread cannot build up a backlog.
                if (blocksPlayed.load() == swept)
                {
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
                    continue;
                }
                swept = blocksPlayed.load();
                for (const auto* id : { "fft_size", "window_type", "fft_averaging", "fft_attack", "fft_release", "yAxisRange", "midButton",
                         "spectrogram_fft_size", "spectrogram_window_type", "spectrogram_db_floor", "spectrogram_history",
                         "spectrogram_yaw", "spectrogram_depth", "spectrogram_projection", "spectrogram_averaging" })
                    if (auto* p = tree.getParameter (id))
                        p->setValueNotifyingHost (random.nextFloat());
            } });

    // Includes an empty block, a single frame, and 4096 frames where the processor was prepared
    // for 1024.
    const int blockSizes[] = { 1, 0, 37, 1024, 511, 4096 };
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    for (int round = 0; round < 12; ++round)
    {
        Views views (*processor);
        // Gives each round another column size, from 272 x 200 in the first to 855 x 541 in the
        // last, so the tiles are laid out anew while parameters change.
        views.column.setSize (272 + round * 53, 200 + round * 31);
        for (const auto n : blockSizes)
        {
            buffer.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, 0.2f * (float) std::sin (0.05 * i + ch));
            processor->processBlock (buffer, midi);
            // Releases the automation thread for one more sweep, which then overlaps the tick and
            // the message pump below.
            ++blocksPlayed;
            views.tick();
            pump (1);
        }
        for (const auto& view : views.all())
        {
            const auto& a = view.analysis;
            // Samples every 13th point. A level that is not a number fails too, because both
            // comparisons are false for it.
            for (int k = 0; k < a.getPointCount(); k += 13)
                ASSERT_TRUE (a.getLevels (SpectrumAnalysis::mid)[k] >= -100.0f && a.getLevels (SpectrumAnalysis::mid)[k] <= 0.0f) << view.name;
        }
        // Taken before the closing below, since windowed() and spectrogramWindowed() go through
        // the window pointers.
        snapshot (views.tile().getSpectrumContainer());
        snapshot (views.windowed().getSpectrumContainer());
        snapshot (views.spectrogramTile().getSpectrogramContainer());
        snapshot (views.spectrogramWindowed().getSpectrogramContainer());
        // The two conditions give each combination over six rounds: both closed in round 0,
        // neither in 1 and 5, one of them in 2, 3 and 4. Where a window stays open, the next Views
        // asks the processor to open one that is already there.
        if (round % 2 == 0)
            processor->closeFFTWindow();
        if (round % 3 == 0)
            processor->closeSpectrogramWindow();
    }
    // The thread uses the processor's parameters, so it has to be stopped and joined before
    // TearDown destroys the processor.
    running = false;
    automation.join();
    pump (50);
}

TEST_F (SpectrumProcessor, ADamagedProjectRestoredOnTheHostThreadReachesEveryOpenViewHeldToItsChoices)
{
    // A host restores on its own thread while the views are open and audio runs; the block's
    // values are out of range, not numbers, or infinite.
    processor->prepareToPlay (48000.0, 512);
    Views views (*processor);
    play (*processor, views, 48000.0, 0.1, 512, sine (1000.0, 48000.0, 0.1f));

    // The project's column holds both tiles, so the load builds them anew from its values.
    storeGraphLayoutInState (processor->getParameters(), GraphLayout::PanelMode::full,
        R"(<GraphLayout version="1" mode="full"><Graph kind="spectrum" region="column"/><Graph kind="spectrogram" region="column"/></GraphLayout>)");
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    auto* tree = xml->getChildByName ("Parameters");
    ASSERT_NE (tree, nullptr);
    // Finite values beyond a range are expected to land on its nearest end, while nan and inf are
    // expected to give the default. The in-range 7 shows that a good value next to damaged ones is
    // still taken over.
    const std::pair<const char*, const char*> damage[] = {
        { "fft_size", "1e9" }, // the last choice, 16384
        { "window_type", "nan" }, // the default, Hann
        { "fft_averaging", "-4" }, // the first, 0.02
        { "spectrogram_fft_size", "inf" }, // the default, 1024
        { "spectrogram_window_type", "7" }, // Kaiser
        { "spectrogram_db_floor", "99" }, // the last, -120
        { "spectrogram_history", "-1e30" }, // the first, 30 rows
        { "spectrogram_yaw", "nan" }, // the default
        { "spectrogram_depth", "1e12" }, // the largest, 540
    };
    for (const auto& [id, value] : damage)
    {
        auto* param = tree->getChildByAttribute ("id", id);
        // Stops if the saved state lacks a parameter, as there would be nothing to damage.
        ASSERT_NE (param, nullptr) << id;
        param->setAttribute ("value", value);
    }
    juce::MemoryBlock damaged;
    juce::AudioProcessor::copyXmlToBinary (*xml, damaged);

    // The message thread waits in join while this runs, so a restore that needed the message
    // thread to finish would hang here. Changes to the views are left to messages, which run in
    // the pumpUntil below.
    std::thread host ([&]
        { processor->setStateInformation (damaged.getData(), (int) damaged.getSize()); });
    host.join();

    // getDefaultValue is normalised, while the view holds the real value, so it is converted
    // before the comparison.
    const auto yawDefault = [&]
    {
        auto* p = processor->getParameters().getParameter ("spectrogram_yaw");
        return p->convertFrom0to1 (p->getDefaultValue());
    }();
    // Polled while messages are pumped, as the restored values may reach the views at different
    // moments. allOpen comes first because the accessors below dereference the tiles and windows.
    auto settled = [&]
    {
        if (! views.allOpen())
            return false;
        views.tick();
        for (auto* v : { &views.tile(), &views.windowed() })
        {
            const auto& a = v->getSpectrumContainer().getAnalyser().getAnalysis();
            // Window type 2 is Hann, the default that stands in for nan.
            if (a.getFftSize() != 16384 || a.getWindowType() != 2)
                return false;
        }
        for (auto* v : { &views.spectrogramTile(), &views.spectrogramWindowed() })
        {
            const auto& s = v->getSpectrogramContainer().getSpectrogram();
            if (s.getAnalysis().getFftSize() != 1024 || s.getAnalysis().getWindowType() != 7 || s.getViewSettings().minDb != -120.0f
                || s.getVisibleRows() != 30 || s.getViewSettings().depth != 540.0f)
                return false;
        }
        return true;
    };
    EXPECT_TRUE (pumpUntil (settled, 5000));
    // Stops before the tiles and windows are dereferenced again.
    ASSERT_TRUE (views.allOpen()) << "the project's column and the open windows stay";

    for (auto* v : { &views.tile(), &views.windowed() })
    {
        auto& c = v->getSpectrumContainer();
        EXPECT_EQ (c.getDropDown (SharedFftContainer::size).getSelectedText(), "16384");
        EXPECT_EQ (c.getDropDown (SharedFftContainer::window).getSelectedText(), "Hann");
        EXPECT_EQ (c.getDropDown (SharedFftContainer::averaging).getSelectedText(), "0.02");
        // Compares with the coefficient for 0.02, so the analysis itself and not just the
        // drop-down must have taken the value.
        EXPECT_NEAR (c.getAnalyser().getAnalysis().getAveragingCoefficient(), SpectrumAnalysis::coefficientFor (0.02f), 1.0e-6f);
    }
    for (auto* v : { &views.spectrogramTile(), &views.spectrogramWindowed() })
    {
        auto& c = v->getSpectrogramContainer();
        const auto& s = c.getSpectrogram();
        EXPECT_EQ (c.getDropDown (SharedSpectrogramContainer::dbFloor).getSelectedText(), "-120");
        EXPECT_EQ (c.getDropDown (SharedSpectrogramContainer::history).getSelectedText(), "30");
        EXPECT_FLOAT_EQ (s.getViewSettings().yaw, yawDefault);
        EXPECT_EQ (c.getViewRow (SharedSpectrogramContainer::depth).getValueLabel().getText(), "540");
    }

    // Still analysing: the tone reads at 1 kHz in every view after the load.
    play (*processor, views, 48000.0, 1.0, 512, sine (1000.0, 48000.0, 0.1f));
    for (const auto& view : views.all())
    {
        const auto peak = peakOf (view.analysis, SpectrumAnalysis::left);
        // At 16384 points a bin is just 2.9 Hz wide, so the floor of 10 Hz applies; at the
        // spectrogram's 1024 points the tolerance is one bin, 46.9 Hz.
        EXPECT_NEAR (peak.frequency, 1000.0f, juce::jmax (10.0f, 48000.0f / (float) view.analysis.getFftSize())) << view.name;
        // A peak near the display's floor could sit at the right frequency by chance; this
        // requires a real tone.
        EXPECT_GT (peak.db, -40.0f) << view.name;
    }
    views.close();
}

TEST_F (SpectrumProcessor, ViewsOpenedAndClosedWhileTheAudioThreadPlaysStaySound)
{
    // The host's audio thread runs on while tiles and windows come and go on the message thread.
    processor->prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };
    std::atomic<int> blocksPlayed { 0 };
    std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            long long frame = 0;
            // The block limit ends the thread even if running is not cleared in time.
            while (running.load() && blocksPlayed.load() < 40000)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (ch, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) (frame + i) / 48000.0));
                processor->processBlock (buffer, midi);
                frame += 256;
                ++blocksPlayed;
                std::this_thread::sleep_for (std::chrono::microseconds (300)); // paced, roughly real time
            } });

    for (int round = 0; round < 16; ++round)
    {
        Views views (*processor);
        for (int t = 0; t < 4; ++t)
        {
            pump (5);
            views.tick();
        }
        for (const auto& view : views.all())
        {
            const auto& a = view.analysis;
            // Checks a sample of points while audio keeps arriving. As the comparisons are false
            // for a value that is not a number, such a level fails as well.
            for (int k = 0; k < a.getPointCount(); k += 7)
                ASSERT_TRUE (a.getLevels (SpectrumAnalysis::left)[k] >= -100.0f && a.getLevels (SpectrumAnalysis::left)[k] <= 0.0f) << view.name;
        }
        // Together the two conditions cover each case: both windows closed in round 0, neither in
        // round 1, the spectrogram alone in round 3 and the spectrum alone in round 4. Windows
        // left open are met again by the next round's Views.
        if (round % 2 == 0)
            processor->closeFFTWindow();
        if (round % 3 != 1)
            processor->closeSpectrogramWindow();
    }
    running = false;
    // From here on play calls processBlock on this thread, which must not overlap with the audio
    // thread's calls.
    audio.join();
    EXPECT_GT (blocksPlayed.load(), 0);

    // Open once more and settle: the tone reads at 1 kHz in every view.
    Views views (*processor);
    views.tick();
    play (*processor, views, 48000.0, 0.6, 256, sine (1000.0, 48000.0, 0.3f));
    for (const auto& view : views.all())
        EXPECT_NEAR (peakOf (view.analysis, SpectrumAnalysis::left).frequency, 1000.0f, 48000.0f / (float) view.analysis.getFftSize()) << view.name;
    views.close();
}

TEST_F (SpectrumProcessor, ARateChangeWhileTheViewsStayOpenMovesTheirAxes)
{
    for (const auto* id : { "fft_averaging", "fft_attack", "fft_release", "spectrogram_averaging", "spectrogram_release" })
        setChoice (id, 0);
    processor->prepareToPlay (44100.0, 512);
    Views views (*processor);
    play (*processor, views, 44100.0, 0.3, 512, sine (1000.0, 44100.0, 0.2f));
    // Goes up and then down from the starting 44100 Hz, so the axes have to move in both
    // directions.
    for (const auto rate : { 192000.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        processor->releaseResources();
        // The block size changes along with the rate, to one that is no power of two and does not
        // line up with the FFT sizes.
        processor->prepareToPlay (rate, 333);
        play (*processor, views, rate, 0.5, 333, sine (1000.0, rate, 0.2f));
        for (const auto& view : views.all())
        {
            // The analysis must have learned the new rate by itself, as the views were opened at
            // the old one. With the old rate the tone would be read at a wrong frequency: 1000 Hz
            // played at 192000 would appear near 230 Hz on a 44100 axis.
            EXPECT_DOUBLE_EQ (view.analysis.getSampleRate(), rate) << view.name;
            EXPECT_NEAR (peakOf (view.analysis, SpectrumAnalysis::left).frequency, 1000.0f, rate / view.analysis.getFftSize()) << view.name;
        }
    }
    views.close();
}

TEST_F (SpectrumProcessor, HiddenWindowsRunNoDisplayTimer)
{
    // An idle instance whose windows are hidden or minimised costs nothing: no repaint, poll or
    // fade timer of the displays inside them runs.
    processor->prepareToPlay (48000.0, 512);
    Views views (*processor);
    views.tick();
    // These references stay good through the test because the windows are hidden and shown again,
    // not closed.
    auto& fft = views.windowed().getSpectrumContainer().getAnalyser();
    auto& spectrogramContainer = views.spectrogramWindowed().getSpectrogramContainer();
    auto& spectrogram = spectrogramContainer.getSpectrogram();
    // Joins the three intervals in one string, so a failure shows them together: spectrum repaint,
    // spectrogram repaint, then the spectrogram container's fade. Zero stands for a stopped timer.
    auto timers = [&]
    {
        return juce::String (fft.getRepaintIntervalMs()) + " " + juce::String (spectrogram.getRepaintIntervalMs()) + " "
               + juce::String (spectrogramContainer.getFadeIntervalMs());
    };
    ASSERT_TRUE (pumpUntil ([&]
        { return views.window->isShowing() && views.spectrogramWindow->isShowing(); }));
    EXPECT_EQ (timers(), "16 55 55") << "shown";

    views.window->setVisible (false);
    views.spectrogramWindow->setVisible (false);
    pump (20);
    EXPECT_EQ (timers(), "0 0 0") << "hidden";
    views.tick(); // a hidden window's tick feeds nothing and wakes nothing
    EXPECT_EQ (timers(), "0 0 0") << "hidden, ticked";

    views.window->setVisible (true);
    views.spectrogramWindow->setVisible (true);
    // One tick after showing, before the intervals are read, so the displays have had the chance
    // to start their timers again.
    views.tick();
    EXPECT_EQ (timers(), "16 55 55") << "shown again";
    views.close();
}

TEST_F (SpectrumProcessor, A997HzToneAtMinus6dBFSReadsItsOutputLevelAt44100And192000)
{
    // Through the real processor: each view reads the tone the processor put out, at its
    // frequency, at the same level whatever the rate (the full-scale reading of the size plus
    // the output's peak in dB).
    for (const auto* id : { "fft_averaging", "fft_attack", "fft_release", "spectrogram_averaging", "spectrogram_release" })
        setChoice (id, 0);
    // 10 to the power of -6/20 is about 0.501 of full scale.
    const auto amplitude = std::pow (10.0f, -6.0f / 20.0f);
    // One list per rate, each in the order of Views::all, so equal positions can be compared at
    // the end.
    std::vector<float> readings[2];
    int r = 0;
    for (const auto rate : { 44100.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        processor->prepareToPlay (rate, 512);
        Views views (*processor);
        views.tick();
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        auto outputPeak = 0.0f;
        const auto total = (long long) (0.6 * rate);
        for (long long frame = 0; frame < total; frame += 512)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * (double) (frame + i) / rate));
            processor->processBlock (buffer, midi);
            // processBlock has replaced the input, so this measures the output. The first half is
            // left out, to keep the processor's start-up from setting the peak.
            if (frame > total / 2)
                outputPeak = juce::jmax (outputPeak, buffer.getMagnitude (0, 0, 512));
            views.tick();
        }
        // Silence would give a meaningless decibel value in the level check below.
        ASSERT_GT (outputPeak, 0.1f);

        for (const auto& view : views.all())
        {
            SCOPED_TRACE (view.name);
            // The same analysis fed directly with a full-scale tone at a bin centre.
            SpectrumAnalysis reference;
            reference.setFftOrder (view.analysis.getFftOrder(), 2);
            // The reference runs at 44100 for both processor rates, so its reading depends on the
            // FFT size and not on the rate under test.
            reference.setSampleRate (44100.0);
            reference.setAveragingTime (0.02f);
            reference.setAttackTime (0.001f);
            reference.setReleaseTime (0.01f);
            const auto binWidth = 44100.0 / reference.getFftSize();
            // Moves the tone to the nearest bin centre, where a bin reads its full level. For 1024
            // points a bin is 43.07 Hz wide, 1000 Hz lies at 23.2 bins, and the tone becomes bin
            // 23 at about 990.5 Hz.
            const auto f = std::round (1000.0 / binWidth) * binWidth;
            // Forty hops give the reference time to fill its window and settle before its peak is
            // read.
            for (int i = 0; i < reference.getHopSize() * 40; ++i)
            {
                const auto s = (float) std::sin (2.0 * juce::MathConstants<double>::pi * f * i / 44100.0);
                reference.pushSample (s, s);
            }
            const auto fullScale = peakOf (reference, SpectrumAnalysis::left).db;

            const auto peak = peakOf (view.analysis, SpectrumAnalysis::left);
            EXPECT_NEAR (peak.frequency, 997.0f, rate / view.analysis.getFftSize());
            // An output peak of 0.5, for example, is -6.02 dB, so the view should read that much
            // below the full-scale reference.
            EXPECT_NEAR (peak.db, fullScale + juce::Decibels::gainToDecibels (outputPeak), 1.0f);
            readings[r].push_back (peak.db);
        }
        views.close();
        processor->releaseResources();
        ++r;
    }
    for (size_t v = 0; v < readings[0].size(); ++v)
        EXPECT_NEAR (readings[0][v], readings[1][v], 1.0f) << "view " << v << " reads alike at both rates";
}

// Guards against views that go on asking for repaints once the host stops playing: the
// column's tiles and the detached windows, their windows painting through the display, with
// the desktop at 1x and at the fractional scales whose clips round to physical pixels.
TEST_F (SpectrumProcessor, OnceTheHostStopsEveryWindowOfTheViewsGoesIdle)
{
    processor->prepareToPlay (48000.0, 512);
    for (const auto scale : { 1.0f, 1.25f, 1.5f })
    {
        SCOPED_TRACE (scale);
        // Set before the views are built, so that their windows are created at this scale.
        juce::Desktop::getInstance().setGlobalScaleFactor (scale);
        {
            Views views (*processor);
            // The three top-level components whose repaint requests are counted: the column's host
            // and the two detached windows.
            std::vector<juce::Component*> tops { &views.columnWindow->getHost(), views.window, views.spectrogramWindow };
            ASSERT_TRUE (pumpUntil ([&]
                { return views.window->isShowing() && views.spectrogramWindow->isShowing(); }));
            // Away from where the display's pointer rests (its centre, or where the pointer
            // tests park it): a window that comes and goes under it would hover these.
            // Side by side below the display's middle, left of where the pointer tests hover.
            auto& columnHost = views.columnWindow->getHost();
            views.column.setSize (360, 480);
            // Dividing by the scale keeps the physical position the same: at 1.25 the logical
            // point is (16, 456), which is (20, 570) on the display again.
            columnHost.setBounds (juce::Rectangle<int> (360, 480).withPosition ((juce::Point<float> (20.0f, 570.0f) / scale).roundToInt()));
            views.window->setBounds (columnHost.getBounds().translated (columnHost.getWidth() + 10, 0).withSize (400, 300));
            views.spectrogramWindow->setBounds (views.window->getBounds().translated (0, views.window->getHeight() + 10));
            for (auto* top : tops)
            {
                // Converts to physical pixels, rounding outwards so that a partly covered pixel
                // counts. At 1.5 the detached windows end at 783 logical, about 1175 physical,
                // within the limit of 1500 below.
                const auto physical = (top->getScreenBounds().toFloat() * scale).getSmallestIntegerContainer();
                for (const auto spot : { juce::Point<int> (960, 540), juce::Point<int> (1910, 1070) })
                    ASSERT_FALSE (physical.contains (spot)) << physical.toString().toStdString();
                ASSERT_LT (physical.getRight(), 1500) << physical.toString().toStdString();
            }
            std::vector<RepaintRequests*> requests;
            for (auto* top : tops)
            {
                // Makes sure that installing the counter replaces no cached image the window was
                // already using.
                ASSERT_EQ (top->getCachedComponentImage(), nullptr);
                // The vector keeps plain pointers beside the owning windows; they are good until
                // the images are reset at the end.
                requests.push_back (new RepaintRequests());
                top->setCachedComponentImage (requests.back()); // owned by the window
            }
            const auto runFor = [&] (int ms, bool playing)
            {
                const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
                while (juce::Time::getMillisecondCounter() < end)
                {
                    // 0.016 s is 768 frames, three blocks of 256, and exactly 16 periods of the
                    // tone. So the sine continues smoothly although play restarts its phase on
                    // each call.
                    if (playing)
                        play (*processor, views, 48000.0, 0.016, 256, sine (1000.0, 48000.0, 0.3f));
                    else
                        views.tick();
                    pump (8);
                    for (auto* top : tops)
                        if (auto* peer = top->getPeer())
                            peer->performAnyPendingRepaintsNow();
                }
            };
            runFor (600, true);
            for (size_t i = 0; i < tops.size(); ++i)
                EXPECT_GT (requests[i]->asked, 0) << i << ": new frames repaint";
            // What the ring still held and the last frames' paints, until no window has asked
            // for 200 ms (a loaded machine may take a while); ten seconds at most.
            const auto total = [&requests]
            {
                int n = 0;
                for (auto* r : requests)
                    n += r->asked;
                return n;
            };
            const auto giveUp = juce::Time::getMillisecondCounter() + 10000;
            // Starting from -1 forces at least one pass. The loop ends once a 200 ms stretch has
            // added no request, or when the time is up.
            for (auto asked = -1; asked != total() && juce::Time::getMillisecondCounter() < giveUp;)
            {
                asked = total();
                runFor (200, false);
            }
            // Counts from zero, so that the 800 ms below are judged without the requests of the
            // playing phase.
            for (auto* r : requests)
                r->clear();
            runFor (800, false);
            for (size_t i = 0; i < tops.size(); ++i)
                EXPECT_EQ (requests[i]->asked, 0) << i << ": " << requests[i]->requested.toString().toStdString();
            // Removes the counters while the windows still exist; this deletes them, so requests
            // must not be used afterwards.
            for (auto* top : tops)
                top->setCachedComponentImage (nullptr);
            views.close();
        }
        // Back to normal scale once the views of this pass are gone, so the next test does not
        // inherit it.
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }
}
