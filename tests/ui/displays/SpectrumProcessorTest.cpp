#include "../widgets/WidgetTestSupport.h"

#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "support/TempFolder.h"
#include "ui/displays/spectrum/HostedSpectrum.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/windows/GraphWindows.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <utility>

using namespace WidgetTest;

/*  The spectrum views on a real processor: pairs go through processBlock into the processor's
    ring and reach a graph-column tile and the detached window the way their timers drain them. */
namespace
{
struct Views
{
    YSRALimiterAudioProcessor& processor;
    GraphPanel column { processor.getParameters(), processor, {}, GraphLayout::PanelMode::full };
    YSRAWindowing::FFTWindow* window = nullptr;

    explicit Views (YSRALimiterAudioProcessor& p)
        : processor (p)
    {
        column.setSize (600, 400);
        EXPECT_TRUE (column.hostGraphTile (GraphKind::spectrum));
        window = processor.openFFTWindow();
    }

    HostedSpectrum& tile() { return dynamic_cast<HostedSpectrum&> (*column.findTile (GraphKind::spectrum)->getContent()); }
    HostedSpectrum& windowed() { return dynamic_cast<HostedSpectrum&> (*window->getGraph()); }

    void tick()
    {
        column.tickTiles();
        window->tick();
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
    const auto total = (long long) (seconds * rate);
    long long frame = 0;
    int blocks = 0;
    while (frame < total)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, signal (ch, frame + i));
        p.processBlock (buffer, midi);
        frame += blockSize;
        if (++blocks % ticksEvery == 0)
            views.tick();
    }
    views.tick();
    return frame;
}

struct Peak
{
    float db = -1000.0f, frequency = 0.0f;
};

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
    double sum = 0.0;
    int n = 0;
    for (int k = 0; k < a.getPointCount(); ++k)
        if (const auto f = a.getPointFrequency (k); f >= low && f < 2.0f * low)
            sum += a.getLevels (channel)[k], ++n;
    return n > 0 ? (float) (sum / n) : -1000.0f;
}

struct SpectrumProcessor : WidgetFixture
{
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();

    void SetUp() override
    {
        WidgetFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    }

    void setChoice (const char* id, int index)
    {
        auto* p = processor->getParameters().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 ((float) index));
    }

    void TearDown() override
    {
        processor->closeFFTWindow();
        pump (20);
        processor.reset();
        WidgetFixture::TearDown();
    }
};

Generator sine (double hz, double rate, float amplitude)
{
    return [=] (int, long long i)
    { return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / rate); };
}
} // namespace

TEST_F (SpectrumProcessor, ASinePeaksAtItsFrequencyAndHalfTheAmplitudeReadsSixDecibelsLessAtEveryRate)
{
    setChoice ("fft_averaging", 0);
    setChoice ("fft_attack", 0);
    setChoice ("fft_release", 0);
    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        processor->prepareToPlay (rate, 512);
        Views views (*processor);
        float full[2] {}, half[2] {};
        for (const auto amplitude : { 0.1f, 0.05f })
        {
            play (*processor, views, rate, 0.5, 512, sine (1000.0, rate, amplitude));
            int v = 0;
            for (auto* view : { &views.tile(), &views.windowed() })
            {
                const auto& a = view->getSpectrumContainer().getAnalyser().getAnalysis();
                EXPECT_DOUBLE_EQ (a.getSampleRate(), rate);
                const auto peak = peakOf (a, SpectrumAnalysis::mid);
                EXPECT_NEAR (peak.frequency, 1000.0f, rate / a.getFftSize()) << "within one bin";
                (amplitude > 0.07f ? full : half)[v++] = peak.db;
            }
        }
        for (int v = 0; v < 2; ++v)
            EXPECT_NEAR (full[v] - half[v], 6.0f, 0.5f) << (v == 0 ? "tile" : "window");
        processor->closeFFTWindow();
        pump (10);
        processor->releaseResources();
    }
}

