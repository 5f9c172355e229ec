/*
 * Builds the category filter menu, shows it and applies the user's choice to filterCategories.
 * Menu ids and category codes are linked by position: id 1 stands for the first code of
 * filterMenuCategories, id 2 for the second, and so on. The menu is asynchronous, so the list of
 * codes travels with the callback and the result is read against it.
 */
#include "ui/presets/PresetPanel.h"

#include "presets/PresetGroups.h"
#include "ui/presets/FilterMenuLookAndFeel.h"

// The order is part of the menu's contract: group ids come first, then the three fixed codes in
// the order in which buildCategoryFilterMenu numbers them.
juce::StringArray PresetPanel::filterMenuCategories()
{
    auto codes = PresetGroups::listPresetGroupIds();
    codes.addArray ({ "GRAPHS_FULL", "GRAPHS_SPLIT", "COLOR" });
    return codes;
}

juce::PopupMenu PresetPanel::buildCategoryFilterMenu() const
{
    const auto& locale = LocaleManager::getInstance();
    const auto codes = filterMenuCategories();
    const int n = PresetGroups::listPresetGroupIds().size();
    // The lookup is case sensitive, so codes are put in upper case here just as applyFilterChoice
    // stores them.
    auto ticked = [this] (const juce::String& code)
    { return filterCategories.contains (code.toUpperCase()); };

    juce::PopupMenu menu;
    menu.setLookAndFeel (&FilterMenuLookAndFeel::getShared());
    menu.addItem (selectAllId, locale.getText ("presetpanel_filter_select_all"));
    menu.addItem (clearAllId, locale.getText ("presetpanel_filter_clear_all"));
    menu.addSeparator();
    // Section titles are disabled items, so they cannot be chosen.
    menu.addItem (limiterTitleId, locale.getText ("presetpanel_filter_group_limiter"), false, false);
    for (int i = 0; i < n; ++i)
        menu.addItem (i + 1, categoryDisplayName (codes[i]), true, ticked (codes[i]));
    menu.addSeparator();
    menu.addItem (graphsTitleId, locale.getText ("presetpanel_filter_group_graphs"), false, false);
    // With n = 4 groups the ids 1 to 4 are taken, so these become 5, 6 and 7 and map back to
    // codes[4], codes[5] and codes[6].
    menu.addItem (n + 1, locale.getText ("presetcategory_graphs_full"), true, ticked ("GRAPHS_FULL"));
    menu.addItem (n + 2, locale.getText ("presetcategory_graphs_split"), true, ticked ("GRAPHS_SPLIT"));
    menu.addItem (colourTitleId, locale.getText ("presetpanel_filter_group_color"), false, false);
    menu.addItem (n + 3, locale.getText ("presetcategory_color"), true, ticked ("COLOR"));
    return menu;
}

void PresetPanel::showCategoryFilterMenu()
{
    filterButton->setSelected (false);
    auto* top = getTopLevelComponent();
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea (juce::Rectangle<int> (juce::Desktop::getMousePosition(), juce::Desktop::getMousePosition()))
                             .withParentComponent (top != nullptr ? top : this);
    buildCategoryFilterMenu().showMenuAsync (options, [weak = juce::Component::SafePointer<PresetPanel> (this), codes = filterMenuCategories()] (int result)
        {
            if (auto* panel = weak.getComponent())
                panel->applyFilterChoice (result, codes); });
}

void PresetPanel::applyFilterChoice (int result, const juce::StringArray& codes)
{
    // JUCE reports 0 when the menu is dismissed without a choice.
    if (result == 0)
        return;
    if (result == selectAllId)
    {
        filterCategories.clear();
        for (const auto& code : codes)
            filterCategories.add (code.toUpperCase());
    }
    else if (result == clearAllId)
    {
        // An empty set means no filtering, so clearing shows every category instead of none.
        filterCategories.clear();
    }
    else if (result >= 1 && result <= codes.size())
    {
        // A plain item toggles its code: result 2 adds codes[1], and choosing it again removes it.
        const auto code = codes[result - 1].toUpperCase();
        if (filterCategories.contains (code))
            filterCategories.removeString (code);
        else
            filterCategories.add (code);
    }
    // The pass tables follow the set too; the preset table is rebuilt through the search.
    rebuildPass1Rows();
    rebuildPass2Rows();
    setSearchText (searchText);
}
