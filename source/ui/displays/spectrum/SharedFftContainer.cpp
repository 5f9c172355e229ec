#include "ui/displays/spectrum/SharedFftContainer.h"

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/SliderAndComboAttachments.h"

namespace
{
const char* const gearSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M0 0h24v24H0z" fill="none"/><path fill="#FFFFFF" d="M19.14,12.94c0.04-0.3,0.06-0.61,0.06-0.94c0-0.32-0.02-0.64-0.07-0.94l2.03-1.58c0.18-0.14,0.23-0.41,0.12-0.61 l-1.92-3.32c-0.12-0.22-0.37-0.29-0.59-0.22l-2.39,0.96c-0.5-0.38-1.03-0.7-1.62-0.94L14.4,2.81c-0.04-0.24-0.24-0.41-0.48-0.41 h-3.84c-0.24,0-0.43,0.17-0.47,0.41L9.25,5.35C8.66,5.59,8.12,5.92,7.63,6.29L5.24,5.33c-0.22-0.08-0.47,0-0.59,0.22L2.74,8.87 C2.62,9.08,2.66,9.34,2.86,9.48l2.03,1.58C4.84,11.36,4.8,11.69,4.8,12s0.02,0.64,0.07,0.94l-2.03,1.58 c-0.18,0.14-0.23,0.41-0.12,0.61l1.92,3.32c0.12,0.22,0.37,0.29,0.59,0.22l2.39-0.96c0.5,0.38,1.03,0.7,1.62,0.94l0.36,2.54 c0.05,0.24,0.24,0.41,0.48,0.41h3.84c0.24,0,0.44-0.17,0.47-0.41l0.36-2.54c0.59-0.24,1.13-0.56,1.62-0.94l2.39,0.96 c0.22,0.08,0.47,0,0.59-0.22l1.92-3.32c0.12-0.22,0.07-0.47-0.12-0.61L19.14,12.94z M12,15.6c-1.98,0-3.6-1.62-3.6-3.6 s1.62-3.6,3.6-3.6s3.6,1.62,3.6,3.6S13.98,15.6,12,15.6z"/></svg>)";
const char* const crossSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M0 0h24v24H0z" fill="none"/><path fill="#FFFFFF" d="M18.3 5.71 16.89 4.3 12 9.17 7.11 4.3 5.7 5.71 10.59 10.6 5.7 15.49 7.11 16.9 12 12.01 16.89 16.9 18.3 15.49 13.41 10.6z"/></svg>)";

struct SettingInfo
{
    const char* labelKey;
    const char* parameterId;
    juce::StringArray items;
    int initialIndex;
};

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
    for (auto& a : attachments)
        a.reset();
}

void SharedFftContainer::setupSettingsOverlay()
{
    auto& locale = LocaleManager::getInstance();

    settingsButton = std::make_unique<ToggleIconButtonComponent>();
    settingsButton->setIconSvg (gearSvg);
    settingsButton->setIconPadding (4.0f);
    settingsButton->setClickingTogglesState (true);
    settingsButton->setTooltip (locale.getText ("fft_settings_tooltip"));
    settingsButton->onClick = [this]
    { setOverlayVisible (settingsButton->getToggleState()); };
    addAndMakeVisible (*settingsButton);

    closeButton = std::make_unique<ToggleIconButtonComponent>();
    closeButton->setIconMode (3);
    closeButton->setIconPadding (6.0f);
    closeButton->setIconSvg (crossSvg);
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

    for (int s = 0; s < numSettings; ++s)
        attachments[(size_t) s] = makeComboBoxAttachment (parameters, info (s).parameterId, dropDowns[(size_t) s]->getComboBox());

    // The stored settings, applied once whatever the links did while the container had no
    // parent: size with its window, then the window itself and the three times.
    for (int s = 0; s < numSettings; ++s)
        applySetting ((Setting) s);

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
            const auto n = dropDowns[size]->getSelectedText().getIntValue();
            if (k < 0 || n <= 0)
                return;
            const auto w = dropDowns[window]->getSelectedIndex();
            analyser.setFftOrder ((int) std::log2 ((double) n), w >= 0 ? w : 2);
            break;
        }
        case window:
            analyser.setWindowType (k >= 0 ? k : 2);
            break;
        case averaging:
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
    for (int s = 0; s < numSettings; ++s)
        if (dropDowns[(size_t) s].get() == d)
            applySetting ((Setting) s);
}

void SharedFftContainer::setOverlayVisible (bool visible)
{
    overlayVisible = visible;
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

    const auto u = (W <= 0 || H <= 0) ? 1.0f : juce::jlimit (0.8f, 1.5f, juce::jmin ((float) H / 250.0f, (float) W / 340.0f));
    const auto roundEven = [] (float v)
    { return (int) std::nearbyint (v); };
    const auto row = juce::jlimit (20, 28, roundEven (u * 22.0f));
    const auto side = juce::jlimit (24, 30, roundEven ((float) row / 22.0f * 28.0f));
    const auto margin = juce::jlimit (8, 12, roundEven (u * 8.0f));
    const auto top = juce::jlimit (6, 10, roundEven (u * 6.0f));
    if (settingsButton != nullptr)
        settingsButton->setBounds (W - side - margin, top + (row - side) / 2, side, side);

    if (closeButton != nullptr)
        layoutOverlay (W < 17 || H < 17 ? juce::Rectangle<int> (8, 8, 0, 0) : juce::Rectangle<int> (8, 8, W - 16, H - 16));
}

void SharedFftContainer::layoutOverlay (juce::Rectangle<int> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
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
        p->toFront (false);
    }

    const auto cw = juce::jmax (iw - 24, 0), ch = juce::jmax (ih - 24, 0), cl = left + 20;
    closeButton->setBounds (cl + cw - 24, y + 20, 24, 24);

    const auto hh = juce::jmin (ch, 32);
    const auto rh = juce::jmin (ch - hh, 46);
    const auto r1 = y + 20 + hh;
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
    analyser.repaint();
    repaint();
}
