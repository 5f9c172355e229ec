/*
 * Shows pending migrations as cards, with the results of completed runs and an optional log below
 * them. The registry holds the truth: rebuild() throws the cards and result lines away and makes
 * them again from it, whenever the registry notifies the dialog or the log button is pressed. Only
 * the filters, the log switch and the ids of refused or unsynced migrations carry over, so
 * anything a card must remember belongs there. Each rebuild ends by colouring the new controls,
 * fitting the window to its content and laying it out.
 */
#include "ui/settings/MigrationDialog.h"

#include "ui/foundation/EasingAndContrast.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/CustomErrorDialog.h"
#include "ui/foundation/widgets/WidgetColours.h"

#include <cmath>

namespace
{
constexpr int dialogWidth = 520;

juce::String text (const char* key)
{
    // A null key gives an empty string, so optional keys can be passed unchecked.
    return key != nullptr ? LocaleManager::getInstance().getText (key) : juce::String();
}

juce::String withCount (const juce::String& source, int count)
{
    return source.replace ("{count}", juce::String (count));
}

juce::Colour dialogBase()
{
    return WidgetColours::blackBase;
}

void setUpLabel (juce::Label& label, float fontHeight, bool bold = false)
{
    label.setFont (juce::Font (fontHeight, bold ? juce::Font::bold : juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setBorderSize ({});
    // Clicks pass through the labels to the component beneath them.
    label.setInterceptsMouseClicks (false, false);
}
} // namespace

MigrationDialog::MigrationDialog (Migration::Registry& r, juce::String filter, juce::String group)
    : registry (r)
    , definitionFilter (std::move (filter))
    , groupFilter (std::move (group))
{
    setName ("MigrationDialog");
    setWantsKeyboardFocus (true);

    for (auto* button : { &logButton, &closeButton })
    {
        button->setLookAndFeel (&pillLook.get());
        addAndMakeVisible (*button);
    }
    logButton.onClick = [this]
    {
        showLog = ! showLog;
        rebuild();
    };
    closeButton.onClick = [this]
    { close(); };

    logEditor.setMultiLine (true, true);
    logEditor.setReadOnly (true);
    logEditor.setScrollbarsShown (true);
    logEditor.setCaretVisible (false);
    logEditor.setFont (juce::Font (12.0f));
    // Added hidden; rebuild() decides whether it shows.
    addChildComponent (logEditor);

    setUpLabel (noneLabel, 13.0f);
    setUpLabel (completedLabel, 13.0f, true);

    // The safe pointer turns null when the dialog is deleted, so a notice that still arrives then
    // does nothing.
    listenerId = registry.addListener ([safe = juce::Component::SafePointer<MigrationDialog> (this)]
        {
            if (auto* dialog = safe.getComponent())
                dialog->rebuild(); });

    refreshTheme();
    rebuild();
}

// The listener goes first, so that no notice can rebuild a dialog being torn down. The buttons
// drop their look before the members are destroyed, because JUCE expects no component to use a
// look that is going away.
MigrationDialog::~MigrationDialog()
{
    registry.removeListener (listenerId);
    for (auto& card : cards)
        detachCard (*card);
    for (auto* button : { &logButton, &closeButton })
        button->setLookAndFeel (nullptr);
}

// The caller owns the returned dialog; root only holds it as a child. The constructor has already
// given it its full size, which is cut here to leave 32 pixels of root free: in a root 500 wide,
// the 520 wide dialog becomes 468.
std::unique_ptr<MigrationDialog> MigrationDialog::showOver (juce::Component& root, Migration::Registry& registry,
    juce::String definitionFilter, juce::String groupFilter)
{
    auto dialog = std::make_unique<MigrationDialog> (registry, std::move (definitionFilter), std::move (groupFilter));
    dialog->setVisible (true);
    root.addChildComponent (*dialog);
    dialog->centreWithSize (juce::jmin (root.getWidth() - 32, dialog->getWidth()), juce::jmin (root.getHeight() - 32, dialog->getHeight()));
    dialog->toFront (true);
    return dialog;
}

// Null if no card has this id. The pointer is good only until the next rebuild(), which destroys
// the cards.
MigrationDialog::Card* MigrationDialog::findCard (const juce::String& definitionId)
{
    for (auto& card : cards)
        if (card->definitionId == definitionId)
            return card.get();
    return nullptr;
}

int MigrationDialog::measureTextHeight (const juce::String& textToMeasure, float fontHeight)
{
    juce::AttributedString attributed;
    attributed.append (textToMeasure, juce::Font (fontHeight));
    juce::TextLayout layout;
    // 480 is the dialog width of 520 less a margin of 20 on each side. The height is rounded up
    // and given 2 pixels to spare: 30.4 becomes 33.
    layout.createLayout (attributed, 480.0f);
    return (int) std::ceil (layout.getHeight()) + 2;
}

juce::String MigrationDialog::formatResultSummary (const Migration::Result& result)
{
    return text ("migration_result_summary")
        .replace ("{migrated}", juce::String (result.migrated))
        .replace ("{skipped}", juce::String (result.skipped))
        .replace ("{failed}", juce::String (result.failed));
}

// Destroys the cards with their buttons, so a button callback that leads here must not use its own
// captures afterwards.
void MigrationDialog::rebuild()
{
    for (auto& card : cards)
        detachCard (*card);
    cards.clear();
    itemGroups.clear();
    for (auto& label : resultLabels)
        removeChildComponent (label.get());
    resultLabels.clear();
    // These two labels are members that outlive a rebuild; they are added back only if their
    // section has something to show.
    removeChildComponent (&noneLabel);
    removeChildComponent (&completedLabel);

    // h adds up the height the content needs. It starts below the title, which ends at 50, plus a
    // gap of 8. A ready card with a one-line description, no rows and no copy choice then adds 20
    // + 74, giving 152.
    int h = 58;

    for (const auto& entry : registry.pending())
    {
        const auto* definition = entry.definition;
        // Silent automatic migrations never get a card. An empty filter lets the others through; a
        // set one keeps only the definition with that id.
        if (definition == nullptr || definition->trigger == Migration::Trigger::automaticSilent
            || (definitionFilter.isNotEmpty() && definitionFilter != juce::String (definition->id)))
            continue;

        auto owned = std::make_unique<Card>();
        auto& card = *owned;
        card.definitionId = definition->id;
        card.blocked = entry.isBlocked();
        card.migrateLabelKey = definition->actionLabelKey;

        card.titleLabel.setText (text (definition->titleKey), juce::dontSendNotification);
        setUpLabel (card.titleLabel, 15.0f, true);

        const auto description = withCount (text (definition->descriptionKey), entry.count);
        card.descriptionLabel.setText (description, juce::dontSendNotification);
        setUpLabel (card.descriptionLabel, 13.0f);
        card.descriptionLabel.setJustificationType (juce::Justification::topLeft);
        const auto measured = measureTextHeight (description, 13.0f);
        // A single line always takes 20 pixels, so short descriptions line up: a measured 17
        // becomes 20, while 33 stays 33.
        card.descriptionHeight = measured < 21 ? 20 : measured;

        setUpLabel (card.statusLabel, 13.0f);
        setUpLabel (card.hintLabel, 12.0f);
        card.hintLabel.setVisible (false);

        for (auto* button : { &card.migrateButton, &card.migrateWithCopyButton, &card.actionButton })
        {
            // The buttons start hidden, and the branches below show those that fit the card's
            // state.
            button->setLookAndFeel (&pillLook.get());
            button->setVisible (false);
        }

        // The rows must exist before the state is chosen: the branches below disable them and read
        // nothingToDo and anyCopyable.
        if (definition->listItems)
            buildRows (card, definition->listItems());

        // The callbacks below keep the id and not the card, since a card does not survive a
        // rebuild.
        const auto id = card.definitionId;
        if (card.blocked)
        {
            // Only the first unmet precondition is shown. front() relies on a blocked entry having
            // at least one.
            const auto* precondition = entry.unmet.front();
            card.statusLabel.setText (text (precondition->messageKey), juce::dontSendNotification);
            if (precondition->actionKey != nullptr && precondition->action)
            {
                card.actionButton.setButtonText (text (precondition->actionKey));
                // Run from a copy on the stack: the action may refresh the registry, which
                // rebuilds this dialog and deletes the button holding this callback.
                card.actionButton.onClick = [action = precondition->action]
                {
                    auto run = action;
                    run();
                };
                card.actionButton.setVisible (true);
            }
            // The hint hangs on this exact key, so renaming the key means changing it here too.
            // Wrapping it in a String compares the characters and not the pointers.
            if (juce::String (precondition->messageKey) == "migration_needs_sign_in")
            {
                card.hintLabel.setText (text ("migration_needs_sign_in_hint"), juce::dontSendNotification);
                card.hintLabel.setVisible (true);
            }
            // The rows of a blocked card stay visible but cannot be switched.
            for (auto& row : card.rows)
            {
                row->toggle.setEnabled (false);
                row->secondToggle.setEnabled (false);
            }
        }
        else if (card.nothingToDo)
        {
            card.statusLabel.setText (text ("migration_items_nothing_to_do"), juce::dontSendNotification);
        }
        else
        {
            card.migrateButton.setVisible (true);
            card.migrateWithCopyButton.setVisible (card.anyCopyable);
            // A refusal of this migration outranks a failed sync, and both outrank the ready text.
            // They are matched by id because the card they first concerned is gone by now.
            juce::String status = text ("migration_ready");
            if (refusedId == id)
                status = refusedLine;
            else if (syncFailedId == id)
                status = text ("migration_sync_failed");
            card.statusLabel.setText (status, juce::dontSendNotification);
            card.migrateButton.onClick = [this, id]
            { runMigration (id, CopyMode::noCopies); };
            card.migrateWithCopyButton.onClick = [this, id]
            { runMigration (id, CopyMode::keepCopies); };
        }

        updateActionButtons (card);

        for (auto* child : std::initializer_list<juce::Component*> { &card.titleLabel, &card.descriptionLabel, &card.statusLabel,
                 &card.hintLabel, &card.migrateButton, &card.migrateWithCopyButton, &card.actionButton, &card.itemsViewport })
            addChildComponent (child);
        // Components start invisible and addChildComponent leaves that as it is, so the labels
        // need showing, while the buttons and the hint keep what was set above.
        card.titleLabel.setVisible (true);
        card.descriptionLabel.setVisible (true);
        card.statusLabel.setVisible (true);
        card.itemsViewport.setVisible (card.itemsHeight > 0);

        // The copy choice takes a second 32-pixel button row under the status line.
        h += (card.hintLabel.isVisible() ? 20 : 0) + card.descriptionHeight + (card.itemsHeight > 0 ? card.itemsHeight + 6 : 0)
             + (card.anyCopyable && ! card.blocked ? 106 : 74);

        // Only the pointer moves; the card stays where it is on the heap, so the child components
        // just added remain valid.
        cards.push_back (std::move (owned));
    }

    if (cards.empty())
    {
        noneLabel.setText (text ("migration_dialog_none"), juce::dontSendNotification);
        addAndMakeVisible (noneLabel);
        h += 20;
    }

    // Must come before the log button is set up, as it fills the log editor whose text decides
    // whether the button is enabled.
    h += addResults();

    logButton.setButtonText (text (showLog ? "migration_dialog_hide_log" : "migration_dialog_show_log"));
    logButton.setEnabled (logEditor.getText().isNotEmpty());
    logEditor.setVisible (showLog && logEditor.getText().isNotEmpty());
    closeButton.setButtonText (text ("migration_dialog_close"));

    // The controls made above still have default colours.
    refreshTheme();

    // The log takes 150 pixels when shown, and the bottom strip 52. One such card (152) and one
    // completed run with a description (68) make 272 with the log closed and 422 with it open.
    const int fullHeight = h + (logEditor.isVisible() ? 150 : 0) + 52;
    // Without a parent, as in the constructor, the full size stands and showOver() fits it later.
    // With one, the dialog is centred again and cut to fit.
    setBounds (getX(), getY(), dialogWidth, fullHeight);
    if (auto* parent = getParentComponent())
        centreWithSize (juce::jmin (parent->getWidth() - 32, dialogWidth), juce::jmin (parent->getHeight() - 32, fullHeight));
    // setBounds calls resized() only if the size changed; a rebuild to the same size would
    // otherwise leave the new cards without a layout.
    resized();
}

// Adds a heading before the first matching run, then one or two lines for each, and joins their
// log lines into the editor. Returns the height used: 0 without runs, or 20 + 40 + 8 = 68 for one
// run with a description.
int MigrationDialog::addResults()
{
    int h = 0;
    juce::String log;

    for (const auto& run : registry.completedRuns())
    {
        if (definitionFilter.isNotEmpty() && definitionFilter != juce::String (run.id))
            continue;

        // rebuild() has just emptied the list, so an empty one here means the first run that
        // passed the filter.
        if (resultLabels.empty())
        {
            completedLabel.setText (text ("migration_dialog_completed"), juce::dontSendNotification);
            addAndMakeVisible (completedLabel);
            h += 20;
        }

        // May be null; then the run's id serves as the title and the description line is left out.
        const auto* definition = registry.find (run.id);
        // The returned pointer stays valid as the list grows, since each label has its own
        // allocation.
        auto addLine = [this, &h] (const juce::String& line, float fontHeight)
        {
            auto label = std::make_unique<juce::Label>();
            label->setText (line, juce::dontSendNotification);
            setUpLabel (*label, fontHeight);
            addAndMakeVisible (*label);
            resultLabels.push_back (std::move (label));
            h += 20;
            return resultLabels.back().get();
        };

        const auto title = definition != nullptr && definition->titleKey != nullptr ? text (definition->titleKey) : juce::String (run.id);
        addLine (title + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 ")) + formatResultSummary (run.result), 12.0f);

        // The count here is what was migrated, where a pending card shows what is waiting. A long
        // line is squeezed to 75 percent of its width before it is cut off.
        if (definition != nullptr && definition->descriptionKey != nullptr)
            addLine (withCount (text (definition->descriptionKey), run.result.migrated), 11.0f)->setMinimumHorizontalScale (0.75f);

        // The lines are UTF-8, which a plain char pointer given to String would not be read as.
        for (const auto& line : run.result.lines)
            log << juce::String (juce::CharPointer_UTF8 (line.c_str())) << "\r\n";
    }

    if (! resultLabels.empty())
        h += 8;

    // Replaces the whole log, so no runs leave it empty; false sends no change notice.
    logEditor.setText (log, false);
    return h;
}

// Takes the dialog off screen at once but calls onClose later from the message loop, because its
// receiver may delete the dialog while the close button's click is still running. The callback is
// copied and does not refer to the dialog, so it still runs if the dialog is gone by then.
void MigrationDialog::close()
{
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    if (onClose)
        juce::MessageManager::callAsync ([callback = onClose]
            { callback(); });
}

void MigrationDialog::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    paintDialogCard (g, (float) w, (float) h, 2.0f);

    g.setColour (contrastingTextColour (dialogBase(), 1.0f));
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    g.drawText (text ("migration_dialog_title"), 20, 20, juce::jmax (0, w - 40), 30, juce::Justification::centredLeft, true);

    // The lines keep 20 pixels clear on both sides, 480 wide at full size; a dialog of 40 or less
    // has no room for them.
    if (w - 20 > 20)
    {
        g.setColour (contrastingTextColour (dialogBase(), 0.15f));
        for (const auto& card : cards)
            g.fillRect (20, card->separatorY, w - 40, 1);
    }
}

// Colours are copied into the controls, so this must run again after a theme change as well as for
// newly made cards.
void MigrationDialog::refreshTheme()
{
    pillLook->applyThemeColours();

    const auto base = dialogBase();
    const auto textColour = contrastingTextColour (base, 1.0f);
    const auto muted = contrastingTextColour (base, 0.75f);
    const auto buttonText = DialogPillButtonLookAndFeel::pillTextColour();

    for (auto* button : { &closeButton, &logButton })
    {
        button->setColour (juce::TextButton::textColourOffId, buttonText);
        button->setColour (juce::TextButton::textColourOnId, buttonText);
    }
    noneLabel.setColour (juce::Label::textColourId, muted);
    for (auto& label : resultLabels)
        label->setColour (juce::Label::textColourId, muted);
    completedLabel.setColour (juce::Label::textColourId, textColour);

    for (auto& card : cards)
        applyCardColours (*card);

    logEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (WidgetColours::darkBase).withAlpha ((juce::uint8) 64));
    logEditor.setColour (juce::TextEditor::textColourId, muted);
    logEditor.setColour (juce::TextEditor::outlineColourId, WidgetColours::dropDownInnerStroke);
    logEditor.setColour (juce::TextEditor::focusedOutlineColourId, WidgetColours::dropDownInnerStroke);
    // setColour affects only text inserted later; the log already in the editor keeps its old
    // colour without this.
    logEditor.applyColourToAllText (muted);
    repaint();
}

void MigrationDialog::applyCardColours (Card& card)
{
    const auto base = dialogBase();
    const auto textColour = contrastingTextColour (base, 1.0f);
    const auto muted = contrastingTextColour (base, 0.75f);
    const auto buttonText = DialogPillButtonLookAndFeel::pillTextColour();
    const juce::Colour accent = WidgetColours::primaryAccent;

    card.titleLabel.setColour (juce::Label::textColourId, textColour);
    card.descriptionLabel.setColour (juce::Label::textColourId, muted);
    // The accent marks what stands in the way: the status of a blocked card here, and the note of
    // an unavailable row below. Both flags must be set before this runs.
    card.statusLabel.setColour (juce::Label::textColourId, card.blocked ? accent : muted);
    card.hintLabel.setColour (juce::Label::textColourId, muted);
    for (auto* button : { &card.migrateButton, &card.migrateWithCopyButton, &card.actionButton })
    {
        button->setColour (juce::TextButton::textColourOffId, buttonText);
        button->setColour (juce::TextButton::textColourOnId, buttonText);
    }

    for (auto& row : card.rows)
    {
        row->toggle.setColour (juce::ToggleButton::textColourId, textColour);
        row->toggle.setColour (juce::ToggleButton::tickColourId, textColour);
        row->toggle.setColour (juce::ToggleButton::tickDisabledColourId, muted.withAlpha ((juce::uint8) 102));
        row->secondToggle.setColour (juce::ToggleButton::textColourId, muted);
        row->secondToggle.setColour (juce::ToggleButton::tickColourId, textColour);
        row->note.setColour (juce::Label::textColourId, row->unavailable ? accent : muted);
    }
}
