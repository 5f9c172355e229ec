/*
 * Text is drawn by a child juce::Label, while a separate TextLayout answers height queries and is
 * never painted. Setters return early when nothing changes; otherwise they store the value, pass
 * it to the child and mark the layout stale, so the next height query rebuilds it. The font member
 * stays the font that was set, while the child may hold a smaller one chosen whenever text, font
 * or bounds change. The colour is kept with its theme role and alpha, from which a theme refresh
 * works out the new colour.
 */
#include "ui/foundation/widgets/LabelComponent.h"

#include "ui/foundation/EasingAndContrast.h"
#include "ui/foundation/widgets/WidgetColours.h"

#include <cmath>

LabelComponent::LabelComponent()
{
    initialise ("Label");
}

LabelComponent::LabelComponent (const juce::String& text)
{
    initialise (text);
}

LabelComponent::~LabelComponent() = default;

void LabelComponent::initialise (const juce::String& text)
{
    textColour = WidgetColours::text;
    setBufferedToImage (true);
    label.setBufferedToImage (true);
    addAndMakeVisible (label);
    // The font member starts out bold only, so the underline default has to be put on it before
    // the child gets it.
    font.setUnderline (underlined);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, textColour);
    label.setJustificationType (justification);
    label.setText (text, juce::dontSendNotification);
}

juce::Colour LabelComponent::themeColourOf (TextColourSource source)
{
    switch (source)
    {
        case textSource:
            return WidgetColours::text;
        case lightGreySource:
            return WidgetColours::lightGrey;
        case dimmedWhiteSource:
            return WidgetColours::dimmedWhite;
        case paleGreySource:
            return WidgetColours::paleGrey;
        case primaryAccentSource:
            return WidgetColours::primaryAccent;
        case literalSource:
            break;
    }
    return juce::Colour (0x00000000);
}

void LabelComponent::setText (const juce::String& text)
{
    // An equal text keeps the cached layout and the fitted font, so repeated calls cost no new
    // measuring.
    if (text == label.getText())
        return;

    label.setText (text, juce::dontSendNotification);
    layoutDirty = true;
    applyShownFont();
    repaint();
}

void LabelComponent::setFont (const juce::Font& newFont)
{
    auto shown = newFont;
    // The underline state is imposed before the comparison, so a font that differs from the
    // current one only in its underline counts as no change.
    shown.setUnderline (underlined);

    if (shown == font)
        return;

    font = shown;
    label.setFont (font);
    layoutDirty = true;
    applyShownFont();
    repaint();
}

void LabelComponent::setJustification (int justificationFlags)
{
    if (justificationFlags == justification)
        return;

    justification = justificationFlags;
    label.setJustificationType (justification);
    layoutDirty = true;
    repaint();
}

void LabelComponent::setTextColour (juce::Colour colour)
{
    if (colour == textColour)
        return;

    textColourAlpha = (float) colour.getAlpha() / 255.0f;
    textColourSource = literalSource;

    // Alpha is masked out of the comparison, so a half-transparent theme colour still finds its
    // role: the text colour at alpha 128 gives textSource with a kept alpha of about 0.5. With no
    // match the source stays literalSource.
    for (const auto source : { textSource, lightGreySource, dimmedWhiteSource, paleGreySource, primaryAccentSource })
    {
        if (const auto theme = themeColourOf (source); (theme.getARGB() & 0x00FFFFFFu) == (colour.getARGB() & 0x00FFFFFFu))
        {
            textColourSource = source;
            break;
        }
    }

    applyTextColour (colour);
}

juce::Colour LabelComponent::getTextColour() const
{
    if (textColourSource == literalSource)
        return textColour;

    return themeColourOf (textColourSource).withAlpha (alphaByteFromFraction (textColourAlpha));
}

void LabelComponent::applyTextColour (juce::Colour colour)
{
    textColour = colour;
    label.setColour (juce::Label::textColourId, textColour);
    layoutDirty = true;
    repaint();
}

void LabelComponent::removeUnderline()
{
    if (! underlined)
        return;

    underlined = false;
    font.setUnderline (false);
    label.setFont (font);
    layoutDirty = true;
    applyShownFont();
    repaint();
}

void LabelComponent::clearCustomFont()
{
    removeUnderline();
}

void LabelComponent::setTooltip (const juce::String& tooltip)
{
    label.setTooltip (tooltip);
}

