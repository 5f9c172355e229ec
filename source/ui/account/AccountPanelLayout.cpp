/*
 * Computes the pixel positions of the account panel's children for both presentations. resized()
 * places the header, shows or hides the section cards, runs either the carded or the framed
 * layout, and finally arranges the inside of the fold-out. Both layouts move a y cursor down from
 * 52 and share the helpers for the e-mail line, the e-mail choice and the footer. The separators
 * array carries the framed layout's line positions over to paint(), so paint() depends on the last
 * layout run.
 */
#include "account/PrivateRelayEmail.h"
#include "ui/account/AccountPanelComponent.h"

namespace
{
constexpr int cardGap = 5;
constexpr int cardPadding = 8;
constexpr int footerLineHeight = 15;
} // namespace

int AccountPanelComponent::emailLineHeightNow() const
{
    // Zero height closes the gap: the status line, placed directly after this height, moves up
    // into the free space.
    if (! shouldShowAccountEmail())
        return 0;
    return isPrivateRelayEmail (accountEmail) ? relayEmailLineHeight : emailLineHeight;
}

int AccountPanelComponent::layoutEmailOptInControls (juce::Rectangle<int> area)
{
    emailUpdatesTitle.setBounds (area.getX(), area.getY(), area.getWidth(), 16);
    if (emailOptIn != nullptr)
        emailOptIn->setBounds (area.getX(), area.getY() + 16 + 4, juce::jmin (area.getWidth(), 180), 30);
    // The height is 50 whether or not the drop-down exists, so the sections below stay in place
    // while emailOptIn is null.
    return 16 + 4 + 30;
}

void AccountPanelComponent::layoutHeader()
{
    const auto w = getWidth();
    // The height shrinks with a very low panel and never goes negative: a panel 30 px high leaves
    // 18, one under 12 px leaves 0.
    titleLabel.setBounds (12, 12, 200, juce::jmin (28, juce::jmax (0, getHeight() - 12)));
    // These three hang on the right edge. At width 480 sign-in spans 244 to 334, log-out 342 to
    // 432 and close 440 to 470, which leaves 8 px between neighbours.
    closeButton.setBounds (w - 40, 10, 30, 30);
    logoutButton.setBounds (w - 138, 11, 90, 28);
    signInButton.setBounds (w - 236, 11, 90, 28);
}

void AccountPanelComponent::resized()
{
    ++layoutCount;
    layoutHeader();

    for (auto& card : sectionCards)
        card->setVisible (useSectionCards);

    if (useSectionCards)
        layoutCarded();
    else
        layoutFramed();

    // Comes last because the layout chosen above is what gives the fold-out its bounds for the
    // current state.
    deleteAccount.layoutContent (deleteAccountExpanded);
}

