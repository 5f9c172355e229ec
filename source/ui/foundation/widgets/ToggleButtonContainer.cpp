#include "ui/foundation/widgets/ToggleButtonContainer.h"

#include "ui/foundation/ParameterAttachments.h"
#include "ui/foundation/widgets/CaptionLines.h"
#include "ui/foundation/widgets/UpperCaseText.h"
#include "ui/foundation/widgets/WidgetColours.h"

#include <cmath>

namespace
{
float snapFontSize (float size)
{
    if (size >= 15.0f)
        return 16.0f;
    if (size >= 13.0f)
        return 14.0f;
    if (size >= 11.0f)
        return 12.0f;
    if (size >= 9.0f)
        return 10.0f;
    return 8.0f;
}

/** The shown sizes round up from the fitted one, so a line that fitted can overflow at the shown
    size, and the label would then break it onto a third line: step down until it fits. */
float shownFontSize (float fitted, const juce::String& first, const juce::String& second, float width)
{
    auto size = snapFontSize (fitted);
    while (size > 8.0f && (boldCaptionWidth (first, size) > width || boldCaptionWidth (second, size) > width))
        size -= 2.0f;
    return size;
}
} // namespace

std::pair<juce::String, juce::String> ToggleButtonContainer::splitIntoTwoLines (const juce::String& text)
{
    return splitCaptionIntoTwoLines (text);
}

ToggleButtonContainer::Fit ToggleButtonContainer::fitText (const juce::String& text, int labelWidth, int labelHeight, float scale)
{
    const auto availW = (float) labelWidth;
    const auto availH = 2.0f * (float) labelHeight;

    // Counted in whole steps so that scaled sizes do not drift below their limits.
    for (int step = 0; step <= 4; ++step)
    {
        const auto size = (16.0f - (float) step) * scale;

        if (boldCaptionWidth (text, size) <= availW && size <= availH)
            return { shownFontSize (size, text, {}, availW), false, text, {} };
    }

    const auto [first, second] = splitIntoTwoLines (text);

    // One word is never broken: it shrinks on its line down to the floor, and only a word too
    // long even there ends in "…" (the label's own).
    if (second.isEmpty())
    {
        auto size = 6.0f * scale;
        for (int step = 0; step <= 40; ++step)
        {
            const auto candidate = (16.0f - 0.25f * (float) step) * scale;
            if (boldCaptionWidth (first, candidate) <= availW && candidate <= availH)
            {
                size = candidate;
                break;
            }
        }
        return { shownFontSize (size, first, {}, availW), false, first, {} };
    }

    auto size = 6.0f * scale;

    for (int step = 0; step <= 24; ++step)
    {
        const auto candidate = (12.0f - 0.25f * (float) step) * scale;

        if (boldCaptionWidth (first, candidate) <= availW && boldCaptionWidth (second, candidate) <= availW && 2.0f * candidate <= availH)
        {
            size = candidate;
            break;
        }
    }

    return { shownFontSize (size, first, second, availW), true, first, second };
}

ToggleButtonContainer::ToggleButtonContainer (const juce::String& text)
    : givenText (toDisplayUpperCase (text))
{
    label.setText (givenText, juce::dontSendNotification);
    toggle.setToggleState (false, juce::dontSendNotification);
    toggle.addListener (this);
    label.setFont (juce::Font (16.0f, juce::Font::bold));
    label.setJustificationType (juce::Justification::centred);
    // The caption is fitted to the label's full width, so the label draws into all of it.
    label.setBorderSize (juce::BorderSize<int> (1, 0, 1, 0));
    label.setEditable (false, false);
    applyThemeColours();
    addAndMakeVisible (toggle);
    addAndMakeVisible (label);
}

ToggleButtonContainer::~ToggleButtonContainer()
{
    attachment.reset();
    toggle.removeListener (this);
}

