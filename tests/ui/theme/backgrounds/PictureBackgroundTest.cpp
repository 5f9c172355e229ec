#include "ui/theme/ThemeColours.h"
#include "ui/theme/backgrounds/BackgroundTestSupport.h"
#include "ui/theme/backgrounds/CrossfeedImageBackground.h"
#include "ui/theme/backgrounds/HueClusters.h"
#include "ui/theme/backgrounds/TessalyHeroBackground.h"
#include "ui/theme/backgrounds/WaveLayerCache.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace BackgroundTest;
using HeroBackground::WaveLayerCache;

namespace
{
class PictureBackground : public WidgetTest::WidgetFixture
{
protected:
    void TearDown() override
    {
        waitForIdleCache();
        WidgetTest::WidgetFixture::TearDown();
        waitForIdleCache();
    }

    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition() && juce::Time::getMillisecondCounter() < end)
            WidgetTest::pump (10);
        return condition();
    }

    static void waitForIdleCache()
    {
        pumpUntil ([]
            { return ! WaveLayerCache::getInstance()->isBusy(); });
        WidgetTest::pump (10);
    }
};

/** A picture of two saturated hues: dark blue on the left, bright orange on the right. */
juce::Image twoHuePicture()
{
    juce::Image picture (juce::Image::ARGB, 64, 32, true);
    juce::Graphics g (picture);
    g.setColour (juce::Colour::fromHSV (0.62f, 0.8f, 0.3f, 1.0f));
    g.fillRect (0, 0, 32, 32);
    g.setColour (juce::Colour::fromHSV (0.08f, 0.9f, 0.9f, 1.0f));
    g.fillRect (32, 0, 32, 32);
    return picture;
}
} // namespace

// The analysis finds the two hue groups, the darker first; a grey picture has none, and a
// picture without saturated groups comes back from the recolouring as itself.
TEST_F (PictureBackground, HueClustersOfTwoHuesAndOfGrey)
{
    const auto clusters = analyseHueClusters (twoHuePicture());
    ASSERT_TRUE (clusters.canRecolour());
    EXPECT_NEAR (clusters.dark.hue, 0.62f, 0.01f);
    EXPECT_NEAR (clusters.dark.brightness, 0.3f, 0.01f);
    EXPECT_NEAR (clusters.bright.hue, 0.08f, 0.01f);
    EXPECT_NEAR (clusters.bright.saturation, 0.9f, 0.01f);

    // Recoloured to green (dark) and magenta (bright): each side takes its target's hue.
    const auto recoloured = remapHueClusters (twoHuePicture(), clusters, juce::Colour::fromHSV (0.33f, 0.8f, 0.5f, 1.0f),
        juce::Colour::fromHSV (0.85f, 0.9f, 0.9f, 1.0f), 1.0f, 1.0f);
    EXPECT_NEAR (recoloured.getPixelAt (5, 5).getHue(), 0.33f, 0.01f);
    EXPECT_NEAR (recoloured.getPixelAt (50, 5).getHue(), 0.85f, 0.01f);

    juce::Image grey (juce::Image::ARGB, 32, 32, true);
    grey.clear (grey.getBounds(), juce::Colour (0xff808080));
    const auto none = analyseHueClusters (grey);
    EXPECT_FALSE (none.canRecolour());
    EXPECT_EQ (remapHueClusters (grey, none, juce::Colours::red, juce::Colours::blue, 1.3f, 1.0f), grey);
    EXPECT_FALSE (analyseHueClusters ({}).canRecolour());
}

