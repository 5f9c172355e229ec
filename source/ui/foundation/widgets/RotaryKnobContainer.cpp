#include "ui/foundation/widgets/RotaryKnobContainer.h"

#include "ui/foundation/widgets/CaptionLines.h"
#include "ui/foundation/widgets/UpperCaseText.h"
#include "ui/foundation/widgets/WidgetColours.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>

namespace
{
constexpr float readoutFontHeight = 18.0f;

juce::String withDecimals (double value, int places)
{
    if (places > 0)
        return juce::String (value, places);

    // Halves away from zero: 4000.5 shows as 4001.
    return juce::String ((juce::int64) std::llround (value));
}

bool isAsciiDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

/** A number already checked to be [sign] digits [. digits] [e [sign] digits], read exactly. The
    framework's reader wraps exponents past the int range, and digit runs of a thousand or more,
    round into small numbers that may lie inside a knob's range. */
double readCheckedNumber (const juce::String& number)
{
    const auto ascii = number.toStdString();
    const auto negative = ascii.front() == '-';
    const auto* first = ascii.data() + (negative || ascii.front() == '+' ? 1 : 0);
    const auto* last = ascii.data() + ascii.size();

    double magnitude = 0.0;

    if (std::from_chars (first, last, magnitude).ec == std::errc::result_out_of_range)
    {
        // Too large or too small for a double: which one follows from the power of ten of the
        // first significant digit, moved by the exponent.
        long long order = std::numeric_limits<int>::min(), fractionDigits = 0, exponent = 0;
        bool point = false, significant = false;
        auto* p = first;

        for (; p != last && *p != 'e' && *p != 'E'; ++p)
        {
            if (*p == '.')
                point = true;
            else if (point)
                ++fractionDigits;

            if (*p == '.' || (! significant && *p == '0'))
                continue;

            if (! significant)
                order = point ? -fractionDigits : 0;
            else if (! point)
                ++order;

            significant = true;
        }

        if (p != last)
        {
            const auto exponentNegative = *++p == '-';
            if (*p == '-' || *p == '+')
                ++p;
            for (; p != last && exponent < 1000000000; ++p)
                exponent = exponent * 10 + (*p - '0');
            if (exponentNegative)
                exponent = -exponent;
        }

        magnitude = order + exponent >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }

    return negative ? -magnitude : magnitude;
}
} // namespace

RotaryKnobContainer::RotaryKnobContainer (const juce::String& captionText)
    : caption (toDisplayUpperCase (captionText))
{
    initialise();
}

RotaryKnobContainer::RotaryKnobContainer (const juce::String& captionText, int size)
    : caption (toDisplayUpperCase (captionText))
{
    setKnobSize (size);
    initialise();
}

void RotaryKnobContainer::initialise()
{
    knobLookAndFeel = std::make_unique<RotaryKnobLookAndFeel> (*this);
    setupSlider();
    setupKnobLabel();
    setupValueLabel();

    // The read-out lies over the knob's centre, so a click there edits instead of dragging.
    addAndMakeVisible (rotarySlider);
    addAndMakeVisible (knobLabel);
    addAndMakeVisible (valueLabel);
    updateValueLabel();
}

RotaryKnobContainer::~RotaryKnobContainer()
{
    rotarySlider.removeListener (this);
    rotarySlider.setLookAndFeel (nullptr);
    knobLookAndFeel.reset();
}

void RotaryKnobContainer::setupSlider()
{
    rotarySlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    rotarySlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    rotarySlider.setRotaryParameters (juce::MathConstants<float>::pi * 1.2f, juce::MathConstants<float>::pi * 2.8f, true);
    rotarySlider.setLookAndFeel (knobLookAndFeel.get());
    rotarySlider.setBufferedToImage (true);
    rotarySlider.setRange (0.0, 1.0, 0.01);
    // No notification: a queued one would reach a parameter attached later with this
    // placeholder instead of the parameter's own value.
    rotarySlider.setValue (0.5, juce::dontSendNotification);
    rotarySlider.setNumDecimalPlacesToDisplay (juce::jmax (decimalPlaces, 0));
    rotarySlider.setMouseDragSensitivity (200);
    rotarySlider.setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);
    rotarySlider.setTitle (caption);
    rotarySlider.addListener (this);
}

