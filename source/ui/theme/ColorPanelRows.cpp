/*
 * Builds the controls of the colour panel: a row with a hex entry and swatch, a row with a
 * percentage slider, a row with an on/off button, and a round preset button. User edits update the
 * row's own state first and then leave through its callback. The setters setAmount and setState,
 * and setColour without notify, change a row silently, so controls can be filled without reporting
 * back. Layout runs from right to left: a control takes its width from the right edge, and the
 * labels get what remains through RowArea.
 */
#include "ui/foundation/LocaleManager.h"
#include "ui/theme/ColorPanel.h"
#include "ui/theme/ThemeColours.h"
#include "ui/theme/ThemeSeedStore.h"

#include <cmath>

namespace
{
juce::Font boldFont (float height)
{
    return juce::Font (height, juce::Font::bold);
}

void setUpLabel (juce::Label& label, juce::Font font, juce::Justification justification)
{
    label.setFont (font);
    label.setJustificationType (justification);
    // Clicks on the text fall through to the row behind the label.
    label.setInterceptsMouseClicks (false, false);
    // A label's default border would inset the text; zero keeps it flush with the bounds that
    // placeLabels gives.
    label.setBorderSize ({});
}

/** The row background while the panel is not hosted in its drawer (the drawer shows cards). */
void paintRowBackground (juce::Component& row, juce::Graphics& g)
{
    // The panel is looked up at each paint, so a row with no ColorPanel above it gets the
    // background too.
    if (auto* panel = row.findParentComponentOfClass<ColorPanel>(); panel != nullptr && panel->hostedInDrawer)
        return;

    g.setColour (juce::Colour (0x0AFFFFFF));
    g.fillRoundedRectangle (row.getLocalBounds().toFloat(), 10.0f);
    g.setColour (juce::Colour (0x1AFFFFFF));
    // The half-pixel inset centres the 1 px stroke inside the edge pixels; without it half the
    // line would be clipped.
    g.drawRoundedRectangle (row.getLocalBounds().toFloat().reduced (0.5f), 10.0f, 1.0f);
}

/** The inner area (10 px left and right, 8 px top and bottom) and a control's centred y. */
struct RowArea
{
    // Both sizes stop at zero, so a row not laid out yet gives no negative bounds. A row of 300 x
    // 54 gives a = 280 and c = 38.
    explicit RowArea (const juce::Component& row)
        : a (juce::jmax (0, row.getWidth() - 20))
        , c (juce::jmax (0, row.getHeight() - 16))
    {
    }

    // Centres a control 28 px high: c = 38 gives 8 + 5 = 13. With c below 28 the control reaches
    // into the padding, as c = 20 gives y = 4.
    int centredY() const { return 8 + (c - 28) / 2; }

    /** Titles on top (at most 22 px) and descriptions below, in what is left from x = 10. */
    void placeLabels (juce::Label& title, juce::Label& description, int right) const
    {
        // A right edge left of x = 10 gives labels of zero width. With c = 38 the title takes 22
        // px and the description 16 px from y = 30; with c at 22 or less nothing is left for the
        // description.
        const auto width = juce::jmax (0, right - 10);
        const auto titleHeight = juce::jmin (c, 22);
        title.setBounds (10, 8, width, titleHeight);
        description.setBounds (10, 8 + titleHeight, width, c - titleHeight);
    }

    int a, c;
};
} // namespace

