/*
 * Keeps the bar's preset category, the preset line and the loaded preset in step. Category ids and
 * their display names sit in two parallel lists that also hold the section headers, so an index
 * into them is checked for a header before it counts as a category. A choice from the menu or the
 * drop-down is written to the "selectedPresetCategory" property of the parameter state, and
 * changes to the preset properties come back through valueTreePropertyChanged, which updates the
 * drop-down and the text. Stepping and listing work on the selected category, narrowed by the
 * preset page's source filter.
 */
#include "ui/bars/TopBarPanel.h"

#include "presets/PresetCategories.h"
#include "presets/PresetFileNames.h"
#include "presets/PresetGroups.h"
#include "presets/PresetLoadFlow.h"
#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/widgets/PopupMenuItemPainter.h"
#include "ui/theme/ThemeColours.h"

namespace
{
// The markers share the id list with real categories, so the headers keep their place among them
// without a second structure.
const juce::String limiterMarker { "--LIMITER--" };
const juce::String graphsMarker { "--GRAPHS--" };

// The two leading dashes alone make an id a header, so a category id that began with "--" could be
// neither selected nor chosen from the menu.
bool isSectionMarker (const juce::String& id)
{
    return id.startsWith ("--");
}
} // namespace

//==============================================================================
void TopBarPanel::PresetCategoryMenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
    bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& itemText, const juce::String& shortcutKeyText,
    const juce::Drawable*, const juce::Colour*)
{
    PopupMenuItemPainter painter;
    painter.font = getPopupMenuFont();
    painter.textColour = Theme::Colours::textPrimary;
    painter.inactiveTextColour = juce::Colour (0x80FFFFFFu);
    // The cast picks the 0 to 255 overload of withAlpha; 0x8C is 140 of 255, an item fill of about
    // 55 percent.
    painter.itemFill = Theme::Colours::surfaceDeepIndigo.withAlpha ((juce::uint8) 0x8C);
    painter.highlightFill = Theme::Colours::accentPrimary;
    painter.drawItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, itemText, shortcutKeyText);
}

void TopBarPanel::PresetCategoryMenuLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
    const juce::String& sectionName)
{
    g.setFont (getPopupMenuFont().boldened());
    g.setColour (Theme::Colours::textMuted);
    // Insets of 10 pixels left and right and 2 above and below; jmax keeps the size from going
    // negative when the area is smaller than the insets.
    g.drawFittedText (sectionName, area.getX() + 10, area.getY() + 2, juce::jmax (0, area.getWidth() - 20),
        juce::jmax (0, area.getHeight() - 4), juce::Justification::centredLeft, 1);
}

//==============================================================================
juce::String TopBarPanel::readStateText (const char* property) const
{
    return parameters.state.getProperty (property).toString();
}

// The two headers and FULL_STATE have fixed names in every language; the names of the other ids
// are looked up by the current language, which is why a language switch needs the list rebuilt.
juce::String TopBarPanel::getPresetCategoryDisplayName (const juce::String& categoryId) const
{
    if (categoryId == limiterMarker)
        return "-- LIMITER --";
    if (categoryId == graphsMarker)
        return "-- GRAPHS --";
    if (categoryId == "FULL_STATE")
        return "Limiter Full State";

    return PresetCategories::displayName (categoryId, getCurrentLanguageIndex (parameters));
}

void TopBarPanel::rebuildPresetCategoryList()
{
    if (presetCategoryDropDown == nullptr)
        return;

    // A rebuilt list (a language switch) keeps the category the user is looking at; the first
    // one starts at the current preset's category, else the one chosen last time.
    auto current = categoryIds.isEmpty() ? readStateText ("currentPresetCategory") : getSelectedPresetCategory();
    if (current.isEmpty())
        current = readStateText ("selectedPresetCategory");
    // Reached on a first build with neither property set: the id list is still empty, so this
    // gives the default category.
    if (current.isEmpty())
        current = getSelectedPresetCategory();

    juce::StringArray ids { limiterMarker }, names { getPresetCategoryDisplayName (limiterMarker) };
    for (const auto& id : PresetGroups::listPresetGroupIds())
    {
        ids.add (id);
        names.add (getPresetCategoryDisplayName (id));
    }
    for (const auto& id : { graphsMarker, juce::String ("GRAPHS_FULL"), juce::String ("GRAPHS_SPLIT") })
    {
        ids.add (id);
        names.add (getPresetCategoryDisplayName (id));
    }

    // The old ids had to stay until the current category was read above, since the drop-down's
    // index only has meaning with them. The new ones must be in place before selectPresetCategory,
    // which searches them.
    categoryIds = ids;
    categoryDisplayNames = names;
    presetCategoryDropDown->setItems (categoryDisplayNames);
    selectPresetCategory (current);
}

