/*
 * Checks that the browser's texts follow the chosen language, from construction on and after later
 * switches. The language has two sides, the index stored in the parameters and the LocaleManager
 * singleton, and the fixture's setLanguage() sets both. One test reads the texts in seven
 * languages; the others look at when a change reaches the buttons: at construction, on attaching,
 * or once a posted call has run.
 */
#include "ui/presets/PresetPanelTestSupport.h"

#include "ui/presets/CustomNoticeDialog.h"

#include <thread>

using namespace PresetPanelTest;

namespace
{
using PresetPanelTexts = PanelFixture;

// Collects button, label, tooltip, column and row texts in a fixed order, so that two lists taken
// in different languages can be compared as a whole.
juce::StringArray visibleTexts (PresetPanel& p)
{
    juce::StringArray texts;
    for (auto* b : { &p.getCloseButton(), &p.getOpenButton(), &p.getLoadButton(), &p.getSaveButton(), &p.getResaveButton(), &p.getDeleteButton(),
             &p.getFilterButton(), &p.getAllButton(), &p.getFactoryButton(), &p.getUserButton() })
    {
        texts.add (b->getButtonText());
        if (b != &p.getOpenButton()) // OPEN has no tooltip
            texts.add (b->getTooltip());
    }
    for (auto* l : { &p.getCaptionLabel(), &p.getSearchLabel(), &p.getTablesTitleLabel() })
        texts.add (l->getText());
    texts.add (p.getSettingsButton().getTooltip());
    texts.add (p.getSearchBox().getTextToShowWhenEmpty());
    texts.add (p.getSearchBox().getTooltip());
    // getColumnName() takes a column id, not a position. Column 2 is read just for the preset and
    // pass tables.
    for (auto* t : { &p.getCategoryTable(), &p.getSubcategoryTable(), &p.getPresetTable(), &p.getPass1Table(), &p.getPass2Table() })
        texts.add (t->getTable()->getHeader().getColumnName (1));
    for (auto* t : { &p.getPresetTable(), &p.getPass1Table(), &p.getPass2Table() })
        texts.add (t->getTable()->getHeader().getColumnName (2));
    for (const auto& r : p.getPresetRows())
        if (r.kind == PresetPanel::TableRow::factoryDefaults)
            texts.add (r.name);
    // Rows that are not presets hold a category code, which categoryDisplayName() turns into the
    // text shown.
    for (const auto& r : p.getPass1Rows())
        texts.add (r.kind == PresetPanel::TableRow::preset ? r.info.name : p.categoryDisplayName (r.name));
    return texts;
}
} // namespace

TEST_F (PresetPanelTexts, EveryLanguageFillsEveryText)
{
    auto& p = make();
    juce::StringArray englishButtons;
    // English, index 0, must come first: its list is the one the later languages are compared
    // with.
    for (int language = 0; language < 7; ++language)
    {
        setLanguage (language);
        refresh();
        const auto texts = visibleTexts (p);
        for (const auto& t : texts)
        {
            EXPECT_FALSE (t.trim().isEmpty()) << "language " << language;
            // A text wholly in brackets counts as an unresolved key. Placeholders such as
            // "[SIMPLE_L1 - No Presets Available]" also have brackets, and the " - " inside
            // exempts them.
            EXPECT_FALSE (t.startsWith ("[") && t.endsWith ("]") && ! t.contains (" - ")) << t << " language " << language;
            EXPECT_NE (t, "FALLBACK") << "language " << language;
            EXPECT_NE (t, "No tooltip available") << "language " << language;
        }
        if (language == 0)
            englishButtons = texts;
        else
            EXPECT_NE (texts, englishButtons) << "language " << language << " shows translated texts";
    }
}

TEST_F (PresetPanelTexts, JapaneseButtonsComeFromTheBrowsersOwnTables)
{
    setCurrentLanguageIndex (parameters, 2);
    LocaleManager::getInstance().setLanguage ("jp");
    // Built in Japanese: the first texts already match the ones after a switch.
    auto& p = make();
    const juce::StringArray expected { juce::String::fromUTF8 ("閉じる"), juce::String::fromUTF8 ("開く"), juce::String::fromUTF8 ("ロード"),
        juce::String::fromUTF8 ("セーブ"), juce::String::fromUTF8 ("再セーブ"), juce::String::fromUTF8 ("削除") };
    // Same order as the expected list: close, open, load, save, resave, delete. It reads the
    // buttons anew at each call.
    auto current = [&p]
    {
        return juce::StringArray { p.getCloseButton().getButtonText(), p.getOpenButton().getButtonText(), p.getLoadButton().getButtonText(),
            p.getSaveButton().getButtonText(), p.getResaveButton().getButtonText(), p.getDeleteButton().getButtonText() };
    };
    EXPECT_EQ (current(), expected);
    EXPECT_EQ (p.getSearchLabel().getText(), juce::String::fromUTF8 ("検索:"));
    p.localeChanged();
    settle();
    EXPECT_EQ (current(), expected);
}

TEST_F (PresetPanelTexts, DetachedOrOffThreadChangesWaitForTheBrowser)
{
    auto& p = make();
    parent.removeChildComponent (&p);
    // Index 4 is German and 6 is French, in the order of the fixture's code list.
    setCurrentLanguageIndex (parameters, 4);
    LocaleManager::getInstance().setLanguage ("de");
    settle();
    EXPECT_EQ (p.getCloseButton().getButtonText(), "CLOSE") << "nothing changes while detached";

    parent.addAndMakeVisible (p);
    settle();
    EXPECT_EQ (p.getCloseButton().getButtonText(), "SCHLIESSEN") << "attaching applies the change";

    // Only the index changes here and the LocaleManager is left on "de", yet the button ends up
    // French: its text goes by the index.
    setCurrentLanguageIndex (parameters, 6);
    std::thread worker ([&p]
        { p.localeChanged(); });
    // After the join the worker's call has returned, but no message has been pumped since, so a
    // posted update cannot have run yet.
    worker.join();
    EXPECT_EQ (p.getCloseButton().getButtonText(), "SCHLIESSEN") << "a worker's call is posted";
    settle();
    EXPECT_EQ (p.getCloseButton().getButtonText(), "FERMER");
}
