/*
 * Draws the browser's five tables and supplies the name labels inside their cells. Each
 * PresetTableModel pairs the panel with one row vector and forwards the table's calls to the
 * panel, adding that vector as an argument. The panel compares the vector's address with its
 * members to learn which table is meant, so one set of methods serves them all. Plain text is
 * painted straight into the cell, while preset names are ScrollingNameLabel components that
 * refreshNameCellForTable creates or reuses.
 */
#include "ui/presets/PresetPanel.h"

#include "ui/theme/ThemeColours.h"

namespace
{
namespace Colours = Theme::Colours;

// Odd rows get fixedDeepPlum and even rows fixedDeepPlumV2, counted from row 0.
juce::Colour byParity (int row) { return row % 2 != 0 ? juce::Colour (Colours::fixedDeepPlum) : juce::Colour (Colours::fixedDeepPlumV2); }

// The text area starts at x and is less pixels narrower than the cell. With x 10, width 200 and
// less 20 it spans 10 to 190. The jmax keeps a very narrow column from giving a negative width,
// and the final true lets long text end in an ellipsis.
void drawText (juce::Graphics& g, const juce::String& text, juce::Colour colour, const juce::Font& font, int x, int width, int height, int less)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, x, 0, juce::jmax (0, width - less), height, juce::Justification::centredLeft, true);
}
} // namespace

// Both references must outlive the model. The vector is kept by reference because its address
// identifies the table and its content is rebuilt in place.
PresetPanel::PresetTableModel::PresetTableModel (PresetPanel& o, std::vector<TableRow>& r)
    : owner (o)
    , rows (r)
{
}

int PresetPanel::PresetTableModel::getNumRows() { return (int) rows.size(); }

void PresetPanel::PresetTableModel::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    owner.paintRowBackgroundForTable (g, row, width, height, selected, rows);
}

void PresetPanel::PresetTableModel::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    owner.paintCellForTable (g, row, columnId, width, height, selected, rows);
}

juce::Component* PresetPanel::PresetTableModel::refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing)
{
    if (auto* label = owner.refreshNameCellForTable (row, columnId, selected, existing, rows))
        return label;
    // JUCE hands over ownership of the existing component here: it must be returned or deleted. A
    // cell that turns from a preset into a heading would otherwise leak its label.
    delete existing;
    return nullptr;
}

void PresetPanel::PresetTableModel::cellClicked (int row, int columnId, const juce::MouseEvent& e)
{
    owner.cellClickedForTable (row, columnId, e, rows);
}

void PresetPanel::PresetTableModel::cellDoubleClicked (int row, int columnId, const juce::MouseEvent& e)
{
    owner.cellDoubleClickedForTable (row, columnId, e, rows);
}

void PresetPanel::paintRowBackgroundForTable (juce::Graphics& g, int row, int width, int height, bool selected, const std::vector<TableRow>& rows)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    const auto& r = rows[(size_t) row];
    auto colour = byParity (row);

    // The category and subcategory highlights follow the stored names instead of the list's own
    // selection, so they survive a rebuild of the rows. The preset table, and the preset and
    // heading rows of the pass tables, use the selected flag.
    if (&rows == &tableRows)
        colour = r.kind == TableRow::heading && r.name == selectedCategory ? juce::Colour (Colours::fixedLilac) : colour;
    else if (&rows == &table2Rows)
        colour = r.kind == TableRow::group && r.name == selectedSubcategory ? juce::Colour (Colours::fixedLilac) : colour;
    else if ((&rows == &table4Rows || &rows == &table5Rows) && r.kind == TableRow::group)
    {
        g.fillAll (Colours::fixedDeepPlum);
        g.setColour (Colours::fixedDeepLilac);
        g.fillRect (0, height - 1, width, 1); // the bottom pixel row, crisp at any scale
        return;
    }
    else if (selected)
        colour = Colours::fixedLilac;

    g.setColour (colour);
    g.fillRect (0, 0, width, height);
}

