/*
 * Lays out buttons that belong to someone else, and picks for each a text that fits. computeRows
 * is the base: getPreferredHeight and resized both use it, so the height asked for matches the
 * rows laid out at the same width. resized passes each row to layoutRow, which sets the bounds and
 * then has fitText choose the text. The buttons are held as plain pointers that the destructor
 * still follows, so they must outlive the bar or be taken out with setButtons first.
 */
#include "ui/graphs/GraphSelectorBar.h"

#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/HorizontalButtonWToggle.h"
#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/theme/ThemeColours.h"

#include <cmath>

namespace
{
const char* const chevronDown = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
                                "<path d=\"M16.59 8.59L12 13.17 7.41 8.59 6 10l6 6 6-6z\"/></svg>";
const char* const chevronUp = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
                              "<path d=\"M12 8l-6 6 1.41 1.41L12 10.83l4.59 4.58L18 14z\"/></svg>";

// Columns of buttons at least 54 wide with 8 px gaps that fit in the width.
int columnsThatFit (int available, int count)
{
    int c = 1;
    // c buttons need 62 * c - 8 px, so two need 116 and each further one 62 more. In 300 px, 240
    // still fits and 302 does not, which gives 4 columns. One column is the least, however narrow
    // the bar.
    for (int need = 116; need <= available && c < count; need += 62)
        ++c;
    return c;
}

// Division rounded up, as in 7 buttons over 3 columns giving 3 rows; 0 when b is not positive.
int ceilDiv (int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }

// Scales the alpha the colour already has instead of replacing it: 200 times 0.48 gives 96.
juce::Colour scaledAlpha (juce::Colour c, float factor)
{
    return c.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt ((float) c.getAlpha() * factor)));
}
} // namespace

