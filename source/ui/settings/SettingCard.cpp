/*
 * Draws a card that folds and unfolds, and arranges its title, description and borrowed control. A
 * press flips the expanded flag in mouseDown(), which then lays out the card, repaints it and
 * tells the owner. The card does not change its own height, so the owner has to make room for the
 * description. The hover highlight is worked out at paint time, so the mouse handlers just ask for
 * a repaint.
 */
#include "ui/settings/SettingCard.h"

#include "ui/theme/ThemeColours.h"

SettingCard::SettingCard()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    titleLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setMinimumHorizontalScale (0.7f);
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);

    // Added hidden; mouseDown() shows it once the card is expanded and has a description.
    addChildComponent (descriptionLabel);
    applyTextColours (Theme::Colours::textPrimary.get());
}

SettingCard::~SettingCard()
{
    onExpandedChanged = nullptr;
    // This still calls into a control that is set, so the control must be alive here or have been
    // detached earlier.
    setControl (nullptr);
}

void SettingCard::setControl (juce::Component* newControl)
{
    if (newControl == control)
        return;

    // The control may have been moved to another parent meanwhile; it is then left where it is.
    if (control != nullptr && control->getParentComponent() == this)
        removeChildComponent (control);

    control = newControl;
    if (control != nullptr)
        addAndMakeVisible (*control);

    // Swapping the control leaves the card's size alone, so JUCE would not call this by itself.
    resized();
}

void SettingCard::applyTextColours (juce::Colour primaryText)
{
    titleLabel.setColour (juce::Label::textColourId, primaryText.withAlpha ((juce::uint8) 209));
    descriptionLabel.setColour (juce::Label::textColourId, primaryText.withAlpha ((juce::uint8) 158));
    repaint();
}

void SettingCard::resized()
{
    // b is the width still free and x the left edge of what comes next. With w = 400 and a 150 px
    // control on the right, the control spans 240 to 390 and the title 30 to 232. With a 180 px
    // control on the left, the control spans 30 to 210 and the title 218 to 390.
    const int w = getWidth(), h = getHeight();
    int b = juce::jmax (0, w - 20);
    const int c = juce::jmin (b, 20);
    b -= c;
    int x = c + 10;

    if (control != nullptr)
    {
        const int d = juce::jmin (controlWidth, b);
        b -= d;
        control->setBounds (controlOnLeft ? x : x + b, 5, d, 30);
        const int g = juce::jmin (b, 8);
        b -= g;
        if (controlOnLeft)
            x += d + g;
    }

    titleLabel.setBounds (x, 0, b, 40);

    if (expanded)
    {
        // The top 40 px belong to the title row and 10 px stay free below: a height of 100 leaves
        // the description 50.
        const int top = juce::jmin (h, 40);
        const int r = juce::jmax (0, h - top);
        descriptionLabel.setBounds (10, top, juce::jmax (0, w - 20), r - juce::jmin (r, 10));
    }
    else
    {
        descriptionLabel.setBounds (0, 0, 0, 0);
    }
}

bool SettingCard::isMouseOverCardButNotControl() const
{
    // Passing true counts child components too, so the control has to be ruled out separately
    // below.
    if (! isMouseOverOrDragging (true) && ! isMouseOver (true))
        return false;
    return control == nullptr || ! control->isMouseOver (true);
}

void SettingCard::paint (juce::Graphics& g)
{
    const auto area = juce::Rectangle<float> (0.5f, 0.5f, (float) juce::jmax (0, getWidth() - 1), (float) juce::jmax (0, getHeight() - 1));
    const auto text = Theme::Colours::textPrimary.get();

    const float fillAlpha = isMouseOverCardButNotControl() ? 0.085f : 0.05f;
    g.setColour (text.withAlpha ((juce::uint8) juce::roundToInt (fillAlpha * 255.0f)));
    g.fillRoundedRectangle (area, 10.0f);

    const float borderAlpha = expanded ? 0.22f : 0.14f;
    g.setColour (text.withAlpha ((juce::uint8) juce::roundToInt (borderAlpha * 255.0f)));
    g.drawRoundedRectangle (area, 10.0f, 1.0f);

    juce::Path chevron;
    if (expanded)
    {
        chevron.startNewSubPath (12.5f, 18.25f);
        chevron.lineTo (16.0f, 21.75f);
        chevron.lineTo (19.5f, 18.25f);
    }
    else
    {
        chevron.startNewSubPath (14.25f, 16.5f);
        chevron.lineTo (17.75f, 20.0f);
        chevron.lineTo (14.25f, 23.5f);
    }
    g.setColour (text.withAlpha ((juce::uint8) 178));
    g.strokePath (chevron, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void SettingCard::mouseMove (const juce::MouseEvent&) { repaint(); }
void SettingCard::mouseEnter (const juce::MouseEvent&) { repaint(); }
void SettingCard::mouseExit (const juce::MouseEvent&) { repaint(); }

void SettingCard::mouseDown (const juce::MouseEvent& e)
{
    // Converted to card coordinates because the control's bounds are in them. A press inside those
    // bounds never folds the card.
    const auto p = e.getEventRelativeTo (this).getPosition();
    if (control != nullptr && control->getBounds().contains (p))
        return;

    expanded = ! expanded;
    descriptionLabel.setVisible (expanded && descriptionLabel.getText().isNotEmpty());

    resized();
    repaint();
    // Called last, so a callback that asks isExpanded() gets the new state.
    if (onExpandedChanged)
        onExpandedChanged();
}