void RotaryKnobContainer::setupKnobLabel()
{
    knobLabel.setText (caption, juce::dontSendNotification);
    knobLabel.setBufferedToImage (true);
    knobLabel.setFont (juce::Font (14.0f, juce::Font::bold));
    knobLabel.setJustificationType (juce::Justification::centred);
    // The caption is fitted to the label's full width, so the label draws into all of it.
    knobLabel.setBorderSize (juce::BorderSize<int> (1, 0, 1, 0));
    knobLabel.setEditable (false, false, false);
    knobLabel.setWantsKeyboardFocus (false);
    applyColours();
    refreshCaptionColour();
}

void RotaryKnobContainer::setupValueLabel()
{
    valueLabel.setJustificationType (juce::Justification::centred);
    readoutFontSize = readoutFontHeight * std::pow (scale, 0.8f);
    valueLabel.setFont (juce::Font (readoutFontSize, juce::Font::bold));
    applyColours();
    refreshValueColour();
    valueLabel.setEditable (true, true, false);
    valueLabel.setInterceptsMouseClicks (true, false);
    valueLabel.onTextChange = [this]
    { applyTypedValue(); };
    // The read-out stood still while the user typed. An applied entry updates it at once;
    // one dropped, or confirmed unchanged, catches up after the editor has gone (here the
    // label has not yet compared the typed text with the text it showed).
    valueLabel.onEditorHide = [this]
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<RotaryKnobContainer> (this)]
            {
                if (safe != nullptr)
                    safe->updateValueLabel(); });
    };
    updateValueLabel();
}

void RotaryKnobContainer::applyColours()
{
    using namespace WidgetColours;
    knobLabel.setColour (juce::Label::textColourId, knobCaptionText);
    knobLabel.setColour (juce::Label::backgroundColourId, knobCaptionBackground);
    valueLabel.setColour (juce::Label::textColourId, knobReadoutText);
    valueLabel.setColour (juce::Label::textWhenEditingColourId, knobReadoutText);
    valueLabel.setColour (juce::Label::backgroundColourId, knobReadoutBackground);
    valueLabel.setColour (juce::Label::backgroundWhenEditingColourId, knobReadoutBackground);
    valueLabel.setColour (juce::Label::outlineColourId, knobReadoutOutline);
    valueLabel.setColour (juce::Label::outlineWhenEditingColourId, knobReadoutOutline);
}

void RotaryKnobContainer::refreshCaptionColour()
{
    if (const juce::Colour wanted = WidgetColours::knobCaptionText; knobLabel.findColour (juce::Label::textColourId) != wanted)
        knobLabel.setColour (juce::Label::textColourId, wanted);
}

void RotaryKnobContainer::refreshValueColour()
{
    if (const juce::Colour wanted = WidgetColours::knobReadoutText; valueLabel.findColour (juce::Label::textColourId) != wanted)
        valueLabel.setColour (juce::Label::textColourId, wanted);
}

void RotaryKnobContainer::setLabelText (const juce::String& text)
{
    const auto upper = toDisplayUpperCase (text);

    if (upper == caption)
        return;

    caption = upper;
    knobLabel.setText (caption, juce::dontSendNotification);
    rotarySlider.setTitle (caption);
    resized();
}

void RotaryKnobContainer::setValueSuffix (const juce::String& suffix)
{
    valueSuffix = suffix;

    if (rotarySlider.getTextValueSuffix() != suffix)
    {
        rotarySlider.setTextValueSuffix (suffix);
        rotarySlider.updateText();
    }
}

void RotaryKnobContainer::setDecimalPlaces (int places)
{
    decimalPlaces = places;
    rotarySlider.setNumDecimalPlacesToDisplay (juce::jmax (places, 0));
    rotarySlider.updateText();

    // Owners set the decimals before attaching; an attachment that finds the value already
    // set would otherwise leave the read-out in the old format.
    updateValueLabel();
}

void RotaryKnobContainer::setRotaryRange (double minimum, double maximum, double interval)
{
    // Clamps the value silently; the read-out follows below.
    rotarySlider.setRange (minimum, maximum, interval);
    updateValueLabel();

    if (wrapEnabled)
    {
        wrapStart = minimum;
        wrapEnd = maximum > minimum ? maximum : minimum + 360.0;
    }
}

