#pragma once

#include "ui/foundation/widgets/PreferredHeightComponent.h"
#include "ui/theme/ThemeApplication.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The themed text label: 12 px bold underlined text in the theme's text colour, centred, by
    default. It remembers which theme colour its text colour came from, so that a theme change
    re-applies that role (at the alpha it was given), and reports the height its text needs at
    a width, with runs between "**" pairs measured in bold. Message thread only.
*/
class LabelComponent : public juce::Component,
                       public PreferredHeightComponent,
                       public Theme::ThemeRefreshable,
                       public Theme::TextColourRemappable
{
public:
    /** Which theme colour the text colour follows. */
    enum TextColourSource
    {
        literalSource = 0,
        textSource = 1,
        lightGreySource = 2,
        dimmedWhiteSource = 3,
        paleGreySource = 4,
        primaryAccentSource = 5
    };

    /** Shows "Label". */
    LabelComponent();
    explicit LabelComponent (const juce::String& text);
    ~LabelComponent() override;

    void setText (const juce::String& text);
    juce::String getText() const { return label.getText(); }

    /** The font is shown with the component's underline state, whatever the font's own. */
    void setFont (const juce::Font& font);
    const juce::Font& getFont() const noexcept { return font; }

    void setJustification (int justificationFlags);
    int getJustification() const noexcept { return justification; }

    /** Takes the colour and records the first theme colour (text, light grey, dimmed white,
        pale grey, primary accent) of the same red, green and blue as its source, with its
        alpha; a colour of no theme role is kept as it is. */
    void setTextColour (juce::Colour colour);
    /** The source's current theme colour at the kept alpha, or the literal colour. */
    juce::Colour getTextColour() const;
    TextColourSource getTextColourSource() const noexcept { return textColourSource; }
    float getTextColourAlpha() const noexcept { return textColourAlpha; }

    /** From now on no font of this component is underlined. */
    void removeUnderline();
    bool isUnderlined() const noexcept { return underlined; }
    /** Turns the component's own font option (the underline) off and re-applies the font;
        nothing when it is off already. */
    void clearCustomFont();

    void setTooltip (const juce::String& tooltip);

    /** From now on a text too wide for one line is drawn smaller, in half-pixel steps down to
        `floorHeight`, before it is cut with "…" (and never squeezed sideways); 0 turns it off.
        The font set stays the font the height queries use. */
    void setShrinkToFit (float floorHeight);
    /** The font the text is drawn in now (the set font, or a smaller one that fits). */
    juce::Font getShownFont() const { return label.getFont(); }

    juce::Label& getLabel() noexcept { return label; }

    /** A stretch of text and whether it is set in bold. */
    struct TextRun
    {
        juce::String text;
        bool bold = false;
    };

    /** The runs of a text: each "**" pair is dropped and switches bold on or off (off at the
        start); a lone "*" stays text; empty runs are left out. */
    static std::vector<TextRun> splitBoldRuns (const juce::String& text);

    /** The current theme colour of a source as the theme holds it; transparent for literalSource. */
    static juce::Colour themeColourOf (TextColourSource source);

    int getPreferredHeight (int width) override;
    void refreshTheme() override;
    std::optional<juce::Colour> getRemappableTextColour() const override { return textColour; }
    void setRemappedTextColour (juce::Colour colour) override { setTextColour (colour); }

    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    void initialise (const juce::String& text);
    void applyTextColour (juce::Colour colour);
    void updateLayout (int width);
    void applyShownFont();

    juce::Label label;
    juce::Colour textColour;
    TextColourSource textColourSource = textSource;
    float textColourAlpha = 1.0f;
    int justification = juce::Justification::centred;
    juce::Font font { 12.0f, juce::Font::bold };
    bool underlined = true;
    float lineHeightFactor = 1.45f;
    float shrinkFloorHeight = 0.0f;

    // The layout of the last height query, rebuilt when the text, width or look changed.
    juce::TextLayout layout;
    juce::String layoutText;
    int layoutWidth = -1;
    bool layoutDirty = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelComponent)
};
