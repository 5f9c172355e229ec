/*
 * Renders rounded cards into images and compares single pixels with colours worked out from the
 * theme. The fill depends on three things together: the card's own settings, a theme-wide backing
 * switch, and whether a drawing card lies further up the parent chain. The theme lives in one
 * shared manager, so a change there affects the cards already created, and each case sets it
 * before the snapshot it matters for. The last case paints a cached and an uncached card side by
 * side, with the uncached one as the reference.
 */
#include "WidgetTestSupport.h"

#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/theme/ThemeColours.h"

using namespace WidgetTest;

namespace
{
// Its content hook draws nothing and only counts, so the pixels come from the base class while the
// counter shows how often content was asked for.
class CountingCard : public RoundedPanelBase
{
public:
    CountingCard()
        : RoundedPanelBase (15.0f) {}

    void paintContent (juce::Graphics&) override { ++contentPaints; }

    int contentPaints = 0;
};

juce::Colour mix (juce::uint32 from, juce::uint32 to, float proportion)
{
    return gradientMix (juce::Colour (from), juce::Colour (to), proportion);
}

// Starts from default seeds and sets one flag, so seeds applied earlier are replaced as a whole.
void useBackingSwitch (bool on)
{
    Theme::ThemeSeeds seeds;
    seeds.sunlightPanelBacking = on;
    Theme::ThemeManager::getInstance().setSeeds (seeds);
}
} // namespace

class RoundedPanelBaseTest : public WidgetFixture
{
};

TEST_F (RoundedPanelBaseTest, DefaultCardFillsWithTheCardGradientUnderItsBorder)
{
    CountingCard card;
    card.setSize (200, 100);
    const auto image = snapshot (card);

    EXPECT_EQ (card.contentPaints, 1);
    EXPECT_TRUE (colourNear (pixel (image, 100, 50), mix (0x574E198E, 0x7A3F1E4F, 0.5f), 3)) << "gradient half way";
    // The point (30, 15) is 15 % across and 15 % down a 200 x 100 card, which puts it at 0.15 of
    // the gradient; the centre is at 0.5.
    EXPECT_TRUE (colourNear (pixel (image, 30, 15), mix (0x574E198E, 0x7A3F1E4F, 0.15f), 4));
    EXPECT_EQ (pixel (image, 0, 0).getAlpha(), 0) << "outside the rounded corner";
    EXPECT_GT (pixel (image, 100, 0).getAlpha(), 0x40) << "the border covers the top edge";
}

TEST_F (RoundedPanelBaseTest, OutlineOnlyWithoutBorderDrawsNothingButItsContent)
{
    CountingCard card;
    card.setSize (120, 60);
    card.setOutlineOnly (true);
    card.setBorderThickness (0.0f);
    // Both the layer flag and the theme switch are turned on, so the empty outline is the one
    // condition left that can keep the backing away.
    card.setLayerEffectEnabled (true);
    useBackingSwitch (true);

    const auto image = snapshot (card);
    EXPECT_EQ (card.contentPaints, 1);
    EXPECT_FALSE (card.drawsBackingLayer()) << "the layer flag has no effect on an empty outline";

    // A grid of every fifth pixel, 24 by 12 points. The assertion ends the case at the first
    // painted one, so a filled card does not report hundreds of failures.
    for (int y = 0; y < 60; y += 5)
        for (int x = 0; x < 120; x += 5)
            ASSERT_EQ (pixel (image, x, y).getAlpha(), 0) << x << ", " << y;
}