// In the default theme the first paint already shows the lifted picture; after a theme change
// the picture is rebuilt off the message thread, installed for the current colours only, and
// the container takes its snapshot again when it arrives.
TEST_F (PictureBackground, HeroPictureFollowsTheThemeOffTheMessageThread)
{
    Parameters parameters;
    parameters.set ("backgroundStyle", 23.0f);
    juce::Component parent;
    DynamicBackgroundContainer container (parameters.state, false);
    parent.addAndMakeVisible (container);
    container.setBounds (0, 0, 480, 340);

    auto* hero = dynamic_cast<TessalyHeroBackground*> (container.getStyle());
    ASSERT_NE (hero, nullptr);
    auto& painter = hero->getPainter();
    EXPECT_TRUE (painter.isLayerReady());
    const auto raw = WaveLayerCache::getInstance()->getDecoded (HeroBackground::getWaveArt (0));
    EXPECT_NE (painter.getWaveLayer(), raw) << "the default theme lifts the picture's brightness";

    const auto snapshots = container.getSnapshotCount();
    const auto before = container.getSnapshot();
    Theme::ThemeManager::getInstance().setSeeds (Theme::makeFactoryThemeSeeds (3));
    ASSERT_TRUE (pumpUntil ([&]
        { return painter.isLayerReady() && HeroBackground::styleEquals (painter.getStyle(), HeroBackground::makeStyle (Theme::ThemeManager::getInstance().getSeeds(), true, 1.15f)); }));

    const auto expectedStyle = painter.getStyle();
    EXPECT_EQ (painter.getWaveLayer(), WaveLayerCache::getInstance()->find (expectedStyle));
    EXPECT_GT (container.getSnapshotCount(), snapshots);
    EXPECT_FALSE (WidgetTest::sameImage (container.getSnapshot(), before));
    savePng (container.getSnapshot(), "tessaly-factory-theme-3");
}

// A request arriving while its picture is built makes the build run again with the newest
// style; every waiting callback runs once, in order, on the message thread.
TEST_F (PictureBackground, HeroBuildsCoalesceAndCallBackInOrder)
{
    auto* cache = WaveLayerCache::getInstance();
    const auto first = HeroBackground::makeStyle (Theme::makeFactoryThemeSeeds (1), true, 1.15f);
    const auto second = HeroBackground::makeStyle (Theme::makeFactoryThemeSeeds (2), true, 1.15f);

    std::vector<int> calls;
    cache->buildThemedWaveAsync (first, [&]
        {
            EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
            calls.push_back (1); });
    cache->buildThemedWaveAsync (second, [&]
        { calls.push_back (2); });
    ASSERT_TRUE (pumpUntil ([&]
        { return calls.size() >= 2; }));
    WidgetTest::pump (50);

    EXPECT_EQ (calls, (std::vector<int> { 1, 2 }));
    EXPECT_TRUE (cache->find (second).isValid());
    EXPECT_FALSE (cache->find (first).isValid()) << "the entry holds the newest theme's picture";
}

// Destroying a picture style, or its container, while its picture is being built neither
// crashes nor calls into the deleted painter.
TEST_F (PictureBackground, DestroyingMidBuildIsSafe)
{
    for (int round = 0; round < 3; ++round)
    {
        Theme::ThemeManager::getInstance().setSeeds (Theme::makeFactoryThemeSeeds (4 + round));
        for (int record = 0; record < 4; ++record)
        {
            auto style = std::make_unique<TessalyHeroBackground> (false, HeroBackground::getWaveArt (record), false);
            style->setSize (300, 200);
            style->getPainter().ensureWaveLayer();
            style.reset();
        }
        auto crossfeed = std::make_unique<CrossfeedImageBackground>();
        crossfeed->setSize (300, 200);
        WidgetTest::pump (1);
        frame (*crossfeed, 300, 200);
        crossfeed.reset();
        WidgetTest::pump (5);
    }
    EXPECT_TRUE (pumpUntil ([]
        { return ! WaveLayerCache::getInstance()->isBusy(); }));
}