void ToggleButtonContainer::setLabelText (const juce::String& text)
{
    givenText = toDisplayUpperCase (text);
    label.setText (givenText, juce::dontSendNotification);
    fitLabel();
}

void ToggleButtonContainer::setPlacement (int newPlacement)
{
    placement = newPlacement;
    resized();
    repaint();
}

void ToggleButtonContainer::setCompact()
{
    setFontScale (0.3f);
}

void ToggleButtonContainer::setFontScale (float scale)
{
    fontScale = scale;
    resized();
}

void ToggleButtonContainer::setLabelWidth (int width)
{
    labelLayoutWidth = width;
    resized();
    repaint();
}

void ToggleButtonContainer::setTooltip (const juce::String& tooltip)
{
    juce::SettableTooltipClient::setTooltip (tooltip);
    toggle.setTooltip (tooltip);
    label.setTooltip (tooltip);
}

void ToggleButtonContainer::attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    attachment.reset();

    // A missing parameter leaves the button on its own, and the button unattached.
    if (state.getParameter (parameterId) == nullptr)
    {
        jassertfalse;
        return;
    }

    attachment = makeButtonAttachment (state, parameterId, toggle);
}

void ToggleButtonContainer::applyThemeColours()
{
    labelTextColour = WidgetColours::lightGrey;
    label.setColour (juce::Label::textColourId, labelTextColour);
    label.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
}

void ToggleButtonContainer::refreshTheme()
{
    applyThemeColours();
    toggle.refreshTheme();
    label.repaint();
    repaint();
}

void ToggleButtonContainer::buttonClicked (juce::Button* button)
{
    if (button == &toggle)
        repaint();
}

juce::Justification ToggleButtonContainer::textJustification() const noexcept
{
    if (placement == 4)
        return juce::Justification::centredLeft;

    if (placement == 8)
        return juce::Justification::centredRight;

    return juce::Justification::centred;
}

void ToggleButtonContainer::resized()
{
    const auto w = getWidth(), h = getHeight();
    toggle.setBounds (toggleOnRight() ? w - 28 : 2, (h - 25) / 2, 25, 25);
    labelLayoutBounds = { toggleOnRight() ? 0 : 30, 0, w - 30, h };
    label.setBounds (labelLayoutBounds);

    if (label.getJustificationType() != juce::Justification::centred)
    {
        label.setJustificationType (juce::Justification::centred);
        label.repaint();
    }

    fitLabel();
}

void ToggleButtonContainer::fitLabel()
{
    const auto area = labelLayoutBounds;

    if (area.getWidth() <= 0 || area.getHeight() <= 0 || givenText.isEmpty())
        return;

    const auto fit = fitText (givenText, area.getWidth(), area.getHeight(), fontScale);
    const juce::Font font (fit.fontSize, juce::Font::bold);
    label.setFont (font);
    label.setJustificationType (textJustification());

    if (! fit.twoLines)
    {
        // A caption too wide even at the floor keeps to one line, so that the label ends it in
        // "…" instead of breaking the word onto a second.
        const auto tooWide = boldCaptionWidth (fit.firstLine, fit.fontSize) > (float) area.getWidth();
        label.setBounds (tooWide ? area.withSizeKeepingCentre (area.getWidth(), juce::jmin (area.getHeight(), (int) std::ceil (font.getHeight() * 1.5f)))
                                 : area);
        label.setText (fit.firstLine, juce::dontSendNotification);
        return;
    }

    // The two lines stand centred on the row, beside the toggle (placements 4 and 8 one pixel
    // lower); measured from the row's top they would be cut off above it.
    const auto blockHeight = (int) (font.getHeight() * 2.2f);
    const auto top = area.getCentreY() - blockHeight / 2 + (placement == 4 || placement == 8 ? 1 : 0);
    label.setText (fit.firstLine + "\n" + fit.secondLine, juce::dontSendNotification);
    label.setBounds (area.getX(), top, area.getWidth(), blockHeight);
}
