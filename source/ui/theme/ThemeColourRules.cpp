/*
 * Fills the theme's colour slots for a bright background, then derives the slots that follow other
 * slots. The bright rules take their colours from the seeds, from fixed values or from slots they
 * leave alone, and store them in the shared Colours table. refreshColourGlobals reads finished
 * entries of that table, textPrimary above all, and writes copies and translucent forms of them.
 * For a bright theme it therefore has to run after applyBrightRules; run earlier, it would spread
 * the previous colours. A fixed list of slot addresses completes the set and holds no colours of
 * its own.
 */
#include "ui/theme/ThemeColourRules.h"

// One line per slot; the rules never read another slot in the same pass, except the bright
// rules that name a slot without a bright rule of its own, so the order of writes is free.
namespace Theme::detail
{
namespace
{
    // Both writing functions below store their colours through this one helper.
    void write (ColourSlot& slot, juce::Colour colour) noexcept { ColourTableWriter::write (slot, colour); }
    // The value is read as AARRGGBB: 0xB2111827 is the ink 111827 at alpha B2, which is 178 of 255
    // or about 70 %.
    juce::Colour argb (juce::uint32 value) noexcept { return juce::Colour (value); }
    // Replaces the alpha instead of multiplying it, so a colour that is already translucent ends
    // at exactly alphaByte. The cast picks the juce overload that takes a byte; the other one
    // takes a float from 0 to 1. Pass 0..255, as the cast keeps only the low eight bits.
    juce::Colour at (juce::Colour colour, int alphaByte) noexcept { return colour.withAlpha ((juce::uint8) alphaByte); }
} // namespace

// Runs straight through without a branch. Several rules repeat a formula instead of reading the
// slot that already holds it, which keeps them independent of the order; the price is that a
// change to one formula has to be made on every line that repeats it. The slots read here with
// get(), such as accentIndigo and secondaryGreen, must already hold their colours for the current
// theme when this is called.
void applyBrightRules (const ThemeSeeds& s)
{
    // 111827 is the dark ink of the bright theme, the same value readableTextColour gives over
    // light colours. The translucent textPrimary rules below repeat it as a literal, so a new ink
    // has to be entered there as well.
    write (Colours::textPrimary, argb (0xFF111827));
    // The muted accents keep the seed's hue, hold saturation within 0.46 to 0.92 and take the
    // brightness given here. When the accent seed is nearly grey (saturation under 0.08) that
    // brightness no longer counts: this slot, accentViolet and primaryPurple then all become the
    // slate 4B5563.
    write (Colours::accentPrimary, mutedTextColour (s.accentPrimary, 0.78f, 1.0f));
    write (Colours::accentSecondary, mutedTextColour (s.accentSecondary, 0.7f, 1.0f));
    write (Colours::accentViolet, mutedTextColour (s.accentPrimary, 0.74f, 1.0f));
    // A background of brightness 0.90 gives 0.945 for the plain end and 0.955 for the tint end; 18
    // % of the way between them is about 0.947. Near white the sums are cut at 1: from a
    // background of 0.98, offsets of 0.02 and 0.045 both reach full brightness and differ only in
    // tint.
    write (Colours::surfaceBlack, sunlightSurface (s, 0.045f, 0.18f));
    write (Colours::primaryPurple, mutedTextColour (s.accentPrimary, 0.84f, 1.0f));
    write (Colours::textSecondary, argb (0xFF374151));
    // The number in a slot name does not give the alpha used here: this A52 slot gets 0x75, about
    // 46 %, and accentPrimaryA50 further down gets 0x1F, about 12 %. Go by the byte when comparing
    // two slots.
    write (Colours::secondaryLilacA52, at (mutedTextColour (s.accentSecondary, 0.7f, 1.0f), 0x75));
    write (Colours::secondaryIndigoA96, at (mutedTextColour (s.accentPrimary, 0.78f, 1.0f), 0x94));
    // This slot and the next take nothing from the seeds, so they are the same in every bright
    // theme: white at about 72 % and the dark ink at about 14 %.
    write (Colours::fixedGrey86A60, argb (0xB8FFFFFF));
    write (Colours::fixedGrey45A70, argb (0x24111827));
    write (Colours::backgroundDeep, sunlightSurface (s, 0.02f, 0.24f));
    // A negative offset puts the surface below the background: 0.90 becomes about 0.88.
    write (Colours::surfaceBlackV2, sunlightSurface (s, -0.02f, 0.12f));
    // Alpha 0, yet not the same as argb (0x00000000): the RGB part still holds the muted accent.
    // That matters to code that raises the alpha later or blends between this slot and
    // accentVioletA19.
    write (Colours::accentVioletA0, at (mutedTextColour (s.accentPrimary, 0.74f, 1.0f), 0x00));
    write (Colours::accentVioletA19, at (mutedTextColour (s.accentPrimary, 0.74f, 1.0f), 0x0D));
    // Deep shades subtract from the background's brightness: 0.90 - 0.24 = 0.66. For a background
    // that is only just bright, such as 0.51, a darken of 0.34 would reach 0.17 and is held at
    // 0.18. The saturation factors in these rules are at most 0.12, so the shades come out nearly
    // grey whatever the seed.
    write (Colours::surfaceDeepIndigo, sunlightDeepShade (s, 0.08f, 0.24f));
    write (Colours::backgroundDeepV2, sunlightSurface (s, 0.02f, 0.3f));
    // The alpha is forced to FF so that a translucent seed still gives an opaque colour. The
    // background slot below gets the same value.
    write (Colours::surfaceDeepIndigoV2, s.backgroundBase.withAlpha ((juce::uint8) 0xFF));
    // The last number is the share of the accent: 0.42 mixes 42 % muted accent into 58 % light
    // surface. The number before it is the brightness of that accent, not of the result.
    write (Colours::primaryPurpleV2, sunlightAccentSurface (s, s.accentPrimary, 0.76f, 0.42f));
    // This slot and the next are light surfaces made translucent, at about 56 % (0x8F) and 46 %
    // (0x75). backgroundRaisedV3 and backgroundV2 repeat the two formulas, and panelOverlay and
    // panelOverlayV2 are the same layers flattened onto the background, so each group has to
    // change together.
    write (Colours::panelTintA34, at (sunlightSurface (s, 0.055f, 0.3f), 0x8F));
    write (Colours::tintDeepVioletA48, at (sunlightSurface (s, 0.01f, 0.24f), 0x75));
    write (Colours::textMuted, argb (0xFF6B7280));
    write (Colours::secondaryViolet, sunlightAccentSurface (s, s.accentSecondary, 0.68f, 0.32f));
    write (Colours::secondaryIndigoV2, sunlightAccentSurface (s, s.accentSecondary, 0.6f, 0.42f));
    write (Colours::secondaryPurple, sunlightAccentSurface (s, s.accentSecondary, 0.66f, 0.34f));
    write (Colours::fixedGrey60, sunlightDeepShade (s, 0.05f, 0.34f));
    write (Colours::secondaryVioletV3, sunlightAccentSurface (s, s.accentPrimary, 0.72f, 0.38f));
    write (Colours::textSoft, argb (0xFF111827));
    write (Colours::secondaryIndigoV3, mutedTextColour (s.accentSecondary, 0.76f, 1.0f));
    write (Colours::accentPrimaryBrightA75, at (mutedTextColour (s.accentPrimary, 0.84f, 1.0f), 0xB8));
    write (Colours::accentPrimaryA85, at (mutedTextColour (s.accentPrimary, 0.78f, 1.0f), 0xD1));
    write (Colours::secondaryVioletV4, sunlightAccentSurface (s, s.accentSecondary, 0.7f, 0.32f));
    write (Colours::textPrimaryA70, argb (0xB2111827));
    write (Colours::surfaceGrey33, sunlightDeepShade (s, 0.06f, 0.3f));
    write (Colours::textPrimaryA67, argb (0xD1111827));
    write (Colours::secondaryPurpleV2, sunlightAccentSurface (s, s.accentSecondary, 0.64f, 0.3f));
    write (Colours::secondaryPurpleV3, mutedTextColour (s.accentSecondary, 0.66f, 1.0f));
    write (Colours::secondaryDeepPurple, sunlightAccentSurface (s, s.accentSecondary, 0.6f, 0.26f));
    write (Colours::primaryPurpleV3, sunlightAccentSurface (s, s.accentSecondary, 0.72f, 0.38f));
    write (Colours::textPrimaryA95, argb (0xF2111827));
    write (Colours::secondaryPurpleV4, sunlightAccentSurface (s, s.accentPrimary, 0.68f, 0.28f));
    // The text colour is chosen from the very surface that surfaceBlackA65 gets, so the two must
    // use the same offset and proportion. readableTextColour ignores alpha, so the 0xC2 has no
    // influence. With a background of 0.90 the surface is at about 0.95, well above the limit of
    // 0.55, and the text is the dark ink.
    write (Colours::textOnOverlay, readableTextColour (at (sunlightSurface (s, 0.045f, 0.18f), 0xC2)));
    write (Colours::accentPrimaryA75, at (mutedTextColour (s.accentPrimary, 0.78f, 1.0f), 0x8C));
    // Soft shades keep 18 % of the seed's saturation and stop only at brightness 0: 0.90 - 0.10 =
    // 0.80.
    write (Colours::backgroundRaisedA35, sunlightSoftShade (s, 0.18f, 0.1f));
    // accentIndigo has no bright rule, so this takes what the slot already holds and changes only
    // the alpha. The rules below that read accentPurple, accentFuchsia and accentMagenta rest on
    // the same condition. Giving one of those slots a bright rule would make the result depend on
    // which line runs first.
    write (Colours::accentIndigoA85, at (Colours::accentIndigo.get(), 0xB8));
    write (Colours::surfaceBlackA65, at (sunlightSurface (s, 0.045f, 0.18f), 0xC2));
    write (Colours::accentPrimaryV2, at (mutedTextColour (s.accentPrimary, 0.78f, 1.0f), 0x38));
    write (Colours::transparent, argb (0x00000000));
    write (Colours::accentPrimaryA70, at (mutedTextColour (s.accentPrimary, 0.78f, 1.0f), 0xAD));
    write (Colours::textPrimaryA12, argb (0x38111827));
    write (Colours::textPrimaryA40, argb (0x66111827));
    // A thin white film would hardly show on a bright surface, so this slot becomes an opaque
    // shade darker than the background. whiteA4 subtracts 0.16, whiteA7 0.22 and whiteA12 0.3, so
    // among these a higher number in the name means a darker shade.
    write (Colours::whiteA4, sunlightSoftShade (s, 0.18f, 0.16f));
    write (Colours::accentSecondaryA26, at (mutedTextColour (s.accentPrimary, 0.78f, 1.0f), 0x8C));
    write (Colours::background, s.backgroundBase.withAlpha ((juce::uint8) 0xFF));
    write (Colours::tintDeepViolet, sunlightSurface (s, 0.03f, 0.34f));
    write (Colours::secondaryVioletV5, sunlightAccentSurface (s, s.accentPrimary, 0.74f, 0.34f));
    write (Colours::backgroundDeepV3, sunlightSurface (s, 0.025f, 0.2f));
    write (Colours::textPrimaryA85, argb (0xD9111827));
    // Copies the other slot as it stands, with no new alpha. secondaryVioletV8 is not written in
    // this function, so it has to be filled beforehand.
    write (Colours::secondaryVioletV6, Colours::secondaryVioletV8.get());
    // Anchor 3 is anchorAccentSecondary. The design colour keeps 40 % of its hue distance from the
    // default accent and follows the seed's change in saturation and brightness. Unlike the muted
    // accents it is not held to a narrow range, and default seeds return it unchanged.
    write (Colours::secondaryIndigoV4, remapDesignColour (s, 3, argb (0xFF5B15B6)));
    write (Colours::backgroundRaised, sunlightSurface (s, 0.045f, 0.18f));
    write (Colours::textPrimaryA18, argb (0x2E111827));
    // The muted rules ignore the hue a slot name speaks of: this one has the hue of the primary
    // accent, and secondaryTeal that of the secondary accent. Slots of one accent are told apart
    // by brightness and alpha alone, here 0.52 against 0.58 for primaryRed and 0.64 for
    // primaryCoral.
    write (Colours::primaryOrange, mutedTextColour (s.accentPrimary, 0.52f, 1.0f));
    write (Colours::secondaryTeal, mutedTextColour (s.accentSecondary, 0.54f, 1.0f));
    write (Colours::textPrimaryA93, argb (0xED111827));
    // This slot and the next two are thin washes of the primary accent at about 14 %, 12 % and 10
    // %.
    write (Colours::accentPrimaryBrightA65, at (mutedTextColour (s.accentPrimary, 0.84f, 1.0f), 0x24));
    write (Colours::accentPrimaryA50, at (mutedTextColour (s.accentPrimary, 0.78f, 1.0f), 0x1F));
    write (Colours::accentPrimaryBrightA40, at (mutedTextColour (s.accentPrimary, 0.84f, 1.0f), 0x1A));
    write (Colours::accentPurpleA50, at (Colours::accentPurple.get(), 0x3D));
    write (Colours::accentPrimaryA75V2, at (mutedTextColour (s.accentPrimary, 0.78f, 1.0f), 0x2E));
    // The shade of fixedGrey60 at 40 %; the offsets of both have to change together.
    write (Colours::fixedGrey60A30, at (sunlightDeepShade (s, 0.05f, 0.34f), 0x66));
    write (Colours::accentFuchsiaA50, at (Colours::accentFuchsia.get(), 0x47));
    write (Colours::textPrimaryA10, argb (0x1A111827));
    // The surface of tintDeepViolet at 80 %, repeated here as a formula.
    write (Colours::tintDeepVioletA80, at (sunlightSurface (s, 0.03f, 0.34f), 0xCC));
    write (Colours::textPrimaryA4, argb (0x09111827));
    write (Colours::textPrimaryA72, argb (0xB8111827));
    write (Colours::secondaryIndigoV5, Colours::secondaryIndigo.get());
    write (Colours::secondaryBlue, Colours::secondaryBlueV3.get());
    // Anchor 2 is anchorAccentPrimary. The seeds go in as stored, without applyPastel, which would
    // return them unchanged for a bright background in any case.
    write (Colours::primaryPurpleV4, remapDesignColour (s, 2, argb (0xFFDA70D6)));
    write (Colours::surfaceDeepIndigoV3, sunlightSurface (s, 0.035f, 0.14f));
    write (Colours::accentSecondaryV2, at (mutedTextColour (s.accentSecondary, 0.7f, 1.0f), 0xB8));
    write (Colours::accentIndigoV2, Colours::accentIndigo.get());
    write (Colours::secondaryBlueV2, at (mutedTextColour (s.accentSecondary, 0.62f, 1.0f), 0x1F));
    write (Colours::primaryAmber, at (mutedTextColour (s.accentPrimary, 0.64f, 1.0f), 0x1F));
    write (Colours::secondaryGreenV2, at (mutedTextColour (s.accentSecondary, 0.58f, 1.0f), 0x1F));
    // Tests the same surface as textOnOverlay. Only the alpha byte differs and it plays no part,
    // so both slots hold the same colour after this pass. The matching surface is
    // surfaceDeepIndigoA85.
    write (Colours::textOnOverlayV2, readableTextColour (at (sunlightSurface (s, 0.045f, 0.18f), 0xF5)));
    write (Colours::primaryPurpleV5, mutedTextColour (s.accentPrimary, 0.84f, 1.0f));
    write (Colours::accentPrimaryBright, mutedTextColour (s.accentPrimary, 0.84f, 1.0f));
    // True black at about 27 %, whereas blackA20 and blackA18V2 below use the ink 111827 at lower
    // alphas.
    write (Colours::blackA27, argb (0x45000000));
    write (Colours::accentMagentaV2, Colours::accentMagenta.get());
    write (Colours::primaryPurpleV6, remapDesignColour (s, 2, argb (0xFFF702F6)));
    write (Colours::textPrimaryA8, argb (0x14111827));
    write (Colours::whiteA12, sunlightSoftShade (s, 0.18f, 0.3f));
    write (Colours::primaryPurpleV7, sunlightAccentSurface (s, s.accentPrimary, 0.72f, 0.34f));
    write (Colours::primaryViolet, at (mutedTextColour (s.accentSecondary, 0.7f, 1.0f), 0x1F));
    write (Colours::accentPrimaryA85V2, at (mutedTextColour (s.accentPrimary, 0.78f, 1.0f), 0xC7));
    write (Colours::backgroundRaisedV2, sunlightSurface (s, 0.025f, 0.16f));
    write (Colours::surfaceDeepIndigoA55, argb (0x0E111827));
    write (Colours::blackA20, argb (0x1F111827));
    write (Colours::transparentV2, argb (0x00000000));
    write (Colours::surfaceDeepIndigoV4, sunlightSurface (s, 0.04f, 0.14f));
    // Of the slots with white in their name, this is the one that is still white here, at about 55
    // %. The others become darker shades, accents or black films.
    write (Colours::whiteA40, argb (0x8CFFFFFF));
    write (Colours::secondaryVioletV7, sunlightAccentSurface (s, s.accentSecondary, 0.62f, 0.46f));
    write (Colours::primaryPurpleV8, sunlightAccentSurface (s, s.accentPrimary, 0.68f, 0.46f));
    // Lays the translucent surface of panelTintA34 over the background and stores the opaque
    // result. From a background of 0.90 the layer is at about 0.96, and 56 % of the way there is
    // about 0.93. The lower colour has to be opaque for the result to be opaque, hence the forced
    // alpha.
    write (Colours::panelOverlay, s.backgroundBase.withAlpha ((juce::uint8) 0xFF).overlaidWith (at (sunlightSurface (s, 0.055f, 0.3f), 0x8F)));
    write (Colours::textPrimaryA5, argb (0x0D111827));
    write (Colours::panelOverlayV2, s.backgroundBase.withAlpha ((juce::uint8) 0xFF).overlaidWith (at (sunlightSurface (s, 0.01f, 0.24f), 0x75)));
    write (Colours::tintDeepVioletV2, sunlightSurface (s, 0.01f, 0.24f));
    write (Colours::fixedGrey60V2, argb (0x1A111827));
    write (Colours::surfaceDeepIndigoA25, argb (0x0F111827));
    write (Colours::transparentV3, sunlightSoftShade (s, 0.18f, 0.12f));
    write (Colours::whiteA7, sunlightSoftShade (s, 0.18f, 0.22f));
    write (Colours::secondaryBlueV4, mutedTextColour (s.accentSecondary, 0.62f, 1.0f));
    write (Colours::primaryPurpleV9, mutedTextColour (s.accentPrimary, 0.84f, 1.0f));
    write (Colours::surfaceBlackV3, argb (0x0F111827));
    write (Colours::secondaryBlueV5, at (mutedTextColour (s.accentSecondary, 0.7f, 1.0f), 0xC7));
    write (Colours::accentFuchsiaV2, at (mutedTextColour (s.accentPrimary, 0.78f, 1.0f), 0xD1));
    // The offset of -0.01 puts the plain end of the blend just below the background, while the
    // tint end, which gets 0.01 on top, is level with it: 0.89 and 0.90 for a background of 0.90.
    // tintDeepIndigo uses the same formula.
    write (Colours::panelTintDeep, sunlightSurface (s, -0.01f, 0.24f));
    write (Colours::accentSecondaryBright, mutedTextColour (s.accentSecondary, 0.76f, 1.0f));
    write (Colours::whiteA4V2, sunlightSoftShade (s, 0.18f, 0.17f));
    // Opaque, and the same colour as accentSecondary; whiteA45 gets it too. Code that expects
    // these slots to be translucent will cover what lies beneath.
    write (Colours::whiteA62, mutedTextColour (s.accentSecondary, 0.7f, 1.0f));
    write (Colours::primaryRed, mutedTextColour (s.accentPrimary, 0.58f, 1.0f));
    write (Colours::whiteA45, mutedTextColour (s.accentSecondary, 0.7f, 1.0f));
    write (Colours::accentSecondaryA26V2, at (mutedTextColour (s.accentSecondary, 0.7f, 1.0f), 0x8C));
    write (Colours::accentPurpleV2, at (Colours::accentPurple.get(), 0xD1));
    write (Colours::textPrimaryA45, argb (0x8C111827));
    write (Colours::accentPrimaryA80, Colours::secondaryGreen.get());
    write (Colours::surfaceDeepIndigoA85, at (sunlightSurface (s, 0.045f, 0.18f), 0xF5));
    // shadeColour drops the alpha set by at and uses its last argument, so the backing ends at
    // 0.72 and not at 0x8F. The sign of the seed's value gives the direction: 0.5 moves brightness
    // 9 % of the way to white, -0.5 takes 9 % off. The two stacked slots use sunlightStackedPastel
    // with 0.72, the two plain ones sunlightBasePastel with 0.68.
    write (Colours::stackedBackingPanelTintA34, shadeColour (at (sunlightSurface (s, 0.055f, 0.3f), 0x8F), s.sunlightStackedPastel, 0.72f));
    write (Colours::backingPanelTintA34, shadeColour (at (sunlightSurface (s, 0.055f, 0.3f), 0x8F), s.sunlightBasePastel, 0.68f));
    write (Colours::backingTintDeepVioletA48, shadeColour (at (sunlightSurface (s, 0.01f, 0.24f), 0x75), s.sunlightBasePastel, 0.68f));
    write (Colours::stackedBackingTintDeepVioletA48, shadeColour (at (sunlightSurface (s, 0.01f, 0.24f), 0x75), s.sunlightStackedPastel, 0.72f));
    write (Colours::accentPrimaryBrightA75V2, at (mutedTextColour (s.accentPrimary, 0.84f, 1.0f), 0xAD));
    write (Colours::transparentV4, argb (0x00000000));
    write (Colours::textPrimaryA30, argb (0x57111827));
    // One surface in three strengths: 68 % here, 80 % in tintDeepVioletA80V2 and opaque in
    // surfaceDeepVioletV2.
    write (Colours::tintDeepVioletA40, at (sunlightSurface (s, 0.015f, 0.24f), 0xAD));
    write (Colours::accentIndigoA55, at (Colours::accentIndigo.get(), 0x7A));
    write (Colours::tintDeepVioletV4, sunlightSurface (s, 0.015f, 0.26f));
    // The opaque ink, not a light surface. This slot turns dark in a bright theme, so anything
    // drawn over it needs a light colour.
    write (Colours::surfaceDeepIndigoV5, argb (0xFF111827));
    write (Colours::textPrimaryA50, argb (0x73111827));
    // The lowest offsets among the sunlight surfaces are here and in tintDeepVioletA48V2. From a
    // background of 0.90 they give about 0.83 and 0.80, so these two read as recessed against the
    // panels around them. Both are opaque despite the alpha in their names.
    write (Colours::panelTintA34V2, sunlightSurface (s, -0.07f, 0.4f));
    write (Colours::textPrimaryA15, argb (0x26111827));
    write (Colours::tintDeepVioletA48V2, sunlightSurface (s, -0.1f, 0.34f));
    // The numbers in these three names are no order of brightness: from a background of 0.90,
    // surfaceGrey13 gives 0.80, surfaceGrey16 0.74 and surfaceGrey20 0.77.
    write (Colours::surfaceGrey13, sunlightDeepShade (s, 0.12f, 0.1f));
    write (Colours::surfaceGrey16, sunlightDeepShade (s, 0.1f, 0.16f));
    write (Colours::surfaceGrey20, sunlightDeepShade (s, 0.12f, 0.13f));
    // The opaque form of panelTintA34; tintDeepVioletV2 above is the same for tintDeepVioletA48.
    write (Colours::panelTintV2, sunlightSurface (s, 0.055f, 0.3f));
    write (Colours::secondaryLilac, mutedTextColour (s.accentSecondary, 0.7f, 1.0f));
    write (Colours::secondaryIndigoV7, mutedTextColour (s.accentPrimary, 0.78f, 1.0f));
    write (Colours::backgroundRaisedV4, sunlightSurface (s, 0.035f, 0.14f));
    write (Colours::backgroundRaisedV3, at (sunlightSurface (s, 0.055f, 0.3f), 0x8F));
    write (Colours::backgroundV2, at (sunlightSurface (s, 0.01f, 0.24f), 0x75));
    // The next four slots pair the accent at brightness 0.78 with the purple at 0.84. The strong
    // forms share 0xC7, about 78 %; the weak ones get 0x2E and 0x29, about 18 % and 16 %, so the
    // brighter purple is laid on slightly thinner.
    write (Colours::accentPrimaryA90, at (mutedTextColour (s.accentPrimary, 0.78f, 1.0f), 0xC7));
    write (Colours::primaryPurpleA90, at (mutedTextColour (s.accentPrimary, 0.84f, 1.0f), 0xC7));
    write (Colours::accentPrimaryA40, at (mutedTextColour (s.accentPrimary, 0.78f, 1.0f), 0x2E));
    write (Colours::primaryPurpleA40, at (mutedTextColour (s.accentPrimary, 0.84f, 1.0f), 0x29));
    write (Colours::backgroundDeepA80, at (sunlightSurface (s, 0.02f, 0.24f), 0xCC));
    write (Colours::textPrimaryA65, argb (0xA6111827));
    write (Colours::textPrimaryA12V2, argb (0x1A111827));
    write (Colours::textPrimaryA38, argb (0x42111827));
    write (Colours::textPrimaryA50V2, argb (0x80111827));
    write (Colours::textPrimaryA19V3, argb (0x2E111827));
    // A light veil at about 62 %, where the name suggests a dark one: what lies beneath is washed
    // out towards the surface colour instead of being darkened.
    write (Colours::blackA45, at (sunlightSurface (s, 0.04f, 0.1f), 0x9E));
    write (Colours::fixedDeepBlue, sunlightSurface (s, 0.045f, 0.14f));
    write (Colours::secondaryCyanV2, mutedTextColour (s.accentSecondary, 0.62f, 1.0f));
    write (Colours::accentFuchsiaV3, Colours::accentFuchsia.get());
    write (Colours::secondaryGreenV4, mutedTextColour (s.accentSecondary, 0.58f, 1.0f));
    write (Colours::primaryCoral, mutedTextColour (s.accentPrimary, 0.64f, 1.0f));
    write (Colours::secondaryCyan, mutedTextColour (s.accentSecondary, 0.66f, 1.0f));
    write (Colours::secondaryVioletV9, Colours::secondaryVioletV2.get());
    // The same shade as fixedGrey60, with no blue of its own; its hue is that of the background
    // seed.
    write (Colours::surfaceSky, sunlightDeepShade (s, 0.05f, 0.34f));
    write (Colours::primaryAmberV2, mutedTextColour (s.accentPrimary, 0.64f, 1.0f));
    write (Colours::secondaryGreenV3, mutedTextColour (s.accentSecondary, 0.58f, 1.0f));
    write (Colours::primaryCoralV2, at (mutedTextColour (s.accentPrimary, 0.64f, 1.0f), 0xAB));
    write (Colours::textPrimaryA19V2, argb (0x30111827));
    write (Colours::surfaceDeepIndigoA40, argb (0x14111827));
    write (Colours::textPrimaryA22, argb (0x57111827));
    write (Colours::textPrimaryA20, argb (0x33111827));
    write (Colours::surfaceDeepIndigoV7, sunlightSurface (s, -0.025f, 0.12f));
    write (Colours::surfaceDeepIndigoV6, sunlightSurface (s, 0.02f, 0.16f));
    write (Colours::surfaceDeepViolet, sunlightSurface (s, 0.035f, 0.14f));
    write (Colours::tintDeepVioletA80V2, at (sunlightSurface (s, 0.015f, 0.24f), 0xCC));
    write (Colours::textPrimaryA30V2, argb (0x4C111827));
    write (Colours::surfaceDeepVioletV2, sunlightSurface (s, 0.015f, 0.24f));
    write (Colours::surfaceDeepIndigoA50, at (sunlightSurface (s, 0.04f, 0.12f), 0xF0));
    write (Colours::surfaceDeepIndigoV8, sunlightSurface (s, 0.045f, 0.12f));
    write (Colours::surfaceDeepIndigoA55V2, argb (0x0F111827));
    write (Colours::backgroundDeepA95, at (sunlightSurface (s, 0.03f, 0.16f), 0xF2));
    write (Colours::surfaceDeepIndigoA25V2, argb (0x14111827));
    write (Colours::surfaceDeepIndigoA85V2, argb (0x29111827));
    // From here down to textPrimaryA8V2 the byte agrees with the number in the name, from 70 % to
    // 8 %. After that it no longer does: textPrimaryA19V4 gets 0x1F, about 12 %, and
    // textPrimaryA12V3 gets 0x1A, about 10 %.
    write (Colours::textPrimaryA70V2, argb (0xB2111827));
    write (Colours::textPrimaryA60V2, argb (0x99111827));
    write (Colours::textPrimaryA50V3, argb (0x80111827));
    write (Colours::textPrimaryA45V2, argb (0x73111827));
    write (Colours::textPrimaryA40V2, argb (0x66111827));
    write (Colours::textPrimaryA30V3, argb (0x4C111827));
    write (Colours::textPrimaryA10V2, argb (0x1A111827));
    write (Colours::textPrimaryA8V2, argb (0x14111827));
    write (Colours::textPrimaryA19V4, argb (0x1F111827));
    write (Colours::blackA18V2, argb (0x0E111827));
    write (Colours::textPrimaryA12V3, argb (0x1A111827));
    write (Colours::textPrimaryA6, argb (0x0E111827));
    write (Colours::textPrimaryA18V2, argb (0x2E111827));
    write (Colours::whiteA30, at (mutedTextColour (s.accentSecondary, 0.7f, 1.0f), 0x57));
    write (Colours::textPrimaryA52, argb (0x7A111827));
    write (Colours::textPrimaryA74, argb (0xA8111827));
    // A black film of about 16 % takes the place of a white one, because only darkening is visible
    // on a near-white surface. whiteA4V6 and whiteA4V3 hold the same value.
    write (Colours::whiteA5, argb (0x29000000));
    write (Colours::blackA18, argb (0x1A000000));
    write (Colours::accentPrimaryA7, at (mutedTextColour (s.accentPrimary, 0.78f, 1.0f), 0x17));
    // The violet is computed from the seed, while the indigo on the next line reads its slot. Both
    // end at about 70 %, but only the indigo depends on what was stored before this pass.
    write (Colours::accentVioletV3, at (mutedTextColour (s.accentPrimary, 0.74f, 1.0f), 0xB2));
    write (Colours::accentIndigoV3, at (Colours::accentIndigo.get(), 0xB2));
    write (Colours::textPrimaryA60, argb (0x94111827));
    write (Colours::textPrimaryA25, argb (0x1F111827));
    write (Colours::textPrimaryA19, argb (0x16111827));
    write (Colours::textPrimaryA13, argb (0x0E111827));
    // Three strengths of one accent, about 34 %, 52 % and 62 %. They grow in the order of their
    // names but are all weaker than the names say.
    write (Colours::accentPrimaryA60, at (mutedTextColour (s.accentPrimary, 0.78f, 1.0f), 0x57));
    write (Colours::accentPrimaryA70V2, at (mutedTextColour (s.accentPrimary, 0.78f, 1.0f), 0x85));
    write (Colours::accentPrimaryA80V2, at (mutedTextColour (s.accentPrimary, 0.78f, 1.0f), 0x9E));
    write (Colours::surfaceGrey12, sunlightSurface (s, -0.005f, 0.16f));
    // The same shade as whiteA12: the hue comes from the background seed, not from an accent.
    write (Colours::tintViolet, sunlightSoftShade (s, 0.18f, 0.3f));
    write (Colours::accentPrimaryA75V3, at (mutedTextColour (s.accentPrimary, 0.78f, 1.0f), 0x8C));
    write (Colours::accentSecondaryA20V2, at (mutedTextColour (s.accentSecondary, 0.7f, 1.0f), 0x59));
    write (Colours::transparentV5, argb (0x14000000));
    write (Colours::whiteA4V6, argb (0x29000000));
    write (Colours::backgroundDeepV4, at (sunlightSurface (s, 0.02f, 0.24f), 0xF5));
    write (Colours::surfaceDeepIndigoA60, at (sunlightSurface (s, -0.005f, 0.16f), 0xE0));
    // This slot, accentSecondaryA26V3 and accentSecondaryA26V2 share one colour at about 55 %.
    write (Colours::secondaryPurpleV6, at (mutedTextColour (s.accentSecondary, 0.7f, 1.0f), 0x8C));
    write (Colours::accentSecondaryA26V3, at (mutedTextColour (s.accentSecondary, 0.7f, 1.0f), 0x8C));
    write (Colours::whiteA4V4, sunlightSoftShade (s, 0.18f, 0.17f));
    write (Colours::accentSecondaryA20, at (mutedTextColour (s.accentSecondary, 0.7f, 1.0f), 0x59));
    write (Colours::whiteA4V3, argb (0x29000000));
    write (Colours::tintDeepIndigo, sunlightSurface (s, -0.01f, 0.24f));
    // accentPrimaryA85V3 gets the same value, about 85 %. accentPrimaryA85 and accentPrimaryA85V2
    // have the same RGB but lower alphas, 0xD1 and 0xC7, so the four are not interchangeable.
    write (Colours::accentPrimaryA85V4, at (mutedTextColour (s.accentPrimary, 0.78f, 1.0f), 0xD9));
    write (Colours::whiteA4V5, sunlightSoftShade (s, 0.18f, 0.14f));
    write (Colours::accentPrimaryA85V3, at (mutedTextColour (s.accentPrimary, 0.78f, 1.0f), 0xD9));
}

// Reads slots such as textPrimary, textSecondary, accentPrimaryA85 and backgroundDeep but writes
// none of those it reads. Its lines may therefore stand in any order, and a second call with the
// same flag and the same base slots changes nothing. Any pass that changes a base slot has to be
// followed by this one, or the copies keep the old colour. The flag matters to backingDeepOrBlack
// alone.
void refreshColourGlobals (bool bright)
{
    write (Colours::textPrimaryCopy, Colours::textPrimary.get());
    // In this function the bytes do match the names: 0xE6 is 230 of 255, or 90 %, and 0x05 in
    // textPrimaryA2 is 2 %. These slots follow textPrimary by themselves, so a new ink reaches
    // them without an edit, unlike the literals in applyBrightRules.
    write (Colours::textPrimaryA90, at (Colours::textPrimary.get(), 0xE6));
    write (Colours::textPrimaryA85V2, at (Colours::textPrimary.get(), 0xD9));
    write (Colours::textPrimaryA80, at (Colours::textPrimary.get(), 0xCC));
    write (Colours::textPrimaryA70V3, at (Colours::textPrimary.get(), 0xB2));
    write (Colours::textPrimaryA60V3, at (Colours::textPrimary.get(), 0x99));
    write (Colours::textPrimaryA50V4, at (Colours::textPrimary.get(), 0x80));
    write (Colours::textPrimaryA30V4, at (Colours::textPrimary.get(), 0x4C));
    // Takes over the source's alpha as well, which after the bright rules is 0xD1.
    write (Colours::accentPrimaryA85Copy, Colours::accentPrimaryA85.get());
    write (Colours::accentPrimaryBrightA75Copy, Colours::accentPrimaryBrightA75.get());
    write (Colours::textPrimaryA5V2, at (Colours::textPrimary.get(), 0x0D));
    write (Colours::textPrimaryA8V3, at (Colours::textPrimary.get(), 0x14));
    write (Colours::textPrimaryA12V4, at (Colours::textPrimary.get(), 0x1F));
    write (Colours::textPrimaryA15V2, at (Colours::textPrimary.get(), 0x26));
    write (Colours::textPrimaryA19V5, at (Colours::textPrimary.get(), 0x30));
    write (Colours::textPrimaryA25V2, at (Colours::textPrimary.get(), 0x40));
    write (Colours::textPrimaryA37, at (Colours::textPrimary.get(), 0x5E));
    // Only the RGB of accentPrimaryA85 is used. Its alpha is replaced, so the result is at 50 %
    // and not at half of the source's strength.
    write (Colours::accentPrimaryA50V2, at (Colours::accentPrimaryA85.get(), 0x80));
    // A bright theme gets the light surface stored in backgroundDeep. Otherwise the backing is
    // opaque black whatever the seeds are, not the dark theme's own backgroundDeep.
    write (Colours::backingDeepOrBlack, bright ? Colours::backgroundDeep.get() : argb (0xFF000000));
    write (Colours::accentSecondaryCopy, Colours::accentSecondary.get());
    write (Colours::accentVioletCopy, Colours::accentViolet.get());
    write (Colours::primaryPurpleCopy, Colours::primaryPurple.get());
    write (Colours::textPrimaryA33, at (Colours::textPrimary.get(), 0x54));
    write (Colours::backgroundRaisedCopy, Colours::backgroundRaised.get());
    write (Colours::textPrimaryA10V3, at (Colours::textPrimary.get(), 0x1A));
    write (Colours::textPrimaryA6V2, at (Colours::textPrimary.get(), 0x0F));
    write (Colours::textPrimaryA2, at (Colours::textPrimary.get(), 0x05));
    write (Colours::textPrimaryA18V3, at (Colours::textPrimary.get(), 0x2E));
    // The one translucent slot here that follows textSecondary; in a bright theme it is 374151 at
    // 80 %.
    write (Colours::textSecondaryA80, at (Colours::textSecondary.get(), 0xCC));
    write (Colours::surfaceDeepIndigoCopy, Colours::surfaceDeepIndigo.get());
    write (Colours::textPrimaryA67V2, at (Colours::textPrimary.get(), 0xAB));
    write (Colours::textPrimaryA40V3, at (Colours::textPrimary.get(), 0x66));
}

// Hands out addresses, not colours, so a reader that walks the list sees the current value of each
// slot and the list needs no rebuilding after a colour pass. It is not the whole table:
// secondaryViolet has a bright rule but is not listed. In turn accentIndigo and primaryRose are
// listed without having a bright rule.
const std::vector<const ColourSlot*>& remapListSlots()
{
    // Built once, on the first call, and C++ guards that first initialisation against concurrent
    // callers. The const pointers keep callers from changing a slot through the list. A new slot
    // has to be entered by hand, as nothing here looks for gaps or doubles.
    static const std::vector<const ColourSlot*> slots {
        &Colours::background,
        &Colours::backgroundRaised,
        &Colours::backgroundDeep,
        &Colours::panelTintDeep,
        &Colours::surfaceDeepIndigo,
        &Colours::surfaceGrey13,
        &Colours::surfaceGrey16,
        &Colours::surfaceGrey20,
        &Colours::tintDeepViolet,
        &Colours::accentPrimary,
        &Colours::primaryPurple,
        &Colours::primaryPurpleV9,
        &Colours::accentPrimaryBright,
        &Colours::accentSecondary,
        &Colours::accentSecondaryBright,
        &Colours::primaryPurpleV5,
        &Colours::accentViolet,
        &Colours::secondaryPurpleV3,
        &Colours::secondaryIndigoV3,
        &Colours::accentIndigo,
        &Colours::accentMagenta,
        &Colours::accentPurple,
        &Colours::accentFuchsia,
        &Colours::primaryRose,
        &Colours::secondaryGreen,
        &Colours::statusGreen,
        &Colours::panelTintV2,
        &Colours::tintDeepVioletV2,
        &Colours::secondaryLilac,
        &Colours::secondaryIndigoV7,
        &Colours::panelTintA34,
        &Colours::tintDeepVioletA48,
        &Colours::secondaryLilacA52,
        &Colours::fixedGrey86A60,
        &Colours::fixedGrey45A70,
        &Colours::secondaryIndigoA96,
        &Colours::backgroundRaisedV4,
        &Colours::backgroundRaisedV3,
        &Colours::backgroundV2,
        &Colours::backingPanelTintA34,
        &Colours::backingTintDeepVioletA48,
        &Colours::stackedBackingPanelTintA34,
        &Colours::stackedBackingTintDeepVioletA48,
        &Colours::textPrimary,
        &Colours::textSecondary,
        &Colours::textMuted,
        &Colours::textSoft,
        &Colours::accentPrimaryA85,
        &Colours::accentPrimaryBrightA75,
        &Colours::accentPrimaryA75V2,
        &Colours::accentPrimaryBrightA65,
        &Colours::accentPrimaryA50,
        &Colours::accentPrimaryBrightA40,
        &Colours::accentPrimaryA90,
        &Colours::primaryPurpleA90,
        &Colours::accentPrimaryA40,
        &Colours::primaryPurpleA40,
        &Colours::backgroundDeepA80,
        &Colours::accentFuchsiaA50,
        &Colours::accentPurpleA50,
        &Colours::textPrimaryA85,
        &Colours::accentPrimaryA85V2,
        &Colours::accentIndigoA85,
        &Colours::surfaceDeepIndigoV5,
        &Colours::fixedGrey60A30,
        &Colours::textPrimaryA40,
        &Colours::accentIndigoA55,
        &Colours::transparent,
        &Colours::accentPrimaryA70,
        &Colours::blackA27,
        &Colours::textPrimaryA95,
        &Colours::textPrimaryA65,
        &Colours::textPrimaryA12V2,
        &Colours::textPrimaryA38,
        &Colours::textPrimaryA50V2,
        &Colours::textPrimaryA19V3,
        &Colours::surfaceBlack,
        &Colours::accentVioletA19,
        &Colours::accentVioletA0,
        &Colours::backgroundDeepV2,
        &Colours::backgroundRaisedV2,
        &Colours::accentSecondaryV2,
        &Colours::tintDeepVioletV4,
        &Colours::surfaceDeepIndigoV3,
        &Colours::backgroundDeepV3,
        &Colours::blackA45,
        &Colours::surfaceDeepIndigoV4,
        &Colours::surfaceDeepIndigoA55,
        &Colours::accentPrimaryV2,
        &Colours::blackA20,
        &Colours::whiteA40,
        &Colours::textPrimaryA50,
        &Colours::transparentV2,
        &Colours::fixedDeepBlue,
        &Colours::tintDeepVioletA40,
        &Colours::textPrimaryA30,
        &Colours::surfaceBlackV2,
        &Colours::secondaryCyanV2,
        &Colours::accentFuchsiaV3,
        &Colours::secondaryGreenV4,
        &Colours::primaryCoral,
        &Colours::primaryRed,
        &Colours::secondaryCyan,
        &Colours::secondaryVioletV9,
        &Colours::primaryPurpleV4,
        &Colours::accentIndigoV2,
        &Colours::accentMagentaV2,
        &Colours::secondaryTeal,
        &Colours::primaryOrange,
        &Colours::secondaryBlueV2,
        &Colours::secondaryGreenV2,
        &Colours::primaryAmber,
        &Colours::primaryViolet,
        &Colours::secondaryBlueV4,
        &Colours::surfaceSky,
        &Colours::primaryAmberV2,
        &Colours::secondaryGreenV3,
        &Colours::primaryCoralV2,
        &Colours::fixedGrey60,
        &Colours::textPrimaryA19V2,
        &Colours::surfaceDeepIndigoA40,
        &Colours::textPrimaryA67,
        &Colours::textPrimaryA22,
        &Colours::textPrimaryA12,
        &Colours::textPrimaryA45,
        &Colours::surfaceDeepIndigoA85,
        &Colours::textOnOverlayV2,
        &Colours::textPrimaryA18,
        &Colours::surfaceBlackA65,
        &Colours::textOnOverlay,
        &Colours::accentPrimaryA75,
        &Colours::secondaryIndigo,
        &Colours::fixedGrey60V2,
        &Colours::surfaceGrey33,
        &Colours::textPrimaryA72,
        &Colours::secondaryIndigoV5,
        &Colours::secondaryIndigoV4,
        &Colours::secondaryVioletV6,
        &Colours::primaryPurpleV6,
        &Colours::secondaryBlue,
        &Colours::textPrimaryA5,
        &Colours::textPrimaryA20,
        &Colours::accentPurpleV2,
        &Colours::secondaryBlueV5,
        &Colours::accentFuchsiaV2,
        &Colours::surfaceDeepIndigoV7,
        &Colours::surfaceBlackV3,
        &Colours::surfaceDeepIndigoV6,
        &Colours::surfaceDeepViolet,
        &Colours::tintDeepVioletA80V2,
        &Colours::textPrimaryA30V2,
        &Colours::surfaceDeepVioletV2,
        &Colours::accentVioletV2,
        &Colours::secondaryDeepBlue,
        &Colours::surfaceDeepIndigoA50,
        &Colours::surfaceDeepIndigoV8,
        &Colours::surfaceDeepIndigoA55V2,
        &Colours::backgroundDeepA95,
        &Colours::surfaceDeepIndigoA25V2,
        &Colours::surfaceDeepIndigoA85V2,
        &Colours::textPrimaryA70V2,
        &Colours::textPrimaryA60V2,
        &Colours::textPrimaryA50V3,
        &Colours::textPrimaryA45V2,
        &Colours::textPrimaryA40V2,
        &Colours::textPrimaryA30V3,
        &Colours::textPrimaryA15,
        &Colours::textPrimaryA10V2,
        &Colours::textPrimaryA8V2,
        &Colours::textPrimaryA19V4,
        &Colours::textPrimaryA4,
        &Colours::textPrimaryA10,
        &Colours::blackA18V2,
        &Colours::textPrimaryA12V3,
        &Colours::textPrimaryA6,
        &Colours::textPrimaryA18V2,
        &Colours::whiteA30,
        &Colours::textPrimaryA52,
        &Colours::textPrimaryA74,
        &Colours::whiteA5,
        &Colours::blackA18,
        &Colours::accentPrimaryA7,
        &Colours::accentPrimaryBrightA75V2,
        &Colours::accentVioletV3,
        &Colours::accentIndigoV3,
        &Colours::textPrimaryA60,
        &Colours::textPrimaryA25,
        &Colours::textPrimaryA19,
        &Colours::textPrimaryA13,
        &Colours::accentPrimaryA60,
        &Colours::accentPrimaryA70V2,
        &Colours::accentPrimaryA80V2,
        &Colours::textPrimaryCopy,
        &Colours::textPrimaryA90,
        &Colours::textPrimaryA85V2,
        &Colours::textPrimaryA80,
        &Colours::textPrimaryA70V3,
        &Colours::textPrimaryA60V3,
        &Colours::textPrimaryA50V4,
        &Colours::textPrimaryA30V4,
        &Colours::accentPrimaryA85Copy,
        &Colours::accentPrimaryBrightA75Copy,
        &Colours::textPrimaryA5V2,
        &Colours::textPrimaryA8V3,
        &Colours::textPrimaryA12V4,
        &Colours::textPrimaryA15V2,
        &Colours::textPrimaryA19V5,
        &Colours::textPrimaryA25V2,
        &Colours::textPrimaryA37,
        &Colours::accentPrimaryA50V2,
        &Colours::panelOverlay,
        &Colours::panelOverlayV2,
        &Colours::textPrimaryA8,
        &Colours::backingDeepOrBlack,
        &Colours::accentSecondaryCopy,
        &Colours::accentVioletCopy,
        &Colours::primaryPurpleCopy,
        &Colours::textPrimaryA33,
        &Colours::backgroundRaisedCopy,
        &Colours::textPrimaryA10V3,
        &Colours::textPrimaryA6V2,
        &Colours::textPrimaryA2,
        &Colours::textPrimaryA18V3,
        &Colours::textSecondaryA80,
        &Colours::surfaceDeepIndigoCopy,
        &Colours::textPrimaryA67V2,
        &Colours::textPrimaryA40V3,
        &Colours::surfaceGrey12,
        &Colours::tintViolet,
        &Colours::accentPrimaryA75V3,
        &Colours::whiteA7,
        &Colours::whiteA12,
        &Colours::accentSecondaryA26V2,
        &Colours::transparentV3,
        &Colours::whiteA4V2,
        &Colours::accentSecondaryA20V2,
        &Colours::transparentV5,
        &Colours::whiteA4V6,
        &Colours::whiteA62,
        &Colours::textPrimaryA93,
        &Colours::whiteA45,
        &Colours::accentPrimaryA80,
        &Colours::surfaceDeepIndigoA25,
        &Colours::backgroundDeepV4,
        &Colours::surfaceDeepIndigoA60,
        &Colours::secondaryPurpleV6,
        &Colours::accentSecondaryA26V3,
        &Colours::whiteA4V4,
        &Colours::accentSecondaryA20,
        &Colours::whiteA4V3,
        &Colours::tintDeepIndigo,
        &Colours::accentPrimaryA85V4,
        &Colours::whiteA4V5,
        &Colours::accentPrimaryA85V3,
        &Colours::backgroundRaisedA35,
        &Colours::accentSecondaryA26,
        &Colours::whiteA4,
        &Colours::transparentV4,
    };
    // The vector is static, so the reference stays valid after the call and callers need no copy.
    return slots;
}
} // namespace Theme::detail
