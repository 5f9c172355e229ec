/*
 * Draws and lays out the pieces of the timeline's control strip: a card, slider and drop-down
 * rows, a summary readout and the look the sliders are painted with. In a slider row the slider
 * holds the value: typed text is parsed into it, and the text is then formatted back from it. The
 * row's layout depends on both texts, so a change to either runs resized again. The fill style
 * travels from the row to the slider look through named properties on the slider. A slider's range
 * has to be set before its default, which is clamped to the range of that moment.
 */
#include "ui/waveform/WaveformAdaptTimelineOverlayWidgets.h"

#include "ui/waveform/TimelineColours.h"

#include <cmath>

using Overlay = WaveformAdaptTimelineOverlay;

namespace
{
// Replaces the colour's alpha rather than scaling it. The limit comes before the cast because a
// byte would wrap: 300 becomes 255, not 44.
juce::Colour withAlphaByte (juce::Colour c, int alpha)
{
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, alpha));
}
} // namespace

//==============================================================================
Overlay::ControlStripPanel::ControlStripPanel()
{
    // The panel lets clicks fall through to whatever lies behind it, while its child components
    // still receive theirs.
    setInterceptsMouseClicks (false, true);
}

void Overlay::ControlStripPanel::setSquareTop (bool shouldBeSquare)
{
    if (squareTop == shouldBeSquare)
        return;
    squareTop = shouldBeSquare;
    repaint();
}

void Overlay::ControlStripPanel::setPulse (float level)
{
    const auto v = juce::jlimit (0.0f, 1.0f, level);
    // The comparison is with the last accepted level, so a run of tiny steps still repaints once
    // together they reach 0.001.
    if (std::abs (v - pulse) < 0.001f)
        return;
    pulse = v;
    repaint();
}

// Paints from back to front: fill, glow, separator lines, then the border, which therefore stays
// on top where they meet the edge.
void Overlay::ControlStripPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    if (w <= 0.0f || h <= 0.0f)
        return;
    const auto form = squareTop ? TimelineCard::Form::squareTop : TimelineCard::Form::rounded;
    const juce::Rectangle<float> card { 0.0f, 0.0f, w, h };
    TimelineCard::fill (g, card, form, 1.0f);

    if (pulse > 0.0f)
    {
        // Any pulse above zero starts at a visible base strength instead of fading in from
        // nothing. A pulse of 0.5 gives the fill an alpha of 0.14 + 0.09 = 0.23 and the outline
        // 0.1 + 0.09 = 0.19.
        const auto a = 0.14f + 0.18f * pulse;
        const juce::Rectangle<float> inner { 1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f) };
        g.setGradientFill (juce::ColourGradient (TimelineColours::stripGlowStart.get().withAlpha (a), { 1.0f, 1.0f },
            TimelineColours::stripGlowEnd.get().withAlpha (a), { w - 1.0f, h - 1.0f }, false));
        g.fillPath (TimelineCard::makeShape (inner, form, false));
        g.setColour (TimelineColours::stripGlowOutline.get().withAlpha (0.1f + 0.18f * pulse));
        g.strokePath (TimelineCard::makeShape (card, form, true), juce::PathStrokeType (2.0f));
    }

    // The lines are inset 8 pixels on both sides, so a card needs more than 16 pixels of width to
    // have any line left to draw.
    if (w - 8.0f > 8.0f)
    {
        const auto faint = TimelineColours::faintLine.get();
        if (squareTop)
        {
            g.setColour (withAlphaByte (faint, 0x52));
            g.fillRect (juce::Rectangle<float> (8.0f, 0.0f, w - 16.0f, 1.0f));
        }
        // Only the first separator is checked against the height: it covers y 50 to 51. The others
        // rely on clipping to the component, so a card 100 high shows the lines at 50 and 90 but
        // not 130.
        if (h > 51.0f)
        {
            g.setColour (withAlphaByte (faint, 0x3B));
            for (const auto y : { 50.0f, 90.0f, 130.0f })
                g.fillRect (juce::Rectangle<float> (8.0f, y, w - 16.0f, 1.0f));
        }
    }

    TimelineCard::strokeBorder (g, card, form, 0.72f, 1.4f);
}