// The crossfeed picture recolours only when painted after a theme change, one job at a time,
// and a job finished for accents that moved on is dropped and run again. Pictures without
// saturated hue groups (grey here) are left alone by the recolouring: the brightened layers
// stay. Guards against such a result replacing the brightened picture with the raw one.
TEST_F (PictureBackground, CrossfeedRecoloursAtThePaintAfterAThemeChange)
{
    // A grey backdrop and, as large as the product's, a glow of two hues (slow to recolour).
    juce::Image raw (juce::Image::RGB, 1520, 1354, true), glow (juce::Image::ARGB, 1520, 1354, true);
    raw.clear (raw.getBounds(), juce::Colour (0xff303030));
    {
        juce::Graphics g (glow);
        g.drawImage (twoHuePicture(), juce::Rectangle<float> (400.0f, 300.0f, 720.0f, 700.0f));
    }
    CrossfeedImageBackground style (raw, glow, {});
    style.setSize (380, 340);
    const auto designed = frame (style, 380, 340);
    EXPECT_EQ (style.getJobsStarted(), 0);

    Theme::ThemeManager::getInstance().setSeeds (Theme::makeFactoryThemeSeeds (2));
    WidgetTest::pump (10);
    EXPECT_EQ (style.getJobsStarted(), 0) << "hidden: nothing until painted";

    frame (style, 380, 340);
    EXPECT_EQ (style.getJobsStarted(), 1);
    EXPECT_TRUE (style.isRemapRunning());
    Theme::ThemeManager::getInstance().setSeeds (Theme::makeFactoryThemeSeeds (5));
    WidgetTest::pump (10);
    frame (style, 380, 340);
    EXPECT_EQ (style.getJobsStarted(), 1) << "one job at a time";

    ASSERT_TRUE (pumpUntil ([&]
        {
            if (! style.isRemapRunning())
                frame (style, 380, 340);
            return ! style.isRemapRunning() && style.getJobsStarted() >= 2; }));

    EXPECT_FALSE (style.getRemappedBackground().isValid()) << "the grey backdrop stays the brightened one";
    const auto themed = frame (style, 380, 340);
    const juce::Rectangle<int> backdropOnly (0, 0, 380, 60);
    EXPECT_TRUE (WidgetTest::sameImage (themed.getClippedImage (backdropOnly), designed.getClippedImage (backdropOnly)));

    EXPECT_GT (designed.getPixelAt (10, 10).getBrightness(), raw.getPixelAt (4, 4).getBrightness() * 1.1f) << "the backdrop is brightened";

    // A zero size keeps no composite.
    frame (style, 0, 0);
    EXPECT_FALSE (style.getComposite().isValid());
}

// Guards against the crossfeed picture never following the theme: its backdrop and glow each
// held one hue group, which the recolouring leaves alone, so it stayed purple in every theme.
// After a theme change its dominant hue moves at least half way to the theme's primary accent
// (or is there already), in a bright theme whose accents are blue and in the default one.
TEST_F (PictureBackground, CrossfeedFollowsTheThemesAccent)
{
    // The hue of the strongest of 36 hue bins, each pixel weighted by saturation x brightness.
    const auto dominantHue = [] (const juce::Image& picture)
    {
        std::array<float, 36> weight {}, hueSum {};
        for (int y = 0; y < picture.getHeight(); y += 2)
            for (int x = 0; x < picture.getWidth(); x += 2)
            {
                const auto c = picture.getPixelAt (x, y);
                const auto w = c.getSaturation() * c.getBrightness();
                const auto bin = juce::jlimit (0, 35, (int) (c.getHue() * 36.0f));
                weight[(size_t) bin] += w;
                hueSum[(size_t) bin] += w * c.getHue();
            }
        const auto peak = (size_t) std::distance (weight.begin(), std::max_element (weight.begin(), weight.end()));
        return hueSum[peak] / weight[peak];
    };
    const auto hueDistance = [] (float a, float b)
    {
        const auto d = std::abs (a - b);
        return juce::jmin (d, 1.0f - d);
    };

    CrossfeedImageBackground style;
    const auto designed = frame (style, 380, 340);
    savePng (designed, "crossfeed-designed");

    for (const auto factory : { 7, 0 })
    {
        SCOPED_TRACE (factory);
        Theme::ThemeManager::getInstance().setSeeds (Theme::makeFactoryThemeSeeds (factory));
        WidgetTest::pump (10);
        const auto jobs = style.getJobsStarted();
        frame (style, 380, 340);
        ASSERT_TRUE (pumpUntil ([&]
            { return style.getJobsStarted() > jobs && ! style.isRemapRunning(); }));
        const auto themed = frame (style, 380, 340);
        savePng (themed, "crossfeed-theme-" + juce::String (factory));

        // The recolouring weighs each pixel's shift between the two groups by its hue's nearness
        // to each, so the groups move most of the way to the accents, not all of it.
        EXPECT_TRUE (style.hasRemappedLayers());
        const auto accent = Theme::Colours::accentPrimary.get().getHue();
        const auto before = hueDistance (dominantHue (designed), accent);
        EXPECT_LT (hueDistance (dominantHue (themed), accent), juce::jmax (0.03f, 0.5f * before)) << dominantHue (themed) << " vs " << accent;
    }
}

