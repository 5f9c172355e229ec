/*
 * Holds the behaviour that the column and row sections share: building the labels, meter and
 * optional slider, and keeping the readouts in step with the slider. A slider move, from the mouse
 * or from its attachment, reaches updateValueDisplay through onValueChange, while typed text goes
 * through applyTypedValue into the slider and returns the same way. The owner's tick enters at
 * refreshTick, which updates the adaptive readout and then advances the meter. Cached texts and
 * widths let updateValueDisplay skip labels that did not change and call resized only when the
 * layout may be affected.
 */
#include "ui/meters/MeterSectionBase.h"

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/SliderAndComboAttachments.h"
#include "ui/theme/ThemeColours.h"

#include <cmath>

MeterSectionBase::MeterSectionBase (const juce::String& titleText, YSRALimiterAudioProcessor& p, LevelSources s,
    juce::AudioProcessorValueTreeState* parameters, const juce::String& parameterId, const Style& sectionStyle,
    std::unique_ptr<HorizontalLineSliderLookAndFeel> sliderLook)
    : RoundedPanelBase (15.0f)
    , title (titleText)
    , processor (p)
    , hasSlider (parameters != nullptr && parameterId.isNotEmpty())
    , sliderLookAndFeel (std::move (sliderLook))
    , style (sectionStyle)
{
    // The inverted scale covers 0 to 20 dB of reduction, the normal one -100 to +6 dB.
    const auto minDb = style.inverted ? 0.0f : -100.0f;
    const auto maxDb = style.inverted ? 20.0f : 6.0f;
    meter = std::make_unique<Gui::CompositeMeter> (
        Gui::CompositeMeter::ChannelSources { std::move (s.leftPrimary), std::move (s.leftSecondary), std::move (s.leftReadout) },
        Gui::CompositeMeter::ChannelSources { std::move (s.rightPrimary), std::move (s.rightSecondary), std::move (s.rightReadout) },
        style.showReadout, style.inverted, style.reductionStyle, minDb, maxDb, style.horizontal);

    setBorderThickness (1.4f);
    setCardCached (true);

    titleLabel.setBufferedToImage (true);
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setFont (juce::Font (16.0f));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setInterceptsMouseClicks (false, false);

    setupValueLabelEditing();
    setupAdaptiveLabel();
    // During base construction this runs the base version, not a derived override, so a subclass
    // with coloured controls of its own has to apply them again in its constructor.
    applyThemeColours();

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (valueLabel);
    addAndMakeVisible (adaptiveLabel);
    addAndMakeVisible (*meter);

    if (hasSlider)
    {
        createSlider();
        // No attachment for an id the tree does not hold: the slider then only shows its value.
        if (parameters->getParameter (parameterId) != nullptr)
            attachment = makeSliderAttachment (*parameters, parameterId, *slider);
        // Comes after the attachment, so the readout starts from the value the slider holds by
        // then. A resized call made from here does not reach the subclass yet, which is why
        // subclasses lay themselves out at the end of their constructors.
        updateValueDisplay (true);
    }
    else
        adaptiveLabel.setVisible (false);
}

MeterSectionBase::~MeterSectionBase()
{
    // The slider must let go of the look and feel, which it does not own, and the attachment must
    // go before the slider it is bound to.
    if (slider != nullptr)
        slider->setLookAndFeel (nullptr);
    attachment.reset();
    slider.reset();
}

//==============================================================================
void MeterSectionBase::setupValueLabelEditing()
{
    valueLabel.setBufferedToImage (true);
    valueLabel.setText ("0.0", juce::dontSendNotification);
    valueLabel.setFont (juce::Font (18.0f));
    valueLabel.setJustificationType (style.valueJustification);
    cachedValueText = valueLabel.getText();
    cachedValueTextWidth = textWidth (valueLabel, cachedValueText);
    valueLabel.setVisible (hasSlider);
    // A single or a double click opens the editor, and losing the focus keeps the typed text
    // instead of discarding it.
    valueLabel.setEditable (true, true, false);
    valueLabel.setTooltip (LocaleManager::getInstance().getText ("metercontainer_value_tooltip"));

    valueLabel.onEditorShow = [this]
    {
        // The label is drawn from a cached image except while its editor is open; onEditorHide
        // turns the cache on again.
        valueLabel.setBufferedToImage (false);
        if (auto* editor = valueLabel.getCurrentTextEditor())
        {
            editor->setColour (juce::TextEditor::textColourId, Theme::Colours::textPrimary);
            editor->setColour (juce::TextEditor::backgroundColourId, Theme::Colours::fixedBlackA0);
            editor->setColour (juce::TextEditor::outlineColourId, Theme::Colours::fixedBlackA0);
            editor->setColour (juce::TextEditor::focusedOutlineColourId, Theme::Colours::textPrimary.withAlpha ((juce::uint8) 128));
            editor->setJustification (valueLabel.getJustificationType());
            // At most eight characters. The comma is let through because applyTypedValue turns it
            // into a decimal point.
            editor->setInputRestrictions (8, "0123456789.,-+");
            editor->setBounds (0, 0, valueLabel.getWidth(), valueLabel.getHeight());
            editor->selectAll();
        }
    };
    valueLabel.onEditorHide = [this]
    { valueLabel.setBufferedToImage (true); };
    // Reached only by edits in the label: updateValueDisplay sets its text without notification,
    // so the two cannot call each other in a loop.
    valueLabel.onTextChange = [this]
    { applyTypedValue(); };
}

