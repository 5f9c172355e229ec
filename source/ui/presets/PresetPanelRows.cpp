/*
 * Keeps the preset list and fills the rows of the five tables from it. A refresh rescans the
 * presets into allPresets, adds placeholders for empty categories and then rebuilds each table.
 * Category leads to subcategory and subcategory to presets, so a click rebuilds the tables that
 * depend on it. The chosen preset is remembered by a key as well as an index, since the index
 * changes whenever rows are filtered or rescanned. Refreshes and search rebuilds are posted and
 * merged by pending flags, so they run later on the message thread.
 */
#include "ui/presets/PresetPanel.h"

#include "presets/PresetCategories.h"
#include "presets/PresetGroups.h"
#include "ui/foundation/LanguageSelection.h"

#include <set>

namespace
{
// Contains no "|", while the key of a preset row does, so the two can never be equal.
const juce::String factoryDefaultsKey { "<factory defaults>" };

// Headings and groups get an empty key, which resolveSelectedPresetRow reads as no selection.
juce::String keyOf (const PresetPanel::TableRow& row)
{
    if (row.kind == PresetPanel::TableRow::factoryDefaults)
        return factoryDefaultsKey;
    return row.kind == PresetPanel::TableRow::preset ? row.info.file.getFullPathName() + "|" + row.info.uuid : juce::String();
}

// Recognised by the leading bracket that addPlaceholderPresets puts in the name, so both must
// change together.
bool isPlaceholder (const PresetInfo& info) { return info.name.startsWith ("["); }
} // namespace

void PresetPanel::scheduleRefresh()
{
    // A burst of notifications (a migration telling every run, several flows) needs one
    // rescan, not one per call.
    if (refreshPending)
        return;
    refreshPending = true;
    juce::MessageManager::callAsync ([weak = juce::Component::SafePointer<PresetPanel> (this)]
        {
            auto* panel = weak.getComponent();
            if (panel == nullptr)
                return;
            // Cleared before the early return below; a flag left set would block every later
            // refresh.
            panel->refreshPending = false;
            if (panel->shuttingDown || panel->getParentComponent() == nullptr)
                return;
            ++panel->refreshCount;
            // The scan must come first, because the preset and pass rows are copied from
            // allPresets.
            panel->reloadPresets();
            panel->rebuildCategoryRows();
            panel->rebuildSubcategoryRows();
            panel->rebuildPresetRows();
            panel->rebuildPass1Rows();
            panel->rebuildPass2Rows(); });
}

void PresetPanel::reloadPresets()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // Migrations first, so this scan reads what they changed. Their own change messages are
        // taken here, while a refresh counts as pending: a migration that tells on every run
        // then costs no further rescan, instead of one after another.
        const bool wasPending = std::exchange (refreshPending, true);
        processor.getMigrations().runAutomaticMigrations();
        processor.presetBroadcaster.dispatchPendingMessages();
        // Restored, not simply cleared: if a refresh was already posted when this was called, its
        // message is still in the queue and will clear the flag itself.
        refreshPending = wasPending;
    }
    allPresets = scanner.reloadPresets();
    addPlaceholderPresets();
}

void PresetPanel::addPlaceholderPresets()
{
    juce::StringArray codes { "GRAPHS_FULL", "GRAPHS_SPLIT", "COLOR" };
    codes.addArray (PresetGroups::listPresetGroupIds());

    // Presence is judged by category, before any filter applies, so a category hidden by the
    // filter does not gain a placeholder.
    std::set<juce::String> present;
    for (const auto& p : allPresets)
        if (! isPlaceholder (p))
            present.insert (p.category);

    const auto& locale = LocaleManager::getInstance();
    const auto none = locale.getText ("presetpanel_no_presets_available");
    const auto noneFor = locale.getText ("presetpanel_no_presets_available_for");
    for (const auto& code : codes)
    {
        if (present.count (code) != 0)
            continue;
        PresetInfo placeholder;
        // For COLOR this gives "[COLOR - ...]" with the translated text. The file stays empty,
        // which is how a double click knows there is nothing to load.
        placeholder.name = "[" + code + " - " + none + "]";
        placeholder.description = noneFor + " " + code;
        placeholder.category = code;
        placeholder.folderCategory = code;
        placeholder.isFactory = false;
        allPresets.push_back (std::move (placeholder));
    }
}

void PresetPanel::tableContentChanged (StylizedTableContainer& table)
{
    if (auto* list = table.getTable())
    {
        // updateContent makes the list read the new row count; the repaint covers rows whose
        // content changed while their number stayed the same.
        list->updateContent();
        list->repaint();
    }
}

void PresetPanel::rebuildCategoryRows()
{
    tableRows.clear();
    for (const char* name : { "LIMITER", "GRAPHS", "COLOR" })
        tableRows.push_back ({ TableRow::heading, name, {} });
    tableContentChanged (*categoryTable);
}