GraphSelectorBar::GraphSelectorBar()
    : RoundedPanelBase (15.0f)
{
    setName ("GraphSelectorBar");
    setOutlineOnly (true);
    setBorderThickness (0.0f);

    titleLabel.setFont (juce::Font (12.5f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    titleLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (titleLabel);

    collapseToggle.setName ("GraphSelectorCollapse");
    collapseToggle.setIconMode (ToggleIconButtonComponent::bare);
    collapseToggle.setIconPadding (5.0f);
    // The button must not flip a state of its own: collapsed is the one record, and the icon is
    // set from it.
    collapseToggle.setClickingTogglesState (false);
    // The owner is told last, when the bar already has its new state, so it can ask for the new
    // preferred height from inside the callback.
    collapseToggle.onClick = [this]
    {
        collapsed = ! collapsed;
        updateToggleIcon();
        resized();
        repaint();
        if (onCollapsedChanged)
            onCollapsedChanged (collapsed);
    };
    addChildComponent (collapseToggle);
    updateToggleIcon();

    LocaleManager::getInstance().addListener (this);
    refreshTitle();
    refreshTheme();
}

// Takes out just the buttons that are still children here; one that has moved to another parent
// since is left alone.
GraphSelectorBar::~GraphSelectorBar()
{
    LocaleManager::getInstance().removeListener (this);
    collapseToggle.onClick = nullptr;
    for (auto* b : buttons)
        if (b != nullptr && b->getParentComponent() == this)
            removeChildComponent (b);
}

// The old buttons leave before the new ones come in, so a button in both lists ends up as a child
// again. Null entries are skipped.
void GraphSelectorBar::setButtons (std::vector<juce::Button*> newButtons)
{
    for (auto* b : buttons)
        if (b != nullptr && b->getParentComponent() == this)
            removeChildComponent (b);
    buttons = std::move (newButtons);
    for (auto* b : buttons)
        if (b != nullptr)
            addAndMakeVisible (b);
    resized();
}

// Replaces an earlier entry for the same button. The new entry has applied set to false, so
// fitText writes the text even if the choice between full and short stays the same.
void GraphSelectorBar::setButtonTexts (juce::Button* button, const juce::String& fullText, const juce::String& shortText)
{
    if (button == nullptr)
        return;
    auto found = std::find_if (buttonTexts.begin(), buttonTexts.end(), [button] (const ButtonTexts& t)
        { return t.button == button; });
    if (found == buttonTexts.end())
        found = buttonTexts.insert (buttonTexts.end(), ButtonTexts {});
    *found = ButtonTexts { button, fullText, shortText, false, false };
    resized();
}

void GraphSelectorBar::setCollapsed (bool shouldBeCollapsed)
{
    if (shouldBeCollapsed == collapsed)
        return;
    collapsed = shouldBeCollapsed;
    updateToggleIcon();
    resized();
    repaint();
}

GraphSelectorBar::Rows GraphSelectorBar::computeRows (int width) const
{
    const int n = (int) buttons.size();
    if (n == 0)
        return {};
    // The 8 px margins at both ends, the same as in resized.
    int available = juce::jmax (width - 16, 0);
    Rows r;
    r.columns = columnsThatFit (available, n);
    r.rows = ceilDiv (n, juce::jmin (n, r.columns));
    r.multiRow = r.rows > 1;
    if (r.multiRow)
    {
        // More than one row brings in the chevron, 24 px plus a gap of 8, so the columns are
        // counted again. Seven buttons in a width of 270 have 254 px, 4 columns and 2 rows; with
        // 222 px left it is 3 columns and 3 rows. Less width never gives fewer rows, so multiRow
        // still holds.
        available = juce::jmax (available - 32, 0);
        r.columns = columnsThatFit (available, n);
        r.rows = ceilDiv (n, juce::jmin (n, r.columns));
    }
    return r;
}

int GraphSelectorBar::getPreferredHeight (int width) const
{
    if (buttons.empty())
        return 42;
    const auto r = computeRows (width);
    const int rows = (collapsed && r.multiRow) ? 1 : r.rows;
    // 6 px above and below, plus the rows and the gaps between them: one row gives 42, the same as
    // an empty bar, and three give 12 + 90 + 16 = 118.
    return 12 + rowHeight * rows + gap * (rows - 1);
}

void GraphSelectorBar::resized()
{
    if (getWidth() < 1 || getHeight() < 1)
        return;
    const auto r = computeRows (getWidth());
    auto inner = juce::Rectangle<int> (8, 6, juce::jmax (getWidth() - 16, 0), juce::jmax (getHeight() - 12, 0));

    collapseToggle.setVisible (r.multiRow);
    if (r.multiRow)
    {
        collapseToggle.setBounds (inner.getRight() - 24, inner.getY() + (inner.getHeight() - 24) / 2, 24, 24);
        inner.setWidth (juce::jmax (inner.getWidth() - 24 - gap, 0));
    }

    if (collapsed && r.multiRow)
    {
        std::vector<juce::Button*> on;
        // The toggle states are read during layout, so a button switched on or off while the bar
        // is collapsed shows or hides at the next resized().
        for (auto* b : buttons)
            if (b != nullptr)
            {
                b->setVisible (b->getToggleState());
                if (b->getToggleState())
                    on.push_back (b);
            }
        titleLabel.setVisible (on.empty());
        if (on.empty())
        {
            titleLabel.setBounds (inner);
            return;
        }
        const int h = juce::jmin (inner.getHeight(), rowHeight);
        layoutRow (on, inner.withSizeKeepingCentre (inner.getWidth(), h));
        return;
    }

    titleLabel.setVisible (false);
    std::vector<juce::Button*> shown;
    for (auto* b : buttons)
        if (b != nullptr)
        {
            b->setVisible (true);
            shown.push_back (b);
        }
    // Spreads the buttons evenly instead of filling the first row: five buttons with 4 columns
    // take 2 rows, of 3 and 2, not 4 and 1.
    const int perRow = ceilDiv ((int) buttons.size(), r.rows);
    size_t next = 0;
    for (int row = 0; row < r.rows && next < shown.size(); ++row)
    {
        const auto count = juce::jmin ((size_t) perRow, shown.size() - next);
        const std::vector<juce::Button*> rowButtons (shown.begin() + (long) next, shown.begin() + (long) (next + count));
        next += count;
        // In a bar lower than its preferred height the last rows are cut to what is left, down to
        // nothing.
        const int h = juce::jmin (inner.getHeight(), rowHeight);
        layoutRow (rowButtons, inner.removeFromTop (h));
        inner.removeFromTop (juce::jmin (gap, inner.getHeight()));
    }
}

void GraphSelectorBar::layoutRow (const std::vector<juce::Button*>& row, juce::Rectangle<int> area)
{
    const int m = (int) row.size();
    if (m == 0)
        return;
    const int wr = area.getWidth();
    // Three buttons in 400 px could be 128 wide and are held to 120. With their gaps they take
    // 376, so the row starts at 12 and is centred.
    const int width = juce::jlimit (minButtonWidth, maxButtonWidth, (wr - gap * (m - 1)) / m);
    int x = juce::jlimit (0, wr, (wr - m * (width + gap) + gap) / 2);
    for (auto* b : row)
    {
        // When even the minimum widths do not fit, the buttons at the right end are cut, to 0 if
        // need be, so none passes the end of the area.
        const int w = juce::jlimit (0, juce::jmax (wr - x, 0), width);
        b->setBounds (area.getX() + x, area.getY(), w, area.getHeight());
        x = juce::jmin (x + w + gap, wr);
        fitText (*b);
    }
}

void GraphSelectorBar::fitText (juce::Button& button)
{
    auto found = std::find_if (buttonTexts.begin(), buttonTexts.end(), [&button] (const ButtonTexts& t)
        { return t.button == &button; });
    if (found == buttonTexts.end() || button.getWidth() <= 0)
        return;
    // Measured in bold 10.5 with 12 px to spare: a full text 60 px wide needs a button of at least
    // 72.
    const auto needed = (int) std::ceil (juce::Font (10.5f, juce::Font::bold).getStringWidthFloat (found->fullText));
    const bool useShort = button.getWidth() < needed + 12;
    // Resizing calls this often, so the text is set again only when the choice changes or
    // setButtonTexts has brought new texts.
    if (found->applied && found->usingShort == useShort)
        return;
    const auto& chosen = useShort ? found->shortText : found->fullText;
    if (auto* plain = dynamic_cast<HorizontalButton*> (&button))
        plain->setToggleTexts (chosen, chosen);
    else if (auto* withToggle = dynamic_cast<HorizontalButtonWToggle*> (&button))
        withToggle->setToggleTexts (chosen, chosen);
    else
        button.setButtonText (chosen);
    found->applied = true;
    found->usingShort = useShort;
}

void GraphSelectorBar::updateToggleIcon()
{
    collapseToggle.setIconSvg (collapsed ? chevronDown : chevronUp);
}

void GraphSelectorBar::refreshTitle()
{
    titleLabel.setText (LocaleManager::getInstance().getText ("graphselectorbar_title"), juce::dontSendNotification);
}

void GraphSelectorBar::localeChanged()
{
    // Listeners are told on the message thread.
    refreshTitle();
}

// The label keeps its own copy of the colour and has to be given the new one. The card's colours
// are fetched in paintContent, so a repaint is enough for them.
void GraphSelectorBar::refreshTheme()
{
    titleLabel.setColour (juce::Label::textColourId, Theme::Colours::textPrimary.get());
    collapseToggle.refreshTheme();
    repaint();
}

void GraphSelectorBar::paintContent (juce::Graphics& g)
{
    if (getWidth() < 2 || getHeight() < 2)
        return;
    const auto bounds = getLocalBounds().toFloat();
    // At most half the shorter side, so the corners of a very small bar do not overlap.
    const float radius = juce::jmin (15.0f, juce::jmin (bounds.getWidth(), bounds.getHeight()) * 0.5f);

    g.setGradientFill (juce::ColourGradient (scaledAlpha (WidgetColours::cardFillStart.get(), 0.48f), bounds.getTopLeft(),
        scaledAlpha (WidgetColours::cardFillEnd.get(), 0.48f), bounds.getBottomRight(), false));
    g.fillRoundedRectangle (bounds, radius);

    juce::ColourGradient border (scaledAlpha (WidgetColours::glassBorderStart.get(), 0.72f), bounds.getTopLeft(),
        scaledAlpha (WidgetColours::glassBorderEnd.get(), 0.72f), bounds.getBottomRight(), false);
    border.addColour (0.08, scaledAlpha (WidgetColours::glassBorderNear.get(), 0.72f));
    border.addColour (0.87, scaledAlpha (WidgetColours::glassBorderFar.get(), 0.72f));
    g.setGradientFill (border);
    g.drawRoundedRectangle (bounds.reduced (0.5f), radius, 1.4f);
}