void MeterSectionBase::setupAdaptiveLabel()
{
    adaptiveLabel.setBufferedToImage (true);
    adaptiveLabel.setFont (juce::Font (style.adaptiveFontHeight, juce::Font::bold));
    adaptiveLabel.setJustificationType (style.adaptiveJustification);
    adaptiveLabel.setInterceptsMouseClicks (false, false);
    adaptiveLabel.setVisible (false);
}

void MeterSectionBase::createSlider()
{
    if (slider != nullptr)
        return;

    slider = std::make_unique<juce::Slider>();
    setupSlider();
    addAndMakeVisible (*slider);
}

void MeterSectionBase::setupSlider()
{
    if (slider == nullptr)
        return;

    slider->setSliderStyle (style.sliderStyle);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider->getProperties().set (HorizontalLineSliderLookAndFeel::hideThumbProperty, false);
    slider->setInterceptsMouseClicks (true, true);
    slider->setEnabled (true);
    slider->setAlpha (1.0f);
    applySliderColours();
    if (&slider->getLookAndFeel() != sliderLookAndFeel.get())
        slider->setLookAndFeel (sliderLookAndFeel.get());
    slider->setBufferedToImage (true);
    // Forced, so the number follows each slider move without waiting for the throttle.
    slider->onValueChange = [this]
    { updateValueDisplay (true); };
    updateValueDisplay (true);
}

// Needs an existing slider; setupSlider and refreshTheme both check for one before calling.
void MeterSectionBase::applySliderColours()
{
    slider->setColour (juce::Slider::thumbColourId, Theme::Colours::fixedYellow);
    slider->setColour (juce::Slider::trackColourId, Theme::Colours::fixedGrey33V2.withAlpha ((juce::uint8) 153));
}

void MeterSectionBase::applyThemeColours()
{
    const juce::Colour clear = Theme::Colours::fixedBlackA0;
    titleLabel.setColour (juce::Label::textColourId, Theme::Colours::textPrimary);
    valueLabel.setColour (juce::Label::textColourId, Theme::Colours::textPrimary);
    valueLabel.setColour (juce::Label::backgroundColourId, clear);
    valueLabel.setColour (juce::Label::outlineColourId, clear);
    adaptiveLabel.setColour (juce::Label::textColourId, Theme::Colours::textSecondary);
    adaptiveLabel.setColour (juce::Label::backgroundColourId, clear);
    adaptiveLabel.setColour (juce::Label::outlineColourId, clear);
}

void MeterSectionBase::refreshTheme()
{
    applyThemeColours();
    if (slider != nullptr)
    {
        applySliderColours();
        slider->repaint();
    }
    meter->repaint();
    repaintExtras();
    repaint();
}

//==============================================================================
void MeterSectionBase::setSliderTooltip (const juce::String& text)
{
    // Called with each language's texts: the value readout's own tooltip follows the language too.
    valueLabel.setTooltip (LocaleManager::getInstance().getText ("metercontainer_value_tooltip"));
    if (slider != nullptr && hasSlider)
        slider->setTooltip (text);
}

void MeterSectionBase::storeTitle (const juce::String& newTitle)
{
    title = newTitle;
    // Set here as well as in updateValueDisplay, which returns early for a section without a
    // slider. As the label then already matches, updateValueDisplay sees no title change, so
    // resized is called explicitly below.
    titleLabel.setText (title, juce::dontSendNotification);
    updateValueDisplay (true);
    resized();
}

void MeterSectionBase::setAdaptiveSources (std::function<bool()> enabled, std::function<float()> value)
{
    adaptiveEnabled = std::move (enabled);
    adaptiveValue = std::move (value);
    updateValueDisplay (true);
}

void MeterSectionBase::refreshTick()
{
    if (! refreshEnabled)
        return;

    // Without adaptive sources there is nothing to poll, since slider moves update the value
    // themselves.
    if (hasAdaptiveSources())
        updateValueDisplay (false);
    // The meter marks only what changed: the card, its labels and the background behind them
    // are the costly part of a frame and stand still.
    meter->advanceFrame();
}