TEST_F (RoundedPanelBaseTest, BackingLayerReplacesTheDefaultFillAndSitsUnderThePaletteFill)
{
    CountingCard card;
    card.setSize (200, 100);
    // Without a border the samples show the fills alone.
    card.setBorderThickness (0.0f);
    card.setLayerEffectEnabled (true);

    // Switch off: the default fill, even with the layer enabled.
    const auto off = snapshot (card);
    EXPECT_TRUE (colourNear (pixel (off, 100, 50), mix (0x574E198E, 0x7A3F1E4F, 0.5f), 3));

    useBackingSwitch (true);
    // The colours below are read only after the switch is known to be on, because the expected
    // values come from the rebuilt theme.
    ASSERT_TRUE (Theme::Colours::panelBackingFlag);

    // The switch is a seed: the theme rebuilds the backing pair and the palette with it.
    const auto backingMid = gradientMix (Theme::Colours::backingPanelTintA34, Theme::Colours::backingTintDeepVioletA48, 0.5f);
    const auto backing = snapshot (card);
    EXPECT_TRUE (colourNear (pixel (backing, 100, 50), backingMid, 3)) << "the backing pair, no default fill";

    // With fill alphas: the palette fill (dark base at 0.8 to panel tint at 0.3) over the backing.
    card.setFillAlphas (0.8f, 0.3f);
    const auto both = snapshot (card);
    const auto& palette = Theme::ThemeManager::getInstance().getBasePalette();
    // The alphas are written as bytes: 0.8 x 255 = 204 is 0xCC, and 0.3 x 255 = 76.5 is cut to 76,
    // or 0x4C.
    const auto paletteMid = gradientMix (palette.backgroundDeep.withAlpha ((juce::uint8) 0xCC), palette.panelTint.withAlpha ((juce::uint8) 0x4C), 0.5f);
    // The order matters with translucent colours: the backing is at the bottom and the palette
    // fill is painted over it.
    EXPECT_TRUE (colourNear (pixel (both, 100, 50), paintedOver (backingMid, paletteMid), 3));
}

TEST_F (RoundedPanelBaseTest, NestedCardsTakeTheStackedBacking)
{
    useBackingSwitch (true);

    RoundedPanelBase outer (15.0f);
    CountingCard inner;
    outer.addAndMakeVisible (inner);
    inner.setLayerEffectEnabled (true);
    // The cards have no size yet, so the answer comes from the parent chain and the parent's
    // settings, not from geometry.
    EXPECT_TRUE (inner.isNestedInDrawingCard());

    outer.setOutlineOnly (true);
    outer.setBorderThickness (1.4f);
    EXPECT_TRUE (inner.isNestedInDrawingCard()) << "an outline with a border still draws";

    outer.setBorderThickness (0.0f);
    // The answer follows the parent's present settings; the inner card was not touched or added
    // again.
    EXPECT_FALSE (inner.isNestedInDrawingCard()) << "an empty outline does not";

    // A plain component between them does not hide the card further up.
    juce::Component between;
    RoundedPanelBase top (15.0f);
    top.addAndMakeVisible (between);
    CountingCard deep;
    between.addAndMakeVisible (deep);
    deep.setSize (100, 60);
    deep.setBorderThickness (0.0f);
    deep.setLayerEffectEnabled (true);
    EXPECT_TRUE (deep.isNestedInDrawingCard());
    const auto image = snapshot (deep);
    // The centre of the 100 x 60 card. The stacked pair of colours replaces the ordinary backing
    // pair when another card already draws below.
    EXPECT_TRUE (colourNear (pixel (image, 50, 30),
        gradientMix (Theme::Colours::stackedBackingPanelTintA34, Theme::Colours::stackedBackingTintDeepVioletA48, 0.5f), 3));
}

TEST_F (RoundedPanelBaseTest, SettersClampAndStore)
{
    RoundedPanelBase card (15.0f);
    EXPECT_FLOAT_EQ (card.getBorderThickness(), 1.0f);
    EXPECT_FALSE (card.hasFillAlphas());

    // Each alpha is limited to 0..1 on its own, so 1.5 becomes 1 and -0.2 becomes 0. Setting them
    // is also what turns the palette fill on.
    card.setFillAlphas (1.5f, -0.2f);
    EXPECT_TRUE (card.hasFillAlphas());
    EXPECT_FLOAT_EQ (card.getFillAlphaStart(), 1.0f);
    EXPECT_FLOAT_EQ (card.getFillAlphaEnd(), 0.0f);

    card.setCornerRadius (10.0f);
    EXPECT_FLOAT_EQ (card.getCornerRadius(), 10.0f);
}