void PresetPanel::rebuildSubcategoryRows()
{
    table2Rows.clear();
    // Codes stay empty for a category not named below, which leaves the subcategory table without
    // rows.
    juce::StringArray codes;
    if (selectedCategory == "LIMITER")
        codes = PresetGroups::listPresetGroupIds();
    else if (selectedCategory == "GRAPHS")
        codes = { "GRAPHS_FULL", "GRAPHS_SPLIT" };
    else if (selectedCategory == "COLOR")
        codes = { "COLOR" };
    else if (selectedCategory == "META")
        codes = { "META_PRESET" };
    else if (selectedCategory == "FULL")
        codes = { "QUARN_FULL_PRESET" };
    else if (selectedCategory == "MACRO")
        codes = { "MACRO_PRESET" };
    else if (selectedCategory == "CROSSFEED" || selectedCategory == "POSTDSPEQ")
        codes = { selectedCategory };

    for (const auto& code : codes)
        table2Rows.push_back ({ TableRow::group, code, {} });
    tableContentChanged (*subcategoryTable);
    resized();
}

bool PresetPanel::passesCategoryFilter (const PresetInfo& info) const
{
    // An empty filter lets everything pass. Otherwise one match is enough, on either the folder's
    // category or the preset's own.
    return filterCategories.isEmpty() || filterCategories.contains (info.folderCategory) || filterCategories.contains (info.category);
}

void PresetPanel::rebuildPresetRows()
{
    table3Rows.clear();
    if (selectedSubcategory.isNotEmpty())
    {
        const auto key = searchText.trim().toUpperCase();
        // The factory defaults row is put in before the search and filters apply, so it is row 0
        // whenever a subcategory is chosen and the first preset is row 1.
        table3Rows.push_back ({ TableRow::factoryDefaults, LocaleManager::getInstance().getText ("presetpanel_factory_reset_title"), {} });
        for (const auto& p : allPresets)
        {
            if (p.folderCategory != selectedSubcategory || isPlaceholder (p) || ! passesCategoryFilter (p))
                continue;
            if ((sourceFilter == 1 && ! p.isFactory) || (sourceFilter == 2 && p.isFactory))
                continue;
            if (key.isNotEmpty() && ! p.name.toUpperCase().contains (key))
                continue;
            table3Rows.push_back ({ TableRow::preset, {}, p });
        }
    }
    // The order matters: name cells read the duplicate set when the list updates, and the list
    // must know the new row count before a row can be selected.
    noteDuplicateNames (table3Rows);
    tableContentChanged (*presetTable);
    resolveSelectedPresetRow();
}

void PresetPanel::resolveSelectedPresetRow()
{
    // Finds the remembered preset among the new rows. If a search or filter has hidden it, the
    // index stays at -1 but the key is kept, so the preset is selected again when its row returns.
    selectedPresetRow = -1;
    if (selectedPresetKey.isEmpty())
        return;
    for (size_t i = 0; i < table3Rows.size(); ++i)
        if (keyOf (table3Rows[i]) == selectedPresetKey)
            selectedPresetRow = (int) i;

    if (auto* list = presetTable != nullptr ? presetTable->getTable() : nullptr)
    {
        // The first true stops the list from scrolling to the row, so a refresh does not move the
        // user's view.
        if (selectedPresetRow >= 0)
            list->selectRow (selectedPresetRow, true, true);
        else
            list->deselectAllRows();
    }
}

namespace
{
// The heading is added whatever the filter says; a group is left out together with its presets.
// With the filter { "SIMPLE_L1" } the pass 1 table holds the heading, that group and its presets,
// and the pass 2 table just its heading. Placeholders are listed here, unlike in the preset table.
void fillPassRows (std::vector<PresetPanel::TableRow>& rows, const char* title, std::initializer_list<const char*> codes,
    const std::vector<PresetInfo>& all, const juce::StringArray& filter)
{
    rows.clear();
    rows.push_back ({ PresetPanel::TableRow::heading, title, {} });
    for (const char* code : codes)
    {
        if (! filter.isEmpty() && ! filter.contains (code))
            continue;
        rows.push_back ({ PresetPanel::TableRow::group, code, {} });
        for (const auto& p : all)
            if (p.category == code)
                rows.push_back ({ PresetPanel::TableRow::preset, {}, p });
    }
}
} // namespace

void PresetPanel::rebuildPass1Rows()
{
    fillPassRows (table4Rows, "LIMITER PASS 1", { "YSRA_PASS1_L1", "SIMPLE_L1", "STANDARD_L1", "ENHANCED_L1", "MULTIBAND_COLUMN" }, allPresets,
        filterCategories);
    noteDuplicateNames (table4Rows);
    tableContentChanged (*pass1Table);
}