//==============================================================================
Overlay::ControlSliderRow::ControlSliderRow (const juce::String& labelText, juce::LookAndFeel& sliderLook)
{
    fullLabel = compactLabel = labelText;
    nameLabel.setText (labelText, juce::dontSendNotification);
    nameLabel.setFont (juce::Font (11.0f, juce::Font::bold));
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    // Clicks on the name go to the row behind it, which is how a double-click there reaches
    // mouseDoubleClick.
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    valueLabel.setFont (juce::Font (11.0f, juce::Font::bold));
    valueLabel.setJustificationType (juce::Justification::centredRight);
    // One click opens the editor, and losing focus keeps the typed text instead of discarding it.
    valueLabel.setEditable (true, false, false);
    valueLabel.setMouseCursor (juce::MouseCursor::IBeamCursor);
    valueLabel.onTextChange = [this] { valueTextEdited(); };
    addAndMakeVisible (valueLabel);

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setLookAndFeel (&sliderLook);
    // The slider is painted from a cached image, so a change it cannot notice itself, such as a
    // property or a theme colour, needs an explicit repaint.
    slider.setBufferedToImage (true);
    addAndMakeVisible (slider);
    applyColours();
}

Overlay::ControlSliderRow::~ControlSliderRow()
{
    // The look is owned elsewhere and only referenced by the slider, so the slider lets go of it
    // before being destroyed.
    slider.setLookAndFeel (nullptr);
}

// Only stores the two forms; resized picks the one that fits and puts it in the label. An empty
// compact form falls back to the full one, which leaves nothing to switch to.
void Overlay::ControlSliderRow::setLabels (const juce::String& full, const juce::String& compact)
{
    fullLabel = full;
    compactLabel = compact.isEmpty() ? full : compact;
    resized();
}

void Overlay::ControlSliderRow::setDefaultValue (double value)
{
    // Clamped to the slider's present range and not adjusted if the range changes later, so set
    // the range first.
    defaultValue = juce::jlimit (slider.getMinimum(), slider.getMaximum(), value);
    // The slider handles its own double-click and alt-click; mouseDoubleClick covers the rest of
    // the row with the same value.
    slider.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);
}

void Overlay::ControlSliderRow::setCenteredFill (double centre)
{
    // MiniSliderLnF::drawLinearSlider reads these two properties by name, so the spelling must
    // match there.
    slider.getProperties().set ("centeredFill", true);
    slider.getProperties().set ("centerValue", centre);
    slider.repaint();
}

// Formats the slider's value into the label. The row sets no callback on its slider, so a drag
// reaches the text only through a call to this method.
void Overlay::ControlSliderRow::refreshValueText()
{
    // Writing to the label now would disturb what the user is typing.
    if (valueLabel.isBeingEdited())
        return;
    const auto v = slider.getValue();
    const auto text = format ? format (v) : juce::String (v, 1);
    if (text != valueLabel.getText())
    {
        valueLabel.setText (text, juce::dontSendNotification);
        // The value's width follows its text, and a wider value can force the name into its
        // compact form.
        resized();
    }
}

void Overlay::ControlSliderRow::valueTextEdited()
{
    const auto t = valueLabel.getText().trim();
    // Text without a digit would parse as 0 and move the slider there, so it is ignored and the
    // old value comes back.
    if (t.containsAnyOf ("0123456789"))
    {
        const auto v = t.getDoubleValue();
        if (std::isfinite (v))
            slider.setValue (juce::jlimit (slider.getMinimum(), slider.getMaximum(), v), juce::sendNotificationAsync);
    }
    // The label shows the typed text until the slider's value is formatted again.
    valueLabel.setText ({}, juce::dontSendNotification);
    // setValue has already stored the new value and only its notification is deferred, so this
    // formats the accepted, clamped number. With a range of 0 to 24, typing 500 ends up showing
    // 24.
    refreshValueText();
}

void Overlay::ControlSliderRow::mouseDoubleClick (const juce::MouseEvent&)
{
    slider.setValue (defaultValue, juce::sendNotificationAsync);
    refreshValueText();
}

// The labels keep copies of their colours, so this has to run again after a theme change. The
// slider look reads the colour slots at each paint and needs only the repaint.
void Overlay::ControlSliderRow::applyColours()
{
    nameLabel.setColour (juce::Label::textColourId, withAlphaByte (TimelineColours::primaryText.get(), 0xD1));
    valueLabel.setColour (juce::Label::textColourId, withAlphaByte (TimelineColours::primaryText.get(), 0xF0));
    valueLabel.setColour (juce::Label::textWhenEditingColourId, TimelineColours::valueEditText.get());
    valueLabel.setColour (juce::Label::backgroundWhenEditingColourId, TimelineColours::valueEditFill.get());
    valueLabel.setColour (juce::Label::outlineWhenEditingColourId, TimelineColours::valueEditOutline.get());
    // The text editor's colour ids are set on the label because it passes its own colours on to
    // the editor it opens.
    valueLabel.setColour (juce::TextEditor::textColourId, TimelineColours::valueEditText.get());
    valueLabel.setColour (juce::TextEditor::backgroundColourId, TimelineColours::valueEditFill.get());
    valueLabel.setColour (juce::TextEditor::highlightedTextColourId, TimelineColours::valueEditText.get());
    slider.repaint();
    valueLabel.repaint();
    repaint();
}

