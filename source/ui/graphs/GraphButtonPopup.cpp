/*
 * Builds eight toggles from a table, lays them out in two columns and turns a toggle's new state
 * into a call that opens or closes a graph window. A click reaches buttonClicked, which finds the
 * button's index and passes it with the new state to openOrClose. The loudness toggle has a second
 * path: its on switch writes a separate parameter at once, while changes coming from that
 * parameter wait in an atomic slot until the poll takes them. Language changes are moved to the
 * message thread before a label is touched.
 */
#include "ui/graphs/GraphButtonPopup.h"

#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/ParameterAttachments.h"
#include "ui/graphs/GraphHosting.h"
#include "ui/windows/GraphWindows.h"

namespace
{
const char* const loudnessParameterId = "loudnessMeterEnabled";

// Row i also stands for entry i of labels, windowButtons and attachments, for case i in
// openOrClose and, through a cast in localeChanged, for a GraphKind. Moving a row means moving all
// of these together.
struct WindowButtonRow
{
    const char* name; // null: the locale text of "spectrogram_title"
    const char* text; // null: the locale text of "windowbuttonpanel_spectrogram"
    const char* parameterId;
};

const WindowButtonRow rows[GraphButtonPopup::numWindowButtons] = {
    { "Vectorscope", "VECTORSCOPE", "lissajousButton" },
    { "PolarSample", "POLAR SAMPLE", "polarSampleButton" },
    { "PolarLevel", "POLAR LEVEL", "polarLevelButton" },
    { "FFT", "SPECTRUM", "spectrumButton" },
    { nullptr, nullptr, "spectrogramButton" },
    { "Waveform", "WAVEFORM", "waveformGraphButton" },
    { "Metering", "METERING", "meteringWindowButton" },
    { "Loudness", "LOUD", "loudnessWindowButton" },
};

// Labels after a language change (en, ru, jp, pt, de, es, fr); row 5 is the locale key's text.
const LocalisedTextTable labels[GraphButtonPopup::numWindowButtons] = {
    { "VECTOR", "ВЕКТОР", "ベクター", "VETOR", "VEKTOR", "VECTOR", "VECTEUR" },
    { "P.SAMPLE", "П.ОБРАЗЕЦ", "P.サンプル", "P.AMOSTRA", "P.SAMPLE", "P.MUESTRA", "P.ÉCHANTILLON" },
    { "P.LEVEL", "П.УРОВЕНЬ", "P.レベル", "P.NÍVEL", "P.PEGEL", "P.NIVEL", "P.NIVEAU" },
    { "FFT", "FFT", "FFT", "FFT", "FFT", "FFT", "FFT" },
    { nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr },
    { "WAVEFORM", "ОСЦИЛЛОГРАММА", "波形", "FORMA DE ONDA", "WELLENFORM", "FORMA DE ONDA", "FORME D'ONDE" },
    { "METERING", "ИЗМЕРЕНИЯ", "メータリング", "MEDIÇÃO", "MESSUNG", "MEDICIÓN", "MESURE" },
    { "LOUD", "LUFS", "LUFS", "LUFS", "LAUT", "LUFS", "LUFS" },
};

// Counted from zero. This row is null in labels too, so localeChanged takes its text from the
// locale manager and does not pass the row to pickLocalisedText.
constexpr int spectrogramRow = 4;
constexpr int loudnessRow = 7;
} // namespace

