/*
 * Shows what the processor reports as now playing, and polls for it only while the panel is on
 * screen. The showing watcher starts and stops the timer through updateTimer(), and each tick runs
 * refresh(), which touches the labels only when something changed. The media flag links the parts:
 * it decides the colour of the value label and whether a language change has to reword it.
 */
#include "standalone/NowPlayingStatusPanel.h"

#include "ui/foundation/widgets/WidgetColours.h"

namespace
{
/** The heading and the no-media text: the theme's text, half opaque (white at 0x80 in the
    default theme; a fixed white would vanish on a bright theme). */
juce::Colour dimmedText()
{
    return WidgetColours::text.get().withAlpha ((juce::uint8) 0x80);
}
} // namespace

NowPlayingStatusPanel::NowPlayingStatusPanel (YSRALimiterAudioProcessor& p)
    : RoundedPanelBase (15.0f)
    , processor (p)
{
    setName ("NowPlayingStatusPanel");
    setBorderThickness (1.4f);
    LocaleManager::getInstance().addListener (this);

    for (auto* label : { &headingLabel, &valueLabel })
    {
        label->setJustificationType (juce::Justification::centredLeft);
        label->setInterceptsMouseClicks (false, false);
        label->setBorderSize ({ 0, 0, 0, 0 });
        addAndMakeVisible (*label);
    }
    headingLabel.setName ("NowPlayingHeading");
    headingLabel.setFont (juce::Font (10.0f, juce::Font::bold));
    valueLabel.setName ("NowPlayingValue");
    valueLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    valueLabel.setMinimumHorizontalScale (0.7f);

    // The media flag is still false here, so localeChanged() fills in the no-media text before
    // refresh() asks the processor for the first time.
    applyThemeColours();
    localeChanged();
    refresh();
}

NowPlayingStatusPanel::~NowPlayingStatusPanel()
{
    LocaleManager::getInstance().removeListener (this);
    stopTimer();
}

void NowPlayingStatusPanel::updateTimer()
{
    if (isShowing())
    {
        if (! isTimerRunning())
        {
            // Reads at once, as the first tick comes only after 500 ms and the text may be old
            // after a hidden spell. A timer already running is left alone, so its interval does
            // not start over.
            refresh();
            startTimer (refreshIntervalMs);
        }
    }
    else
    {
        stopTimer();
    }
}

void NowPlayingStatusPanel::refresh()
{
    const auto text = processor.getNowPlayingText();
    const bool candidateMedia = text.isNotEmpty();
    // The note sign is given as UTF-8 bytes and needs the explicit pointer type, because a plain
    // char literal is expected to be ASCII.
    const auto candidate = candidateMedia ? juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xab  ")) + text
                                          : LocaleManager::getInstance().getText ("nowplaying_no_media");

    // The flag is compared as well as the text, since it alone also changes the colour.
    if (candidateMedia == media && candidate == lastShownText)
        return;

    media = candidateMedia;
    lastShownText = candidate;
    valueLabel.setText (candidate, juce::dontSendNotification);
    applyThemeColours();
    repaint();
}

void NowPlayingStatusPanel::applyThemeColours()
{
    headingLabel.setColour (juce::Label::textColourId, dimmedText());
    valueLabel.setColour (juce::Label::textColourId, media ? WidgetColours::text.get() : dimmedText());
}

void NowPlayingStatusPanel::refreshTheme()
{
    applyThemeColours();
    repaint();
}

void NowPlayingStatusPanel::localeChanged()
{
    auto& locale = LocaleManager::getInstance();
    headingLabel.setText (locale.getText ("dsppage_home_now_playing_caps"), juce::dontSendNotification);
    // A title comes from the processor and has no translation, so only the no-media text is
    // replaced.
    if (! media)
        valueLabel.setText (locale.getText ("nowplaying_no_media"), juce::dontSendNotification);
}

void NowPlayingStatusPanel::resized()
{
    const int w = juce::jmax (0, getWidth() - 16);
    const int h = juce::jmax (0, getHeight() - 10);
    // The heading gets up to 13 pixels and the value the rest. At a height of 40, h is 30: the
    // heading takes y 5 to 18 and the value 17 pixels from there. In a very low panel the heading
    // keeps what there is and the value shrinks to nothing.
    const int a = juce::jmin (h, 13);
    headingLabel.setBounds (8, 5, w, a);
    valueLabel.setBounds (8, 5 + a, w, h - a);
}

void NowPlayingStatusPanel::paintContent (juce::Graphics& g)
{
    const int w = juce::jmax (0, getWidth() - 16);
    if (w == 0)
        return;
    g.setColour (WidgetColours::text.get().withAlpha ((juce::uint8) 0x1f));
    // y 18 is the heading's bottom edge at full height (5 + 13), so this hairline separates the
    // two labels; a change to the layout in resized() has to be made here too.
    g.fillRect (8, 18, w, 1);
}
