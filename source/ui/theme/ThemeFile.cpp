#include "ui/theme/ThemeFile.h"

#include "core/DamagedFile.h"
#include "core/DataFolders.h"
#include "core/UntrustedText.h"
#include "ui/theme/ThemeSeedStore.h"

#include <cmath>

namespace Theme
{
namespace
{
    float readNumber (const juce::var& value, float lower, float upper)
    {
        const auto number = (double) value;
        if (! std::isfinite (number))
            return juce::jlimit (lower, upper, 0.0f);
        return (float) juce::jlimit ((double) lower, (double) upper, number);
    }

    void readColour (const juce::DynamicObject& object, const juce::Identifier& key, juce::Colour& colour)
    {
        if (object.hasProperty (key))
            parseHexColour (object.getProperty (key).toString(), colour);
    }
} // namespace

juce::File getColorThemeFile()
{
    const auto product = getProductDataFolder();
    if (product == juce::File())
        return {};
    return product.getChildFile ("state").getChildFile ("color_theme.json");
}

juce::var readColorThemeFile()
{
    const auto file = getColorThemeFile();
    if (file != juce::File() && file.existsAsFile())
    {
        juce::var parsed;
        if (UntrustedText::parseJsonFile (file, parsed).wasOk() && parsed.getDynamicObject() != nullptr)
            return parsed;
    }
    return new juce::DynamicObject();
}

juce::Result writeColorThemeFile (const juce::var& content)
{
    if (content.getDynamicObject() == nullptr)
        return juce::Result::fail ("The theme to save is not a JSON object.");

    const auto file = getColorThemeFile();
    if (file == juce::File())
        return juce::Result::fail ("There is no data folder to save the theme in.");

    ensureStateFolder();
    if (! file.getParentDirectory().isDirectory())
        return juce::Result::fail ("Could not create the folder " + file.getParentDirectory().getFullPathName());

    const juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return juce::Result::fail ("Could not write " + temporary.getFile().getFullPathName());

        out.writeText (juce::JSON::toString (content, true, 15), false, false, nullptr);
        out.flush();
        if (out.getStatus().failed())
            return out.getStatus();
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Could not replace " + file.getFullPathName());

    return juce::Result::ok();
}

juce::var seedsToVar (const ThemeSeeds& seeds)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("backgroundBase", colourToHexString (seeds.backgroundBase));
    object->setProperty ("panelTint", colourToHexString (seeds.panelTint));
    object->setProperty ("accentPrimary", colourToHexString (seeds.accentPrimary));
    object->setProperty ("accentSecondary", colourToHexString (seeds.accentSecondary));
    object->setProperty ("pastelAmount", (double) seeds.pastelAmount);
    object->setProperty ("sunlightBasePastel", (double) seeds.sunlightBasePastel);
    object->setProperty ("sunlightStackedPastel", (double) seeds.sunlightStackedPastel);
    object->setProperty ("sunlightPanelBacking", seeds.sunlightPanelBacking);
    return object;
}

bool seedsFromVar (const juce::var& value, ThemeSeeds& seeds)
{
    const auto* object = value.getDynamicObject();
    if (object == nullptr)
        return false;

    ThemeSeeds read;
    readColour (*object, "backgroundBase", read.backgroundBase);
    readColour (*object, "panelTint", read.panelTint);
    readColour (*object, "accentPrimary", read.accentPrimary);
    readColour (*object, "accentSecondary", read.accentSecondary);
    if (object->hasProperty ("pastelAmount"))
        read.pastelAmount = readNumber (object->getProperty ("pastelAmount"), 0.0f, 1.0f);
    if (object->hasProperty ("sunlightBasePastel"))
        read.sunlightBasePastel = readNumber (object->getProperty ("sunlightBasePastel"), -1.0f, 1.0f);
    if (object->hasProperty ("sunlightStackedPastel"))
        read.sunlightStackedPastel = readNumber (object->getProperty ("sunlightStackedPastel"), -1.0f, 1.0f);
    if (object->hasProperty ("sunlightPanelBacking"))
        read.sunlightPanelBacking = (bool) object->getProperty ("sunlightPanelBacking");

    seeds = read;
    return true;
}

void readUserThemeSlots (UserThemeSlots& slots)
{
    const auto file = getColorThemeFile();
    if (file == juce::File() || ! file.existsAsFile())
        return;

    const auto userSlots = readColorThemeFile().getProperty ("userSlots", {});
    const auto* entries = userSlots.getArray();
    if (entries == nullptr)
        return;

    const auto count = juce::jmin ((int) slots.size(), entries->size());
    for (int i = 0; i < count; ++i)
    {
        ThemeSeeds seeds;
        if (seedsFromVar (entries->getReference (i), seeds))
            slots[(size_t) i] = seeds;
        else
            slots[(size_t) i].reset();
    }
}

juce::Result saveColorThemeFile (const ThemeSeeds& current, const UserThemeSlots& slots, juce::File* setAside)
{
    juce::var content (new juce::DynamicObject());
    if (const auto file = getColorThemeFile(); file != juce::File() && file.existsAsFile())
    {
        // The file also holds the user slots and other products' keys: one that cannot be
        // read is kept aside rather than replaced by what this save knows.
        juce::var parsed;
        if (UntrustedText::parseJsonFile (file, parsed).wasOk() && parsed.getDynamicObject() != nullptr)
        {
            content = parsed;
        }
        else
        {
            juce::File copy;
            if (const auto moved = setDamagedFileAside (file, copy); moved.failed())
                return moved;
            if (setAside != nullptr)
                *setAside = copy;
        }
    }

    auto* object = content.getDynamicObject();

    juce::Array<juce::var> entries;
    for (const auto& slot : slots)
        entries.add (slot.has_value() ? seedsToVar (*slot) : juce::var());

    object->setProperty ("version", 2);
    object->setProperty ("current", seedsToVar (current));
    object->setProperty ("userSlots", entries);
    return writeColorThemeFile (content);
}
} // namespace Theme
