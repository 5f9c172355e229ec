#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/displays/common/ThinLineRaster.h"
#include "ui/displays/stereo/SharedPolarLevelContainer.h"
#include "ui/displays/stereo/SharedPolarSampleContainer.h"
#include "ui/displays/stereo/SharedVectorscopeContainer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

// The stereo-field displays' work on the message thread: a repaint of a container, the party
// layer and the 3D view, and the intake with the meters' ticks for 16 ms of audio.
namespace
{
struct StereoViews
{
    YSRALimiterAudioProcessor processor;
    SharedVectorscopeContainer vectorscope { processor.getParameters(), false };
    SharedPolarSampleContainer polarSample { processor.getParameters(), false };
    SharedPolarLevelContainer polarLevel { processor.getParameters(), false };

    StereoViews()
    {
        vectorscope.setDisplayActive (true);
        polarSample.setDisplayActive (true);
        polarSample.getDisplay().setVisible (true);
    }

    /** A stereo mix: enough pairs to fill every ring. */
    void fill (int pairs = 8192)
    {
        juce::Random random (9);
        for (int i = 0; i < pairs; ++i)
        {
            const auto t = (double) i / 48000.0;
            const auto voice = 0.4f * (float) std::sin (2.0 * 3.141592653589793 * 220.0 * t);
            const auto side = 0.3f * (float) std::sin (2.0 * 3.141592653589793 * 330.0 * t);
            const auto noise = 0.3f * (random.nextFloat() - 0.5f);
            push (voice + side + noise, voice - side + 0.5f * noise);
        }
    }

    void push (float left, float right)
    {
        vectorscope.pushSample (left, right);
        polarSample.pushSample (left, right);
        polarLevel.pushSample (left, right);
    }

    juce::Component& container (int index)
    {
        return index == 0 ? (juce::Component&) vectorscope : index == 1 ? (juce::Component&) polarSample
                                                                        : (juce::Component&) polarLevel;
    }
};

// Tile sizes: a column tile's graph area for each kind (its preferred shape).
const juce::Point<int> tileSizes[] = { { 248, 272 }, { 448, 272 }, { 448, 272 } };
const char* names[] = { "vectorscope", "polar sample", "polar level" };

void paintOnce (juce::Component& c, juce::Image& image)
{
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
}

/** The rasteriser benchmarks' 20,000 links of 20 to 300 px over 800 x 400, the same every run. */
std::vector<juce::Line<float>> rasterLinks()
{
    juce::Random random (5);
    std::vector<juce::Line<float>> lines;
    for (int i = 0; i < 20000; ++i)
    {
        const juce::Point<float> a (random.nextFloat() * 800.0f, random.nextFloat() * 400.0f);
        const auto angle = random.nextFloat() * juce::MathConstants<float>::twoPi, length = 20.0f + 280.0f * random.nextFloat();
        lines.push_back ({ a, a + juce::Point<float> (std::cos (angle), std::sin (angle)) * length });
    }
    return lines;
}
} // namespace

// One repaint of a container (display, meters, title) with full rings; range 0 the kind, range 1
// 0 at its tile's size, 1 at 800 x 600. Target: under 4 ms.
static void stereoContainerRepaint (benchmark::State& state)
{
    StereoViews views;
    views.fill();
    auto& c = views.container ((int) state.range (0));
    const auto size = state.range (1) == 0 ? tileSizes[state.range (0)] : juce::Point<int> (800, 600);
    c.setSize (size.x, size.y);
    views.polarSample.getDisplay().timerCallback();
    juce::Image image (juce::Image::ARGB, size.x, size.y, true);
    paintOnce (c, image); // the cached layers
    for (auto _ : state)
        paintOnce (c, image);
    state.SetLabel ((juce::String (names[state.range (0)]) + " " + juce::String (size.x) + "x" + juce::String (size.y)).toStdString());
}
BENCHMARK (stereoContainerRepaint)->ArgsProduct ({ { 0, 1, 2 }, { 0, 1 } })->Unit (benchmark::kMillisecond);

