#include "ui/foundation/widgets/ButtonLabelContainer.h"

#include "ui/foundation/widgets/CaptionLines.h"
#include "ui/foundation/widgets/WidgetColours.h"

#include <cmath>

ButtonLabelContainer::ButtonLabelContainer (const juce::String& text)
    : captionText (text)
{
    caption.setText (captionText, juce::dontSendNotification);
    button.setToggleable (true);
    button.setClickingTogglesState (true);
    button.setButtonText ("BUTTON");
    addAndMakeVisible (button);
    button.addListener (this);
    caption.setFont (juce::Font (14.0f, juce::Font::bold));
    caption.setJustificationType (juce::Justification::centred);
    // The fit below measures against the row's width; side insets would squash or cut a caption
    // that fits it.
    caption.setBorderSize ({ 1, 0, 1, 0 });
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
    captionText = text;
    caption.setText (text, juce::dontSendNotification);
    resized();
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

    for (int step = 0; step <= 12; ++step)
    {
        const auto height = 14.0f - 0.5f * (float) step;

        if (juce::Font (height, juce::Font::bold).getStringWidthFloat (text) <= limit)
            return height;
    }

    return captionFloorHeight;
}

ButtonLabelContainer::CaptionFit ButtonLabelContainer::fitCaption (const juce::String& text, int width, float twoLineHeight)
{
    const auto limit = 0.95f * (float) width;
    const auto oneLine = fittedCaptionHeight (text, width);

    if (juce::Font (oneLine, juce::Font::bold).getStringWidthFloat (text) <= limit)
        return { oneLine, text, {} };

    // Too long for one line even at the floor: two lines, broken only between words, before
    // the floor's "…".
    const auto [first, second] = splitCaptionIntoTwoLines (text);
    if (second.isNotEmpty())
    {
        // Sized to stand in the room below the button, never under the floor.
        const auto start = juce::jlimit (captionFloorHeight, 11.0f, std::floor (twoLineHeight) * 0.5f);
        for (float height = start; height >= captionFloorHeight; height -= 0.5f)
        {
            const juce::Font font (height, juce::Font::bold);
            if (font.getStringWidthFloat (first) <= limit && font.getStringWidthFloat (second) <= limit)
                return { font.getHeight(), first, second };
        }
    }

    return { captionFloorHeight, text.trim(), {} };
}

void ButtonLabelContainer::resized()
{
    const auto w = juce::jmax (getWidth(), 80);
    const auto h = juce::jmax (getHeight(), 40);
    const auto top = juce::jmax ((h - 46) / 2, 0);

    button.setBounds (0, top, w, 30);

    const auto room = getHeight() - (top + 33) - 2; // below the button, inside the row
    const auto fit = fitCaption (captionText, w, (float) room);
    const juce::Font font (fit.fontHeight, juce::Font::bold);

    if (fit.secondLine.isEmpty())
    {
        caption.setBounds (0, top + 36, w, 10);
        caption.setText (fit.firstLine, juce::dontSendNotification);
    }
    else
    {
        // Two lines stand just below the button, inside the row.
        caption.setBounds (0, top + 33, w, (int) std::ceil (2.0f * fit.fontHeight) + 2);
        caption.setText (fit.firstLine + "\n" + fit.secondLine, juce::dontSendNotification);
    }

    if (font != caption.getFont())
    {
        caption.setFont (font);
        caption.repaint();
    }
}