void LabelComponent::refreshTheme()
{
    if (textColourSource == literalSource)
        return;

    // This bypasses setTextColour on purpose: matching again could move the label to an earlier
    // role that happens to share the new colour.
    if (const auto colour = getTextColour(); colour != textColour)
        applyTextColour (colour);
}

int LabelComponent::getPreferredHeight (int width)
{
    updateLayout (width);
    return (int) std::ceil (layout.getHeight());
}

void LabelComponent::updateLayout (int width)
{
    // Widths of zero or less are measured, and cached, as 1.
    const auto w = juce::jmax (1, width);
    const auto text = label.getText();

    // The text is compared as well as the flag, because getLabel hands out the child and its text
    // can change without setText.
    if (! layoutDirty && w == layoutWidth && text == layoutText)
        return;

    juce::AttributedString attributed;
    attributed.setJustification (justification);
    attributed.setWordWrap (juce::AttributedString::byWord);
    // Only the part beyond the font's own height is added: at 12 px and a factor of 1.45 that is
    // 5.4 px. A factor below 1 adds nothing.
    attributed.setLineSpacing (juce::jmax (0.0f, (lineHeightFactor - 1.0f) * font.getHeight()));

    auto boldFont = font;
    boldFont.setStyleFlags (font.getStyleFlags() | juce::Font::bold);

    for (const auto& run : splitBoldRuns (text))
        attributed.append (run.text, run.bold ? boldFont : font, textColour);

    // The huge height limit leaves the width as the only constraint, so the layout reports the
    // full wrapped height.
    layout.createLayout (attributed, (float) w, 10000000.0f);
    layoutText = text;
    layoutWidth = w;
    layoutDirty = false;
}

// Scans once, closing a run at each marker: "a**b**c" gives a plain, b bold, c plain. An unclosed
// marker leaves the rest bold, and "***x" gives a bold "*x", since the first two asterisks form
// the marker.
std::vector<LabelComponent::TextRun> LabelComponent::splitBoldRuns (const juce::String& text)
{
    std::vector<TextRun> runs;
    auto bold = false;
    auto runStart = text.getCharPointer();

    // Each run is copied out whole: a text of any length is split in time linear in it.
    auto finishRun = [&] (juce::String::CharPointerType runEnd)
    {
        if (runEnd != runStart)
            runs.push_back ({ juce::String (runStart, runEnd), bold });
    };

    auto p = text.getCharPointer();

    while (! p.isEmpty())
    {
        const auto here = p;

        // The pointer has already moved on when the second test peeks at the next character; after
        // the last one it reads the terminating null, which ends the match.
        if (p.getAndAdvance() == '*' && *p == '*')
        {
            finishRun (here);
            bold = ! bold;
            runStart = ++p;
        }
    }

    finishRun (p);
    return runs;
}

void LabelComponent::resized()
{
    // The bounds must be set first, because the fit below is measured against the child's width.
    label.setBounds (getLocalBounds());
    applyShownFont();
}

void LabelComponent::setShrinkToFit (float floorHeight)
{
    shrinkFloorHeight = juce::jmax (0.0f, floorHeight);
    // Smaller, never narrower: squeezed glyphs read worse than a smaller size.
    label.setMinimumHorizontalScale (shrinkFloorHeight > 0.0f ? 1.0f : 0.0f);
    applyShownFont();
}

// Tries sizes from the set font downwards and keeps the first that fits on one line. A 12 px font
// with a floor of 10 tries 12, 11.5, 11, 10.5 and 10; if none fits, the last one stays.
void LabelComponent::applyShownFont()
{
    if (shrinkFloorHeight <= 0.0f)
    {
        // Puts the set font back after shrinking has been turned off.
        if (label.getFont() != font)
            label.setFont (font);
        return;
    }

    const auto available = (float) label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth();
    const auto text = label.getText();
    // A floor above the font's own height is lowered to it, which leaves one try at full size and
    // never enlarges the text.
    const auto floor = juce::jmin (font.getHeight(), shrinkFloorHeight);
    auto shown = font;

    // Counted in whole half-pixel steps, so the sizes do not drift past the floor.
    const auto steps = (int) std::floor ((font.getHeight() - floor) * 2.0f);
    for (int step = 0; step <= steps; ++step)
    {
        shown = font.withHeight (font.getHeight() - 0.5f * (float) step);
        if (shown.getStringWidthFloat (text) <= available)
            break;
    }

    if (label.getFont() != shown)
    {
        label.setFont (shown);
        label.repaint();
    }
}
