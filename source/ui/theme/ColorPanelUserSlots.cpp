/*
 * Handles the user's theme slots: reading them from the theme file, showing them on their buttons,
 * offering a menu for each, and writing them back. A click builds the menu and shows it
 * asynchronously; its result number later selects load, save or clear. Saving and clearing mark
 * the slot in slotChangedHere before saveThemeFile runs, because that method merges the slots with
 * those in the file and the marks decide which side wins.
 */
#include "ui/foundation/LocaleManager.h"
#include "ui/theme/ColorPanel.h"
#include "ui/theme/ThemeFile.h"

#include <optional>

namespace
{
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}

// The placeholder is passed with its braces, as in "{path}".
juce::String textWith (const char* key, const char* placeholder, const juce::String& value)
{
    juce::StringPairArray values;
    values.set (placeholder, value);
    return replacePlaceholders (text (key), values);
}

/** The theme file's slots when it holds a "userSlots" array (entries past its end empty). */
std::optional<Theme::UserThemeSlots> readSlotsOnDisk()
{
    // No value means the file says nothing about slots, which differs from a file whose slots are
    // all empty. Callers keep what they hold in the first case and empty their slots in the
    // second.
    const auto file = Theme::getColorThemeFile();
    if (file == juce::File() || ! file.existsAsFile())
        return std::nullopt;
    if (Theme::readColorThemeFile().getProperty ("userSlots", {}).getArray() == nullptr)
        return std::nullopt;

    Theme::UserThemeSlots slots;
    Theme::readUserThemeSlots (slots);
    return slots;
}
} // namespace

// Without slots on disk the ones in memory stay as they are. For an empty entry the old seeds
// remain in place, so occupied must be checked before seeds are used.
void ColorPanel::loadUserSlots()
{
    if (const auto onDisk = readSlotsOnDisk())
        for (int i = 0; i < numUserSlots; ++i)
        {
            const auto& slot = (*onDisk)[(size_t) i];
            userSlots[(size_t) i].occupied = slot.has_value();
            if (slot.has_value())
                userSlots[(size_t) i].seeds = *slot;
        }
}

void ColorPanel::refreshUserSlotButtons()
{
    for (int n = 0; n < numUserSlots; ++n)
    {
        // Slot 0 reads "U1" when empty and "U1*" when occupied. Comparing first avoids a repaint
        // when nothing changed.
        const auto wanted = "U" + juce::String (n + 1) + (userSlots[(size_t) n].occupied ? "*" : "");
        auto& button = *userSlotButtons[(size_t) n];
        if (button.getButtonText() != wanted)
        {
            button.setButtonText (wanted);
            button.repaint();
        }
    }
}

// The item numbers 1, 2 and 3 are the cases in handleUserSlotMenuResult, so both must change
// together. An empty slot offers nothing but saving.
juce::PopupMenu ColorPanel::getUserSlotMenu (int slotIndex) const
{
    const auto& slot = userSlots[(size_t) slotIndex];
    const auto name = text ("colorpanel_user_slot_prefix") + " " + juce::String (slotIndex + 1);

    juce::PopupMenu menu;
    if (slot.occupied)
        menu.addItem (1, text ("colorpanel_user_slot_load") + " " + name);
    menu.addItem (2, text ("colorpanel_user_slot_save_current_to") + " " + name
                         + (slot.occupied ? " " + text ("colorpanel_user_slot_overwrite_suffix") : juce::String()));
    if (slot.occupied)
    {
        menu.addSeparator();
        menu.addItem (3, text ("colorpanel_user_slot_clear") + " " + name);
    }
    return menu;
}

