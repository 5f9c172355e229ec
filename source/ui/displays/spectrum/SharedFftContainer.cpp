/*
 * Wraps the analyser with a gear button and a settings overlay of five drop-downs. Each drop-down
 * is linked to a parameter, and its selection reaches the analyser through applySetting(), both
 * once at construction and on each later change. setOverlayVisible() is the one place that shows
 * or hides the overlay, and resized() lays it out whether it is visible or not. The controls must
 * all exist before either of these works on them.
 */
#include "ui/displays/spectrum/SharedFftContainer.h"

#include "ui/displays/common/SettingsIcons.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/SliderAndComboAttachments.h"

namespace
{

struct SettingInfo
{
    const char* labelKey;
    const char* parameterId;
    juce::StringArray items;
    int initialIndex;
};

// s is a plain index without a range check, so the rows must stay in the order of the Setting
// values, and s must be below numSettings.
const SettingInfo& info (int s)
{
    static const SettingInfo table[] = {
        { "spectrogram_setting_fft_size", "fft_size", { "1024", "2048", "4096", "8192", "16384" }, 0 },
        { "spectrogram_setting_window", "window_type", { "Rectangular", "Triangular", "Hann", "Hamming", "Blackman", "Blackman-Harris", "Flat Top", "Kaiser" }, 2 },
        { "spectrogram_setting_average", "fft_averaging", { "0.02", "0.1", "0.2", "0.3", "0.5", "0.7", "0.9", "1.0" }, 0 },
        { "spectrogram_setting_attack", "fft_attack", { "1ms", "10ms", "20ms", "30ms", "40ms", "50ms", "75ms", "100ms" }, 0 },
        { "spectrogram_setting_release", "fft_release", { "10ms", "50ms", "100ms", "150ms", "200ms", "250ms", "300ms", "350ms", "400ms", "450ms", "500ms" }, 0 },
    };
    return table[s];
}
} // namespace

SharedFftContainer::SharedFftContainer (juce::AudioProcessorValueTreeState& tree, bool background)
    : parameters (tree), drawsBackground (background)
{
    analyser.setActive (true);
    analyser.attachToParameters (tree);
    addAndMakeVisible (analyser);
    setupSettingsOverlay();
    setSize (analyser.getWidth(), analyser.getHeight());
}

SharedFftContainer::~SharedFftContainer()
{
    for (auto& d : dropDowns)
        if (d != nullptr)
            d->removeListener (this);
    // The links refer to the combo boxes inside the drop-downs, so they go while those still
    // exist.
    for (auto& a : attachments)
        a.reset();
}

void SharedFftContainer::setupSettingsOverlay()
{
    auto& locale = LocaleManager::getInstance();

    settingsButton = std::make_unique<ToggleIconButtonComponent>();
    settingsButton->setIconSvg (SettingsIcons::gear);
    settingsButton->setIconPadding (4.0f);
    settingsButton->setClickingTogglesState (true);
    settingsButton->setTooltip (locale.getText ("fft_settings_tooltip"));
    // The click has already flipped the toggle state when this runs, so the new state is the
    // wanted visibility.
    settingsButton->onClick = [this]
    { setOverlayVisible (settingsButton->getToggleState()); };
    addAndMakeVisible (*settingsButton);

    closeButton = std::make_unique<ToggleIconButtonComponent>();
    closeButton->setIconMode (3);
    closeButton->setIconPadding (6.0f);
    closeButton->setIconSvg (SettingsIcons::cross);
    // The cross holds no state of its own; setOverlayVisible() brings the gear's toggle back in
    // line.
    closeButton->setClickingTogglesState (false);
    closeButton->setTooltip (locale.getText ("fft_close_settings_tooltip"));
    closeButton->onClick = [this]
    { setOverlayVisible (false); };
    addAndMakeVisible (*closeButton);

    for (auto& p : panels)
    {
        p = std::make_unique<RoundedPanelBase> (15.0f);
        addAndMakeVisible (*p);
    }

    for (int s = 0; s < numSettings; ++s)
    {
        auto& label = labels[(size_t) s];
        label = std::make_unique<juce::Label>();
        addAndMakeVisible (*label);
        label->setText (locale.getText (info (s).labelKey), juce::dontSendNotification);
        label->setFont (juce::Font (11.0f, juce::Font::plain));
        label->setColour (juce::Label::textColourId, juce::Colour (0xFFFFFFFF));
        label->setJustificationType (juce::Justification::centred);

        auto& d = dropDowns[(size_t) s];
        d = std::make_unique<RoundedDropDownContainer>();
        addAndMakeVisible (*d);
        d->setItems (info (s).items);
        d->setTextScale (12.0f);
        d->setSelectedIndex (info (s).initialIndex);
        d->applyComboThemeColours();
        d->scheduleAsyncComboThemeSync();
    }

    // Linked after the items are in place, since a parameter's index can only select an item that
    // exists.
    for (int s = 0; s < numSettings; ++s)
        attachments[(size_t) s] = makeComboBoxAttachment (parameters, info (s).parameterId, dropDowns[(size_t) s]->getComboBox());

    // The stored settings, applied once whatever the links did while the container had no
    // parent: size with its window, then the window itself and the three times.
    for (int s = 0; s < numSettings; ++s)
        applySetting ((Setting) s);

    // Listening starts only now, so the linking and the loop above do not apply a setting a second
    // time through dropDownSelectionChanged().
    for (auto& d : dropDowns)
        d->addListener (this);

    setOverlayVisible (false);
}