// Guards against a hard seam where the wave pictures of "Sound Ripples", "Synth Terrain" and
// "Vira" start over the backdrop: each fades in from clear over its top edge, every column alike.
TEST_F (PictureBackground, WavePicturesFadeInOverTheirTopEdge)
{
    for (const auto record : { 1, 2, 3 })
    {
        SCOPED_TRACE (record);
        const auto art = HeroBackground::getWaveArt (record);
        const auto picture = juce::ImageFileFormat::loadFrom (art.imageData, (size_t) art.imageSize);
        ASSERT_TRUE (picture.isValid());
        ASSERT_TRUE (picture.hasAlphaChannel());
        const auto w = picture.getWidth(), h = picture.getHeight();
        for (const auto x : { 0, w / 3, w - 1 })
        {
            EXPECT_EQ (picture.getPixelAt (x, 0).getAlpha(), 0);
            EXPECT_GT (picture.getPixelAt (x, h / 8).getAlpha(), picture.getPixelAt (x, h / 40).getAlpha());
            EXPECT_EQ (picture.getPixelAt (x, h / 2).getAlpha(), 255);
            EXPECT_EQ (picture.getPixelAt (x, h - 1).getAlpha(), 255);
        }
    }
}

// Guards against the halving of a large picture leaving pixels at its edges to whatever the
// memory held (the framework's rescale does not clear an opaque image, and its resampling
// does not reach the last column): the hero pictures differed from run to run.
TEST_F (PictureBackground, AHalvedPictureIsWhollyWritten)
{
    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
    {
        SCOPED_TRACE (format == juce::Image::RGB ? "RGB" : "ARGB");
        juce::Image picture (format, 401, 203, false);
        picture.clear (picture.getBounds(), juce::Colour (0xff336699));
        const auto half = HeroBackground::Renderer::halve (picture);
        ASSERT_EQ (half.getFormat(), format);
        ASSERT_EQ (half.getBounds(), juce::Rectangle<int> (200, 101));
        EXPECT_EQ (WidgetTest::countPixels (half, [] (juce::Colour c)
                       { return c != juce::Colour (0xff336699); }),
            0);

        // Stripes of two colours, a pixel wide, become their mean.
        for (int x = 0; x < picture.getWidth(); x += 2)
            picture.clear ({ x, 0, 1, picture.getHeight() }, juce::Colour (0xff103050));
        const auto mean = HeroBackground::Renderer::halve (picture).getPixelAt (57, 33);
        EXPECT_NEAR (mean.getRed(), (0x33 + 0x10) / 2, 1);
        EXPECT_NEAR (mean.getBlue(), (0x99 + 0x50) / 2, 1);
    }
}

// Guards against the crossfeed of a frozen container (the editor's default: paused) never
// recolouring: its style is hidden, so nothing would paint it after a theme change.
TEST_F (PictureBackground, AFrozenCrossfeedRecoloursAfterAThemeChange)
{
    Parameters parameters;
    parameters.set ("backgroundStyle", 22.0f);
    juce::Component parent;
    DynamicBackgroundContainer container (parameters.state, false);
    parent.addAndMakeVisible (container);
    container.setBounds (0, 0, 380, 340);
    auto* crossfeed = dynamic_cast<CrossfeedImageBackground*> (container.getStyle());
    ASSERT_NE (crossfeed, nullptr);
    ASSERT_TRUE (container.isFrozen());
    EXPECT_EQ (crossfeed->getJobsStarted(), 0);

    Theme::ThemeManager::getInstance().setSeeds (Theme::makeFactoryThemeSeeds (4));
    const auto snapshots = container.getSnapshotCount();
    ASSERT_TRUE (pumpUntil ([&]
        { return crossfeed->getJobsStarted() == 1 && ! crossfeed->isRemapRunning(); }));
    WidgetTest::pump (10);
    EXPECT_GE (container.getSnapshotCount(), snapshots + 2) << "asked for when the theme changed and again when the picture came";

    // A live container's hidden style still waits for its next paint.
    parameters.set ("bgAnimationPaused", 0.0f);
    WidgetTest::pump (20);
    ASSERT_FALSE (container.isFrozen());
    parent.setVisible (false);
    Theme::ThemeManager::getInstance().setSeeds (Theme::makeFactoryThemeSeeds (6));
    WidgetTest::pump (50);
    EXPECT_EQ (crossfeed->getJobsStarted(), 1);
}