void ColorPanel::handleUserSlotClicked (int slotIndex)
{
    auto menu = getUserSlotMenu (slotIndex);
    menu.setLookAndFeel (userSlotMenuLookAndFeel.get());

    auto& button = *userSlotButtons[(size_t) slotIndex];
    // Raises the button without taking the keyboard focus.
    button.toFront (false);
    // The target is a strip 1 px high along the button's lower edge, so the menu is placed against
    // that edge and does not cover the button.
    const auto screen = button.getScreenBounds();
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea ({ screen.getX(), screen.getBottom(), screen.getWidth(), 1 })
                             .withParentComponent (getTopLevelComponent())
                             .withMinimumWidth (170)
                             .withMaximumNumColumns (1);

    // The panel may be deleted while the menu is open; the safe pointer then gives null and the
    // result is dropped.
    menu.showMenuAsync (options, [safe = juce::Component::SafePointer<ColorPanel> (this), slotIndex] (int result)
        {
            if (auto* panel = safe.getComponent())
                panel->handleUserSlotMenuResult (slotIndex, result); });
}

void ColorPanel::handleUserSlotMenuResult (int slotIndex, int result)
{
    if (slotIndex < 0 || slotIndex >= numUserSlots)
        return;

    auto& slot = userSlots[(size_t) slotIndex];
    switch (result)
    {
        case 1:
            // The slot may have been emptied while the menu was open, since a save takes over
            // unmarked slots from the file.
            if (! slot.occupied)
                return;
            workingSeeds = slot.seeds;
            syncControlsFromSeeds();
            commitSeeds (true);
            return;

        case 2:
            slot.seeds = workingSeeds;
            slot.occupied = true;
            // Must be set before saveThemeFile, or the merge there would put the file's older
            // content back into this slot.
            slotChangedHere[(size_t) slotIndex] = true;
            refreshUserSlotButtons();
            saveThemeFile();
            return;

        case 3:
            // The seeds stay in memory, but an unoccupied slot is left out of what is written. The
            // mark below keeps the merge from bringing it back from the file.
            slot.occupied = false;
            slotChangedHere[(size_t) slotIndex] = true;
            refreshUserSlotButtons();
            saveThemeFile();
            return;

        default:
            return;
    }
}

// Writes the working seeds and all slots. If this panel saved U2 while another editor saved U1, U1
// comes from the file and U2 from memory, so both survive.
void ColorPanel::saveThemeFile()
{
    // Slots this panel did not change take what the file holds now: another editor may have
    // saved them since this panel read the file.
    if (const auto onDisk = readSlotsOnDisk())
        for (int i = 0; i < numUserSlots; ++i)
            if (! slotChangedHere[(size_t) i])
            {
                const auto& slot = (*onDisk)[(size_t) i];
                userSlots[(size_t) i].occupied = slot.has_value();
                if (slot.has_value())
                    userSlots[(size_t) i].seeds = *slot;
            }

    // Entries start empty, so unoccupied slots are passed on as empty.
    Theme::UserThemeSlots slots;
    for (int i = 0; i < numUserSlots; ++i)
        if (userSlots[(size_t) i].occupied)
            slots[(size_t) i] = userSlots[(size_t) i].seeds;

    juce::File setAside;
    const auto result = Theme::saveColorThemeFile (workingSeeds, slots, &setAside);
    // After a failed save the marks stay, so these changes still win over the file at the next
    // attempt.
    if (result.wasOk())
        slotChangedHere.fill (false);
    // The merge may have filled or emptied slots that were not touched here, so the button texts
    // are checked again.
    refreshUserSlotButtons();

    // Nobody would see a dialog of a panel on its way out.
    if (destroying)
    {
        if (setAside != juce::File() || result.failed())
        {
            DBG ("Colour theme file: " << (result.failed() ? result.getErrorMessage() : "set aside as " + setAside.getFullPathName()));
        }
        return;
    }

    // A file that was set aside is reported even when the save itself succeeded, because the
    // user's old file now has another place.
    if (setAside != juce::File())
        showError ("colorpanel_theme_file_damaged_title",
            textWith ("colorpanel_theme_file_damaged_message", "{path}", setAside.getFullPathName()));
    else if (result.failed())
        showError ("colorpanel_theme_file_save_failed_title",
            textWith ("colorpanel_theme_file_save_failed_message", "{reason}", result.getErrorMessage()));
}