void SharedFftContainer::applySetting (Setting s)
{
    const auto k = dropDowns[(size_t) s]->getSelectedIndex();
    switch (s)
    {
        case size:
        {
            // The order comes from the item's text, not its index: "4096" gives log2 = 12. With no
            // selection or no positive number the analyser keeps its present size.
            const auto n = dropDowns[size]->getSelectedText().getIntValue();
            if (k < 0 || n <= 0)
                return;
            const auto w = dropDowns[window]->getSelectedIndex();
            // The size call also needs a window; index 2, Hann in the table, stands in when none
            // is selected.
            analyser.setFftOrder ((int) std::log2 ((double) n), w >= 0 ? w : 2);
            break;
        }
        case window:
            analyser.setWindowType (k >= 0 ? k : 2);
            break;
        case averaging:
            // The three times fall back to index 1 when nothing is selected, here "0.1".
            analyser.setAveragingChoice (k >= 0 ? k : 1);
            break;
        case attack:
            analyser.setAttackChoice (k >= 0 ? k : 1);
            break;
        case release:
            analyser.setReleaseChoice (k >= 0 ? k : 1);
            break;
        case numSettings:
        default:
            break;
    }
}

void SharedFftContainer::dropDownSelectionChanged (RoundedDropDownContainer* d, int)
{
    // The sender is found by address, and applySetting() reads the selection itself, so the index
    // argument is not needed.
    for (int s = 0; s < numSettings; ++s)
        if (dropDowns[(size_t) s].get() == d)
            applySetting ((Setting) s);
}

void SharedFftContainer::setOverlayVisible (bool visible)
{
    overlayVisible = visible;
    // Sent without notification, so closing by the cross resets the gear without running its
    // onClick, which would call back into this method.
    settingsButton->setToggleState (visible, juce::dontSendNotification);
    for (auto& p : panels)
        p->setVisible (visible);
    closeButton->setVisible (visible);
    for (int s = 0; s < numSettings; ++s)
    {
        labels[(size_t) s]->setVisible (visible);
        dropDowns[(size_t) s]->setVisible (visible);
    }
    resized();
    repaint();
}

void SharedFftContainer::paint (juce::Graphics& g)
{
    if (drawsBackground)
        g.fillAll (juce::Colour (0x40000000));
}

void SharedFftContainer::resized()
{
    const auto W = getWidth(), H = getHeight();
    analyser.setBounds (0, 0, W, H);

    // The scale, row, margin and top formulas match FftLayoutMetrics::forSize(), which keeps the
    // gear level with the analyser's control row; change them together.
    const auto u = (W <= 0 || H <= 0) ? 1.0f : juce::jlimit (0.8f, 1.5f, juce::jmin ((float) H / 250.0f, (float) W / 340.0f));
    const auto roundEven = [] (float v)
    { return (int) std::nearbyint (v); };
    const auto row = juce::jlimit (20, 28, roundEven (u * 22.0f));
    const auto side = juce::jlimit (24, 30, roundEven ((float) row / 22.0f * 28.0f));
    const auto margin = juce::jlimit (8, 12, roundEven (u * 8.0f));
    const auto top = juce::jlimit (6, 10, roundEven (u * 6.0f));
    if (settingsButton != nullptr)
        settingsButton->setBounds (W - side - margin, top + (row - side) / 2, side, side);

    // closeButton stands for the whole overlay here: layoutOverlay() uses panels, labels and
    // drop-downs unchecked, so no resize may happen halfway through setupSettingsOverlay(). Sides
    // under 17 leave nothing after the 8 px inset, hence the empty area.
    if (closeButton != nullptr)
        layoutOverlay (W < 17 || H < 17 ? juce::Rectangle<int> (8, 8, 0, 0) : juce::Rectangle<int> (8, 8, W - 16, H - 16));
}