int MeterSectionBase::textWidth (const juce::Label& label, const juce::String& text)
{
    return (int) std::ceil (label.getFont().getStringWidthFloat (text));
}

// Compares the wanted texts with what the labels show and writes only the differences. An unforced
// call is dropped when it comes too early or when no adaptive source is set; a forced one always
// goes through and also restarts the throttle interval.
void MeterSectionBase::updateValueDisplay (bool force)
{
    if (slider == nullptr || ! hasSlider)
    {
        adaptiveLabel.setVisible (false);
        return;
    }

    if (! force && ! hasAdaptiveSources())
        return;

    const auto now = juce::Time::getMillisecondCounter();
    // A stored time of 0 means no update has happened yet. The unsigned subtraction survives the
    // wrap of the millisecond counter: from 4294967290 to 60 it gives 66, which is still inside
    // the 100 ms.
    if (! force && lastUpdateMs != 0 && now - lastUpdateMs < (juce::uint32) throttleMs)
        return;
    lastUpdateMs = now;

    // Both callbacks are needed to show the readout, although either one is enough for
    // hasAdaptiveSources.
    const auto showAdaptive = adaptiveEnabled != nullptr && adaptiveValue != nullptr && adaptiveEnabled();

    const auto titleChanged = titleLabel.getText() != title;
    if (titleChanged)
        titleLabel.setText (title, juce::dontSendNotification);

    const auto valueText = juce::String (slider->getValue(), 1);
    const auto adaptiveText = showAdaptive ? "A " + formatAdaptiveValue (adaptiveValue()) : juce::String();

    // The label's own text is compared too, because an edit can change it behind the cache. With
    // the slider at 3.0, typing "3" leaves the cached "3.0" valid, yet the label still has to be
    // rewritten.
    const auto valueChanged = ! valueLabel.isBeingEdited() && (valueText != cachedValueText || valueLabel.getText() != valueText);
    const auto adaptiveChanged = adaptiveText != cachedAdaptiveText || adaptiveLabel.getText() != adaptiveText;

    auto widthChanged = false;
    if (valueChanged)
    {
        cachedValueText = valueText;
        const auto oldWidth = cachedValueTextWidth;
        cachedValueTextWidth = textWidth (valueLabel, valueText);
        widthChanged = oldWidth != cachedValueTextWidth;
        valueLabel.setText (valueText, juce::dontSendNotification);
    }

    // Read before setVisible below, so that showing or hiding the readout is noticed and triggers
    // a new layout.
    const auto wasVisible = adaptiveLabel.isVisible();
    if (adaptiveChanged)
    {
        cachedAdaptiveText = adaptiveText;
        adaptiveLabel.setText (adaptiveText, juce::dontSendNotification);
    }
    adaptiveLabel.setVisible (showAdaptive);

    // A new value with the same text width skips the layout, which keeps most slider moves cheap.
    if (titleChanged || showAdaptive != wasVisible || adaptiveChanged || (valueChanged && widthChanged))
        resized();
}

bool MeterSectionBase::startsWithNumber (const juce::String& text)
{
    // Text that holds no number ("-.", "+-", "--5") would read as 0 and jump the gain there.
    const auto body = text.substring (text.startsWithChar ('-') || text.startsWithChar ('+') ? 1 : 0);
    return juce::CharacterFunctions::isDigit (body[0]) || (body[0] == '.' && juce::CharacterFunctions::isDigit (body[1]));
}

juce::String MeterSectionBase::formatAdaptiveValue (float value)
{
    return std::isfinite (value) ? juce::String (value, 1) : juce::String ("---");
}

// Cleans the text, clamps the number to the slider's range and sets it. For example " -3,5 dB"
// becomes "-3.5". A text that fails the check changes nothing, and the final update puts the
// slider's value back into the label.
void MeterSectionBase::applyTypedValue()
{
    if (slider == nullptr || ! hasSlider)
        return;

    const auto typed = valueLabel.getText().trim().replaceCharacter (',', '.').retainCharacters ("0123456789.-+");
    if (startsWithNumber (typed))
    {
        const auto value = juce::jlimit (slider->getMinimum(), slider->getMaximum(), typed.getDoubleValue());
        const juce::NormalisableRange<double> range (slider->getMinimum(), slider->getMaximum(), slider->getInterval());

        // Compared after snapping to the slider's step, so typing the current value again, or one
        // that rounds to it, starts no gesture.
        if (range.snapToLegalValue (value) != slider->getValue())
        {
            // One complete gesture, as a drag is: the history and the active slot record it.
            const juce::Slider::ScopedDragNotification gesture (*slider);
            // Sent synchronously, so the listeners hear the change while the gesture is still
            // open.
            slider->setValue (value, juce::sendNotificationSync);
        }
    }

    updateValueDisplay (true);
}