void RotaryKnobContainer::setValue (double value)
{
    if (wrapEnabled)
        value = wrapValue (value);

    // A NaN or infinite value would reach an attached parameter as it is.
    if (! std::isfinite (value))
        return;

    if (value != rotarySlider.getValue())
        rotarySlider.setValue (value, juce::sendNotificationSync);
}

void RotaryKnobContainer::setKnobSize (int size)
{
    scale = (float) size / 100.0f;
    knobSize = size;
    captionHeight = (int) (scale * 20.0f);
    readoutFontSize = 20.0f * std::pow (scale, 0.8f);
    valueLabel.setFont (juce::Font (readoutFontSize, juce::Font::bold));
    resized();
}

void RotaryKnobContainer::setKnobBounds (int x, int y, int, int height)
{
    captionHeight = 25;
    const auto h = juce::jmax (height, 100);
    knobSize = h - 30;
    const juce::Rectangle<int> bounds (x, y, h - 30, h);

    // A knob already of that size still lays out its new knob and caption heights.
    if (bounds.getWidth() == getWidth() && bounds.getHeight() == getHeight())
    {
        setTopLeftPosition (x, y);
        resized();
    }
    else
    {
        setBounds (bounds);
    }
}

void RotaryKnobContainer::setKnobBounds (juce::Rectangle<int> bounds)
{
    setKnobBounds (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
}

void RotaryKnobContainer::setBipolarDisplay (bool shouldBeBipolar)
{
    bipolarDisplay = shouldBeBipolar;
    updateValueLabel();
    rotarySlider.repaint();
}

void RotaryKnobContainer::setShowPlusSign (bool shouldShowPlusSign)
{
    showPlusSign = shouldShowPlusSign;
    updateValueLabel();
}

void RotaryKnobContainer::setWrapEnabled (bool shouldWrap)
{
    wrapEnabled = shouldWrap;

    if (wrapEnabled)
    {
        const auto minimum = rotarySlider.getMinimum(), maximum = rotarySlider.getMaximum();
        wrapStart = minimum;
        wrapEnd = maximum > minimum ? maximum : minimum + 360.0;
    }

    updateValueLabel();
}

double RotaryKnobContainer::wrapValue (double value) const
{
    if (! std::isfinite (value))
        return wrapFallback;

    const auto range = wrapEnd - wrapStart;

    if (range <= 0.0)
        return wrapStart;

    if (value >= wrapStart && value <= wrapEnd)
        return value;

    auto m = std::fmod (value - wrapStart, range);

    if (m < 0.0)
        m += range;

    return wrapStart + m;
}

juce::String RotaryKnobContainer::getValueText (double x) const
{
    if (wrapEnabled)
        return withDecimals (wrapValue (x), decimalPlaces);

    if (showPlusSign)
        return (x > 0.001 ? "+" : "") + withDecimals (x, decimalPlaces);

    if (bipolarDisplay)
    {
        const auto y = (x - 0.5) * 2.0;
        return (y > 0.001 ? "+" : "") + juce::String (y, 2);
    }

    return withDecimals (x, decimalPlaces);
}

void RotaryKnobContainer::updateValueLabel()
{
    // Setting the label's text would close an entry in progress and drop what was typed, at
    // every step of host automation.
    if (valueLabel.isBeingEdited())
        return;

    if (const auto text = getValueText (rotarySlider.getValue()); valueLabel.getText() != text)
    {
        valueLabel.setText (text, juce::dontSendNotification);
        layoutValueLabel();
    }
}

void RotaryKnobContainer::layoutValueLabel()
{
    const auto w = getWidth(), h = getHeight();
    const auto k = juce::jmin (h, knobSize);

    // The box is 50 px wide, wider when the text needs it ("100.80" at the bold read-out size),
    // and never wider than the knob; a text wider than the knob steps the font down instead.
    const juce::Font font (readoutFontSize, juce::Font::bold);
    const auto border = valueLabel.getBorderSize().getLeftAndRight();
    const auto textWidth = [&] (const juce::Font& f)
    { return (int) std::ceil (f.getStringWidthFloat (valueLabel.getText())) + border + 2; };

    const auto maxWidth = juce::jmax (50, w);
    auto shown = font;

    while (textWidth (shown) > maxWidth && shown.getHeight() > 8.0f)
        shown.setHeight (shown.getHeight() - 0.5f);

    if (valueLabel.getFont() != shown)
        valueLabel.setFont (shown);

    const auto boxWidth = juce::jlimit (50, maxWidth, textWidth (shown));
    valueLabel.setBounds (w / 2 - boxWidth / 2, k / 2 - 10, boxWidth, 20);
}

std::optional<double> RotaryKnobContainer::parseEntry (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto length = trimmed.length();
    int i = 0;

    if (i < length && (trimmed[i] == '+' || trimmed[i] == '-'))
        ++i;

    const auto numberStart = i;
    while (i < length && isAsciiDigit (trimmed[i]))
        ++i;
    auto digits = i - numberStart;

    if (i < length && trimmed[i] == '.')
    {
        const auto fractionStart = ++i;
        while (i < length && isAsciiDigit (trimmed[i]))
            ++i;
        digits += i - fractionStart;
    }

    if (digits == 0)
        return std::nullopt;

    if (i < length && (trimmed[i] == 'e' || trimmed[i] == 'E'))
    {
        auto j = i + 1;
        if (j < length && (trimmed[j] == '+' || trimmed[j] == '-'))
            ++j;
        const auto exponentStart = j;
        while (j < length && isAsciiDigit (trimmed[j]))
            ++j;
        if (j > exponentStart)
            i = j;
    }

    // A unit may follow ("12 ms", "-3dB", "50%"); anything else ("0,5", "1,000", "3..4") makes
    // the entry a typo rather than a number.
    const auto unit = trimmed.substring (i).trimStart();

    for (auto c = unit.getCharPointer(); ! c.isEmpty(); ++c)
        if (! juce::CharacterFunctions::isLetter (*c) && *c != '%')
            return std::nullopt;

    return readCheckedNumber (trimmed.substring (0, i));
}

void RotaryKnobContainer::applyTypedValue()
{
    const auto entry = parseEntry (valueLabel.getText());
    std::optional<double> target;

    if (entry.has_value() && wrapEnabled && std::isfinite (*entry))
        target = wrapValue (*entry);
    else if (entry.has_value() && rotarySlider.getMinimum() <= *entry && *entry <= rotarySlider.getMaximum())
        target = *entry;

    const juce::NormalisableRange<double> range (rotarySlider.getMinimum(), rotarySlider.getMaximum(), rotarySlider.getInterval());

    if (target.has_value() && range.snapToLegalValue (*target) != rotarySlider.getValue())
    {
        // One complete gesture, as a drag is: hosts record typed values like dragged ones.
        const juce::Slider::ScopedDragNotification gesture (rotarySlider);
        rotarySlider.setValue (*target, juce::sendNotificationSync);
    }

    // Whatever was typed, the read-out ends up showing the value the knob now holds: an entry
    // that was refused, or that snapped to the value already set, leaves no stale text.
    updateValueLabel();
}

void RotaryKnobContainer::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &rotarySlider)
        updateValueLabel();
}

