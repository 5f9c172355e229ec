#pragma once

#include "settings/MigrationRegistry.h"
#include "ui/foundation/widgets/DialogPillButtonLookAndFeel.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

/** The card over the editor through which a user reviews and runs the pending data migrations:
    one section per definition with work left (its items grouped, with a toggle per group), the
    runs of this session with their counts, and their log.

    A plain component: its opener adds it to the editor's top-level component, centres it and
    owns it, and deletes it from onClose. It rebuilds itself whenever the registry tells its
    listeners. Message thread only, except the completion given to a definition's sync step,
    which may arrive on any thread and only posts.
*/
class MigrationDialog : public juce::Component,
                        public Theme::ThemeRefreshable
{
public:
    enum class CopyMode
    {
        noCopies = 0,
        keepCopies = 1
    };

    /** One line of a card's item list: a group header or an item. */
    struct Row
    {
        juce::String id; // the item id, or the group key of a header
        bool isHeader = false;
        bool unavailable = false;
        bool hasNote = false;
        bool copyable = false;
        juce::ToggleButton toggle;
        juce::ToggleButton secondToggle; // built and enabled with the row, never shown
        juce::Label note;
    };

    /** The section of one definition. */
    struct Card
    {
        juce::String definitionId;
        bool blocked = false;
        int descriptionHeight = 20;
        int itemsHeight = 0;
        bool nothingToDo = false;
        int separatorY = 0;
        const char* migrateLabelKey = nullptr;
        bool anyCopyable = false;
        juce::Label titleLabel, descriptionLabel, statusLabel, hintLabel;
        juce::TextButton migrateButton, migrateWithCopyButton, actionButton;
        juce::Viewport itemsViewport;
        juce::Component itemsContent;
        std::vector<std::unique_ptr<Row>> rows;
    };

    /** Empty filters show every definition and every item group. Builds the children, listens
        to the registry and sizes itself. */
    MigrationDialog (Migration::Registry& registry, juce::String definitionFilter, juce::String groupFilter);
    ~MigrationDialog() override;

    /** Creates a dialog, adds it to `root`, centres it there (at most 32 px smaller than the
        root each way), brings it to the front with the keyboard focus and hands it over. */
    static std::unique_ptr<MigrationDialog> showOver (juce::Component& root, Migration::Registry& registry,
        juce::String definitionFilter, juce::String groupFilter);

    /** Set by the opener; posted to the message thread when the user closes the dialog. */
    std::function<void()> onClose;

    // What is shown (tests and the opener).
    int getNumCards() const noexcept { return (int) cards.size(); }
    Card& getCard (int index) { return *cards.at ((size_t) index); }
    Card* findCard (const juce::String& definitionId);
    juce::Label& getNoneLabel() noexcept { return noneLabel; }
    juce::Label& getCompletedLabel() noexcept { return completedLabel; }
    int getNumResultLabels() const noexcept { return (int) resultLabels.size(); }
    juce::Label& getResultLabel (int index) { return *resultLabels.at ((size_t) index); }
    juce::TextEditor& getLogEditor() noexcept { return logEditor; }
    juce::TextButton& getLogButton() noexcept { return logButton; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;

    /** The keep-copy flag stored with an item's choice when the dialog first listed it; false
        for an item it has not listed. */
    bool getStoredKeepCopyDefault (const juce::String& definitionId, const juce::String& itemId) const;

    /** The laid-out height of a text at a font height in 480 px, rounded up, plus 2. */
    static int measureTextHeight (const juce::String& text, float fontHeight);

private:
    using ItemChoice = std::pair<bool, bool>; // selected, keepCopyDefault

    void rebuild();
    int addResults();
    void buildRows (Card& card, std::vector<Migration::Item> items);
    void runMigration (const juce::String& definitionId, CopyMode mode);
    void deferredRun (const juce::String& definitionId, Migration::Selection selection);
    void close();
    void detachCard (Card& card);
    void updateActionButtons (Card& card);
    void setGroupSelected (Card& card, Row& header);
    void updateGroupToggle (Card& card, const juce::String& groupKey);
    juce::String groupKeyOf (const juce::String& itemId) const;
    void layoutRows (Card& card);
    void onSyncFinished (const juce::String& definitionId, Migration::Selection selection, bool succeeded);
    void continueAfterSync (const juce::String& definitionId, Migration::Selection selection);
    void applyCardColours (Card& card);

    static juce::String formatResultSummary (const Migration::Result& result);

    Migration::Registry& registry;
    // Shared by every dialog open at once; declared first so that it outlives the buttons.
    juce::SharedResourcePointer<DialogPillButtonLookAndFeel> pillLook;
    std::map<juce::String, std::map<juce::String, ItemChoice>> selections;
    std::map<juce::String, juce::String> itemGroups;
    const juce::String definitionFilter, groupFilter;
    int listenerId = -1;
    bool showLog = false;
    juce::String syncFailedId;
    // A run the registry refused (another run or another instance holds the lock): its line
    // stays on that card until the next run starts, so the user knows to try again.
    juce::String refusedId, refusedLine;
    std::vector<std::unique_ptr<Card>> cards;
    juce::Label noneLabel, completedLabel;
    std::vector<std::unique_ptr<juce::Label>> resultLabels;
    juce::TextEditor logEditor;
    juce::TextButton logButton, closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MigrationDialog)
};
