/*
 * Puts the current language onto the preset panel's buttons, labels, table headers, search box and
 * tooltips. A language change enters at localeChanged, which moves itself to the message thread
 * and then runs applyTexts before the refresh and layout. applyTexts also stores a key for the
 * language it showed, and parentHierarchyChanged compares that key with the current one to catch a
 * change made while the panel had no parent.
 */
#include "ui/presets/PresetPanel.h"

#include "ui/presets/PresetPanelTexts.h"
#include "ui/theme/ThemeColours.h"

void PresetPanel::localeChanged()
{
    if (shuttingDown)
        return;

    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // The panel may be deleted or start shutting down before the message runs, so both are
        // tested again inside the callback. The second call then passes the thread test and goes
        // on.
        juce::MessageManager::callAsync ([weak = juce::Component::SafePointer<PresetPanel> (this)]
            {
                if (auto* panel = weak.getComponent(); panel != nullptr && ! panel->shuttingDown)
                    panel->localeChanged(); });
        return;
    }

    // Detached, nothing is refreshed now: attaching or showing runs this again.
    if (getParentComponent() == nullptr)
        return;

    // appliedLanguage is written in here. The returns above leave it at the old key, and that
    // difference is what lets parentHierarchyChanged notice the missed update.
    applyTexts();
    scheduleRefresh();
    resized();
    repaint();
}

void PresetPanel::parentHierarchyChanged()
{
    // A language chosen while the browser was detached shows once it is attached again.
    if (getParentComponent() != nullptr && appliedLanguage != currentTextLanguage())
        localeChanged();
}

// Joins the locale manager's language and the index read from the parameters, since either can
// change alone. With "de" and 4 the key is "de/4"; if just the index moves to 0 it becomes "de/0"
// and counts as a new language.
juce::String PresetPanel::currentTextLanguage() const
{
    return LocaleManager::getInstance().getCurrentLanguage() + "/" + juce::String (getCurrentLanguageIndex (parameters));
}

void PresetPanel::applyTexts()
{
    namespace T = PresetPanelTexts;
    auto& tree = parameters;
    auto pick = [&tree] (LocalisedTextTable& texts)
    { return pickLocalisedText (texts, tree); };
    auto tip = [&tree] (LocalisedTextTable& texts)
    { return getLocalizedTooltip (texts, tree); };

    appliedLanguage = currentTextLanguage();
    captionLabel.setText (pick (T::title), juce::dontSendNotification);

    const std::pair<HorizontalButton*, LocalisedTextTable*> buttons[] = {
        { closeButton.get(), &T::close },
        { openButton.get(), &T::open },
        { loadButton.get(), &T::load },
        { saveButton.get(), &T::save },
        { resaveButton.get(), &T::resave },
        { deleteButton.get(), &T::remove },
        { filterButton.get(), &T::filter },
        { allButton.get(), &T::all },
        { factoryButton.get(), &T::factory },
        { userButton.get(), &T::user },
    };
    // Both toggle states get the same word, so a button keeps its caption when it is switched on
    // or off.
    for (const auto& [button, texts] : buttons)
        if (button != nullptr)
            button->setToggleTexts (pick (*texts), pick (*texts));

    if (settingsButton != nullptr)
        settingsButton->setTooltip (pick (T::settingsTip));
    tablesTitleLabel.setText (pick (T::tablesTitle), juce::dontSendNotification);

    // 1 and 2 are header column ids, not positions. A null second text leaves column 2 alone, as
    // for the category and subcategory tables.
    auto setTitles = [&] (StylizedTableContainer* table, LocalisedTextTable& first, LocalisedTextTable* second)
    {
        if (table == nullptr || table->getTable() == nullptr)
            return;
        auto& header = table->getTable()->getHeader();
        header.setColumnName (1, pick (first));
        if (second != nullptr)
            header.setColumnName (2, pick (*second));
        table->getTable()->updateContent();
        table->getTable()->repaint();
    };
    setTitles (categoryTable.get(), T::columnCategory, nullptr);
    setTitles (subcategoryTable.get(), T::columnSubcategory, nullptr);
    setTitles (presetTable.get(), T::columnName, &T::columnSource);
    setTitles (pass1Table.get(), T::columnCategory, &T::columnPreset);
    setTitles (pass2Table.get(), T::columnCategory, &T::columnPreset);

    // The colon is added here, so the table holds the bare word: "SEARCH" shows as "SEARCH:".
    searchLabel.setText (pick (T::search) + ":", juce::dontSendNotification);
    searchBox.setTextToShowWhenEmpty (pick (T::searchPlaceholder), Theme::Colours::textMuted);
    styleSearchBox();

    // Buttons and the text box share just the tooltip base class, so one loop can serve both. The
    // open button has no entry, and its tooltip is left as it is.
    const std::pair<juce::SettableTooltipClient*, LocalisedTextTable*> tips[] = {
        { closeButton.get(), &T::closeTip },
        { loadButton.get(), &T::loadTip },
        { saveButton.get(), &T::saveTip },
        { resaveButton.get(), &T::resaveTip },
        { deleteButton.get(), &T::removeTip },
        { filterButton.get(), &T::filterTip },
        { allButton.get(), &T::allTip },
        { factoryButton.get(), &T::factoryTip },
        { userButton.get(), &T::userTip },
        { &searchBox, &T::searchTip },
    };
    for (const auto& [client, texts] : tips)
        if (client != nullptr)
            client->setTooltip (tip (*texts));
    tablesTitleLabel.setTooltip (tip (T::tablesTip));
}