TEST_F (SpectrumProcessor, EveryPairOf512FrameBlocksReachesBothViews)
{
    for (const auto rate : { 44100.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        processor->prepareToPlay (rate, 512);
        Views views (*processor);
        views.tick(); // both switched on; what waited before is dropped
        const auto lapsBefore = std::as_const (views.tile()).getFeedCursor().getLapCount();
        const auto tileBefore = views.tile().getPairsReceived();
        const auto windowBefore = views.windowed().getPairsReceived();
        // Ticks as a 16 ms tile timer would see them at this rate: up to 6 blocks at 192 kHz.
        const auto blocksPerTick = juce::jmax (1, (int) (rate * 0.016 / 512));
        const auto frames = play (*processor, views, rate, 0.4, 512, sine (440.0, rate, 0.1f), blocksPerTick);
        EXPECT_EQ (views.tile().getPairsReceived() - tileBefore, frames);
        EXPECT_EQ (views.windowed().getPairsReceived() - windowBefore, frames);
        EXPECT_EQ (std::as_const (views.tile()).getFeedCursor().getLapCount(), lapsBefore) << "never lapped";
        processor->closeFFTWindow();
        pump (10);
    }
}

TEST_F (SpectrumProcessor, WhiteNoiseReadsFlatAndPinkFallsThreeDecibelsPerOctave)
{
    setChoice ("fft_averaging", 7); // "1.0"
    setChoice ("fft_size", 2); // 4096: enough points in the lowest octave
    for (const auto rate : { 48000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        processor->prepareToPlay (rate, 512);
        for (const auto pink : { false, true })
        {
            SCOPED_TRACE (pink ? "pink" : "white");
            Views views (*processor);
            juce::Random random (17);
            double b[2][7] {};
            const Generator noise = [&] (int ch, long long)
            {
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
                const auto out = s[0] + s[1] + s[2] + s[3] + s[4] + s[5] + s[6] + w * 0.5362;
                s[6] = w * 0.115926;
                return (float) (0.01 * out);
            };
            play (*processor, views, rate, 6.0, 512, noise);

            for (auto* view : { &views.tile(), &views.windowed() })
            {
                const auto& a = view->getSpectrumContainer().getAnalyser().getAnalysis();
                const auto reference = octaveMean (a, SpectrumAnalysis::left, 125.0f);
                int octave = 0;
                for (auto f = 125.0f; f < 8000.0f; f *= 2.0f, ++octave)
                {
                    const auto expected = reference - (pink ? 3.01f * (float) octave : 0.0f);
                    EXPECT_NEAR (octaveMean (a, SpectrumAnalysis::left, f), expected, 1.5f) << f << " Hz";
                }
            }
            processor->closeFFTWindow();
            pump (10);
        }
    }
}

TEST_F (SpectrumProcessor, HugeBlocksAndAStalledMessageThreadNeverShowWrappedAudio)
{
    // Laps forced by the host's block size or a stalled timer: the views jump to new audio and
    // read no mixture of both sides of the jump.
    setChoice ("fft_averaging", 0);
    setChoice ("fft_attack", 0);
    setChoice ("fft_release", 0);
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
    processor->releaseResources();
    processor->prepareToPlay (rate, 512);
    play (*processor, views, rate, 1.0, 512, sine (1000.0, rate, 0.1f));
    const float clean[] = { splatter (views.tile().getSpectrumContainer().getAnalyser().getAnalysis()),
        splatter (views.windowed().getSpectrumContainer().getAnalyser().getAnalysis()) };
    const int lapsBefore[] = { std::as_const (views.tile()).getFeedCursor().getLapCount(),
        std::as_const (views.windowed()).getFeedCursor().getLapCount() };
    processor->releaseResources();
    processor->prepareToPlay (rate, 8192);

    for (const auto [blockSize, ticksEvery] : { std::pair { 8192, 1 }, std::pair { 512, 113 } }) // 113 blocks: 300 ms stalled
    {
        SCOPED_TRACE (blockSize);
        play (*processor, views, rate, 1.5, blockSize, sine (1000.0, rate, 0.1f), ticksEvery);
        int v = 0;
        for (auto* view : { &views.tile(), &views.windowed() })
        {
            const auto& a = view->getSpectrumContainer().getAnalyser().getAnalysis();
            EXPECT_GT (std::as_const (*view).getFeedCursor().getLapCount(), lapsBefore[v]) << "the ring lapped the view";
            EXPECT_NEAR (peakOf (a, SpectrumAnalysis::left).frequency, 1000.0f, rate / a.getFftSize());
            // Wrapped audio splatters: far from the tone nothing may rise above the clean reading.
            EXPECT_LT (splatter (a), clean[v] + 6.0f);
            ++v;
        }
    }
}

TEST_F (SpectrumProcessor, AProjectReopensAnalysingWithItsStoredSizeAndWindow)
{
    setChoice ("fft_size", 1); // "2048"
    setChoice ("window_type", 7); // "Kaiser"
    setChoice ("yAxisRange", 1); // "-40"
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    auto reopened = std::make_unique<YSRALimiterAudioProcessor>();
    reopened->setStateInformation (state.getData(), (int) state.getSize());
    pump (50);
    reopened->prepareToPlay (48000.0, 512);
    {
        Views views (*reopened);
        for (auto* view : { &views.tile(), &views.windowed() })
        {
            auto& fft = view->getSpectrumContainer().getAnalyser();
            EXPECT_EQ (fft.getAnalysis().getFftSize(), 2048);
            EXPECT_EQ (fft.getAnalysis().getWindowType(), 7);
            EXPECT_FLOAT_EQ (fft.getDbFloor(), -40.0f);
            EXPECT_EQ (view->getSpectrumContainer().getDropDown (SharedFftContainer::window).getSelectedText(), "Kaiser");
        }
        reopened->closeFFTWindow();
        pump (20);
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
                if (blocksPlayed.load() == swept)
                {
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
                    continue;
                }
                swept = blocksPlayed.load();
                for (const auto* id : { "fft_size", "window_type", "fft_averaging", "fft_attack", "fft_release", "yAxisRange", "midButton" })
                    if (auto* p = tree.getParameter (id))
                        p->setValueNotifyingHost (random.nextFloat());
            } });

    const int blockSizes[] = { 1, 0, 37, 1024, 511, 4096 };
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    for (int round = 0; round < 12; ++round)
    {
        Views views (*processor);
        views.column.setSize (272 + round * 53, 200 + round * 31);
        for (const auto n : blockSizes)
        {
            buffer.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, 0.2f * (float) std::sin (0.05 * i + ch));
            processor->processBlock (buffer, midi);
            ++blocksPlayed;
            views.tick();
            pump (1);
        }
        for (auto* view : { &views.tile(), &views.windowed() })
        {
            const auto& a = view->getSpectrumContainer().getAnalyser().getAnalysis();
            for (int k = 0; k < a.getPointCount(); k += 13)
                ASSERT_TRUE (a.getLevels (SpectrumAnalysis::mid)[k] >= -100.0f && a.getLevels (SpectrumAnalysis::mid)[k] <= 0.0f);
            snapshot (view->getSpectrumContainer());
        }
        if (round % 2 == 0)
            processor->closeFFTWindow();
    }
    running = false;
    automation.join();
    pump (50);
}
