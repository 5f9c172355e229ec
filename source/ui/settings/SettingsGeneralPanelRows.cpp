/*
 * Places the drawer's header and card rows, and keeps the migrations row in step with the
 * processor's registry. resized() runs layoutRows() twice, first to learn the content height and
 * then to place the cards. A registry notification leads to refreshMigrationsRow(), on the message
 * thread, which updates the text and the visible flag and then lays out again.
 * openMigrationDialog() holds at most one dialog, and a closing dialog clears the panel's pointer
 * only if it is still the current one.
 */
#include "ui/settings/SettingsGeneralPanel.h"

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/HorizontalButtonWToggle.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/settings/MigrationDialog.h"
#include "ui/theme/ThemeColours.h"

// The drawer's layout and its migrations row.

void SettingsGeneralPanel::resized()
{
    // A margin of 12 pixels on each side. A drawer of 424 by 624 gives W = 400 and H = 600; after
    // the 34-pixel header and the 10-pixel gap the viewport is 400 by 556 at y = 56.
    const int W = juce::jmax (0, getWidth() - 24);
    int H = juce::jmax (0, getHeight() - 24);

    const int h = juce::jmin (34, H);
    H -= h;
    const int side = juce::jmin (W, h);
    // The button stays h wide even when the row is narrower, and is then centred on the strip.
    // With W = 20 and h = 34, x is 12 + (20 - 34) / 2 = 5, so its centre at 22 matches the
    // strip's.
    closeButton->setBounds (12 + (W - side) + (side - h) / 2, 12, h, h);
    titleLabel.setBounds (12, 12, (W - side) - juce::jmin (W - side, 8), h);

    const int g = juce::jmin (H, 10);
    H -= g;
    viewport.setBounds (12, 12 + h + g, W, H);

    // Measured before rowsContent is resized. The content is at least as tall as the viewport, so
    // short content still fills it.
    const int content = layoutRows (W, false);
    rowsContent.setSize (W, juce::jmax (content, H));
    layoutRows (W, true);
    // The dividers may have moved although the size stayed the same, so the repaint is asked for
    // explicitly.
    rowsContent.repaint();
}

// Walks down the rows with y as the cursor. With every card collapsed and no migrations row, the
// preference cards sit at 40 and 86, the system divider at 138, the system label at 146 and the
// system cards at 172, 218 and 264, and the result is 308.
int SettingsGeneralPanel::layoutRows (int w, bool apply)
{
    // y starts below the preferences label, which ends at 14 + 18 = 32. Each step is taken out of
    // remaining, so y cannot pass 32 + 16777184 = 16777216 however tall the descriptions get.
    int y = 32, remaining = 16777184;
    const auto gap = [&] (int n)
    {
        const int step = juce::jmin (n, remaining);
        y += step;
        remaining -= step;
    };
    const auto placeCard = [&] (SettingCard& card)
    {
        int height = 40;
        // An expanded card without a description keeps the collapsed height. A description 30
        // pixels high makes the card 80.
        if (card.isExpanded() && card.descriptionLabel.getText().isNotEmpty())
            height = card.descriptionLabel.getHeightForWidth (juce::jmax (0, w - 20)) + 50;
        const int placed = juce::jmin (height, remaining);
        if (apply)
        {
            // This only ever shows cards; hiding the migrations card is left to
            // refreshMigrationsRow().
            card.setVisible (true);
            card.setBounds (0, y, w, placed);
        }
        gap (height);
        gap (6);
    };

    if (apply)
    {
        preferencesDividerY = 6;
        systemDividerY = -1;
        preferencesLabel.setBounds (0, 14, w, 18);
    }
    gap (8);
    if (volumeSliderDropdown != nullptr)
        placeCard (volumeSliderCard);
    if (graphLayoutDropdown != nullptr)
        placeCard (graphLayoutCard);
    gap (6);
    if (apply)
        systemDividerY = y;
    gap (8);
    const int labelHeight = juce::jmin (18, remaining);
    if (apply)
        systemLabel.setBounds (0, y, w, labelHeight);
    gap (labelHeight);
    gap (8);
    if (bufferDefenseDropdown != nullptr)
        placeCard (bufferDefenseCard);
    if (animationDropdown != nullptr)
        placeCard (animationCard);
    if (resetButton != nullptr)
        placeCard (resetCard);
    if (migrationsButton != nullptr && migrationsRowVisible)
        placeCard (migrationsCard);
    // Takes back part of the 6-pixel gap after the last card, leaving 4 pixels below it.
    return y - 2;
}