void PresetPanel::rebuildPass2Rows()
{
    fillPassRows (table5Rows, "LIMITER PASS 2", { "YSRA_PASS1_L2", "SIMPLE_L2", "STANDARD_L2", "ENHANCED_L2" }, allPresets, filterCategories);
    noteDuplicateNames (table5Rows);
    tableContentChanged (*pass2Table);
    // rebuildPass1Rows does not renew the layout, so callers run it first and this call follows
    // both changes.
    resized();
}

// Counts names within one table and stores those found more than once under the vector's address:
// A, B, A gives { A }. It must run after each rebuild, or labels would follow the previous rows.
void PresetPanel::noteDuplicateNames (const std::vector<TableRow>& rows)
{
    std::map<juce::String, int> counts;
    for (const auto& r : rows)
        if (r.kind == TableRow::preset)
            ++counts[r.info.name];
    auto& names = duplicateNames[&rows];
    names.clear();
    for (const auto& [name, count] : counts)
        if (count > 1)
            names.insert (name);
}

void PresetPanel::rebuildCategoryTables()
{
    rebuildCategoryRows();
    if (selectedCategory.isNotEmpty())
    {
        rebuildSubcategoryRows();
        rebuildPresetRows();
    }
}

void PresetPanel::setSearchText (const juce::String& text)
{
    // The text is stored at once but the rebuild is posted, so several changes in a row cost one
    // rebuild that uses the latest text. Filter changes call this with the unchanged text just to
    // get that rebuild.
    searchText = text;
    if (searchRebuildPending)
        return;
    searchRebuildPending = true;
    juce::MessageManager::callAsync ([weak = juce::Component::SafePointer<PresetPanel> (this)]
        {
            auto* panel = weak.getComponent();
            if (panel == nullptr)
                return;
            panel->searchRebuildPending = false;
            if (! panel->shuttingDown && panel->getParentComponent() != nullptr)
                panel->rebuildPresetRows(); });
}

void PresetPanel::setSourceFilter (int value)
{
    // Values outside 0 to 2 are clamped, so 5 becomes 2 and shows user presets.
    sourceFilter = juce::jlimit (0, 2, value);
    allButton->setSelected (sourceFilter == 0);
    factoryButton->setSelected (sourceFilter == 1);
    userButton->setSelected (sourceFilter == 2);
    setSearchText (searchText);
}

void PresetPanel::setFilterCategories (const juce::StringArray& codes)
{
    // Codes are expected in upper case, because the filter checks compare them exactly. Unlike a
    // menu choice, this rebuilds the preset rows immediately.
    filterCategories = codes;
    rebuildPresetRows();
    rebuildPass1Rows();
    rebuildPass2Rows();
}

juce::String PresetPanel::categoryDisplayName (const juce::String& code) const
{
    return PresetCategories::displayName (code, getCurrentLanguageIndex (parameters));
}

// Kept here beside the keys of rows, which it shares.
void PresetPanel::cellClickedForTable (int row, int, const juce::MouseEvent&, const std::vector<TableRow>& rows)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    // The reference stays valid because a click rebuilds only tables further along the chain, not
    // the vector it came from.
    const auto& r = rows[(size_t) row];

    if (&rows == &tableRows && r.kind == TableRow::heading)
    {
        selectedCategory = r.name;
        // The old subcategory belongs to the previous category. If the preferred one is not listed
        // below, it stays empty and the preset table is emptied.
        selectedSubcategory = {};
        rebuildSubcategoryRows();
        const auto wanted = PresetCategories::subcategoryForPanelCategory (selectedCategory);
        for (size_t i = 0; i < table2Rows.size(); ++i)
        {
            if (wanted.isNotEmpty() && table2Rows[i].name == wanted)
            {
                selectedSubcategory = wanted;
                rebuildPresetRows();
                subcategoryTable->getTable()->selectRow ((int) i);
                // The category highlight is painted from selectedCategory, so the table must be
                // redrawn although its rows are the same.
                categoryTable->getTable()->repaint();
                return;
            }
        }
        rebuildPresetRows();
        categoryTable->getTable()->repaint();
        return;
    }
    if (&rows == &table2Rows && r.kind == TableRow::group)
    {
        selectedSubcategory = r.name;
        rebuildPresetRows();
        subcategoryTable->getTable()->repaint();
        return;
    }
    if (&rows == &table3Rows)
    {
        selectedPresetRow = row;
        // The index serves the buttons right away; the key finds the same preset again after a
        // rebuild.
        selectedPresetKey = keyOf (r);
        if (r.kind == TableRow::preset && r.info.folderCategory.isNotEmpty())
            parameters.state.setProperty ("selectedPresetCategory", r.info.folderCategory.toUpperCase(), nullptr);
    }
}