// The name column of preset rows is left unpainted on purpose: column 1 of the preset table and
// column 2 of the pass tables are covered by the labels from refreshNameCellForTable.
void PresetPanel::paintCellForTable (juce::Graphics& g, int row, int columnId, int width, int height, bool, const std::vector<TableRow>& rows)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    const auto& r = rows[(size_t) row];
    const auto& info = r.info;

    if (&rows == &tableRows)
    {
        if (r.kind == TableRow::heading && columnId == 1)
            drawText (g, r.name, r.name == selectedCategory ? juce::Colour (Colours::textPrimary) : juce::Colour (Colours::accentPrimary),
                juce::Font (16.0f, juce::Font::bold), 10, width, height, 15);
    }
    else if (&rows == &table2Rows)
    {
        if (r.kind == TableRow::group && columnId == 1)
        {
            const bool chosen = r.name == selectedSubcategory;
            drawText (g, categoryDisplayName (r.name), chosen ? juce::Colour (Colours::textPrimary) : juce::Colour (Colours::fixedLavender),
                juce::Font (14.0f, chosen ? juce::Font::bold : juce::Font::plain), 10, width, height, 15);
        }
    }
    else if (&rows == &table3Rows)
    {
        if (r.kind == TableRow::factoryDefaults)
        {
            if (columnId == 1)
                drawText (g, r.name, Colours::primaryOrange, juce::Font (13.0f, juce::Font::bold), 10, width, height, 20);
            else if (columnId == 2)
                drawText (g, "Reset", Colours::textMuted, juce::Font (10.0f, juce::Font::bold), 4, width, height, 8);
        }
        else if (r.kind == TableRow::preset && columnId == 2)
        {
            drawText (g, info.isFactory ? "Factory" : "User", info.isFactory ? juce::Colour (Colours::fixedLavender) : juce::Colour (Colours::fixedMint),
                juce::Font (12.0f, juce::Font::plain), 10, width, height, 20);
        }
    }
    else if (&rows == &table4Rows || &rows == &table5Rows)
    {
        // Column 2 of the pass tables belongs to the name labels; the leading spaces used below
        // indent groups and presets under their heading.
        if (columnId != 1)
            return;
        if (r.kind == TableRow::heading)
            drawText (g, r.name, Colours::accentPrimary, juce::Font (16.0f, juce::Font::bold), 10, width, height, 20);
        else if (r.kind == TableRow::group)
            drawText (g, "  " + categoryDisplayName (r.name), Colours::fixedLavender, juce::Font (13.0f, juce::Font::bold), 10, width, height, 20);
        else if (r.kind == TableRow::preset)
            drawText (g, "      " + categoryDisplayName (info.category), Colours::fixedPaleLavender, juce::Font (14.0f, juce::Font::plain), 10, width,
                height, 20);
    }
}

ScrollingNameLabel* PresetPanel::refreshNameCellForTable (int row, int columnId, bool, juce::Component* existing, const std::vector<TableRow>& rows)
{
    if (row < 0 || row >= (int) rows.size())
        return nullptr;
    const auto& r = rows[(size_t) row];
    const bool presetTableName = &rows == &table3Rows && columnId == 1;
    const bool passTableName = (&rows == &table4Rows || &rows == &table5Rows) && columnId == 2;
    // A null result tells the model to delete whatever component the cell held, which matters when
    // a recycled cell now shows another kind of row.
    if (r.kind != TableRow::preset || ! (presetTableName || passTableName))
        return nullptr;

    auto text = r.info.name;
    // Only user presets with a headphone profile get a longer label, and only when
    // noteDuplicateNames found the name twice in this same table. Two presets "Warm" with the
    // profiles "Desk" and "Travel" then read "Warm  ·  Desk" and "Warm  ·  Travel", followed by
    // the date text if there is one.
    if (! r.info.isFactory && r.info.headphoneProfile.isNotEmpty())
    {
        const auto found = duplicateNames.find (&rows);
        if (found != duplicateNames.end() && found->second.count (r.info.name) != 0)
        {
            text << juce::String::fromUTF8 ("  \xc2\xb7  ") << r.info.headphoneProfile;
            if (r.info.dateText.isNotEmpty())
                text << juce::String::fromUTF8 (" \xc2\xb7 ") << r.info.dateText;
        }
    }
    return ScrollingNameLabel::getOrCreateForCell (
        existing, text, nameCellFont, []
        { return juce::Colour (Theme::Colours::fixedPaleLavender); },
        juce::Justification::centredLeft);
}