// Tooltips are looked up on the component under the mouse, not on its parents, so the children
// need the text as well.
void Overlay::ControlSliderRow::setTooltip (const juce::String& text)
{
    SettableTooltipClient::setTooltip (text);
    nameLabel.setTooltip (text);
    valueLabel.setTooltip (text);
    slider.setTooltip (text);
}

// Splits the row into a text line of at most 15 pixels and the slider below it. At a height of 30
// the slider starts at 16 and is 13 high.
void Overlay::ControlSliderRow::resized()
{
    const auto W = getWidth(), H = getHeight();
    const auto lineHeight = juce::jmin (H, 15);
    const auto font = valueLabel.getFont();
    const auto sample = valueLabel.getText().isEmpty() ? juce::String ("0000") : valueLabel.getText();
    const auto tw = (int) std::ceil (font.getStringWidthFloat (sample));
    // The value gets its text width plus 8, but no more than half the row (or 28 if that is
    // larger). In a row 100 wide, text of 30 gets 38 and text of 60 gets 50; text under 18 gets a
    // fixed 26.
    auto valueWidth = tw < 18 ? 26 : juce::jmin (juce::jmax (28, W / 2), tw + 8);
    valueWidth = juce::jmin (valueWidth, W);
    valueLabel.setBounds (W - valueWidth, 0, valueWidth, lineHeight);

    auto name = fullLabel;
    if (compactLabel.isNotEmpty() && compactLabel != fullLabel
        && (float) (W - valueWidth) < nameLabel.getFont().getStringWidthFloat (fullLabel) + 4.0f)
        name = compactLabel;
    if (name != nameLabel.getText())
        nameLabel.setText (name, juce::dontSendNotification);
    nameLabel.setBounds (0, 0, W - valueWidth, lineHeight);
    slider.setBounds (0, lineHeight + 1, juce::jmax (W, 0), juce::jmax (0, H - lineHeight - 2));
}

//==============================================================================
Overlay::AdvancedDropdownRow::AdvancedDropdownRow (const juce::String& labelText, juce::StringArray itemTexts, std::vector<float> itemValues,
    juce::String id)
    : items (std::move (itemTexts)), values (std::move (itemValues)), parameterId (std::move (id))
{
    label.setFont (juce::Font (11.0f, juce::Font::bold));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, withAlphaByte (TimelineColours::primaryText.get(), 0xD1));
    dropDown = std::make_unique<RoundedDropDownContainer>();
    dropDown->setTextScale (12.0f);
    addAndMakeVisible (*dropDown);
    // Comes last because it fills the drop-down, which must exist by then.
    setLabel (labelText);
}

// Rebuilds the shown texts from the stored items, so after setItems this must be called for the
// new items to appear.
void Overlay::AdvancedDropdownRow::setLabel (const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    if (dropDown == nullptr)
        return;
    // Read before the items are replaced, then restored by index if the new list is long enough.
    // With 4 selected and only three items left, no selection is restored.
    const auto selected = dropDown->getSelectedIndex();
    juce::StringArray shown;
    for (const auto& item : items)
        shown.add (text + ": " + item);
    dropDown->setItems (shown);
    if (selected >= 0 && selected < shown.size())
    {
        dropDown->setSelectedIndex (selected);
        dropDown->applyComboThemeColours();
    }
}

void Overlay::AdvancedDropdownRow::setTooltip (const juce::String& text)
{
    SettableTooltipClient::setTooltip (text);
    label.setTooltip (text);
    if (dropDown != nullptr)
        dropDown->setTooltip (text);
}

void Overlay::AdvancedDropdownRow::resized()
{
    if (dropDown != nullptr)
        dropDown->setBounds (getLocalBounds());
}

//==============================================================================
Overlay::SummaryReadout::SummaryReadout (WaveformAdaptTimelineOverlay& o)
    : owner (o)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

bool Overlay::SummaryReadout::isMarkerShown() const
{
    return owner.getModel().flags.engaged && owner.getModel().flags.collapsed;
}