void RotaryKnobContainer::setTooltip (const juce::String& tooltip)
{
    juce::SettableTooltipClient::setTooltip (tooltip);
    rotarySlider.setTooltip (tooltip);
    valueLabel.setTooltip (tooltip);
    knobLabel.setTooltip (tooltip);
}

void RotaryKnobContainer::paint (juce::Graphics&)
{
    refreshCaptionColour();
    refreshValueColour();
}

void RotaryKnobContainer::refreshTheme()
{
    applyColours();
    refreshCaptionColour();
    refreshValueColour();

    if (auto* editor = valueLabel.getCurrentTextEditor())
    {
        const juce::Colour text = WidgetColours::knobReadoutText;
        const juce::Colour none = WidgetColours::knobReadoutBackground;
        editor->setColour (juce::TextEditor::textColourId, text);
        editor->applyColourToAllText (text);
        editor->setColour (juce::CaretComponent::caretColourId, text);
        editor->setColour (juce::TextEditor::backgroundColourId, none);
        editor->setColour (juce::TextEditor::outlineColourId, none);
        editor->setColour (juce::TextEditor::focusedOutlineColourId, none);
        editor->repaint();
    }

    knobLabel.repaint();
    valueLabel.repaint();
    rotarySlider.repaint();
    repaint();
}