//==============================================================================
ColorPanel::ColourRow::ColourRow()
{
    setUpLabel (titleLabel, boldFont (14.0f), juce::Justification::centredLeft);
    setUpLabel (descriptionLabel, juce::Font (11.0f), juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (descriptionLabel);

    hexEntry.setMultiLine (false);
    hexEntry.setJustification (juce::Justification::centredLeft);
    // Nine characters hold a '#' and eight hex digits. The filter does not check where the '#'
    // stands, so the text as a whole is judged in commitHexText.
    hexEntry.setInputRestrictions (9, "0123456789abcdefABCDEF#");
    hexEntry.onReturnKey = [this]
    { commitHexText(); };
    hexEntry.onFocusLost = [this]
    { commitHexText(); };
    addAndMakeVisible (hexEntry);

    swatchButton.setClickingTogglesState (false);
    swatchButton.onClick = [this]
    {
        // Found at click time because the row has no parent yet while its constructor runs.
        if (auto* panel = findParentComponentOfClass<ColorPanel>())
            panel->showPickerForRow (*this);
    };
    addAndMakeVisible (swatchButton);
}

// Typed colours and colours set by code both pass through here, which keeps the stored colour, the
// hex text and the swatch in step. The callback comes last, so its handler sees a row that is
// already up to date.
void ColorPanel::ColourRow::setColour (juce::Colour c, bool notify)
{
    // Row colours are opaque: 0x80FF0000 is stored as 0xFFFF0000, and the hex text is then written
    // from the stored value.
    colour = c.withAlpha ((juce::uint8) 255);
    hexEntry.setText (Theme::colourToHexString (colour), juce::dontSendNotification);
    swatchButton.setColour (juce::TextButton::buttonColourId, colour);
    swatchButton.setColour (juce::TextButton::buttonOnColourId, colour);
    swatchButton.repaint();
    updateContrastColours();

    if (notify && onColourChanged)
        onColourChanged (colour);
}

// Picks white or black for the entry text from a weighted brightness of the colour. The weights
// add up to 1, so the result runs from 0 to 1. Pure red gives sqrt (0.241) = 0.49 and white text;
// pure green gives sqrt (0.691) = 0.83 and black text.
void ColorPanel::ColourRow::updateContrastColours()
{
    const auto r = colour.getFloatRed(), g = colour.getFloatGreen(), b = colour.getFloatBlue();
    const auto brightness = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    const auto contrast = brightness < 0.55f ? juce::Colour (0xFFFFFFFF) : juce::Colour (0xFF000000);

    // The labels stand on the row background, not on the chosen colour, so they take theme colours
    // instead of the contrast colour.
    titleLabel.setColour (juce::Label::textColourId, Theme::Colours::textPrimary);
    descriptionLabel.setColour (juce::Label::textColourId, Theme::Colours::textSecondary);

    hexEntry.setColour (juce::TextEditor::backgroundColourId, colour);
    hexEntry.setColour (juce::TextEditor::textColourId, contrast);
    hexEntry.setColour (juce::TextEditor::highlightedTextColourId, contrast);
    hexEntry.setColour (juce::CaretComponent::caretColourId, contrast);
    // Selection, outline and focused outline are the contrast colour at about 22, 35 and 55
    // percent opacity, so they flip between white and black along with the text.
    hexEntry.setColour (juce::TextEditor::highlightColourId, contrast.withAlpha ((juce::uint8) 56));
    hexEntry.setColour (juce::TextEditor::outlineColourId, contrast.withAlpha ((juce::uint8) 89));
    hexEntry.setColour (juce::TextEditor::focusedOutlineColourId, contrast.withAlpha ((juce::uint8) 140));
    // Text already in the editor keeps the colour it was inserted with; the new text colour id
    // alone would not change it.
    hexEntry.applyColourToAllText (contrast, true);
    hexEntry.repaint();
    repaint();
}

// Return and loss of focus both end here. Text that does not parse is replaced by the current
// colour. Text that parses is passed on without a check for change, so onColourChanged can report
// the colour the row already had.
void ColorPanel::ColourRow::commitHexText()
{
    juce::Colour parsed;
    if (Theme::parseHexColour (hexEntry.getText(), parsed))
        setColour (parsed, true);
    else
        hexEntry.setText (Theme::colourToHexString (colour), juce::dontSendNotification);
}

void ColorPanel::ColourRow::paint (juce::Graphics& g)
{
    paintRowBackground (*this, g);
}

void ColorPanel::ColourRow::resized()
{
    const RowArea area (*this);
    const auto s = juce::jmin (area.a, 38);
    // In a 300 x 54 row s is 38 and the swatch lies at x = 254, y = 10 with 34 x 34 px. The entry
    // then takes x = 142 to 242, and the labels end at x = 132.
    swatchButton.setBounds (12 + area.a - s, 10, juce::jmax (0, s - 4), juce::jmax (0, area.c - 4));

    auto right = 10 + area.a - s - 10;
    const auto entryWidth = juce::jmin (juce::jmax (0, right - 10), 100);
    hexEntry.setBounds (right - entryWidth, area.centredY(), entryWidth, 28);
    right -= entryWidth + 10;
    area.placeLabels (titleLabel, descriptionLabel, right);
}

//==============================================================================
ColorPanel::PastelRow::PastelRow (bool isBipolar)
    : bipolar (isBipolar)
{
    setUpLabel (titleLabel, boldFont (14.0f), juce::Justification::centredLeft);
    setUpLabel (descriptionLabel, juce::Font (11.0f), juce::Justification::centredLeft);
    setUpLabel (valueLabel, boldFont (12.0f), juce::Justification::centredRight);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (descriptionLabel);
    addAndMakeVisible (valueLabel);

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The slider counts whole percents, while amount is a fraction: -35 on the slider is an amount
    // of -0.35.
    slider.setRange (bipolar ? -100.0 : 0.0, 100.0, 1.0);
    slider.setValue (0.0, juce::dontSendNotification);
    slider.onValueChange = [this]
    {
        amount = (float) slider.getValue() / 100.0f;
        updateValueText();
        if (onValueChanged)
            onValueChanged (amount);
    };
    addAndMakeVisible (slider);
    // A call from this constructor runs PastelRow's own version, also when a BipolarPastelRow is
    // being built.
    updateValueText();
}

// Clamps to the row's range: -0.2 becomes 0 in a plain row and stays -0.2 in a bipolar one. The
// silent slider update does not run onValueChange, so the text is refreshed here.
void ColorPanel::PastelRow::setAmount (float newAmount)
{
    amount = juce::jlimit (bipolar ? -1.0f : 0.0f, 1.0f, newAmount);
    // The slider snaps to its step but amount keeps the exact value: 0.256 shows as 26% and stays
    // 0.256 until the slider is moved.
    slider.setValue (amount * 100.0f, juce::dontSendNotification);
    updateValueText();
}

void ColorPanel::PastelRow::updateValueText()
{
    // Ties go to the even number, as the default rounding mode does.
    valueLabel.setText (juce::String ((int) std::nearbyint (amount * 100.0f)) + "%", juce::dontSendNotification);
}

// setColour keeps a plain copy of the slot's colour, so this has to run again after a theme
// change. The id lists used by refreshComponentTree do not cover sliders.
void ColorPanel::PastelRow::applyThemeColours()
{
    titleLabel.setColour (juce::Label::textColourId, Theme::Colours::textPrimary);
    descriptionLabel.setColour (juce::Label::textColourId, Theme::Colours::textSecondary);
    valueLabel.setColour (juce::Label::textColourId, Theme::Colours::textPrimary);
    slider.setColour (juce::Slider::backgroundColourId, Theme::Colours::fixedGrey60A30);
    slider.setColour (juce::Slider::trackColourId, Theme::Colours::accentPrimary);
    slider.setColour (juce::Slider::thumbColourId, Theme::Colours::accentSecondary);
    repaint();
}

void ColorPanel::PastelRow::paint (juce::Graphics& g)
{
    paintRowBackground (*this, g);
}

void ColorPanel::PastelRow::resized()
{
    const RowArea area (*this);
    // The bipolar row gets 6 px more, for the sign.
    const auto valueWidth = juce::jmin (area.a, bipolar ? 48 : 42);
    auto right = 10 + area.a;
    valueLabel.setBounds (right - valueWidth, 8, valueWidth, area.c);
    right -= valueWidth + 10;
    const auto sliderWidth = juce::jmin (juce::jmax (0, right - 10), 148);
    // In a bipolar row 300 px wide the value starts at x = 242, the slider covers x = 84 to 232,
    // and the labels end at x = 74.
    slider.setBounds (right - sliderWidth, area.centredY(), sliderWidth, 28);
    right -= sliderWidth + 10;
    area.placeLabels (titleLabel, descriptionLabel, right);
}

ColorPanel::BipolarPastelRow::BipolarPastelRow()
    : PastelRow (true)
{
    updateValueText();
}

void ColorPanel::BipolarPastelRow::updateValueText()
{
    const auto n = (int) std::nearbyint (amount * 100.0f);
    // The sign is chosen after rounding, so 0.004 gives "0%" and not "+0%". A minus comes from the
    // number itself: 0.25 gives "+25%" and -0.25 gives "-25%".
    valueLabel.setText ((n > 0 ? "+" : "") + juce::String (n) + "%", juce::dontSendNotification);
}

//==============================================================================
ColorPanel::ToggleRow::ToggleRow()
{
    setUpLabel (titleLabel, boldFont (14.0f), juce::Justification::centredLeft);
    setUpLabel (descriptionLabel, juce::Font (11.0f), juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (descriptionLabel);

    button.setClickingTogglesState (true);
    button.onClick = [this]
    {
        // The button has already flipped itself when onClick runs, so its state is read here, not
        // inverted.
        state = button.getToggleState();
        updateToggleText();
        if (onToggled)
            onToggled (state);
    };
    addAndMakeVisible (button);
    updateToggleText();
}

// Sets the stored state, the button and its text together without calling onToggled.
void ColorPanel::ToggleRow::setState (bool on)
{
    state = on;
    button.setToggleState (on, juce::dontSendNotification);
    updateToggleText();
}

void ColorPanel::ToggleRow::updateToggleText()
{
    // The text is fetched again at each call, so a change of language shows after the next update.
    button.setButtonText (LocaleManager::getInstance().getText (state ? "colorpanel_toggle_on" : "colorpanel_toggle_off"));
}

void ColorPanel::ToggleRow::applyThemeColours()
{
    titleLabel.setColour (juce::Label::textColourId, Theme::Colours::textPrimary);
    descriptionLabel.setColour (juce::Label::textColourId, Theme::Colours::textSecondary);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0x0AFFFFFF));
    button.setColour (juce::TextButton::buttonOnColourId, Theme::Colours::accentPrimary.withAlpha ((juce::uint8) 0x59));
    button.setColour (juce::TextButton::textColourOffId, Theme::Colours::textPrimary);
    button.setColour (juce::TextButton::textColourOnId, Theme::Colours::textPrimary);
    repaint();
}

