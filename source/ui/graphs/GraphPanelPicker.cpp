// GraphPanel: the macro layout picker.
#include "ui/graphs/GraphPanel.h"

#include "ui/graphs/layout/GraphTileSpec.h"

juce::String GraphPanel::macroDisplayName (MacroLayoutId macro)
{
    auto& locale = LocaleManager::getInstance();
    switch (macro)
    {
        case MacroLayoutId::heroColumnBands:
            return locale.getText ("graphpanel_macro_column_rows");
        case MacroLayoutId::heroOverBandsFullColumn:
            return locale.getText ("graphpanel_macro_full_column");
        case MacroLayoutId::stack:
            return "stack";
    }
    return {};
}

// With fewer than two macros to choose from, macroPicker stays null, which is why the other picker
// methods check for it.
void GraphPanel::setupMacroPicker()
{
    if (macroLayoutsForMode (mode).size() < 2)
        return;
    macroPicker = std::make_unique<RoundedDropDownContainer>();
    macroPicker->setName ("GraphMacroPicker");
    macroPicker->setPillStyle();
    macroPicker->setTextScale (10.5f);
    addAndMakeVisible (*macroPicker);
    refreshMacroPickerItems();
    // Added after the items are filled in, so that first filling cannot reach
    // dropDownSelectionChanged.
    macroPicker->addListener (this);
}

// Item 0 is the automatic choice and item i + 1 is macro i of the mode's list.
// syncMacroPickerSelection and dropDownSelectionChanged count on the same shift by one.
void GraphPanel::refreshMacroPickerItems()
{
    if (macroPicker == nullptr)
        return;
    auto& locale = LocaleManager::getInstance();
    auto autoText = locale.getText ("graphpanel_auto");
    if (autoMacroKnown)
        autoText << " (" << macroDisplayName (lastAutoMacro) << ")";
    juce::StringArray items { autoText };
    for (auto macro : macroLayoutsForMode (mode))
        items.add (macroDisplayName (macro));
    macroPicker->setItems (items);
    macroPicker->setTooltip (locale.getText ("graphpanel_macro_tooltip"));
    macroPicker->setSelectedIndex (-1); // setItems selected the first: sync picks again
    syncMacroPickerSelection();
}

void GraphPanel::syncMacroPickerSelection()
{
    if (macroPicker == nullptr)
        return;
    // Stays at the automatic item when nothing is pinned, or when the pinned macro is not in this
    // mode's list.
    int wanted = 0;
    if (layout.pinned)
    {
        const auto& allowed = macroLayoutsForMode (mode);
        for (size_t i = 0; i < allowed.size(); ++i)
            if (allowed[i] == layout.macro)
                wanted = (int) i + 1;
    }
    if (macroPicker->getSelectedIndex() != wanted)
    {
        macroPicker->setSelectedIndex (wanted);
        macroPicker->applyComboThemeColours();
    }
}

// An index outside the macro items, -1 included, goes back to automatic. layout.macro then keeps
// its old value and just the pin is cleared.
void GraphPanel::dropDownSelectionChanged (RoundedDropDownContainer*, int index)
{
    const auto& allowed = macroLayoutsForMode (mode);
    if (index >= 1 && index <= (int) allowed.size())
    {
        layout.macro = allowed[(size_t) index - 1];
        layout.pinned = true;
    }
    else
        layout.pinned = false;
    resized();
    repaint();
    storeLayout();
}

void GraphPanel::placeMacroPicker (juce::Rectangle<int> area)
{
    if (macroPicker == nullptr)
        return;
    // Room for the 168 by 24 picker with 10 px on every side, so at least 188 by 44.
    const bool shown = ! tiles.empty() && area.getWidth() > 187 && area.getHeight() > 43;
    macroPicker->setVisible (shown);
    if (! shown)
        return;
    // The name in brackets is that of the last automatic solve. A pinned macro is not recorded
    // here, and the items are rebuilt only when the automatic result changes.
    if (! layout.pinned && (! autoMacroKnown || solved.macro != lastAutoMacro))
    {
        lastAutoMacro = solved.macro;
        autoMacroKnown = true;
        refreshMacroPickerItems();
    }
    macroPicker->setBounds (area.getX() + 10, area.getBottom() - 34, 168, 24);
    macroPicker->toFront (false);
}
