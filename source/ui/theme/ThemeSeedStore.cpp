/*
 * Moves theme seeds between the theme manager, a state tree and the shared theme file. Reading
 * takes property text through the colour and number parsers into a full set of seeds, with
 * defaults for what is missing, and hands it to the manager; storing copies the manager's seeds
 * back as properties. At start-up the first caller lets its tree and then the file set the process
 * theme, while later callers only receive it. The manager's startupThemeLoaded flag decides which
 * way the data flows.
 */
#include "ui/theme/ThemeSeedStore.h"

#include "ui/theme/ThemeFile.h"
#include "ui/theme/ThemeManager.h"

#include <cmath>

namespace Theme
{
namespace
{
    namespace Ids
    {
        // These names are the stored format: after renaming one, the value in an existing state
        // tree counts as missing and its default is used.
        const juce::Identifier backgroundBase { "theme_seed_background_base" };
        const juce::Identifier panelTint { "theme_seed_panel_tint" };
        const juce::Identifier accentPrimary { "theme_seed_accent_primary" };
        const juce::Identifier accentSecondary { "theme_seed_accent_secondary" };
        const juce::Identifier pastelAmount { "theme_seed_pastel_amount" };
        const juce::Identifier sunlightBasePastel { "theme_seed_sunlight_base_pastel" };
        const juce::Identifier sunlightStackedPastel { "theme_seed_sunlight_stacked_pastel" };
        const juce::Identifier sunlightPanelBacking { "theme_seed_sunlight_panel_backing" };
    } // namespace Ids

    // Through the text form, so numbers and numeric strings both read; anything else
    // (including a non-finite value) reads as 0.
    float readNumberProperty (const juce::ValueTree& tree, const juce::Identifier& property, float lower, float upper)
    {
        // A missing property becomes empty text and so 0, which lies inside both ranges used
        // below. With the range 0..1 a stored 2.5 reads as 1.
        const auto value = tree.getProperty (property).toString().getDoubleValue();
        if (! std::isfinite (value))
            return juce::jlimit (lower, upper, 0.0f);
        return (float) juce::jlimit ((double) lower, (double) upper, value);
    }

