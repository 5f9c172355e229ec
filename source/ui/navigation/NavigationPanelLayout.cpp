/*
 * Lays out the navigation panel from top to bottom: the primary cards, the adaptive drive readout
 * under its card, a separator line and a row of tiles. resized() leads to layoutCardList(), which
 * first settles how many cards must be compact and then hands out the height through two running
 * values, the next y and the space left. paint() later draws the separator at the position stored
 * there. A card that expands or collapses calls resized() again, so the whole column is worked out
 * anew.
 */
#include "ui/navigation/NavigationPanel.h"

#include "ui/theme/ThemeColours.h"

namespace
{
using Card = NavigationPanel::Card;

// Top to bottom, and left to right in the tile row. Drive and test belong to neither.
constexpr Card primaryCards[] = { Card::adaptiveDrive, Card::limiter, Card::graphs };
constexpr Card secondaryCards[] = { Card::meters, Card::help, Card::split };

constexpr int margin = 5;
constexpr int compactSaving = NavigationPanel::fullHeight - NavigationPanel::compactHeight;
} // namespace

void NavigationPanel::configureNavigationCard (NavigationCardButton& card, const juce::String& title, const juce::String& description,
    const juce::String& eyebrow, const juce::String& status, bool showSideToggle)
{
    card.setClickingTogglesState (true);
    card.collapsedHeight = fullHeight;
    card.expandedHeight = fullExpandedHeight;
    card.setActive (showSideToggle);
    card.setTexts (title, description, eyebrow, status);
    // A card's new height moves everything below it, hence the full layout. The safe pointer turns
    // the call into a no-op once the panel is gone.
    card.onExpandedChanged = [safe = SafePanel (this)] (bool)
    {
        if (auto* panel = safe.getComponent())
            panel->resized();
    };
}

int NavigationPanel::getCardHeight (const NavigationCardButton& card) const
{
    return card.getPreferredHeight();
}

void NavigationPanel::hideAllCards()
{
    for (auto& card : cards)
        card->setVisible (false);
}

// The smallest number of compact cards (taken from the bottom of the list) for which the list
// and the tile row fit; all of them when nothing fits.
int NavigationPanel::countCompactCards (int space) const
{
    const auto n = (int) std::size (primaryCards);
    const auto readout = levelingOn() ? readoutGap + readoutSlotHeight : 0;
    const auto tileRow = (int) (separatorThickness + 0.5f) + margin + tileRowHeight;

    // Each card is counted at its collapsed height, even if it is expanded at the moment;
    // layoutCardList() cuts off whatever then runs over.
    for (int k = 0; k <= n; ++k)
    {
        auto total = tileRow;
        for (int i = 0; i < n; ++i)
        {
            total += fullHeight + margin;
            if (primaryCards[i] == Card::adaptiveDrive)
                total += readout;
            // The last k cards are the compact ones: with three cards, k = 1 shrinks only graphs
            // (i = 2) and k = 2 shrinks limiter as well.
            if (i >= n - k)
                total -= compactSaving;
        }

        if (total <= space)
            return k;
    }

    return n;
}

void NavigationPanel::applyCardCompaction (int compactCount)
{
    const auto n = (int) std::size (primaryCards);
    for (int i = 0; i < n; ++i)
    {
        auto& card = getCard (primaryCards[i]);
        const auto compact = i >= n - compactCount;
        card.collapsedHeight = compact ? compactHeight : fullHeight;
        // A compact card gets the same height for both states, so it has no taller expanded form.
        card.expandedHeight = compact ? compactHeight : fullExpandedHeight;

        const auto mode = compact ? NavigationCardButton::condensed : NavigationCardButton::full;
        if (card.getMode() != mode)
            card.setMode (mode);
    }
}

void NavigationPanel::resized()
{
    layoutCardList();
}

