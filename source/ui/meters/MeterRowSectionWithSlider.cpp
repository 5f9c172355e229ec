/*
 * Lays out one meter section as a row: a header line with title, gain value and adaptive readout,
 * and below it two horizontal bars with their readouts at the left and the slider across them.
 * Drawing, values and slider come from MeterSectionBase; this class passes it the horizontal style
 * and positions the parts. Setting the dismiss callback shows or hides the arrow button, which
 * changes the header's free width, so that path ends in resized.
 */
#include "ui/meters/MeterRowSectionWithSlider.h"

#include "ui/foundation/widgets/HorizontalRowLineSliderLookAndFeel.h"

MeterRowSectionWithSlider::MeterRowSectionWithSlider (const juce::String& titleText, YSRALimiterAudioProcessor& p,
    std::function<float()> leftPrimary, std::function<float()> rightPrimary, std::function<float()> leftSecondary,
    std::function<float()> rightSecondary, std::function<float()> leftReadout, std::function<float()> rightReadout,
    juce::AudioProcessorValueTreeState* parameters, const juce::String& parameterId, bool reductionStyle, bool inverted,
    bool horizontal)
    : MeterSectionBase (titleText, p,
        LevelSources { std::move (leftPrimary), std::move (rightPrimary), std::move (leftSecondary), std::move (rightSecondary),
            std::move (leftReadout), std::move (rightReadout) },
        parameters, parameterId,
        Style { true, inverted, reductionStyle, horizontal, juce::Slider::LinearHorizontal, juce::Justification::centredLeft,
            juce::Justification::centredLeft, 12.0f },
        std::make_unique<HorizontalRowLineSliderLookAndFeel>())
{
    resized();
}

MeterRowSectionWithSlider::~MeterRowSectionWithSlider()
{
    // The click handler captures this, so it is removed before the section goes away.
    dismissButton.getToggleButton().onClick = nullptr;
}

void MeterRowSectionWithSlider::setTitle (const juce::String& text)
{
    storeTitle (text);
}

void MeterRowSectionWithSlider::setCallbacks (std::function<bool()> enabled, std::function<float()> value, const juce::String& text)
{
    secondaryCaption = text;
    setAdaptiveSources (std::move (enabled), std::move (value));
}

void MeterRowSectionWithSlider::setSecondaryCaption (const juce::String& text)
{
    secondaryCaption = text;
    updateValueDisplay (true);
}

void MeterRowSectionWithSlider::setRowDismissCallback (std::function<void()> callback)
{
    dismissCallback = std::move (callback);
    // An empty callback means no button, and the header gets its 30 px back.
    showDismissButton = dismissCallback != nullptr;

    if (showDismissButton)
    {
        dismissButton.getToggleButton().onClick = [this]
        {
            // The handler stays installed when the callback is later cleared, hence the check at
            // click time.
            if (dismissCallback)
                dismissCallback();
        };
        dismissButton.setArrowDirection (0);
        dismissButton.setTooltip (layoutToggleTooltip);
        addAndMakeVisible (dismissButton);
    }
    else
        dismissButton.setVisible (false);

    resized();
}

void MeterRowSectionWithSlider::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto headerH = juce::jmin (20, h);
    auto below = h - headerH;
    const auto avail = showDismissButton ? w - 30 : w;

    // Text widths get 10 px of slack; the header texts start at x = 32.
    auto titleW = textWidth (titleLabel, title) + 10;

    if (! hasSlider)
    {
        titleLabel.setBounds (32, 0, titleW, headerH);
        adaptiveLabel.setBounds ({});
    }
    else
    {
        auto valueW = textWidth (valueLabel, valueLabel.getText()) + 10;
        const auto secondaryShown = adaptiveLabel.isVisible();
        const auto secW = secondaryShown ? textWidth (adaptiveLabel, adaptiveLabel.getText()) + 10 : 0;
        // Example: w = 300 with the button gives avail 270 and space 238. Title 60, value 50 and
        // adaptive 110 need 230 with the 10 px of gaps, so all fit, at x = 32, 97 and 152. An
        // adaptive width of 120 needs 240, so that readout is dropped.
        const auto space = juce::jmax (0, avail - 32);
        // Too little room: the adaptive readout goes first, then the title narrows, then the value.
        const auto showSec = secondaryShown && titleW + valueW + 10 + secW <= space;
        titleW = juce::jmax (0, juce::jmin (titleW, space - (showSec ? secW + 5 : 0) - valueW - 5));
        const auto valueX = titleW + 37;
        // Reached when even a title of zero width leaves too little room; the value is then cut at
        // the right limit.
        if (valueX + valueW > avail)
            valueW = juce::jmax (0, avail - valueX);

        titleLabel.setBounds (32, 0, titleW, headerH);
        valueLabel.setBounds (valueX, 0, valueW, headerH);
        if (showSec)
        {
            const auto secX = valueX + valueW + 5;
            adaptiveLabel.setBounds (secX, 0, juce::jmax (0, juce::jmin (secW, avail - secX)), headerH);
        }
        else
            adaptiveLabel.setBounds ({});
    }

    if (showDismissButton)
        dismissButton.setBounds (w - 27, (headerH - 24) / 2, 24, 24);

    // Height is used up from the top, each part taking at most what is left, so a short section
    // loses the second bar first. With 69 px or more the bars sit at y = 25 and y = 49, each 20 px
    // high.
    const auto gap1 = juce::jmin (5, below);
    const auto y1 = headerH + gap1;
    below -= gap1;
    const auto bar1H = juce::jmin (20, below);
    below -= bar1H;
    const auto labelColumn = juce::jmin (43, w);
    const auto gap2 = juce::jmin (4, below);
    const auto y2 = y1 + bar1H + gap2;
    below -= gap2;
    const auto bar2H = juce::jmin (20, below);

    // The 24 px slider is centred on the gap between the bars: at full height it spans y = 35 to
    // 59, around the gap's middle at 47.
    if (hasSlider && slider != nullptr)
        slider->setBounds (labelColumn + 22, y1 + bar1H - 10, w - labelColumn - 22, 24);

    // The meter covers the whole section, so the bar and readout areas below use the same
    // coordinates as the section.
    meter->setBounds (0, 0, w, h);
    meter->setBarArea (0, { labelColumn, y1, w - labelColumn, bar1H });
    meter->setBarArea (1, { labelColumn, y2, w - labelColumn, bar2H });
    meter->setReadoutArea (0, { 0, y1, labelColumn, bar1H });
    meter->setReadoutArea (1, { 0, y2, labelColumn, bar2H });
}