    bool isHexDigit (juce::juce_wchar c) noexcept
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
} // namespace

juce::String colourToHexString (juce::Colour colour)
{
    // A translucent colour comes back opaque, because parseHexColour() fills in 0xFF when there
    // are only six digits.
    return juce::String::formatted ("#%02X%02X%02X", colour.getRed(), colour.getGreen(), colour.getBlue());
}

bool parseHexColour (const juce::String& text, juce::Colour& colour)
{
    auto digits = text.trimCharactersAtStart (" \t\r\n").trimCharactersAtEnd (" \t\r\n");
    if (digits.startsWithChar ('#'))
        digits = digits.substring (1);
    else if (digits.startsWithIgnoreCase ("0x"))
        digits = digits.substring (2);

    const auto length = digits.length();
    if (length != 6 && length != 8)
        return false;
    // getHexValue32() skips characters that are not hex digits instead of failing, so text such as
    // "12G456" has to be refused here.
    for (auto p = digits.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isHexDigit (*p))
            return false;

    const auto pair = [&digits] (int index)
    { return (juce::uint8) digits.substring (index * 2, index * 2 + 2).getHexValue32(); };
    // The alpha pair is the fourth one, unlike the 0xAARRGGBB order of juce::Colour's integer
    // form: "C315FF80" gives red C3, green 15, blue FF and alpha 80.
    const auto alpha = length == 8 ? pair (3) : (juce::uint8) 0xFF;
    colour = juce::Colour (pair (0), pair (1), pair (2), alpha);
    return true;
}

juce::Colour readSeedColourProperty (const juce::ValueTree& tree, const juce::Identifier& property, juce::Colour defaultColour)
{
    auto colour = defaultColour;
    if (! tree.hasProperty (property) || ! parseHexColour (tree.getProperty (property).toString(), colour))
        return defaultColour;
    return colour;
}

ThemeSeeds readThemeSeedsFromState (const juce::ValueTree& tree)
{
    const ThemeSeeds defaults;
    ThemeSeeds seeds;
    seeds.backgroundBase = readSeedColourProperty (tree, Ids::backgroundBase, defaults.backgroundBase);
    seeds.panelTint = readSeedColourProperty (tree, Ids::panelTint, defaults.panelTint);
    seeds.accentPrimary = readSeedColourProperty (tree, Ids::accentPrimary, defaults.accentPrimary);
    seeds.accentSecondary = readSeedColourProperty (tree, Ids::accentSecondary, defaults.accentSecondary);
    seeds.pastelAmount = readNumberProperty (tree, Ids::pastelAmount, 0.0f, 1.0f);
    seeds.sunlightBasePastel = readNumberProperty (tree, Ids::sunlightBasePastel, -1.0f, 1.0f);
    seeds.sunlightStackedPastel = readNumberProperty (tree, Ids::sunlightStackedPastel, -1.0f, 1.0f);
    seeds.sunlightPanelBacking = (bool) tree.getProperty (Ids::sunlightPanelBacking, false);
    return seeds;
}

void loadThemeSeedsFromState (const juce::ValueTree& tree)
{
    ThemeManager::getInstance().setSeeds (readThemeSeedsFromState (tree));
}

void storeThemeSeedsToState (juce::ValueTree& tree)
{
    // An invalid tree has no node to hold properties, so there is nothing to write to.
    if (! tree.isValid())
        return;

    const auto& seeds = ThemeManager::getInstance().getSeeds();
    tree.setProperty (Ids::backgroundBase, colourToHexString (seeds.backgroundBase), nullptr);
    tree.setProperty (Ids::panelTint, colourToHexString (seeds.panelTint), nullptr);
    tree.setProperty (Ids::accentPrimary, colourToHexString (seeds.accentPrimary), nullptr);
    tree.setProperty (Ids::accentSecondary, colourToHexString (seeds.accentSecondary), nullptr);
    tree.setProperty (Ids::pastelAmount, (double) seeds.pastelAmount, nullptr);
    tree.setProperty (Ids::sunlightBasePastel, (double) seeds.sunlightBasePastel, nullptr);
    tree.setProperty (Ids::sunlightStackedPastel, (double) seeds.sunlightStackedPastel, nullptr);
    tree.setProperty (Ids::sunlightPanelBacking, seeds.sunlightPanelBacking, nullptr);
}

void loadThemeAtStartup (juce::ValueTree& state)
{
    auto& manager = ThemeManager::getInstance();

    if (manager.startupThemeLoaded)
    {
        // A later editor of this process shows the process theme.
        storeThemeSeedsToState (state);
        return;
    }

    // Set before either source is read, so later calls take the branch above even when this tree
    // held no seeds and there is no theme file.
    manager.startupThemeLoaded = true;
    loadThemeSeedsFromState (state);

    // A theme saved by any instance to the shared file wins over the one in the state.
    const auto file = getColorThemeFile();
    // An empty juce::File, returned when there is no data folder, ends here too. The tree's seeds
    // then stay in force and the tree itself is not rewritten.
    if (! file.existsAsFile())
        return;

    const auto content = readColorThemeFile();
    auto seeds = manager.getSeeds();
    // seedsFromVar() starts from the default seeds, so a key missing from "current" gets its
    // default and not the tree's value. Without a "current" object it returns false and the theme
    // from the tree stays.
    if (seedsFromVar (content.getProperty ("current", {}), seeds))
    {
        manager.setSeeds (seeds);
        // Done even when setSeeds() found nothing to change, so the tree always ends up with the
        // theme that the file supplied.
        storeThemeSeedsToState (state);
    }
}

ThemeSeeds makeFactoryThemeSeeds (int index)
{
    struct Factory
    {
        juce::uint32 background, tint, primary, secondary;
        float pastel, basePastel, stackedPastel;
        bool backing;
    };

    // The row number is the index that callers pass, and row 0 repeats the ThemeSeeds defaults.
    // The backgrounds of rows 7 and 9 are bright enough for the manager's sunlight pass:
    // 0xFFFAFAFA has a brightness of 0.98, above the limit of 0.5.
    static constexpr Factory factories[] = {
        { 0xFF0A0A0A, 0xFF4E198E, 0xFFC315FF, 0xFF511CE3, 0.0f, 0.0f, 0.0f, false },
        { 0xFF060010, 0xFF100C2F, 0xFFED1D6B, 0xFF5337B0, 0.0f, 0.0f, 0.0f, false },
        { 0xFF0A0F1A, 0xFF1A2540, 0xFF2563EB, 0xFF4F46E5, 0.0f, 0.0f, 0.0f, false },
        { 0xFF050010, 0xFF0F0C2F, 0xFFEDA11D, 0xFF291782, 0.0f, 0.0f, 0.0f, false },
        { 0xFF14192C, 0xFF120F0F, 0xFF0C4150, 0xFF006E75, 0.0f, 0.0f, 0.0f, false },
        { 0xFF1B1630, 0xFF4A3C8C, 0xFFE04DFF, 0xFFB39DFF, 0.0f, 0.1f, 0.4f, true },
        { 0xFF06050D, 0xFF171329, 0xFF4C63F7, 0xFF7C5CFF, 0.65f, 0.0f, 0.0f, false },
        { 0xFFFAFAFA, 0xFF0E121D, 0xFF4F7CFF, 0xFF7C5CFF, 0.88f, -0.29f, 1.0f, true },
        { 0xFF060010, 0xFF100C2F, 0xFFC315FF, 0xFF5337B0, 0.0f, 0.0f, 0.0f, false },
        { 0xFFE4E2EE, 0xFF4A3A8A, 0xFFC315FF, 0xFF5B3FD6, 0.0f, -0.2f, 0.3f, true },
    };

    // The bound 9 belongs to the ten rows above: a row added at the end stays out of reach until
    // it is raised. Both -1 and 12 pick row 0.
    const auto& f = factories[index >= 1 && index <= 9 ? index : 0];
    ThemeSeeds seeds;
    seeds.backgroundBase = juce::Colour (f.background);
    seeds.panelTint = juce::Colour (f.tint);
    seeds.accentPrimary = juce::Colour (f.primary);
    seeds.accentSecondary = juce::Colour (f.secondary);
    seeds.pastelAmount = f.pastel;
    seeds.sunlightBasePastel = f.basePastel;
    seeds.sunlightStackedPastel = f.stackedPastel;
    seeds.sunlightPanelBacking = f.backing;
    return seeds;
}
} // namespace Theme
