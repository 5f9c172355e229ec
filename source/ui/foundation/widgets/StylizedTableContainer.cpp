/*
 * Owns a table and the look it draws with, paints the rounded background under the table and
 * strokes the border over it. The look must outlive its use by the table, so a table is detached
 * from it before being replaced or destroyed.
 */
#include "ui/foundation/widgets/StylizedTableContainer.h"

#include "ui/foundation/widgets/WidgetColours.h"

#include <cmath>

StylizedTableContainer::StylizedTableContainer()
    : lookAndFeel (std::make_unique<StylizedTableLookAndFeel>())
{
    setSize (400, 300);
}

StylizedTableContainer::~StylizedTableContainer()
{
    if (table != nullptr)
        table->setLookAndFeel (nullptr);

    table.reset();
    lookAndFeel.reset();
}

void StylizedTableContainer::setTable (std::unique_ptr<juce::TableListBox> newTable)
{
    if (table != nullptr)
    {
        table->setLookAndFeel (nullptr);
        removeChildComponent (table.get());
    }

    table = std::move (newTable);

    if (table == nullptr)
        return;

    if (&table->getLookAndFeel() != lookAndFeel.get())
        table->setLookAndFeel (lookAndFeel.get());

    addAndMakeVisible (*table);
    // The container's own size has not changed, so JUCE would not make this call by itself and the
    // new table would stay unplaced.
    resized();
}

juce::Rectangle<float> StylizedTableContainer::getBorderRectangle() const noexcept
{
    // Half the stroke falls on each side of this line, so 400 x 300 at 1.4 gives 398.6 x 298.6 at
    // (0.7, 0.7) and the stroke stays inside the bounds.
    const auto t = borderThickness;
    return { t * 0.5f, t * 0.5f, juce::jmax ((float) getWidth() - t, 0.0f), juce::jmax ((float) getHeight() - t, 0.0f) };
}

void StylizedTableContainer::paint (juce::Graphics& g)
{
    g.setColour (lookAndFeel->getBackgroundColour());
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerRadius);
}

void StylizedTableContainer::setBorderGradient (const juce::ColourGradient& gradient)
{
    borderGradient = std::make_unique<juce::ColourGradient> (gradient);
    repaint();
}

void StylizedTableContainer::paintOverChildren (juce::Graphics& g)
{
    if (borderGradient != nullptr)
    {
        g.setGradientFill (*borderGradient);
        g.drawRoundedRectangle (getBorderRectangle(), cornerRadius, borderThickness);
        return;
    }
    g.setGradientFill (WidgetColours::makeLinearGradient (lookAndFeel->getBorderStart(), { 0.0f, 0.0f }, lookAndFeel->getBorderEnd(),
        { (float) getWidth(), (float) getHeight() }));
    g.drawRoundedRectangle (getBorderRectangle(), cornerRadius, borderThickness);
}

void StylizedTableContainer::resized()
{
    if (table == nullptr)
        return;

    // 1.4 rounds up to 2, plus 2 makes 4: a 400 x 300 container gives the table 392 x 292, clear
    // of the border's straight edges.
    const auto inset = (int) std::ceil (borderThickness) + 2;
    table->setBounds (inset, inset, juce::jmax (getWidth() - 2 * inset, 0), juce::jmax (getHeight() - 2 * inset, 0));
}

void StylizedTableContainer::refreshTheme()
{
    // The colours come first so that the repaints below use them.
    lookAndFeel->refreshThemeColours();

    if (table != nullptr)
    {
        table->repaint();
        table->getHeader().repaint();
    }

    repaint();
}