void ColorPanel::ToggleRow::paint (juce::Graphics& g)
{
    paintRowBackground (*this, g);
}

void ColorPanel::ToggleRow::resized()
{
    const RowArea area (*this);
    const auto buttonWidth = juce::jmin (area.a, 86);
    auto right = 10 + area.a;
    button.setBounds (right - buttonWidth, area.centredY(), buttonWidth, 28);
    right -= buttonWidth + 10;
    area.placeLabels (titleLabel, descriptionLabel, right);
}

//==============================================================================
ColorPanel::PresetCircleButton::PresetCircleButton()
{
    // A click leaves the toggle state alone; paintButton shows whatever state code has set.
    setClickingTogglesState (false);
}

void ColorPanel::PresetCircleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // A pressed button is drawn like one that is switched on.
    const auto on = down || getToggleState();
    auto fill = findColour (on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    if (highlighted)
    {
        // Shrinks the distance to 255 by about 7 percent, which lightens dark channels most: 0
        // becomes 19, 100 becomes 112 and 255 stays. The alpha is kept.
        const auto lift = [] (juce::uint8 c)
        { return (juce::uint8) (255 - (int) ((255 - c) * 0.9259259f)); };
        fill = juce::Colour (lift (fill.getRed()), lift (fill.getGreen()), lift (fill.getBlue()), fill.getAlpha());
    }

    auto text = findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    if (! isEnabled())
    {
        // Disabled buttons fade in proportion to their own alpha, so an opaque fill of 255 drops
        // to 115 and a faint one stays fainter.
        fill = fill.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (fill.getAlpha() * 0.45f)));
        text = text.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (text.getAlpha() * 0.45f)));
    }

    const auto circle = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (fill);
    g.fillEllipse (circle);
    // withAlpha replaces the alpha instead of scaling it, so the ring is equally strong on enabled
    // and disabled buttons.
    g.setColour (text.withAlpha ((juce::uint8) 66));
    g.drawEllipse (circle, 1.0f);
    g.setColour (text);
    g.setFont (boldFont (14.0f));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}