void AccountPanelComponent::layoutCarded()
{
    // Clears the positions of an earlier framed layout, so getSeparatorPositions() reports no
    // lines in this presentation.
    separators = { -1, -1, -1, -1 };

    const auto cardX = 15;
    const auto cardWidth = getWidth() - 30;
    const auto innerX = 27;
    const auto innerWidth = getWidth() - 54;
    auto y = 52;

    // Puts a card at the cursor, moves the cursor past it and returns the card's top for its
    // content. With a 22 px e-mail line the first card is 8 + 22 + 22 + 8 = 60 high, so y goes
    // from 52 to 117.
    const auto placeCard = [this, cardX, cardWidth, &y] (int index, int height)
    {
        sectionCards[(size_t) index]->setBounds (cardX, y, cardWidth, height);
        const auto top = y;
        y += height + cardGap;
        return top;
    };

    // Account.
    const auto emailHeight = emailLineHeightNow();
    auto top = placeCard (0, cardPadding + emailHeight + statusLineHeight + cardPadding);
    emailLine.setBounds (innerX, top + cardPadding, innerWidth, emailHeight);
    statusLine.setBounds (innerX, top + cardPadding + emailHeight, innerWidth, statusLineHeight);

    // E-mail updates.
    top = y;
    // The content is laid out before its card here, because the card's height comes from the value
    // this call returns.
    const auto used = layoutEmailOptInControls ({ innerX, top + cardPadding, innerWidth, 50 });
    placeCard (1, cardPadding + used + cardPadding);

    // The fold-out stands on its own.
    const auto foldOutHeight = deleteAccountExpanded ? DeleteAccountAccordionPanel::openHeight : DeleteAccountAccordionPanel::closedHeight;
    deleteAccount.setBounds (cardX, y, cardWidth, foldOutHeight);
    y += foldOutHeight + cardGap;

    // Contact.
    top = placeCard (2, 72);
    // The link is right-aligned and the label gets the rest. At panel width 480 the inner width is
    // 426, so the link takes 180 from x 273 and the label 238.
    const auto linkWidth = juce::jmin (innerWidth, 180);
    contactLink.setBounds (innerX + innerWidth - linkWidth, top + 8, linkWidth, 22);
    contactLabel.setBounds (innerX, top + 8, juce::jmax (0, innerWidth - linkWidth - 8), 22);
    websiteLink.setBounds (innerX, top + 34, innerWidth, 24);

    // Software.
    top = placeCard (3, 74);
    softwareHeader.setBounds (innerX, top + 8, innerWidth, 20);
    checkForUpdatesButton.setBounds (innerX, top + 34, juce::jmin (innerWidth, 180), 30);

    // About.
    top = placeCard (4, 88);
    layoutFooter ({ innerX, top + cardPadding, innerWidth, 4 * footerLineHeight });
}

void AccountPanelComponent::layoutFramed()
{
    const auto x = 12;
    const auto width = getWidth() - 24;
    auto y = 52;

    const auto emailHeight = emailLineHeightNow();
    emailLine.setBounds (x, y, width, emailHeight);
    y += emailHeight;
    statusLine.setBounds (x, y, width, statusLineHeight);
    y += statusLineHeight + 18;
    separators[0] = y;
    y += 18;

    y += layoutEmailOptInControls ({ x, y, width, 50 }) + 18;
    separators[1] = y;
    y += 18;

    const auto foldOutHeight = deleteAccountExpanded ? DeleteAccountAccordionPanel::openHeight : DeleteAccountAccordionPanel::closedHeight;
    deleteAccount.setBounds (x, y, width, foldOutHeight);
    y += foldOutHeight + 26;
    separators[2] = y;
    y += 18;

    contactLabel.setBounds (x, y, width, 18);
    y += 18 + 6;
    // A third of the row after the 20 px gap, at least 80 but never wider than the row. At panel
    // width 480 the row is 456, giving 145 for this link and 291 for the website link.
    const auto linkWidth = juce::jmin (width, juce::jmax (80, (width - 20) / 3));
    contactLink.setBounds (x, y, linkWidth, 24);
    websiteLink.setBounds (x + linkWidth + 20, y, juce::jmax (0, width - linkWidth - 20), 24);
    y += 24 + 24;
    separators[3] = y;
    y += 24;

    softwareHeader.setBounds (x, y, width, 20);
    y += 20 + 6;
    checkForUpdatesButton.setBounds (x, y, juce::jmin (width, 180), 30);

    // The footer stands on the bottom edge, whatever is above it.
    const auto footerTop = getHeight() - 12 - 4 * footerLineHeight;
    // At the default height of 735 the four lines start at 735 - 12 - 60 = 663.
    layoutFooter ({ x, footerTop, width, 4 * footerLineHeight });
}

void AccountPanelComponent::layoutFooter (juce::Rectangle<int> area)
{
    // area is a by-value copy, so each removeFromTop moves the next label down one line without
    // touching the caller's rectangle.
    for (auto* label : { &versionLabel, &copyrightLabel, &vstTrademarkLabel, &asioTrademarkLabel })
        label->setBounds (area.removeFromTop (footerLineHeight));
}