TEST_F (RoundedPanelBaseTest, RadiusIsClampedToHalfTheSmallerSide)
{
    // 20 x 8 with radius 15 is drawn with radius 4: a full half-circle at each end.
    RoundedPanelBase card (15.0f);
    card.setSize (20, 8);
    card.setBorderThickness (0.0f);
    // At four times the density the image is 80 x 32, fine enough to probe a curve of radius 4.
    const auto image = snapshot (card, 4.0f);

    EXPECT_GT (pixel (image, 40, 16).getAlpha(), 0x40) << "the centre";
    EXPECT_GT (pixel (image, 2, 16).getAlpha(), 0x40) << "the left end at mid height";
    // Image pixel (2, 2) is about (0.5, 0.5) on the card. That is roughly 4.9 from the corner
    // circle's centre at (4, 4), beyond the radius of 4, so nothing is painted there.
    EXPECT_EQ (pixel (image, 2, 2).getAlpha(), 0) << "outside the round end";
}

TEST_F (RoundedPanelBaseTest, BrightThemeRecoloursAtTheNextPaint)
{
    CountingCard card;
    card.setSize (200, 100);
    const auto before = pixel (snapshot (card), 100, 50);

    useBrightTheme();
    // Nothing is called on the card between the two snapshots, so the new colour must have been
    // looked up while painting.
    const auto after = pixel (snapshot (card), 100, 50);
    EXPECT_NE (before, after);
    EXPECT_GT (after.getBrightness(), before.getBrightness());
}

TEST_F (RoundedPanelBaseTest, ACachedCardLooksTheSameAndFollowsEveryChange)
{
    CountingCard plain, cached;
    cached.setCardCached (true);
    for (auto* card : { &plain, &cached })
    {
        card->setSize (240, 160);
        card->setBorderThickness (1.4f);
    }

    // Counts pixels that differ by more than a tolerance of 1, which allows for rounding when a
    // cached image is drawn back. Both images must have the same size, as the loops follow the
    // first one.
    auto differingPixels = [] (const juce::Image& a, const juce::Image& b)
    {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (! near (a.getPixelAt (x, y), b.getPixelAt (x, y), 1))
                    ++n;
        return n;
    };

    EXPECT_EQ (differingPixels (snapshot (plain), snapshot (cached)), 0);
    // A cached image made for the normal density would look blurred here, so the density has to be
    // part of what the cache checks.
    EXPECT_EQ (differingPixels (snapshot (plain, 2.0f), snapshot (cached, 2.0f)), 0) << "at twice the pixel density";
    // Only the card's background may come from the cache. Content can change without the card
    // knowing, so its hook must run for each paint.
    EXPECT_EQ (cached.contentPaints, plain.contentPaints) << "the content is drawn every time";

    // A theme change, a new size and a new setting each redraw the card.
    useBackingSwitch (true);
    for (auto* card : { &plain, &cached })
        card->setLayerEffectEnabled (true);
    EXPECT_EQ (differingPixels (snapshot (plain), snapshot (cached)), 0) << "backing layer";

    useBrightTheme();
    EXPECT_EQ (differingPixels (snapshot (plain), snapshot (cached)), 0) << "bright theme";

    for (auto* card : { &plain, &cached })
    {
        // Size and corner change together, after earlier snapshots have filled the cache at 240 x
        // 160.
        card->setSize (300, 90);
        card->setCornerRadius (8.0f);
    }
    EXPECT_EQ (differingPixels (snapshot (plain), snapshot (cached)), 0) << "new size and corner";
}
