#include "ui/foundation/widgets/ButtonLabelContainer.h"

#include "ui/foundation/widgets/WidgetColours.h"

ButtonLabelContainer::ButtonLabelContainer (const juce::String& captionText)
{
    caption.setText (captionText, juce::dontSendNotification);
    button.setToggleable (true);
    button.setClickingTogglesState (true);
    button.setButtonText ("BUTTON");
    addAndMakeVisible (button);
    button.addListener (this);
    caption.setFont (juce::Font (14.0f, juce::Font::bold));
    caption.setJustificationType (juce::Justification::centred);
    button.refreshTheme();
    caption.setColour (juce::Label::textColourId, WidgetColours::lightGrey);
    // The caption's box is shorter than its font: accents above capitals and marks below them
    // are drawn past it, into the row's free space, instead of being cut off.
    caption.setPaintingIsUnclipped (true);
    addAndMakeVisible (caption);
}

ButtonLabelContainer::~ButtonLabelContainer()
{
    button.removeListener (this);
}

void ButtonLabelContainer::setButtonText (const juce::String& text)
{
    button.setButtonText (text);
}

void ButtonLabelContainer::setButtonToggleTexts (const juce::String& offText, const juce::String& onText)
{
    button.setToggleTexts (offText, onText);
}

void ButtonLabelContainer::setButtonFontHeight (float height)
{
    button.setFontHeight (height);
}

void ButtonLabelContainer::setLabelText (const juce::String& text)
{
    caption.setText (text, juce::dontSendNotification);
    repaint(); // the old text's marks outside the caption's box
}

void ButtonLabelContainer::setTooltip (const juce::String& tooltip)
{
    juce::SettableTooltipClient::setTooltip (tooltip);
    button.setTooltip (tooltip);
    caption.setTooltip (tooltip);
}

void ButtonLabelContainer::refreshTheme()
{
    button.refreshTheme();
    caption.setColour (juce::Label::textColourId, WidgetColours::lightGrey);
    button.repaint();
    caption.repaint();
    repaint();
}

float ButtonLabelContainer::fittedCaptionHeight (const juce::String& text, int width)
{
    const auto limit = 0.95f * (float) width;

    for (int step = 0; step < 11; ++step)
    {
        const auto height = 14.0f - 0.5f * (float) step;

        if (juce::Font (height, juce::Font::bold).getStringWidthFloat (text) <= limit)
            return height;
    }

    return 8.5f;
}

void ButtonLabelContainer::resized()
{
    const auto w = juce::jmax (getWidth(), 80);
    const auto h = juce::jmax (getHeight(), 40);
    const auto top = juce::jmax ((h - 46) / 2, 0);

    button.setBounds (0, top, w, 30);
    caption.setBounds (0, top + 36, w, 10);

    const juce::Font font (fittedCaptionHeight (caption.getText(), w), juce::Font::bold);

    if (font != caption.getFont())
    {
        caption.setFont (font);
        caption.repaint();
    }
}