void SharedFftContainer::layoutOverlay (juce::Rectangle<int> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // The panel takes 55% of the width, at least 240 and at most 400, both cut to what fits, and
    // sits at the right edge. An area 584 wide at x 8 gives 321, so left is 271; one 300 wide
    // gives 240.
    const auto cap = juce::jmin (juce::jmax (w - 16, 0), 400);
    const auto base = juce::jmin (cap, 240);
    const auto wide = (int) std::nearbyint ((float) w * 0.55f);
    const auto pw = wide >= base ? juce::jmin (cap, wide) : base;
    const auto left = x + (w - juce::jmin (w, pw));

    const auto iw = juce::jmax (juce::jmin (w, pw) - 16, 0);
    const auto ih = juce::jmax (h - 16, 0);
    for (auto& p : panels)
    {
        p->setBounds (left + 8, y + 8, iw, ih);
        // Each toFront() puts a component on top of all earlier ones, so the panels must come
        // first, then the labels and drop-downs, and the two buttons last.
        p->toFront (false);
    }

    const auto cw = juce::jmax (iw - 24, 0), ch = juce::jmax (ih - 24, 0), cl = left + 20;
    closeButton->setBounds (cl + cw - 24, y + 20, 24, 24);

    // Height is handed out from the top: 32 for the header, then 46 per row, split into an 18
    // label and a 28 drop-down. When short, later parts shrink first: with ch 60 the first row
    // gets 28, a label of 18 and a drop-down of 10, and the second row gets nothing.
    const auto hh = juce::jmin (ch, 32);
    const auto rh = juce::jmin (ch - hh, 46);
    const auto r1 = y + 20 + hh;
    // Three columns with two gaps of 10: cw 281 gives 87 each, so from cl 291 they start at 291,
    // 388 and 485 and end at 572.
    const auto col = (cw - 20) / 3;

    auto place = [this] (int s, int cx, int cy, int cwid, int lh, int dh)
    {
        labels[(size_t) s]->setBounds (cx, cy, cwid, lh);
        dropDowns[(size_t) s]->setBounds (cx, cy + lh, cwid, dh);
    };

    auto remaining = cw;
    auto cx = cl;
    for (const auto s : { size, window, averaging })
    {
        const auto cwid = juce::jmin (remaining, col);
        place (s, cx, r1, cwid, juce::jmin (rh, 18), juce::jmin (rh - juce::jmin (rh, 18), 28));
        const auto gap = juce::jmin (remaining - cwid, 10);
        remaining -= cwid + gap;
        cx += cwid + gap;
    }

    const auto h2 = ch - hh - rh;
    const auto rowGap = juce::jmin (h2, 10);
    const auto r2 = r1 + rh + rowGap;
    const auto rh2 = juce::jmin (h2 - rowGap, 46);
    const auto lh = juce::jmin (rh2, 18);
    const auto dh = juce::jmin (rh2 - lh, 28);
    // The second row reuses the column width, so attack and release line up under size and window.
    const auto aw = juce::jmin (cw, col);
    place (attack, cl, r2, aw, lh, dh);
    const auto gap2 = juce::jmin (cw - aw, 10);
    const auto rw = juce::jmin (cw - aw - gap2, col);
    place (release, cl + aw + gap2, r2, rw, lh, dh);

    for (int s = 0; s < numSettings; ++s)
    {
        labels[(size_t) s]->toFront (false);
        dropDowns[(size_t) s]->toFront (false);
    }
    settingsButton->toFront (false);
    closeButton->toFront (false);
}

void SharedFftContainer::refreshTheme()
{
    for (auto& l : labels)
        l->setColour (juce::Label::textColourId, juce::Colour (0xFFFFFFFF));
    settingsButton->refreshTheme();
    closeButton->refreshTheme();
    for (auto& d : dropDowns)
        d->refreshTheme();
    // The repaint makes the analyser compute its layer key again from the current colours.
    analyser.repaint();
    repaint();
}
