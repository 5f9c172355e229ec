#include "SecondWidgetGallery.h"

namespace
{
constexpr int galleryWidth = 1180;
constexpr int galleryHeight = 700;
} // namespace

SecondWidgetGallery::SecondWidgetGallery()
    : GalleryPage (galleryWidth, galleryHeight)
{
    addKnobs (10);
    addColumns (150);
    addLabels (820, 150);
    addNames (820, 470);
}

SecondWidgetGallery::~SecondWidgetGallery()
{
    releaseWidgets();
    columnRows.clear();
}

void SecondWidgetGallery::addKnobs (int y)
{
    auto& threshold = add<RotaryKnobContainer> ({}, "Global threshold");
    threshold.setRotaryRange (-30.0, 0.0, 0.1);
    threshold.setValueSuffix (" dB");
    threshold.setValue (-6.5);
    threshold.setKnobBounds (10, y, 0, 100);
    thresholdKnob = &threshold;

    auto& attack = add<RotaryKnobContainer> ({ 100, y, 100, 125 }, "Attack");
    attack.setRotaryRange (0.1, 100.0, 0.1);
    attack.setValue (10.0);

    auto& balance = add<RotaryKnobContainer> ({ 210, y, 100, 125 }, "Balance");
    balance.setBipolarDisplay (true);
    balance.setValue (0.3);

    auto& centred = add<RotaryKnobContainer> ({ 320, y, 100, 125 }, "Centre");
    centred.setBipolarDisplay (true);

    auto& disabled = add<RotaryKnobContainer> ({ 430, y, 100, 125 }, "Hold");
    disabled.setValue (0.7);
    disabled.setEnabled (false);

    auto& carrier = add<RotaryKnobContainer> ({}, "Carrier freq", 80);
    carrier.setRotaryRange (20.0, 20000.0, 1.0);
    carrier.setDecimalPlaces (0);
    carrier.setValue (4000.0);
    carrier.setBounds (540, y, 80, 101);

    auto& gain = add<RotaryKnobContainer> ({ 630, y, 100, 125 }, "Output gain");
    gain.setRotaryRange (-12.0, 12.0, 0.1);
    gain.setShowPlusSign (true);
    gain.setValue (3.5);

    auto& narrow = add<RotaryKnobContainer> ({ 740, y, 50, 125 }, "Release");
    narrow.setValue (0.25);
}

void SecondWidgetGallery::addColumns (int y)
{
    // One column in id order, bottom row first, with the double gap after the global label.
    auto& single = add<InnerColumnComponent> ({ 10, y, 240, 460 });
    column = &single;
    auto knob = [] (const juce::String& caption, double value)
    {
        auto k = std::make_unique<RotaryKnobContainer> (caption);
        k->setValue (value);
        return k;
    };
    single.addKnobRow (knob ("Threshold", 0.6), "threshold");
    single.addKnobRow (knob ("Release", 0.35), "release");
    single.addToggleRow (std::make_unique<ToggleButtonContainer> ("Channel link"), "link");
    auto adaptive = std::make_unique<ToggleButtonContainer> ("Adaptive release");
    adaptive->getToggle().setToggleState (true, juce::dontSendNotification);
    single.addToggleRow (std::move (adaptive), "adaptive");

    auto caption = std::make_unique<LabelComponent> ("L1 MULTIBAND");
    single.addRow (caption.get(), "global_label", 25);
    columnRows.push_back (std::move (caption));
    auto button = std::make_unique<ButtonLabelContainer> ("MAX FILTER");
    single.addRow (button.get(), "isYsraMaxFilter");
    columnRows.push_back (std::move (button));
    single.setRowIds ({ "isYsraMaxFilter", "adaptive", "link", "release", "global_label", "threshold" });

    // Two columns side by side.
    auto& twin = add<InnerColumnComponent> ({ 260, y, 300, 170 });
    twin.addKnobRow (knob ("Hard safety", 0.8), "hard");
    twin.addKnobRow (knob ("Knee", 0.2), "knee");
    twin.addToggleRow (std::make_unique<ToggleButtonContainer> ("Soft clip"), "soft");
    twin.addToggleRow (std::make_unique<ToggleButtonContainer> ("Auto"), "auto");
    twin.setRowIds ({ "soft", "hard" }, { "auto", "knee" });

    // No order: knobs, then toggles, then other rows, as added.
    auto& plain = add<InnerColumnComponent> ({ 570, y, 220, 300 });
    plain.addKnobRow (knob ("Lookahead", 0.5), "lookahead");
    plain.addToggleRow (std::make_unique<ToggleButtonContainer> ("True peak"), "truePeak");
    auto spacerLabel = std::make_unique<LabelComponent> ("SPACER ROW");
    spacerLabel->removeUnderline();
    plain.addRow (spacerLabel.get(), "spacer", 25);
    columnRows.push_back (std::move (spacerLabel));
    plain.minimumHeight = 300;
}

void SecondWidgetGallery::addLabels (int x, int y)
{
    const std::pair<const char*, juce::Colour> sources[] = {
        { "TEXT COLOUR", Theme::Colours::textPrimary },
        { "LIGHT GREY", Theme::Colours::textSecondary },
        { "DIMMED WHITE", Theme::Colours::textMuted },
        { "PALE GREY", Theme::Colours::textSoft },
        { "PRIMARY ACCENT", Theme::Colours::accentPrimary },
    };

    for (const auto& [text, colour] : sources)
    {
        auto& label = add<LabelComponent> ({ x, y, 170, 20 }, text);
        label.setTextColour (colour);
        if (colour == Theme::Colours::textSecondary.get())
            greyLabel = &label;
        y += 24;
    }

    auto& plain = add<LabelComponent> ({ x + 180, y - 5 * 24, 170, 20 }, "Not underlined, left");
    plain.removeUnderline();
    plain.setJustification (juce::Justification::centredLeft);

    auto& wrapped = add<LabelComponent> ({}, "Sign in to keep your presets in sync on every machine you use: this text is laid out at its preferred height.");
    wrapped.removeUnderline();
    wrapped.setFont (juce::Font (13.0f));
    wrapped.setJustification (juce::Justification::topLeft);
    wrapped.setBounds (x, y + 6, 340, wrapped.getPreferredHeight (340));
}

void SecondWidgetGallery::addNames (int x, int y)
{
    const juce::Font font (14.0f);
    const std::pair<const char*, int> names[] = {
        { "Mastering Bus", juce::Justification::centredLeft },
        { "A very long preset name that does not fit its cell", juce::Justification::centredLeft },
        { "Centred name", juce::Justification::centred },
    };

    for (const auto& [text, justification] : names)
    {
        auto* label = ScrollingNameLabel::getOrCreateForCell (nullptr, text, font, {}, justification);
        owned.push_back (std::unique_ptr<juce::Component> (label));
        addAndMakeVisible (label);
        label->setBounds (x, y, 220, 26);
        if (label->getMarquee().active)
            scrollingName = label;
        y += 30;
    }
}