juce::String TopBarPanel::getSelectedPresetCategory() const
{
    const auto index = presetCategoryDropDown != nullptr ? presetCategoryDropDown->getSelectedIndex() : -1;
    // A category this version does not list (a state from another version) leaves the drop-down on
    // its first entry, a section header: the default stands for it.
    if (juce::isPositiveAndBelow (index, categoryIds.size()) && ! isSectionMarker (categoryIds[index]))
        return categoryIds[index];
    return getDefaultPresetCategory();
}

void TopBarPanel::selectPresetCategory (const juce::String& categoryId)
{
    // Leaves the state property alone; callers that mean a user's choice write it themselves.
    const auto index = categoryIds.indexOf (categoryId);
    if (index < 0 || isSectionMarker (categoryId) || presetCategoryDropDown == nullptr)
        return;

    presetCategoryDropDown->setSelectedIndex (index);
    presetCategoryDropDown->applyComboThemeColours();
    presetCategoryDropDown->scheduleAsyncComboThemeSync();
}

// Without a preset page nothing is filtered, so presets of all sources are listed and stepped
// through.
int TopBarPanel::getSourceFilter() const
{
    if (auto* page = presetPage.getComponent())
        return page->sourceFilter;
    return PresetCategoryLister::allSources;
}

void TopBarPanel::refreshPresetDisplay()
{
    if (presetControl == nullptr)
        return;

    const auto selected = getSelectedPresetCategory();
    auto line = getPresetCategoryDisplayName (selected) + ":";

    // The name is added only if the loaded preset belongs to the selected category and that
    // category lists at least one preset under the source filter. A preset "Loud" in FULL_STATE
    // gives "Limiter Full State: Loud"; with another category selected, the line ends at that
    // category's colon.
    if (readStateText ("currentPresetCategory") == selected && ! presetLister.list (selected, getSourceFilter()).empty())
        if (const auto name = readStateText ("currentPresetName"); name.isNotEmpty())
            line << " " << name;

    presetControl->setButtonText (line);
    presetControl->setTextDimmed ((bool) parameters.state.getProperty ("currentPresetDirty", false));
}

//==============================================================================
juce::PopupMenu TopBarPanel::buildPresetCategoryMenu()
{
    // Filled again on each build and kept in the bar, because the menu answers later, after this
    // method has returned.
    auto& resultIds = menuResultIds;
    juce::PopupMenu menu;
    menu.setLookAndFeel (menuLookAndFeel.get());
    resultIds.clear();

    const auto selected = getSelectedPresetCategory();
    for (int c = 0; c < categoryIds.size(); ++c)
    {
        const auto& id = categoryIds[c];
        const auto itemText = c < categoryDisplayNames.size() ? categoryDisplayNames[c] : getPresetCategoryDisplayName (id);

        if (isSectionMarker (id))
        {
            menu.addSectionHeader (itemText);
            continue;
        }

        // Headers take no item id, so item ids and list indices drift apart. With two group
        // categories the list is header, group, group, header, GRAPHS_FULL, GRAPHS_SPLIT:
        // GRAPHS_FULL has index 4 but item id 3, and is found again as menuResultIds[2].
        resultIds.add (id);
        menu.addItem (resultIds.size(), itemText, true, id == selected);
    }

    return menu;
}

void TopBarPanel::showPresetCategoryPopupMenu()
{
    // Cleared in presetCategoryMenuItemChosen, which the callback also reaches when the menu is
    // dismissed without a choice.
    presetCategoryMenuShowing = true;
    auto menu = buildPresetCategoryMenu();

    // The target is a strip one pixel high along the control's lower edge and as wide as the
    // control, so the menu is placed against that edge and not against the whole control.
    const auto screen = presetControl->getScreenBounds();
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea ({ screen.getX(), screen.getBottom(), screen.getWidth(), 1 })
                             .withParentComponent (getTopLevelComponent())
                             .withMinimumWidth (180)
                             .withMaximumNumColumns (1);

    // The bar can be deleted while the menu is open; the safe pointer is then null and the result
    // is dropped.
    menu.showMenuAsync (options, [safe = SafeBar (this)] (int result)
        {
            if (auto* bar = safe.getComponent())
                bar->presetCategoryMenuItemChosen (result); });
}

void TopBarPanel::presetCategoryMenuItemChosen (int result)
{
    presetCategoryMenuShowing = false;
    // A dismissed menu answers 0, which the range helper accepts as positive, hence the separate
    // test. Item ids start at 1, so result 1 reads entry 0.
    if (! juce::isPositiveAndNotGreaterThan (result, menuResultIds.size()) || result == 0)
        return;

    const auto chosen = menuResultIds[result - 1];
    // Selected here as well: an unchanged property tells no listener, yet the drop-down may
    // show the current preset's category since.
    selectPresetCategory (chosen);
    // No undo manager is passed, so choosing a category makes no undo step in the tree.
    parameters.state.setProperty ("selectedPresetCategory", chosen, nullptr);
    refreshPresetDisplay();
}

