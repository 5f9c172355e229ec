/*
 * Sets up the label's text style and measures the height its wrapped text needs, by laying the
 * text out with the label's own font and counting lines.
 */
#include "ui/settings/SettingDescriptionLabel.h"

SettingDescriptionLabel::SettingDescriptionLabel()
{
    setFont (juce::Font (12.0f, juce::Font::plain));
    setJustificationType (juce::Justification::topLeft);
    setMinimumHorizontalScale (1.0f);
    setInterceptsMouseClicks (false, false);
}

int SettingDescriptionLabel::getHeightForWidth (int width) const
{
    const auto text = getText();
    if (text.isEmpty())
        return 0;

    const auto border = getBorderSize();
    const int available = width - border.getLeftAndRight();
    if (available <= 0)
        return 0;

    const auto font = getFont();
    juce::AttributedString attributed;
    attributed.append (text, font);
    attributed.setWordWrap (juce::AttributedString::byWord);

    juce::TextLayout layout;
    // The huge height limit keeps the layout from dropping lines before they are counted.
    layout.createLayout (attributed, (float) available, 1.0e7f);
    const int lines = juce::jlimit (1, 3, layout.getNumLines());

    // Five lines at 12 px with 1 px borders count as three: 2 + 36 + 1 = 39.
    return border.getTopAndBottom() + juce::roundToInt ((float) lines * font.getHeight()) + 1;
}
