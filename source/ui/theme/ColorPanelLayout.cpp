/*
 * Places the colour panel's controls by walking one y position down the scrolled content, section
 * after section, with the figures of the normal or the compact form. The viewport and its scroll
 * bar are settled first, because the content's width follows from them; the content is then made
 * at least as high as the form needs. Each section keeps its starting y so that its card can be
 * sized once its controls are placed.
 */
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/RoundedDropDownContainer.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/theme/ColorPanel.h"

namespace
{
/** The layout's figures, normal and compact. */
struct Metrics
{
    // Some figures depend on others. presetArea holds two circles and the 6 px between them: 2 *
    // 34 + 6 = 74 normal, 2 * 32 + 6 = 70 compact. minimumContent has to cover the whole stack
    // with both margins, which adds up to 801 px normal and 779 px compact, so check it when a
    // height grows.
    int margin, header, afterHeader, sectionLabel, afterSectionLabel, chooser, betweenSections, title, subtitle, afterSubtitle, row, afterRow,
        presetsLabel, afterPresetsLabel, presetArea, circle, minimumContent;
};

constexpr Metrics normalMetrics { 16, 30, 12, 30, 5, 32, 12, 26, 30, 8, 52, 6, 18, 4, 74, 34, 816 };
constexpr Metrics compactMetrics { 12, 28, 8, 28, 4, 30, 8, 24, 32, 6, 50, 5, 18, 3, 70, 32, 820 };
} // namespace

void ColorPanel::resized()
{
    const auto& m = compactLayout ? compactMetrics : normalMetrics;

    viewport.setBounds (getLocalBounds());
    const auto showBar = compactLayout || viewport.getHeight() < normalMetrics.minimumContent;
    viewport.setScrollBarsShown (showBar, false, true, false);
    // Drops a scroll offset left from a lower panel, as the whole content fits now.
    if (! showBar)
        viewport.setViewPosition (0, 0);

    for (auto& card : sectionCards)
        card.setVisible (hostedInDrawer);
    for (auto& card : rowCards)
        card.setVisible (hostedInDrawer);

    // Read after the bar is set, since a visible bar takes its width from the content.
    const auto contentWidth = viewport.getMaximumVisibleWidth();
    const auto contentHeight = juce::jmax (viewport.getHeight(), m.minimumContent);
    content.setSize (contentWidth, contentHeight);

    const auto x = m.margin;
    const auto w = juce::jmax (0, contentWidth - 2 * m.margin);
    const auto limit = contentHeight - m.margin;
    auto y = m.margin;
    // Each height is clipped to what is left of the content less the margins.
    const auto take = [&] (int nominal)
    { return juce::jlimit (0, nominal, limit - y); };

    // The 38 px kept free are the close button's 30 and 8 px of space.
    systemTitleLabel.setBounds (x, y, w - juce::jmin (w, 38), take (m.header));
    const auto c = juce::jmin (getWidth() - 2 * m.margin, 30);
    closeButton->setBounds (getWidth() - m.margin - c, m.margin, juce::jmax (0, c), m.header);
    closeButton->toFront (false);
    y += m.header + m.afterHeader;

    // Section 1: the background style.
    const auto section1 = y;
    backgroundSectionLabel.setBounds (x, y, w, take (m.sectionLabel));
    y += m.sectionLabel + m.afterSectionLabel;
    backgroundStyleChooser->setBounds (x, y, w, take (m.chooser));
    y += m.chooser;
    sectionCards[0].setBounds (0, section1, contentWidth, juce::jmax (1, y - section1));
    y += m.betweenSections;

    // Sections 2 and 3: the rows, each over its card.
    juce::Component* rows[] = { backgroundRow.get(), panelTintRow.get(), primaryAccentRow.get(), secondaryAccentRow.get(), pastelRow.get(),
        panelBackingRow.get(), backingPastel1Row.get(), backingPastel2Row.get() };
    const auto placeRows = [&] (int first)
    {
        for (int i = first; i < first + 4; ++i)
        {
            const juce::Rectangle<int> bounds (x, y, w, take (m.row));
            rows[i]->setBounds (bounds);
            rowCards[(size_t) i].setBounds (bounds);
            y += m.row + m.afterRow;
        }
    };

    const auto section2 = y;
    titleLabel.setBounds (x, y, w, take (m.title));
    y += m.title;
    subtitleLabel.setBounds (x, y, w, take (m.subtitle));
    y += m.subtitle + m.afterSubtitle;
    placeRows (0);
    sectionCards[1].setBounds (0, section2, contentWidth, juce::jmax (1, y - section2));
    y += m.betweenSections;

    const auto section3 = y;
    placeRows (4);
    sectionCards[2].setBounds (0, section3, contentWidth, juce::jmax (1, y - section3));
    y += m.betweenSections;

    // Section 4: the presets and the buttons.
    const auto section4 = y;
    themePresetsLabel.setBounds (x, y, w, take (m.presetsLabel));
    y += m.presetsLabel + m.afterPresetsLabel;
    const auto S = m.circle;
    saveButton->setVisible (compactLayout);
    auto end = y + m.presetArea;

    if (! compactLayout)
    {
        // The Undo and Done column gets what seven circles, their six 6 px gaps (36) and 12 px of
        // space leave, within 72 to 112. For w = 388 that is 388 - 238 - 48 = 102, and the row
        // keeps 274, just what its circles need.
        const auto R = juce::jmin (w, juce::jlimit (72, 112, w - 7 * S - 48));
        const auto columnX = x + w - R;
        const auto rowWidth = juce::jmax (0, w - R - 12);
        layoutPresetRow ({ x, y, rowWidth, S }, 0, S);
        layoutPresetRow ({ x, y + S + 6, rowWidth, S }, 7, S);
        undoButton->setBounds (columnX, y, R, S);
        doneButton->setBounds (columnX, y + S + 6, R, S);
        saveButton->setBounds ({});
    }
    else
    {
        layoutPresetRow ({ x, y, w, S }, 0, S);
        layoutPresetRow ({ x, y + S + 6, w, S }, 7, S);
        const auto lineY = y + m.presetArea + 8;
        // Three equal buttons with two 10 px gaps: w = 320 gives B = 100, at offsets 0, 110 and
        // 220.
        const auto B = juce::jmin (w, juce::jmax (60, (w - 20) / 3));
        undoButton->setBounds (x, lineY, B, 32);
        saveButton->setBounds (x + B + 10, lineY, juce::jmax (0, juce::jmin (B, w - B - 10)), 32);
        doneButton->setBounds (x + w - B, lineY, B, 32);
        end = lineY + 32;
    }
    sectionCards[3].setBounds (0, section4, contentWidth, juce::jmax (1, end - section4));

    // Done last, so that the section cards end up behind the rows and row cards.
    for (auto& card : sectionCards)
        card.toBack();
}

// Centres seven circles with 6 px gaps in the area, so size 34 needs 7 * 34 + 36 = 274 px. The
// rows starting at 0 and 7 together cover the 10 factory and 4 user buttons.
void ColorPanel::layoutPresetRow (juce::Rectangle<int> area, int first, int size)
{
    const auto total = 7 * size + 36;
    const auto x0 = area.getX() + (area.getWidth() - total) / 2;
    const auto y0 = area.getY() + (area.getHeight() - size) / 2;
    for (int k = 0; k < 7; ++k)
        if (first + k < numFactoryPresets + numUserSlots)
            presetButton (first + k).setBounds (x0 + k * (size + 6), y0, size, size);
}