void SettingsGeneralPanel::paintDividers (juce::Graphics& g)
{
    const auto colour = Theme::Colours::textPrimary.get().withAlpha ((juce::uint8) 36);
    const int width = rowsContent.getWidth(), height = rowsContent.getHeight();
    g.setColour (colour);
    // Skips a divider that is unset (-1) or would fall on or past the last pixel row.
    for (const int y : { preferencesDividerY, systemDividerY })
        if (y > 0 && y < height - 1 && width > 0)
            g.fillRect (0, y, width, 1);
}

//==============================================================================
void SettingsGeneralPanel::setupMigrationsRow()
{
    migrationsButton = std::make_unique<HorizontalButton> (LocaleManager::getInstance().getText ("migration_settings_button"));
    migrationsButton->setClickingTogglesState (false);
    migrationsButton->onClick = [this]
    { openMigrationDialog(); };
    migrationsCard.setControl (migrationsButton.get());
    migrationsCard.setVisible (false);

    // With another kind of processor there is no registry to listen to, and the row stays hidden.
    if (auto* limiter = dynamic_cast<YSRALimiterAudioProcessor*> (&parameterTree.processor))
    {
        // The registry may tell from whichever thread refreshed it.
        migrationListenerId = limiter->getMigrations().addListener ([safe = juce::Component::SafePointer<SettingsGeneralPanel> (this)]
            {
                // On the message thread the row is refreshed at once; from other threads the work
                // is posted, and the pointer is checked when it runs because the panel may be gone
                // by then.
                if (juce::MessageManager::existsAndIsCurrentThread())
                {
                    if (auto* panel = safe.getComponent())
                        panel->refreshMigrationsRow();
                    return;
                }
                juce::MessageManager::callAsync ([safe]
                    {
                        if (auto* panel = safe.getComponent())
                            panel->refreshMigrationsRow(); }); });
    }
    refreshMigrationsRow();
}

void SettingsGeneralPanel::refreshMigrationsRow()
{
    auto* limiter = dynamic_cast<YSRALimiterAudioProcessor*> (&parameterTree.processor);
    const int count = limiter != nullptr ? limiter->getMigrations().visiblePendingCount() : 0;
    const bool pending = count > 0;

    migrationsCard.descriptionLabel.setText (
        LocaleManager::getInstance().getText ("migration_settings_description").replace ("{count}", juce::String (count)),
        juce::dontSendNotification);
    // The new description can need a different height, so the card lays itself out again before
    // the drawer does.
    migrationsCard.resized();
    if (! pending)
        migrationsCard.setVisible (false);

    const bool changed = migrationsRowVisible != pending;
    migrationsRowVisible = pending;
    // While migrations are pending, a changed count can alter the height of an expanded card, so
    // the layout runs even if the row was already showing. When the row was hidden and stays
    // hidden, nothing has moved.
    if (changed || pending)
        resized();
}

void SettingsGeneralPanel::openMigrationDialog()
{
    auto* limiter = dynamic_cast<YSRALimiterAudioProcessor*> (&parameterTree.processor);
    auto* top = getTopLevelComponent();
    if (limiter == nullptr || top == nullptr)
        return;

    // The old dialog goes before the new one is created, so two never stand over the window
    // together.
    migrationDialog.reset();
    auto dialog = MigrationDialog::showOver (*top, limiter->getMigrations(), juce::String(), juce::String());
    // Bound to this dialog: its close is posted, and must not take a dialog opened since along.
    dialog->onClose = [safe = juce::Component::SafePointer<SettingsGeneralPanel> (this), which = juce::Component::SafePointer<MigrationDialog> (dialog.get())]
    {
        if (auto* panel = safe.getComponent(); panel != nullptr && panel->migrationDialog.get() == which.getComponent())
            panel->migrationDialog.reset();
    };
    migrationDialog = std::move (dialog);
}