void RotaryKnobContainer::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto k = juce::jmin (h, knobSize);
    rotarySlider.setBounds (0, 0, juce::jmax (w, 0), k);
    layoutValueLabel();

    const auto gap = juce::jmin (h - k, 5);
    knobLabel.setBounds (0, k + gap, w, juce::jmin (h - k - gap, captionHeight));
    knobLabel.setJustificationType (juce::Justification::centred);
    layoutKnobLabel();
}

RotaryKnobContainer::TextFit RotaryKnobContainer::fitLabelText (const juce::String& text, int maxWidth, int maxHeight, float s)
{
    const auto availW = (float) maxWidth, availH = (float) maxHeight;

    // Counted in whole steps so that scaled sizes do not drift past their limits.
    for (int step = 0; step <= 6; ++step)
    {
        const auto size = (14.0f - 0.5f * (float) step) * s;

        if (boldCaptionWidth (text, size) <= availW && size <= availH)
            return { size, false, text, {} };
    }

    TextFit fit;
    std::tie (fit.firstLine, fit.secondLine) = splitCaptionIntoTwoLines (text);
    fit.twoLines = fit.secondLine.isNotEmpty();
    fit.fontSize = 8.0f * s;

    // One word is never broken: it shrinks on its line down to the floor.
    if (! fit.twoLines)
    {
        for (int step = 0; step <= 12; ++step)
        {
            const auto size = (11.0f - 0.25f * (float) step) * s;
            if (boldCaptionWidth (fit.firstLine, size) <= availW && size <= availH)
            {
                fit.fontSize = size;
                break;
            }
        }
        return fit;
    }

    for (int step = 0; step <= 12; ++step)
    {
        const auto size = (11.0f - 0.25f * (float) step) * s;

        if (boldCaptionWidth (fit.firstLine, size) <= availW && boldCaptionWidth (fit.secondLine, size) <= availW && 2.0f * size <= availH)
        {
            fit.fontSize = size;
            break;
        }
    }

    return fit;
}

void RotaryKnobContainer::layoutKnobLabel()
{
    if (knobLabel.getWidth() <= 0 || knobLabel.getHeight() <= 0 || caption.isEmpty())
        return;

    // Columns lay their knobs out again often (scrolling, reveals); measuring the caption is
    // most of that work, and its result depends only on these inputs.
    const auto key = std::make_tuple (caption, knobLabel.getWidth(), knobLabel.getHeight(), scale);
    if (! captionFit.has_value() || captionFit->first != key)
    {
        const auto width = (float) knobLabel.getWidth();
        const auto fitted = fitLabelText (caption, knobLabel.getWidth(), 2 * knobLabel.getHeight(), scale);
        auto size = fitted.fontSize >= 13.0f ? 14.0f : fitted.fontSize >= 11.0f ? 12.0f
                                                   : fitted.fontSize >= 9.0f    ? 10.0f
                                                                                : 8.0f;

        // The shown sizes round up from the fitted one, so a line that fitted can overflow at the
        // shown size, and the label would then wrap it onto a third line: step down until it fits.
        auto fitsAt = [&] (float candidate)
        { return boldCaptionWidth (fitted.firstLine, candidate) <= width && boldCaptionWidth (fitted.secondLine, candidate) <= width; };

        while (size > 8.0f && ! fitsAt (size))
            size -= 2.0f;

        captionFit.emplace (key, std::make_pair (fitted, size));
    }

    const auto& fit = captionFit->second.first;
    const auto shownSize = captionFit->second.second;

    const juce::Font font (shownSize, juce::Font::bold);
    knobLabel.setFont (font);
    knobLabel.setJustificationType (juce::Justification::centred);

    if (fit.twoLines)
    {
        knobLabel.setText (fit.firstLine + "\n" + fit.secondLine, juce::dontSendNotification);
        knobLabel.setSize (knobLabel.getWidth(), juce::jmax ((int) (font.getHeight() * 2.2f), knobLabel.getHeight()));
        return;
    }

    const auto w = getWidth(), h = getHeight();
    const auto y = juce::jmin (h, knobSize + 5);
    knobLabel.setText (fit.firstLine, juce::dontSendNotification);
    knobLabel.setBounds (0, y, w, juce::jmin (h - y, captionHeight));
}