GraphButtonPopup::GraphButtonPopup (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , processor (proc)
{
    setName ("GraphButtonPopup");
    LocaleManager::getInstance().addListener (this);

    addAndMakeVisible (backing1);
    addAndMakeVisible (backing2);

    closeButton.setToggleTexts (juce::String::charToString ((juce::juce_wchar) 0x2715), juce::String::charToString ((juce::juce_wchar) 0x2715));
    closeButton.setClickingTogglesState (false);
    closeButton.setFlatStyle();
    closeButton.addListener (this);
    addAndMakeVisible (closeButton);

    auto& locale = LocaleManager::getInstance();
    for (int i = 0; i < numWindowButtons; ++i)
    {
        const auto& row = rows[(size_t) i];
        const auto name = row.name != nullptr ? juce::String (row.name) : locale.getText ("spectrogram_title");
        const auto text = row.text != nullptr ? juce::String (row.text) : locale.getText ("windowbuttonpanel_spectrogram");
        if (i == loudnessRow)
        {
            auto loud = std::make_unique<HorizontalButtonWToggle> (name);
            loud->setToggleTexts (text, text);
            loud->setClickingTogglesState (true);
            loud->setToggleVisible (true);
            // A plain pointer to a button that the array owns, kept for calls that need the
            // derived type. It is taken before the move empties loud, and the destructor clears it
            // before freeing the button.
            loudnessButton = loud.get();
            windowButtons[(size_t) i] = std::move (loud);
        }
        else
        {
            auto button = std::make_unique<HorizontalButton> (name);
            button->setToggleTexts (text, text);
            button->setClickingTogglesState (true);
            windowButtons[(size_t) i] = std::move (button);
        }
        addAndMakeVisible (*windowButtons[(size_t) i]);
    }

    // Done before onToggleChanged is set and without a notification, so showing the parameter's
    // state does not write it back.
    if (auto* loud = parameters.getParameter (loudnessParameterId))
        loudnessButton->setToggleOn (loud->getValue() > 0.5f, juce::dontSendNotification);
    const juce::Component::SafePointer<GraphButtonPopup> self (this);
    loudnessButton->onToggleChanged = [self] (bool on)
    {
        if (self == nullptr)
            return;
        if (auto* loud = self->parameters.getParameter (loudnessParameterId))
            loud->setValueNotifyingHost (on ? 1.0f : 0.0f);
    };

    // The popup starts listening to the buttons after this loop, so buttonClicked cannot run while
    // the attachments are being made.
    for (int i = 0; i < numWindowButtons; ++i)
        attachments[(size_t) i] = makeButtonAttachment (parameters, rows[(size_t) i].parameterId, *windowButtons[(size_t) i]);
    for (auto& b : windowButtons)
        b->addListener (this);

    setBorderThickness (1.4f);
    setLookAndFeel (&lookAndFeel);
    // A change that arrives before the poll exists is not lost: it stays in pendingLoudness until
    // the poll first runs.
    parameters.addParameterListener (loudnessParameterId, this);
    loudnessPoll = std::make_unique<MessageThreadPoll> ([this]
        { takeLoudnessChange(); },
        30);
    refreshTheme();
}

GraphButtonPopup::~GraphButtonPopup()
{
    // The loudness path is cut first, so the poll cannot reach a button that is being torn down.
    parameters.removeParameterListener (loudnessParameterId, this);
    loudnessPoll.reset();
    LocaleManager::getInstance().removeListener (this);
    // lookAndFeel is a member and dies before the Component base, which must not be left pointing
    // at it.
    setLookAndFeel (nullptr);
    // The attachments were made with these buttons, so they go while the buttons still exist.
    for (auto& a : attachments)
        a.reset();
    for (auto& b : windowButtons)
        b->removeListener (this);
    loudnessButton->onToggleChanged = nullptr;
    loudnessButton = nullptr;
    for (auto& b : windowButtons)
        b.reset();
    closeButton.removeListener (this);
    onClose = nullptr;
}

const char* GraphButtonPopup::getParameterId (int index) const noexcept
{
    // The index is clamped: -1 gives the first row and 9 the last, so a bad index never reads
    // outside the table.
    return rows[(size_t) juce::jlimit (0, numWindowButtons - 1, index)].parameterId;
}

void GraphButtonPopup::resized()
{
    const int w = getWidth(), h = getHeight();
    backing1.setBounds (0, 0, w, h);
    backing2.setBounds (0, 0, w, h);
    backing1.toBack();
    backing2.toBack();

    // An 8 px margin runs round the content. For a popup of 316 by 216, cw is 300 and ch 200, the
    // close button spans x = 284 to 308, top is 38 and rem 170. Both columns are then 146 wide, at
    // x = 8 and 162; an odd pixel in cw goes to the right column.
    const int cw = juce::jmax (0, w - 16), ch = juce::jmax (0, h - 16);
    closeButton.setBounds (cw - 16, 8, 24, 24);

    const int hh = juce::jmin (ch, 24);
    const int g = juce::jmin (ch - hh, 6);
    const int top = 8 + hh + g;
    const int rem = ch - hh - g;

    const int d = (cw - 8) / 2;
    const int c = juce::jmin (cw - d, 8);
    const int leftX = 8, rightX = 8 + d + c, rightW = cw - d - c;

    // Rows are 30 high with gaps of 8 until the space runs out. With rem = 170, four rows and
    // their gaps use 152, so the fifth row shrinks to 18; rows after that point would get height 0
    // instead of running past the bottom margin.
    auto fillColumn = [rem, top] (std::initializer_list<juce::Component*> column, int x, int width)
    {
        int available = rem, y = top;
        for (auto* b : column)
        {
            const int rowHeight = juce::jmin (available, 30);
            b->setBounds (x, y, width, juce::jmax (0, rowHeight));
            available = juce::jmax (0, available - rowHeight);
            y += rowHeight;
            const int gap = juce::jmin (available, 8);
            available = juce::jmax (0, available - gap);
            y += gap;
        }
    };
    fillColumn ({ windowButtons[0].get(), windowButtons[1].get(), windowButtons[2].get(), windowButtons[3].get(), windowButtons[4].get() }, leftX, d);
    fillColumn ({ windowButtons[5].get(), windowButtons[6].get(), windowButtons[7].get() }, rightX, rightW);
}

void GraphButtonPopup::refreshTheme()
{
    closeButton.refreshTheme();
    for (int i = 0; i < numWindowButtons; ++i)
        if (auto* themed = dynamic_cast<Theme::ThemeRefreshable*> (windowButtons[(size_t) i].get()))
            themed->refreshTheme();
    repaint();
}

void GraphButtonPopup::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
    {
        // After the callback the method returns without touching a member.
        if (auto close = onClose) // a copy: the owner may replace it
            close();
        return;
    }

    for (int i = 0; i < numWindowButtons; ++i)
        if (button == windowButtons[(size_t) i].get())
        {
            // The framework flips the toggle before it tells its listeners, so this state is the
            // wanted one: true opens the window.
            openOrClose (i, button->getToggleState());
            return;
        }
}

