/*
 * Shows four figures as stacked rows of name, value and unit under a title. Values are pulled:
 * refresh() calls one getter per row, formats the result and touches a label only when its text
 * changed. Titles and translated names take a separate path through relabel(), and colours are
 * applied again on every accepted refresh and on layout. The row index ties getters, labels,
 * tooltips and text keys together, so all of them must keep the same order.
 */
#include "ui/meters/LoudnessQuadValueSection.h"

#include "ui/foundation/LocaleManager.h"
#include "ui/theme/ThemeColours.h"

#include <cmath>

namespace
{
// Indexed by row, in the order in which the constructor stores its getters: momentary, short-term,
// integrated, range.
constexpr const char* rowTooltips[4] = {
    "Momentary loudness measured over 400ms window",
    "Short-term loudness measured over 3 second window",
    "Integrated loudness (gated) since last reset",
    "Loudness Range - dynamic range of the program",
};

constexpr const char* nameKeys[4] = { "loudnessmeter_momentary", "loudnessmeter_short_term", "loudnessmeter_integrated",
    "loudnessmeter_lra" };
constexpr const char* unitKeys[4] = { "loudnessmeter_lufs", "loudnessmeter_lufs", "loudnessmeter_lufs", "loudnessmeter_lu" };
} // namespace

// The getters are kept for the section's whole life, so whatever they point to has to outlive it.
LoudnessQuadValueSection::LoudnessQuadValueSection (const juce::String& titleText, std::function<float()> momentary,
    std::function<float()> shortTerm, std::function<float()> integrated, std::function<float()> range)
    : RoundedPanelBase (15.0f)
    , title (titleText)
    , getters { std::move (momentary), std::move (shortTerm), std::move (integrated), std::move (range) }
{
    setName ("LoudnessQuadValueSection");
    setBorderThickness (1.4f);
    setCardCached (true);

    const auto setUp = [this] (juce::Label& label, const juce::Font& font)
    {
        label.setFont (font);
        label.setJustificationType (juce::Justification::centred);
        label.setBorderSize ({});
        // Lets the mouse through to the tooltip area that covers the whole row.
        label.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    };

    setUp (titleLabel, juce::Font (16.0f));
    for (size_t row = 0; row < 4; ++row)
    {
        setUp (nameLabels[row], juce::Font (13.0f, juce::Font::bold));
        setUp (valueLabels[row], juce::Font (18.0f, juce::Font::bold));
        setUp (unitLabels[row], juce::Font (10.0f));
        valueLabels[row].setText ("---", juce::dontSendNotification);
        // Must agree with the label's text, since refresh() skips the label when the new text
        // equals this one.
        lastTexts[row] = "---";

        // Empty labels over each row carry its tooltip.
        tooltipAreas[row] = std::make_unique<LabelComponent> (juce::String());
        tooltipAreas[row]->setTooltip (rowTooltips[row]);
        addAndMakeVisible (*tooltipAreas[row]);
    }

    relabel();
    applyColours();
}

LoudnessQuadValueSection::~LoudnessQuadValueSection()
{
    stopTimer();
}

void LoudnessQuadValueSection::setTitle (const juce::String& text)
{
    title = text;
    relabel();
}

// The title is taken as given, already translated by the caller, while names and units are looked
// up by key here. A language change therefore reaches the rows only when this runs again.
void LoudnessQuadValueSection::relabel()
{
    auto& locale = LocaleManager::getInstance();
    titleLabel.setText (title, juce::dontSendNotification);
    for (size_t row = 0; row < 4; ++row)
    {
        nameLabels[row].setText (locale.getText (nameKeys[row]), juce::dontSendNotification);
        unitLabels[row].setText (locale.getText (unitKeys[row]), juce::dontSendNotification);
    }
}

// Cheap enough to repeat, as setColour() on a component triggers a colour change only when the
// stored colour differs.
void LoudnessQuadValueSection::applyColours()
{
    const juce::Colour text = Theme::Colours::textPrimary;
    const juce::Colour unit = Theme::Colours::textSecondary;
    titleLabel.setColour (juce::Label::textColourId, text);
    for (size_t row = 0; row < 4; ++row)
    {
        nameLabels[row].setColour (juce::Label::textColourId, text);
        valueLabels[row].setColour (juce::Label::textColourId, text);
        unitLabels[row].setColour (juce::Label::textColourId, unit);
    }
}

// Values at or below -99 count as no reading: -100 gives "---", whereas a floor of -60 is shown as
// "-60.0". Others get one decimal, so -14.26 becomes "-14.3".
juce::String LoudnessQuadValueSection::formatValue (float value)
{
    if (! std::isfinite (value) || value <= -99.0f)
        return "---";
    return juce::String (value, 1);
}

void LoudnessQuadValueSection::refresh()
{
    // Leaves before the time is stored, so a call without a parent does not use up the throttle
    // interval.
    if (getParentComponent() == nullptr)
        return;

    const auto now = juce::Time::getMillisecondCounter();
    // The unsigned difference stays right when the millisecond counter wraps: from 4294967280 to
    // 10 it is 26. The flag lets the first call through, when there is no earlier time to compare
    // with.
    if (refreshedOnce && now - lastRefreshMs < (juce::uint32) refreshThrottleMs)
        return;
    refreshedOnce = true;
    lastRefreshMs = now;

    applyColours();

    for (size_t row = 0; row < 4; ++row)
    {
        // A row without a getter falls to -100, which formatValue() turns into dashes.
        lastValues[row] = getters[row] ? getters[row]() : -100.0f;
        const auto text = formatValue (lastValues[row]);
        if (text != lastTexts[row])
        {
            lastTexts[row] = text;
            valueLabels[row].setText (text, juce::dontSendNotification);
        }
    }
}

void LoudnessQuadValueSection::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto titleH = juce::jmin (h, 20);
    titleLabel.setBounds (0, 0, w, titleH);
    auto rest = h - titleH;
    const auto gap = juce::jmin (rest, 2);
    rest -= gap;

    const auto rowH = rest / 4;
    auto y = titleH + gap;
    for (size_t row = 0; row < 4; ++row)
    {
        // The last row takes the division's remainder, so the rows fill the height exactly. At a
        // height of 240, 218 pixels remain below title and gap: three rows of 54 and one of 56.
        const auto thisRow = row == 3 ? rest - 3 * rowH : rowH;
        tooltipAreas[row]->setBounds (0, y, w, thisRow);
        // Name, value and unit take up to 18, 22 and 14 pixels in that order, so a low row
        // squeezes the unit first: 44 pixels leave it only 4.
        auto left = thisRow;
        const auto nameH = juce::jmin (left, 18);
        nameLabels[row].setBounds (0, y, w, nameH);
        left -= nameH;
        const auto valueH = juce::jmin (left, 22);
        valueLabels[row].setBounds (0, y + nameH, w, valueH);
        left -= valueH;
        unitLabels[row].setBounds (0, y + nameH + valueH, w, juce::jmin (left, 14));
        y += thisRow;
    }

    applyColours();
}

void LoudnessQuadValueSection::visibilityChanged()
{
    updateTimer();
}

void LoudnessQuadValueSection::parentHierarchyChanged()
{
    updateTimer();
}

void LoudnessQuadValueSection::updateTimer()
{
    if (isShowing())
    {
        // A running timer is left alone, because starting it again would restart its interval.
        if (! isTimerRunning())
            startTimer (timerIntervalMs);
    }
    else
        stopTimer();
}
