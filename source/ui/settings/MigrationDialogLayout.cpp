/*
 * Places the dialog's children from top to bottom in one column with a 20 px margin. resized()
 * carries a cursor y and a remaining height r through the heading space, the cards, the results
 * and the log, while the two bottom buttons are measured up from the lower edge. For a card with
 * items it sizes the viewport first and then calls layoutRows, which reads that viewport's width.
 * The heights stored in each card have to be set before a layout.
 */
#include "ui/settings/MigrationDialog.h"

void MigrationDialog::resized()
{
    const int w = juce::jmax (0, getWidth() - 40);
    const int x = 20;
    int y = 20;
    int r = juce::jmax (0, getHeight() - 40);

    // Hands out no more than is left of r, so in a short dialog the lower parts shrink to zero
    // height. With a height of 100, r starts at 60: the top 38 leave 22, a title gets 20 and its
    // description the last 2.
    auto take = [&r] (int wanted)
    {
        const auto used = juce::jmax (0, juce::jmin (r, wanted));
        r -= used;
        return used;
    };

    y += take (38);

    if (cards.empty())
        noneLabel.setBounds (x, y, w, juce::jmax (0, juce::jmin (r, 20)));

    for (auto& owned : cards)
    {
        auto& card = *owned;

        auto height = take (20);
        card.titleLabel.setBounds (x, y, w, height);
        y += height;

        height = take (card.descriptionHeight);
        card.descriptionLabel.setBounds (x, y, w, height);
        y += height + take (6);

        if (card.itemsHeight > 0)
        {
            height = take (card.itemsHeight);
            card.itemsViewport.setBounds (x, y, w, height);
            layoutRows (card);
            y += height + take (6);
        }

        height = take (32);
        if (card.blocked)
        {
            const int buttonWidth = juce::jmin (110, w);
            int statusRight = x + w;
            if (card.actionButton.isVisible())
            {
                card.actionButton.setBounds (x + w - buttonWidth, y, buttonWidth, height);
                statusRight = card.actionButton.getX() - 10;
            }
            card.statusLabel.setBounds (x, y, juce::jmax (0, statusRight - x), height);
            y += height;
        }
        else if (card.anyCopyable)
        {
            card.statusLabel.setBounds (x, y, w, height);
            y += height;
            height = take (32);
            // In a dialog 520 wide, w is 480: the copy button starts at 310 and the plain one at
            // 110, with 10 px between them.
            const int buttonWidth = juce::jmin (190, w);
            card.migrateWithCopyButton.setBounds (x + w - buttonWidth, y, buttonWidth, height);
            card.migrateButton.setBounds (card.migrateWithCopyButton.getX() - 10 - buttonWidth, y, buttonWidth, height);
            y += height;
        }
        else
        {
            const int buttonWidth = juce::jmin (card.itemsHeight > 0 ? 190 : 110, w);
            card.migrateButton.setBounds (x + w - buttonWidth, y, buttonWidth, height);
            card.statusLabel.setBounds (x, y, juce::jmax (0, card.migrateButton.getX() - 10 - x), height);
            y += height;
        }

        if (card.hintLabel.isVisible())
        {
            height = take (20);
            card.hintLabel.setBounds (x, y, w, height);
            y += height;
        }

        card.separatorY = y + 8;
        y += take (16);
    }

    if (completedLabel.isVisible() && completedLabel.getParentComponent() == this)
    {
        auto place = [&] (juce::Label& label)
        {
            const auto height = take (20);
            label.setBounds (x, y, w, height);
            y += height;
        };
        place (completedLabel);
        for (auto& result : resultLabels)
            place (*result);
        y += take (8);
    }

    const int buttonHeight = juce::jmin (32, juce::jmax (0, getHeight() - 40));
    const int buttonsY = getHeight() - 20 - buttonHeight;
    const int closeWidth = juce::jmin (110, w);
    closeButton.setBounds (x + w - closeWidth, buttonsY, closeWidth, buttonHeight);
    logButton.setBounds (closeButton.getX() - 10 - 130, buttonsY, 130, buttonHeight);

    if (showLog)
        logEditor.setBounds (x, y, w, juce::jmax (0, buttonsY - 10 - y));
    else
        logEditor.setBounds ({});
}

void MigrationDialog::layoutRows (Card& card)
{
    auto& viewport = card.itemsViewport;
    // The 10 px match the scroll bar thickness set in buildRows, so the bar does not cover the
    // rows.
    const int w = viewport.getWidth() - (viewport.isVerticalScrollBarShown() ? 10 : 0);
    int y = 0;

    for (auto& row : card.rows)
    {
        if (row->isHeader)
        {
            row->toggle.setBounds (0, y, w, 24);
            y += 24;
            continue;
        }

        row->toggle.setBounds (12, y, juce::jmax (0, w - 12), 24);
        if (row->hasNote)
            row->note.setBounds (36, y + 24, juce::jmax (0, w - 36), 14);
        // These heights must stay equal to those buildRows adds up, because that sum decides the
        // viewport height and whether it scrolls.
        y += row->hasNote ? 38 : 24;
    }

    // Keeping the content's current position preserves the scroll offset across a new layout.
    card.itemsContent.setBounds (card.itemsContent.getX(), card.itemsContent.getY(), w, juce::jmax (y, viewport.getHeight()));
}