void GraphButtonPopup::openOrClose (int index, bool open)
{
    auto& p = processor;
    switch (index)
    {
        case 0:
            // The cast drops the result of the open call, because both arms of the conditional
            // must be void.
            open ? (void) p.openVectorscopeWindow() : p.closeVectorscopeWindow();
            break;
        case 1:
            open ? (void) p.openPolarSampleWindow() : p.closePolarSampleWindow();
            break;
        case 2:
            open ? (void) p.openPolarLevelWindow() : p.closePolarLevelWindow();
            break;
        case 3:
            open ? (void) p.openFFTWindow() : p.closeFFTWindow();
            break;
        case 4:
            open ? (void) p.openSpectrogramWindow() : p.closeSpectrogramWindow();
            break;
        case 5:
            open ? (void) p.openWaveformWindow() : p.closeWaveformWindow();
            break;
        case 6:
            open ? (void) p.openMeteringWindow() : p.closeMeteringWindow();
            break;
        case 7:
            open ? (void) p.openLoudnessMeterWindow() : p.closeLoudnessMeterWindow();
            break;
        default:
            break;
    }
}

void GraphButtonPopup::parameterChanged (const juce::String& parameterId, float newValue)
{
    // Any thread, the audio thread under automation: only a flag, which the poll takes.
    if (parameterId == loudnessParameterId)
        pendingLoudness.store (newValue > 0.5f ? 1 : 0);
}

void GraphButtonPopup::takeLoudnessChange()
{
    // The exchange reads and empties the slot in one step, so a value stored just afterwards waits
    // for the next poll. Several changes between two polls collapse into the last: on, then off,
    // gives 0. A state the button already shows is skipped, and the update sends no notification,
    // so it does not write the parameter again.
    const int on = pendingLoudness.exchange (noChange);
    if (on == noChange || loudnessButton == nullptr || loudnessButton->isToggleOn() == (on == 1))
        return;
    loudnessButton->setToggleOn (on == 1, juce::dontSendNotification);
    loudnessButton->repaint();
}

void GraphButtonPopup::localeChanged()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        const juce::Component::SafePointer<GraphButtonPopup> self (this);
        // The popup may be deleted before the message runs; the SafePointer is then null and the
        // call does nothing.
        juce::MessageManager::callAsync ([self]
            {
            if (self != nullptr)
                self->localeChanged(); });
        return;
    }

    auto& locale = LocaleManager::getInstance();
    for (int i = 0; i < numWindowButtons; ++i)
    {
        const auto text = i == spectrogramRow ? locale.getText ("windowbuttonpanel_spectrogram") : pickLocalisedText (labels[(size_t) i], parameters);
        auto* b = windowButtons[(size_t) i].get();
        if (i == loudnessRow)
        {
            loudnessButton->setToggleTexts (text, text);
        }
        else
        {
            // addChildComponent leaves visibility alone, which is why setVisible follows.
            if (b->getParentComponent() != this)
                addChildComponent (b);
            b->setVisible (true);
            // The cast holds because the constructor makes a HorizontalButton for every row but
            // the loudness one.
            static_cast<HorizontalButton*> (b)->setToggleTexts (text, text);
            b->setClickingTogglesState (true);
        }
        b->setTooltip (graphWindowTooltip ((GraphKind) i));
    }
    repaint();
}