// The polar sample view at 800 x 600 with the party layer on and a full ring of loud, spread
// pairs (up to about 90 x 2047 links), and in 3D: one tick and one paint. Target: under 8 ms.
static void polarSamplePartyAnd3D (benchmark::State& state)
{
    StereoViews views;
    auto& view = views.polarSample.getDisplay();
    view.setSize (800, 600);
    juce::Random random (4);
    for (int i = 0; i < 4096; ++i)
        view.pushSample (random.nextFloat() * 1.8f - 0.9f, random.nextFloat() * 1.8f - 0.9f, -1.0f);
    const bool threeD = state.range (0) == 1;
    if (threeD)
        view.setThreeDMode (1);
    else
        view.getPartyButton().setToggleState (true, juce::sendNotificationSync);
    juce::Image image (juce::Image::ARGB, 800, 600, true);
    view.timerCallback();
    paintOnce (view, image);
    for (auto _ : state)
    {
        view.timerCallback();
        paintOnce (view, image);
    }
    state.SetLabel (threeD ? "3D" : "party");
}
BENCHMARK (polarSamplePartyAnd3D)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// 16 ms of audio into all three containers (display and both meters each) and one tick of each
// container and of the polar sample view; range 0 the sample rate. Target: under 1 ms.
static void stereoIntakePer16Ms (benchmark::State& state)
{
    StereoViews views;
    views.fill();
    const auto pairs = (int) (state.range (0) * 16 / 1000);
    juce::Random random (2);
    std::vector<float> left ((size_t) pairs), right ((size_t) pairs);
    for (int i = 0; i < pairs; ++i)
    {
        left[(size_t) i] = random.nextFloat() - 0.5f;
        right[(size_t) i] = random.nextFloat() - 0.5f;
    }
    for (auto _ : state)
    {
        for (int i = 0; i < pairs; ++i)
            views.push (left[(size_t) i], right[(size_t) i]);
        views.vectorscope.timerCallback();
        views.polarSample.timerCallback();
        views.polarLevel.timerCallback();
        views.polarSample.getDisplay().timerCallback();
    }
    state.SetItemsProcessed (state.iterations() * pairs);
}
BENCHMARK (stereoIntakePer16Ms)->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);

// The shared line rasteriser alone: 20,000 links of 20 to 300 px at 0.35 to 1.2 px width over
// 800 x 400, added as separate lines and filled in one colour.
static void thinLineRasterLinks (benchmark::State& state)
{
    ThinLineRaster raster;
    raster.reset (800, 400);
    juce::Image image (juce::Image::ARGB, 800, 400, true);
    const auto lines = rasterLinks();
    for (auto _ : state)
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        for (size_t i = 0; i < lines.size(); ++i)
            raster.addSegment (lines[i].getStart(), lines[i].getEnd(), 0.35f + 0.85f * (float) (i % 8) / 7.0f, ThinLineRaster::Join::addClipped);
        raster.fill (pixels, juce::Colours::white.withAlpha ((juce::uint8) 20));
        benchmark::DoNotOptimize (image.getPixelAt (100, 100));
    }
}
BENCHMARK (thinLineRasterLinks)->Unit (benchmark::kMillisecond);

// The same links added as batches of 80 (one width each), as the party layer adds its buckets.
static void thinLineRasterLinksBatched (benchmark::State& state)
{
    ThinLineRaster raster;
    raster.reset (800, 400);
    juce::Image image (juce::Image::ARGB, 800, 400, true);
    const auto lines = rasterLinks();
    for (auto _ : state)
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        for (size_t i = 0; i < lines.size(); i += 80)
            raster.addSegments (lines.data() + i, 80, 0.35f + 0.85f * (float) (i / 80 % 8) / 7.0f, ThinLineRaster::Join::addClipped);
        raster.fill (pixels, juce::Colours::white.withAlpha ((juce::uint8) 20));
        benchmark::DoNotOptimize (image.getPixelAt (100, 100));
    }
}
BENCHMARK (thinLineRasterLinksBatched)->Unit (benchmark::kMillisecond);

// 360 dense polylines of 1024 points (under a pixel apart, steep peaks) over 900 x 560, each
// filled into an alpha plane, as the spectrogram's Classic view draws its slices.
static void thinLineRasterDensePolylines (benchmark::State& state)
{
    constexpr int w = 900, h = 560;
    ThinLineRaster raster;
    raster.reset (w, h);
    std::vector<std::uint8_t> plane ((size_t) w * h, 0);
    juce::Random random (8);
    std::vector<std::vector<juce::Point<float>>> slices (360);
    for (size_t s = 0; s < slices.size(); ++s)
    {
        auto y = 100.0f + random.nextFloat() * 300.0f;
        for (int i = 0; i < 1024; ++i)
        {
            y = juce::jlimit (0.0f, (float) h, y + (random.nextFloat() - 0.5f) * (random.nextInt (8) == 0 ? 200.0f : 4.0f));
            slices[s].push_back ({ (float) s * 0.3f + (float) i * 0.75f, y });
        }
    }
    for (auto _ : state)
    {
        for (const auto& points : slices)
        {
            raster.addPolyline (points.data(), (int) points.size(), 0.45f);
            raster.fillAlpha (plane.data(), 60);
        }
        std::fill (plane.begin(), plane.end(), (std::uint8_t) 0);
        benchmark::DoNotOptimize (plane.data());
    }
}
BENCHMARK (thinLineRasterDensePolylines)->Unit (benchmark::kMillisecond);
