/*
 * Lays out a vertical meter section and adds two optional parts to the shared base: a caption
 * under the bars and an arrow that runs a layout callback. Titles and adaptive sources are handed
 * to the base, whose updates call back into resized here. The meter component covers the whole
 * section, and resized tells it where inside that area to draw each bar and readout. The caption
 * and the meter's readouts use the same strip at the bottom, so one replaces the other.
 */
#include "ui/meters/MeterSectionWithSlider.h"

#include "ui/foundation/widgets/HorizontalLineSliderLookAndFeel.h"
#include "ui/theme/ThemeColours.h"

MeterSectionWithSlider::MeterSectionWithSlider (const juce::String& titleText, YSRALimiterAudioProcessor& p,
    std::function<float()> leftPrimary, std::function<float()> rightPrimary, std::function<float()> leftSecondary,
    std::function<float()> rightSecondary, std::function<float()> leftReadout, std::function<float()> rightReadout,
    juce::AudioProcessorValueTreeState* parameters, const juce::String& parameterId, bool reductionStyle, bool inverted,
    const juce::String& captionText)
    : MeterSectionBase (titleText, p,
        LevelSources { std::move (leftPrimary), std::move (rightPrimary), std::move (leftSecondary), std::move (rightSecondary),
            std::move (leftReadout), std::move (rightReadout) },
        parameters, parameterId,
        Style { captionText.isEmpty(), inverted, reductionStyle, false, juce::Slider::LinearVertical,
            juce::Justification::centred, juce::Justification::centred, 10.0f },
        std::make_unique<HorizontalLineSliderLookAndFeel>())
    , caption (captionText)
{
    // A caption given here also switches the meter's readouts off through the style passed to the
    // base.
    if (caption.isNotEmpty())
    {
        captionLabel.setBufferedToImage (true);
        captionLabel.setText (caption, juce::dontSendNotification);
        captionLabel.setFont (juce::Font (12.0f, juce::Font::bold));
        captionLabel.setJustificationType (juce::Justification::centred);
        captionLabel.setTooltip ("True Peak - maximum sample value including inter-sample peaks (dBTP)");
        addAndMakeVisible (captionLabel);
    }
    // The base constructor could not reach this class's override, so the caption gets its colour
    // here.
    applyThemeColours();

    // The meter and slider were added after this label and would cover it, as the readout overlaps
    // the top of the bar area.
    adaptiveLabel.toFront (false);
    resized();
}

MeterSectionWithSlider::~MeterSectionWithSlider()
{
    // The handler captures this, so it is removed before the members it uses are destroyed.
    rowToggle.getToggleButton().onClick = nullptr;
}

void MeterSectionWithSlider::applyThemeColours()
{
    MeterSectionBase::applyThemeColours();
    if (caption.isNotEmpty())
        captionLabel.setColour (juce::Label::textColourId, Theme::Colours::textPrimary);
}

void MeterSectionWithSlider::setTitleText (const juce::String& text)
{
    storeTitle (text);
}

void MeterSectionWithSlider::setCaptionText (const juce::String& text)
{
    caption = text;
    if (caption.isNotEmpty())
    {
        captionLabel.setText (caption, juce::dontSendNotification);
        repaint();
    }
}

void MeterSectionWithSlider::setAdaptiveDriveSources (std::function<bool()> enabled, std::function<float()> value)
{
    setAdaptiveSources (std::move (enabled), std::move (value));
}

void MeterSectionWithSlider::setRowToggleCallback (std::function<void()> callback)
{
    rowToggleCallback = std::move (callback);
    rowToggleEnabled = rowToggleCallback != nullptr;

    if (rowToggleEnabled)
    {
        rowToggle.getToggleButton().onClick = [this]
        {
            if (rowToggleCallback)
                rowToggleCallback();
        };
        rowToggle.setArrowDirection (1);
        rowToggle.setTooltip (layoutToggleTooltip);
        addAndMakeVisible (rowToggle);
    }
    else
        rowToggle.setVisible (false);

    // The arrow gets its bounds in resized only while it is enabled, so a change needs a new
    // layout.
    resized();
}

// Takes strips from the top down, each clamped to the height that is left. At 101 by 300 with a
// slider, the title uses 20, the value 18 and the gap 2, so the bars start at 40, are 235 high,
// and the 25 pixel readout strip starts at 275.
void MeterSectionWithSlider::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto titleH = juce::jmin (h, 20);
    auto rest = h - titleH;

    // Keeps the 24 pixel arrow flush with the right edge: at a width of 101 it starts at 77.
    if (rowToggleEnabled)
        rowToggle.setBounds (w - juce::jmin (w, 26) + 2, (titleH - 24) / 2, 24, 24);

    // A title wider than the section is centred all the same.
    const auto tw = textWidth (titleLabel, title) + 10;
    titleLabel.setBounds (w / 2 - tw / 2, 0, tw, titleH);

    auto y = titleH;
    if (hasSlider)
    {
        const auto valueH = juce::jmin (rest, 18);
        valueLabel.setBounds (0, y, w, valueH);
        rest -= valueH;
        y += valueH;
        adaptiveLabel.setBounds (adaptiveLabel.isVisible() ? juce::Rectangle<int> (0, y - 1, w, 12) : juce::Rectangle<int>());
    }
    else
        adaptiveLabel.setBounds ({});

    const auto gap = juce::jmin (rest, 2);
    y += gap;
    rest -= gap;

    const auto readoutH = juce::jmin (rest, 25);
    const auto meterH = rest - readoutH;
    const auto readoutY = y + meterH;

    // Two bars of up to 48 pixels with a gap of up to 5. At a width of 101 they start at 0 and 53;
    // in a narrower section the right bar shrinks first, then the gap.
    const auto leftW = juce::jmin (w, 48);
    const auto rightX = leftW + juce::jmin (w - leftW, 5);
    const auto rightW = juce::jmin (w - rightX, 48);

    meter->setBounds (0, 0, w, h);

    // Centred on the gap between the bars: for 48 and 53 the slider spans 40 to 60 and overlaps
    // both bars a little.
    if (hasSlider && slider != nullptr)
        slider->setBounds ((leftW + rightX) / 2 - 10, y + 15, 20, meterH - 40);

    meter->setBarArea (0, { 0, y, leftW, meterH });
    meter->setBarArea (1, { rightX, y, rightW, meterH });

    // Both tests matter: a section built without a caption never added the label, even if
    // setCaptionText stored a text later.
    if (caption.isEmpty() || ! hasCaptionLabel())
    {
        meter->setReadoutArea (0, { 0, readoutY, leftW, readoutH });
        meter->setReadoutArea (1, { rightX, readoutY, rightW, readoutH });
    }
    else
    {
        captionLabel.setBounds (0, readoutY, juce::jmin (w, 101), readoutH);
        meter->setReadoutArea (0, {});
        meter->setReadoutArea (1, {});
    }
}