// Recomputed from scratch on every change: the cards are hidden and shown again one by one, so
// a card that no longer fits simply disappears.
void NavigationPanel::layoutCardList()
{
    hideAllCards();

    for (auto card : secondaryCards)
        if (getCard (card).getMode() != NavigationCardButton::compactTile)
            getCard (card).setMode (NavigationCardButton::compactTile);

    // Zero stands for "no separator": paint() tests separatorY, and the first early return below
    // relies on this reset.
    separatorY = 0.0f;
    separatorWidth = 0.0f;
    // Emptied first because the readout is placed only while leveling is on; otherwise its parts
    // would keep their old bounds.
    for (juce::Component* c : { static_cast<juce::Component*> (&adaptiveDriveCaption), static_cast<juce::Component*> (&adaptiveDriveValue),
             static_cast<juce::Component*> (&commitCaption), static_cast<juce::Component*> (commitButton.get()) })
        c->setBounds ({});

    const auto W = getWidth(), H = getHeight();
    const auto x = margin, w = juce::jmax (0, W - 2 * margin);
    auto left = juce::jmax (0, H - 2 * margin);
    const auto topGap = juce::jmin (left, 4);
    // For a height of 600, left starts at 590, the top gap takes 4, and the cards begin at y = 9
    // with 586 to share.
    auto y = margin + topGap;
    left -= topGap;

    // Must come before the loop, which reads the heights set here through getCardHeight().
    applyCardCompaction (countCompactCards (left));

    for (auto cardId : primaryCards)
    {
        if (left <= 0)
            break;

        auto& card = getCard (cardId);
        card.setVisible (true);
        // The last card that still finds room may be cut short. Since each step takes at most what
        // is left, left never drops below zero.
        const auto h = juce::jmin (left, getCardHeight (card));
        card.setBounds (x, y, w, h);
        y += h;
        left -= h;

        if (cardId == Card::adaptiveDrive && levelingOn())
        {
            const auto gap = juce::jmin (left, readoutGap);
            const auto slotHeight = juce::jmin (left - gap, readoutSlotHeight);
            layoutAdaptiveDriveReadout ({ x, y + gap, w, slotHeight });
            y += gap + slotHeight;
            left -= gap + slotHeight;
        }

        const auto gap = juce::jmin (left, margin);
        y += gap;
        left -= gap;
    }

    // Without room for the separator the tiles stay hidden too.
    if (left <= 0)
        return;

    separatorY = (float) y;
    separatorWidth = (float) W;
    const auto thickness = juce::jmin (left, (int) (separatorThickness + 0.5f));
    y += thickness;
    left -= thickness;
    const auto gap = juce::jmin (left, margin);
    y += gap;
    left -= gap;

    if (left <= 0)
        return;

    const auto rowHeight = juce::jmin (left, tileRowHeight);
    const auto n = (int) std::size (secondaryCards);
    // There is one gap fewer than tiles, hence the added margin. With w = 192 each tile gets (192
    // - 15 + 5) / 3 = 60.
    const auto tileWidth = juce::jmax (1, (w - margin * n + margin) / n);
    auto tileX = x;
    auto widthLeft = w;

    for (int i = 0; i < n; ++i)
    {
        auto& tile = getCard (secondaryCards[i]);
        // The last tile takes the remainder of the division: with w = 192 that is 192 - 2 * (60 +
        // 5) = 62, so the row ends flush with the cards.
        const auto width = i == n - 1 ? widthLeft : juce::jmin (widthLeft, tileWidth);
        tile.setBounds (tileX, y, width, rowHeight);
        tile.setVisible (true);
        tileX += width;
        widthLeft -= width;

        const auto tileGap = juce::jmin (widthLeft, margin);
        tileX += tileGap;
        widthLeft -= tileGap;
    }
}

void NavigationPanel::paint (juce::Graphics& g)
{
    RoundedPanelBase::paint (g);

    if (separatorY <= 0.0f)
        return;

    g.setGradientFill (juce::ColourGradient (Theme::Colours::accentSecondary, 0.0f, 0.0f, Theme::Colours::accentPrimary, separatorWidth, 0.0f,
        false));
    // The line is inset by 12 at both ends while the gradient spans the full panel width, so its
    // ends show slightly mixed colours.
    g.fillRoundedRectangle (12.0f, separatorY, separatorWidth - 24.0f, separatorThickness, separatorThickness / 2.0f);
}
