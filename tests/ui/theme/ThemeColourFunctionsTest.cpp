/*
 * Checks the pure colour functions that the theme table is built from, without a theme manager or
 * components. Each function is compared with the double-precision formulas in ReferenceTheme,
 * within a small channel tolerance, and then pinned down by worked values at its limits. Seeds
 * start from the defaults with one or two colours replaced, so a difference in the result can be
 * traced to that seed.
 */
#include "ui/theme/ThemeColourFunctions.h"
#include "ReferenceTheme.h"

#include <gtest/gtest.h>

using Theme::ThemeSeeds;

namespace
{
// Only the background and primary accent vary; the remaining fields keep the defaults of
// ThemeSeeds.
ThemeSeeds seedsWith (juce::uint32 background, juce::uint32 primary = 0xFFC315FF)
{
    ThemeSeeds seeds;
    seeds.backgroundBase = juce::Colour (background);
    seeds.accentPrimary = juce::Colour (primary);
    return seeds;
}

::testing::AssertionResult near (juce::Colour actual, juce::uint32 expected)
{
    // Uses the default tolerance of 2 per channel, since the float and double paths may round
    // differently. For example, 0x80 against 0x82 passes and 0x80 against 0x83 fails.
    if (ReferenceTheme::closeColours (actual.getARGB(), expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toString() << " vs expected " << juce::String::toHexString ((juce::int64) expected);
}
} // namespace

TEST (ThemeColourFunctions, PointFunctionsMatchThePlainFormulas)
{
    const juce::uint32 colours[] = { 0xFFC315FF, 0xFF511CE3, 0xFF0A0A0A, 0x80E4E2EE, 0xFF00FF00, 0xFF808080, 0xFF3F1E4F };
    for (const auto c : colours)
    {
        SCOPED_TRACE (juce::String::toHexString ((juce::int64) c).toStdString());
        const juce::Colour colour (c);

        // The last triple has a negative amount together with the extreme limits 0 and 1, so both
        // sides must treat an amount below the range alike.
        for (const auto [t, maxSat, minBright] : { std::tuple { 0.5f, 0.38f, 0.23f }, { 1.0f, 0.7f, 0.88f }, { -1.0f, 0.0f, 1.0f } })
            EXPECT_TRUE (near (Theme::liftTowardsPastel (colour, t, maxSat, minBright), ReferenceTheme::liftTowardsPastel (c, t, maxSat, minBright)));

        // Shade amounts of 3 and -3 and an alpha of 2 lie outside the normal ranges and check that
        // the two versions limit them in the same way.
        for (const auto [t, alpha] : { std::pair { 0.0f, 1.0f }, { 0.4f, 0.68f }, { -0.29f, 0.72f }, { 3.0f, 0.5f }, { -3.0f, 2.0f } })
            EXPECT_TRUE (near (Theme::shadeColour (colour, t, alpha), ReferenceTheme::shadeColour (c, t, alpha)));

        for (const auto beta : { 0.1f, 0.78f, 0.95f })
            EXPECT_TRUE (near (Theme::mutedTextColour (colour, beta, 0.5f), ReferenceTheme::mutedTextColour (c, beta, 0.5)));

        // Compared exactly, unlike the others: the result is one of a few fixed text colours, so
        // there is no rounding to allow for.
        EXPECT_EQ (Theme::readableTextColour (colour).getARGB(), ReferenceTheme::readableTextColour (c));
    }
}

TEST (ThemeColourFunctions, WorkedValues)
{
    // Mid grey reads as dark (y about 0.50): white text; yellow is light: dark text.
    EXPECT_EQ (Theme::readableTextColour (juce::Colour (0xFF808080)).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ (Theme::readableTextColour (juce::Colour (0xFFFFFF00)).getARGB(), 0xFF111827u);
    // Same colour as above with alpha 0: the choice between light and dark text does not depend on
    // alpha.
    EXPECT_EQ (Theme::readableTextColour (juce::Colour (0x00FFFF00)).getARGB(), 0xFF111827u);

    // Near-grey colours give the slate text colour with the requested alpha.
    EXPECT_EQ (Theme::mutedTextColour (juce::Colour (0xFF808080), 0.7f, 0.5f).getARGB(), 0x804B5563u);

    // Shading never uses the colour's own alpha.
    EXPECT_EQ (Theme::shadeColour (juce::Colour (0x204E198E), 0.0f, 1.0f).getAlpha(), 0xFF);

    // Lifting only lowers saturation and raises brightness.
    const auto lifted = Theme::liftTowardsPastel (juce::Colour (0xFF0A0A40), 1.0f, 0.9f, 0.1f);
    // The input already satisfies both limits: its saturation is 54/64 = 0.84, below 0.9, and its
    // brightness 64/255 = 0.25, above 0.1. Even a full lift must therefore leave both as they
    // were.
    EXPECT_LE (lifted.getSaturation(), juce::Colour (0xFF0A0A40).getSaturation() + 0.01f);
    EXPECT_NEAR (lifted.getBrightness(), juce::Colour (0xFF0A0A40).getBrightness(), 0.01f);
}

TEST (ThemeColourFunctions, PastelLiftAmountAndBrightBackgroundGate)
{
    auto seeds = seedsWith (0xFF06050D);
    seeds.pastelAmount = -0.5f;
    // A negative amount counts as no lift, so the seeds come back unchanged.
    EXPECT_TRUE (Theme::applyPastel (seeds).equals (seeds));

    seeds.pastelAmount = 1.7f;
    auto asOne = seeds;
    asOne.pastelAmount = 1.0f;
    const auto lifted = Theme::applyPastel (seeds);
    const auto liftedAsOne = Theme::applyPastel (asOne);
    // The colours are compared one by one because equals would also see the differing amounts, 1.7
    // and 1.0. The amount is limited for the calculation only and is returned as it was given.
    EXPECT_EQ (lifted.backgroundBase, liftedAsOne.backgroundBase);
    EXPECT_EQ (lifted.accentSecondary, liftedAsOne.accentSecondary);
    EXPECT_NE (lifted.backgroundBase, seeds.backgroundBase);
    EXPECT_FLOAT_EQ (lifted.pastelAmount, 1.7f);

    const auto reference = ReferenceTheme::applyPastel (ReferenceTheme::fromProduct (seeds));
    EXPECT_TRUE (near (lifted.backgroundBase, reference.background));
    EXPECT_TRUE (near (lifted.panelTint, reference.tint));
    EXPECT_TRUE (near (lifted.accentPrimary, reference.primary));
    EXPECT_TRUE (near (lifted.accentSecondary, reference.secondary));

    // 7F7F7F is still dark (brightness 0.498); 808080 is bright and turns the lift off.
    for (const auto [background, lifts] : { std::pair { 0xFF7F7F7Fu, true }, { 0xFF808080u, false } })
    {
        auto grey = seedsWith (background);
        grey.pastelAmount = 1.0f;
        // With a full amount, a dark background has to change the seeds and a bright one has to
        // return them untouched, so equality must be the opposite of lifts.
        EXPECT_EQ (! Theme::applyPastel (grey).equals (grey), lifts) << std::hex << background;
    }

    // A NaN amount lifts nothing instead of poisoning the colours.
    seeds.pastelAmount = std::numeric_limits<float>::quiet_NaN();
    // NaN fails every ordered comparison and would otherwise spread into each channel; equality of
    // the colour shows that it does not.
    EXPECT_EQ (Theme::applyPastel (seeds).backgroundBase, seeds.backgroundBase);
}

TEST (ThemeColourFunctions, RemapFollowsTheAnchorSeed)
{
    // Default seeds give every design colour back unchanged, alpha included.
    for (const auto design : { 0x7A3F1E4Fu, 0xFF000000u, 0x15448AFFu })
        for (int anchor = 0; anchor < 4; ++anchor)
            EXPECT_EQ (Theme::remapDesignColour (ThemeSeeds {}, anchor, juce::Colour (design)).getARGB(), design);

    // A saturated blue background: background-anchored colours take its hue and saturation
    // and keep only their brightness offset from the default background.
    const auto blue = seedsWith (0xFF0000C0);
    for (const auto design : { 0xFF1A1A1Au, 0xFF0C0213u, 0xFF555555u, 0xFF000000u })
    {
        const auto remapped = Theme::remapDesignColour (blue, Theme::anchorBackground, juce::Colour (design));
        EXPECT_NEAR (remapped.getHue(), juce::Colour (0xFF0000C0).getHue(), 0.01f);
        EXPECT_NEAR (remapped.getSaturation(), 1.0f, 0.01f);
        // Black gives -0.039 + 0.753 = 0.714, while 0x55 gives 0.333 - 0.039 + 0.753 = 1.047,
        // which is cut to 1. The list thus covers a negative offset and the upper limit.
        const auto offset = juce::Colour (design).getBrightness() - juce::Colour (0xFF0A0A0A).getBrightness();
        EXPECT_NEAR (remapped.getBrightness(), juce::jmin (1.0f, offset + juce::Colour (0xFF0000C0).getBrightness()), 0.005f);
    }

    // An accent-anchored colour keeps 40 % of its hue distance from the default accent,
    // wrapped the short way round the circle.
    const auto red = seedsWith (0xFF0A0A0A, 0xFFFF0000);
    const juce::Colour design (0xFF5518FF); // hue below the default accent's
    const auto dh = design.getHue() - juce::Colour (0xFFC315FF).getHue();
    // Here the hues are about 0.711 and 0.791, so dh is -0.080 and the scaled distance -0.032. The
    // red seed has hue 0, so the result wraps to 0.968.
    auto expectedHue = 0.4f * dh;
    if (expectedHue < 0.0f)
        expectedHue += 1.0f;
    EXPECT_NEAR (Theme::remapDesignColour (red, Theme::anchorAccentPrimary, design).getHue(), expectedHue, 0.005f);

    // Runs all four anchors over three seed sets, with black and a nearly transparent colour among
    // the designs, to catch cases that the single examples above leave out.
    for (const auto& seeds : { blue, red, seedsWith (0xFF14192C, 0xFF0C4150) })
        for (int anchor = 0; anchor < 4; ++anchor)
            for (const auto d : { 0xFF5518FFu, 0xFFFFA500u, 0x15FFCC44u, 0xFF000000u, 0xFF3A7CEAu })
                EXPECT_TRUE (near (Theme::remapDesignColour (seeds, anchor, juce::Colour (d)),
                    ReferenceTheme::remapDesignColour (ReferenceTheme::fromProduct (seeds), anchor, d)));
}