void Overlay::SummaryReadout::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    auto textArea = juce::Rectangle<int> (2, 0, juce::jmax (0, w - 4), juce::jmax (0, h));
    const auto marker = isMarkerShown();
    // Keeps the text clear of the marker, which is drawn in the last pixels on the right.
    if (marker)
        textArea.removeFromRight (juce::jmin (18, textArea.getWidth()));
    g.setColour (withAlphaByte (TimelineColours::softText.get(), 0xF2));
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.drawFittedText (owner.getModel().getSummaryText(), textArea, juce::Justification::centredLeft, 2);

    if (! marker)
        return;
    const auto m = owner.maxDriveDb();
    // Drive as a share of its maximum, limited so the dot stays on the line. A drive of 6 with a
    // maximum of 24 gives 0.25; at a height of 40 the line runs from 5 to 35 and the dot is
    // centred at 27.5.
    const auto f = juce::jlimit (0.0f, 1.0f, owner.getModel().current().drive / m);
    const auto lineX = (float) juce::jmax (0, w - 6) - 2.0f;
    const auto barHeight = (float) juce::jmax (0, h - 10);
    g.setColour (withAlphaByte (TimelineColours::faintLine.get(), 0x8C));
    g.drawLine (lineX, 5.0f, lineX, barHeight + 5.0f, 1.0f);
    const juce::Rectangle<float> dot { lineX - 3.0f, barHeight + 5.0f - barHeight * f - 3.0f, 6.0f, 6.0f };
    g.setColour (TimelineColours::evidenceCoverageColour.get());
    g.fillEllipse (dot);
    g.setColour (withAlphaByte (TimelineColours::primaryText.get(), 0xD1));
    g.drawEllipse (dot, 1.0f);
}

//==============================================================================
void Overlay::MiniSliderLnF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float, float,
    juce::Slider::SliderStyle, juce::Slider& slider)
{
    // A slider is drawn dimmed if it or any component above it is disabled.
    auto enabled = slider.isEnabled();
    for (auto* p = slider.getParentComponent(); p != nullptr && enabled; p = p->getParentComponent())
        enabled = p->isEnabled();
    const auto k = enabled ? 1.0f : 0.45f;
    auto colour = [k] (const Theme::ColourSlot& slot) { return TimelineCard::scaledAlpha (slot.get(), k); };

    const auto fx = (float) x, fw = (float) width;
    const auto cy = (float) y + (float) height * 0.5f;
    g.setColour (colour (TimelineColours::sliderTrackColour));
    g.fillRoundedRectangle (fx, cy - 1.5f, fw, 3.0f, 1.5f);

    const auto minimum = slider.getMinimum(), maximum = slider.getMaximum();
    const auto centred = (bool) slider.getProperties().getWithDefault ("centeredFill", false);
    // An empty range also takes the plain fill, since placing the centre would divide by zero.
    if (! centred || ! (minimum < maximum))
    {
        g.setColour (colour (TimelineColours::sliderFillColour));
        g.fillRoundedRectangle (fx, cy - 1.5f, juce::jlimit (0.0f, fw, sliderPos - fx), 3.0f, 1.5f);
    }
    else
    {
        const auto centre = (double) slider.getProperties().getWithDefault ("centerValue", minimum);
        // The centre's place is linear in the range. For -12 to 12 with centre 0 on a track 100
        // wide, the mark sits at 50; a thumb at 75 fills 50 to 75, and one at 30 fills 30 to 50 in
        // the below-centre colour.
        const auto p = (float) juce::jlimit (0.0, 1.0, (centre - minimum) / (maximum - minimum));
        const auto cx = fx + p * fw;
        const auto end = juce::jlimit (fx, fx + fw, sliderPos);
        g.setColour (colour (TimelineColours::sliderCentreMarkColour));
        g.fillRect (juce::Rectangle<float> (cx - 0.75f, cy - 6.0f, 1.5f, 12.0f));
        if (std::abs (end - cx) > 0.0f)
        {
            g.setColour (end >= cx ? colour (TimelineColours::sliderFillColour) : colour (TimelineColours::sliderBelowCentreColour));
            g.fillRoundedRectangle (juce::jmin (end, cx), cy - 1.5f, std::abs (end - cx), 3.0f, 1.5f);
        }
    }

    // The thumb goes over the track and fill: a disc of radius 6 under one of radius 5 leaves a
    // ring one pixel wide.
    g.setColour (colour (TimelineColours::sliderThumbColour));
    g.fillEllipse (sliderPos - 6.0f, cy - 6.0f, 12.0f, 12.0f);
    g.setColour (colour (TimelineColours::sliderThumbCore));
    g.fillEllipse (sliderPos - 5.0f, cy - 5.0f, 10.0f, 10.0f);
}