void TopBarPanel::dropDownSelectionChanged (RoundedDropDownContainer* source, int selectedIndex)
{
    if (source != presetCategoryDropDown.get() || ! juce::isPositiveAndBelow (selectedIndex, categoryIds.size()))
        return;

    const auto id = categoryIds[selectedIndex];
    if (isSectionMarker (id))
    {
        // A header cannot be a selection: the drop-down goes back to the last chosen category, or
        // to the default if none was stored, and the property keeps its value.
        const auto chosen = readStateText ("selectedPresetCategory");
        selectPresetCategory (chosen.isNotEmpty() ? chosen : getDefaultPresetCategory());
        return;
    }

    parameters.state.setProperty ("selectedPresetCategory", id, nullptr);
    refreshPresetDisplay();
}

void TopBarPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // Only the property's name travels to the message thread. The value is read from the state
        // when the posted call runs, so it may be newer than the change that caused it.
        postedToMessageThread ([property] (TopBarPanel& bar)
            { bar.valueTreePropertyChanged (bar.parameters.state, property); });
        return;
    }

    // A ValueTree listener also hears changes in child trees; only properties of the state's root
    // matter here.
    if (tree != parameters.state)
        return;

    if (property == juce::Identifier ("currentPresetName") || property == juce::Identifier ("currentPresetDirty"))
    {
        refreshPresetDisplay();
    }
    else if (property == juce::Identifier ("currentPresetCategory") || property == juce::Identifier ("selectedPresetCategory"))
    {
        // Whichever of the two properties changed last decides the drop-down, so loading a preset
        // from another category moves the selection there. An empty or unlisted id leaves the
        // selection as it was.
        selectPresetCategory (tree.getProperty (property).toString());
        refreshPresetDisplay();
    }
}

//==============================================================================
juce::String TopBarPanel::stripPresetIdSuffix (const juce::String& name)
{
    return PresetFileNames::stripPresetIdSuffix (name);
}

std::vector<PresetListEntry> TopBarPanel::listPresetsInCategory (const juce::String& categoryId)
{
    return presetLister.list (categoryId, getSourceFilter());
}

bool TopBarPanel::loadPresetFile (const juce::String& path, const juce::String& categoryId)
{
    // juce::File expects an absolute path, so a relative or empty one is refused before a File is
    // made from it.
    if (! juce::File::isAbsolutePath (path))
        return false;

    PresetInfo preset;
    preset.file = juce::File (path);
    preset.name = stripPresetIdSuffix (PresetFileNames::baseNameOf (preset.file));
    preset.folderCategory = categoryId;
    preset.category = categoryId;
    // The limiter types and pages follow a group preset, as a load from the browser does.
    return PresetLoadFlow::loadPresetAndShowIt (processor, preset).success;
}

// Walks the category's list from the current preset in the given direction, wrapping at both ends,
// until an entry loads. If none does, it ends after one round and leaves the display as it was.
void TopBarPanel::stepPreset (int direction)
{
    const auto category = getSelectedPresetCategory();
    const auto presets = listPresetsInCategory (category);
    const auto n = (int) presets.size();
    if (n == 0)
        return;

    const auto currentPath = readStateText ("currentPresetFilePath");
    const auto currentName = readStateText ("currentPresetName");
    auto index = -1;
    // The path identifies the preset exactly, so it is tried first. The name is the fallback, for
    // instance when no path is stored, and takes the first entry of that name.
    if (currentPath.isNotEmpty())
        for (int i = 0; i < n && index < 0; ++i)
            if (presets[(size_t) i].path == currentPath)
                index = i;
    for (int i = 0; i < n && index < 0; ++i)
        if (presets[(size_t) i].name == currentName)
            index = i;

    auto p = juce::jmax (index, 0);
    for (int tries = 0; tries < n; ++tries)
    {
        // Adding n keeps the sum from going below zero on a step back: with n = 5 and p = 0,
        // direction -1 gives (0 + 5 - 1) % 5 = 4, the last entry; from p = 4, direction +1 gives
        // 10 % 5 = 0.
        p = (p + n + direction) % n;
        const auto& entry = presets[(size_t) p];
        // A full round comes back to the preset already loaded, which is passed over, unless it is
        // the only one: then the step loads it again.
        if (entry.path == currentPath && n != 1)
            continue;

        if (loadPresetFile (entry.path, category))
        {
            refreshPresetDisplay();
            return;
        }
    }
}

// Uses the first route available: the editor's callback, then the library panel, then the preset
// page by itself.
void TopBarPanel::togglePresetBrowser()
{
    if (onPresetButtonClicked)
    {
        onPresetButtonClicked();
        return;
    }

    if (auto* library = libraryPanel.getComponent())
    {
        // Closes the library only when it already shows the presets; when it is open on another
        // page, it switches to them instead.
        if (library->isOpen() && library->getCurrentPageId() == "presets")
        {
            library->hide();
        }
        else
        {
            library->showPageById ("presets");
            library->show();
        }
        return;
    }

    if (auto* page = presetPage.getComponent())
    {
        if (page->isShown())
            page->hideAnimated();
        else
            page->showAnimated();
    }
}
