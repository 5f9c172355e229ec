/*
 * Paints the framed background, the separator lines and the fold-out's chevron, and hands the
 * theme's colours to the children. The paint methods read the colour table on every call, whereas
 * labels and buttons keep the colours they were given. A theme change therefore has to go through
 * refreshTheme(), which copies the colours again and then repaints. The separator positions come
 * from the last layout, and the chevron follows the fold-out's current bounds and state.
 */
#include "account/PrivateRelayEmail.h"
#include "ui/account/AccountPanelComponent.h"
#include "ui/theme/ThemeColours.h"

#include <cmath>

namespace
{
juce::Colour textAt (juce::uint8 alpha)
{
    return Theme::Colours::textPrimary.get().withAlpha (alpha);
}

/** Perceived brightness (HSP) of a colour, 0 to 1. */
float hspBrightness (juce::Colour c)
{
    const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    // The weights add up to 1, so black gives 0, white gives 1 and a grey of 0.5 gives 0.5.
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}
} // namespace

void AccountPanelComponent::DeleteAccountAccordionPanel::paint (juce::Graphics& g)
{
    RoundedPanelBase::paint (g);

    // A dark text colour means a light theme, where the card's own border is too faint.
    const juce::Colour text = Theme::Colours::textPrimary;
    if (hspBrightness (text) < 0.55f)
    {
        g.setColour (text.withAlpha ((juce::uint8) 0x52));
        // Inset by half the 1.5 px stroke, which keeps the whole outline inside the component's
        // bounds.
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.75f), 15.0f, 1.5f);
    }
}

void AccountPanelComponent::paint (juce::Graphics& g)
{
    // In the carded presentation the section cards supply the background, and there are no
    // separators to draw.
    if (useSectionCards)
        return;

    const auto bounds = getLocalBounds().toFloat();
    const juce::Colour highlight = Theme::Colours::accentViolet;

    g.setColour (Theme::Colours::surfaceBlack);
    g.fillRoundedRectangle (bounds, 12.0f);

    const auto centre = bounds.getCentre();
    // A radial glow: strongest in the centre, fully transparent at half the panel's width from it.
    g.setGradientFill (juce::ColourGradient (highlight.withAlpha ((juce::uint8) 0x30), centre, highlight.withAlpha ((juce::uint8) 0),
        centre.translated (bounds.getWidth() * 0.5f, 0.0f), true));
    g.fillRoundedRectangle (bounds, 12.0f);

    juce::ColourGradient border (Theme::Colours::accentSecondary, bounds.getTopLeft(), Theme::Colours::primaryPurple, bounds.getBottomRight(), false);
    border.addColour (0.5, highlight);
    g.setGradientFill (border);
    g.drawRoundedRectangle (bounds.reduced (1.0f), 12.0f, 2.0f);

    const auto w = getWidth(), h = getHeight();
    // True from 25 px upwards, which keeps the line width w - 24 positive.
    if (w - 12 > 12)
    {
        g.setColour (textAt (0x26));
        for (const auto y : separators)
            if (y > 0 && y < h - 1)
                g.fillRect (12, y, w - 24, 1);
    }
}

void AccountPanelComponent::paintOverChildren (juce::Graphics& g)
{
    // The chevron of the fold-out, drawn over it so that its card does not cover it.
    const auto area = deleteAccount.clickArea.getBounds();
    // Before the first layout the click area has no size, so there is no place for the chevron
    // yet.
    if (area.isEmpty())
        return;

    // The click area's bounds are relative to the fold-out, so the fold-out's own position is
    // added to get panel coordinates.
    const auto x = static_cast<float> (deleteAccount.getX() + area.getRight() - 14);
    const auto y = static_cast<float> (deleteAccount.getY()) + area.toFloat().getCentreY();
    // With 1 the tip lies 2.8 px below the middle and points down (closed); -1 mirrors the path so
    // that it points up (open).
    const auto direction = deleteAccountExpanded ? -1.0f : 1.0f;

    juce::Path chevron;
    chevron.startNewSubPath (x - 7.0f, y - 2.8f * direction);
    chevron.lineTo (x, y + 2.8f * direction);
    chevron.lineTo (x + 7.0f, y - 2.8f * direction);

    g.setColour (textAt (0xd9));
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered));
}

void AccountPanelComponent::applyThemeColours()
{
    const juce::Colour text = Theme::Colours::textPrimary;
    const auto setText = [] (juce::Label& label, juce::Colour colour)
    { label.setColour (juce::Label::textColourId, colour); };

    setText (titleLabel, text);
    // The colour depends on accountEmail at this moment, so it has to be set again after the
    // address changes between a relay and an ordinary one.
    setText (emailLine, isPrivateRelayEmail (accountEmail) ? Theme::Colours::accentViolet.get() : textAt (242));
    setText (statusLine, textAt (242));
    setText (emailUpdatesTitle, textAt (184));
    if (emailOptIn != nullptr)
        emailOptIn->refreshTheme();
    setText (deleteAccount.headerLabel, textAt (230));
    setText (deleteAccount.infoLabel, textAt (199));
    deleteAccount.confirmToggle.setColour (juce::ToggleButton::textColourId, textAt (242));
    deleteAccount.confirmToggle.setColour (juce::ToggleButton::tickColourId, text);
    deleteAccount.confirmToggle.setColour (juce::ToggleButton::tickDisabledColourId, textAt (128));
    // Fill and text become invisible in both toggle states, so the header label shows through
    // while the button still takes the clicks.
    for (auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId, juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        deleteAccount.clickArea.setColour (id, Theme::Colours::transparent);
    setText (contactLabel, textAt (242));
    contactLink.setColour (juce::HyperlinkButton::textColourId, text);
    websiteLink.setColour (juce::HyperlinkButton::textColourId, text);
    setText (softwareHeader, text);
    setText (versionLabel, textAt (230));
    setText (copyrightLabel, textAt (204));
    setText (vstTrademarkLabel, Theme::Colours::textSecondary);
    setText (asioTrademarkLabel, Theme::Colours::textSecondary);
    closeButton.refreshTheme();
    lookAndFeel.applyThemeColours();
    deleteAccount.repaint();
}

void AccountPanelComponent::refreshTheme()
{
    applyThemeColours();
    repaint();
}
