/*
 * Exercises a panel whose popup holds eight window buttons against a real processor: geometry,
 * placement, texts per language, clicks, automation and what remains when the panel is destroyed.
 * The fixture owns the processor and builds the panel on demand, so a test can set up windows and
 * parameters before the panel exists. While open, the popup is a child of the top-level component
 * and not of the panel, so its bounds and click points are given in that component's coordinates.
 * Effects that arrive through the message loop are waited for with pumpUntil; synchronous ones are
 * asserted straight after the call.
 */
#include "ui/graphs/WindowButtonPanel.h"

#include "platform/CommonDataRoot.h"
#include "support/TempFolder.h"
#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/widgets/WidgetTestSupport.h"
#include "ui/windows/GraphWindows.h"

#include <gtest/gtest.h>

#include <thread>

using P = YSRALimiterAudioProcessor;

namespace
{
/** A window button panel of the real processor in a window of its own, driven by pen clicks. */
struct WindowButtons : WidgetTest::WidgetFixture
{
    TempFolder temp;
    // Member order matters here: the override needs the folder, and the processor declared below
    // must be constructed while the override is in force. Destruction runs in reverse, so the
    // folder goes last.
    ScopedDataRootOverride root { temp.folder };
    std::unique_ptr<P> processor = std::make_unique<P>();
    juce::Component parent;
    std::unique_ptr<WindowButtonPanel> panel;

    void SetUp() override
    {
        WidgetTest::WidgetFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    }

    void TearDown() override
    {
        // The panel was built from the processor and its parameters, so it has to go before the
        // processor does. The pump then lets messages still queued by either run before the next
        // test.
        panel.reset();
        processor.reset();
        WidgetTest::pump (10);
        // The processor is already gone, so this skips the parameter and only reloads the English
        // texts in the shared locale manager, which would otherwise carry a test's last language
        // into the next one.
        setLanguage (0, "en");
        WidgetTest::WidgetFixture::TearDown();
    }

    WindowButtonPanel& make (juce::Rectangle<int> bounds, int parentWidth = 1000, int parentHeight = 400)
    {
        // Built here and not in SetUp, so that a test can open windows or write parameters first.
        // The bounds are in the parent's coordinates.
        panel = std::make_unique<WindowButtonPanel> (processor->getParameters(), *processor);
        parent.setSize (parentWidth, parentHeight);
        parent.addAndMakeVisible (*panel);
        panel->setBounds (bounds);
        return *panel;
    }

    void setLanguage (int index, const char* code)
    {
        // The index goes to the parameters and the code to the locale manager. Nothing checks that
        // they agree, so callers must pass a matching pair such as 4 with "de".
        if (processor != nullptr)
            setCurrentLanguageIndex (processor->getParameters(), index);
        LocaleManager::getInstance().loadEmbeddedLanguage (code);
        WidgetTest::pump (20);
    }

    // Returns the normalised value, so a switch reads 0 or 1. The id must exist, as the looked-up
    // pointer is used unchecked.
    float value (const char* id) { return processor->getParameters().getParameter (id)->getValue(); }

    static juce::Point<float> centreIn (juce::Component& c, juce::Component& top)
    {
        // For the popup's controls, top has to be the window's host, because an open popup is not
        // a descendant of parent.
        return top.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
    }
};

juce::StringArray texts (GraphButtonPopup& popup)
{
    juce::StringArray out;
    for (int i = 0; i < GraphButtonPopup::numWindowButtons; ++i)
        out.add (popup.getWindowButton (i).getButtonText());
    return out;
}
} // namespace

TEST_F (WindowButtons, PopupGeometryAtItsOwnSizeAndWhenShort)
{
    GraphButtonPopup popup (processor->getParameters(), *processor);
    popup.setBounds (0, 0, 200, 238);
    EXPECT_EQ (popup.getCloseButton().getBounds(), juce::Rectangle<int> (168, 8, 24, 24));
    EXPECT_EQ (popup.getCloseButton().getButtonText(), juce::String::charToString ((juce::juce_wchar) 0x2715));
    // Button indices run down the left column first and then down the right one. A row starts
    // every 38 px, 30 for the button and 8 for the gap, so the fifth begins at 38 + 38 * 4 = 190
    // and ends at 220, within the 238 available. Across, 8 + 88 + 8 + 88 + 8 makes the 200 px
    // width.
    const int lefts[] = { 0, 1, 2, 3, 4 }, rights[] = { 5, 6, 7 };
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ (popup.getWindowButton (lefts[row]).getBounds(), juce::Rectangle<int> (8, 38 + 38 * row, 88, 30)) << row;
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ (popup.getWindowButton (rights[row]).getBounds(), juce::Rectangle<int> (104, 38 + 38 * row, 88, 30)) << row;

    // 54 px remain under the header: rows of 30, then 16 after a gap of 8, then nothing.
    popup.setBounds (0, 0, 200, 100);
    // Listed by button index, so the right column starts over with 30 at index 5. Rows without
    // room get a height of zero and never a negative one.
    const int heights[] = { 30, 16, 0, 0, 0, 30, 16, 0 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (popup.getWindowButton (i).getHeight(), heights[i]) << i;

    EXPECT_EQ (texts (popup).joinIntoString ("|"), "VECTORSCOPE|POLAR SAMPLE|POLAR LEVEL|SPECTRUM|SPECTROGRAM|WAVEFORM|METERING|LOUD");
    EXPECT_EQ (popup.getWindowButton (4).getName(), "Spectrogram");
    EXPECT_TRUE (popup.getWindowButton (0).getTooltip().isEmpty()) << "tooltips come with the first language change";
    WidgetTest::savePng (WidgetTest::snapshot (popup), "graph-button-popup-short", "graphs");
}

TEST_F (WindowButtons, GraphsButtonAndArrowOpenAndCloseThePopupBesideThePanel)
{
    auto& p = make ({ 20, 300, 200, 40 });
    WidgetTest::Window window (parent);
    auto& popup = *p.getPopup();
    EXPECT_FALSE (p.isPopupOpen());
    EXPECT_EQ (p.getGraphsButton().getBounds(), juce::Rectangle<int> (5, 5, 190, 30));
    EXPECT_EQ (p.getArrow().getBounds(), juce::Rectangle<int> (171, 10, 20, 20));

    // The button's centre is at x = 100 in the panel, so the click falls at 60, far from the arrow
    // that starts at 171. This tests the button's own face, and the arrow gets its turn below.
    window.click (centreIn (p.getGraphsButton(), parent).translated (-40.0f, 0.0f));
    ASSERT_TRUE (p.isPopupOpen());
    EXPECT_TRUE (p.isArrowExpanded());
    EXPECT_EQ (popup.getParentComponent(), &window.getHost());
    EXPECT_TRUE (popup.isVisible());
    // Left edge: 20 + 200 + 4 = 224. Top edge: 300 - 4 - 238 = 58, which puts the popup's bottom 4
    // px above the panel's top.
    EXPECT_EQ (popup.getBounds(), juce::Rectangle<int> (224, 58, 200, 238)) << "right of the panel, 4 px above it";
    WidgetTest::savePng (WidgetTest::snapshot (window.getHost()), "window-button-panel-open", "graphs");

    window.click (centreIn (p.getArrow(), parent));
    EXPECT_FALSE (p.isPopupOpen());
    EXPECT_FALSE (popup.isVisible());
    EXPECT_FALSE (p.isArrowExpanded());

    window.click (centreIn (p.getArrow(), parent));
    EXPECT_TRUE (p.isPopupOpen());
    // The popup's close button hides it without touching any window.
    window.click (centreIn (popup.getCloseButton(), window.getHost()));
    EXPECT_FALSE (p.isPopupOpen());
    // The graphs button has to drop its toggle state along with the popup, or its next click would
    // switch it off instead of opening the popup again.
    EXPECT_FALSE (p.getGraphsButton().getToggleState());
    EXPECT_EQ (processor->getGraphWindow (P::vectorscopeWindow), nullptr);

    p.positionPopup(); // closed: nothing
    EXPECT_EQ (popup.getBounds(), juce::Rectangle<int> (224, 58, 200, 238));
}

TEST_F (WindowButtons, ThePopupStaysInsideTheEditorsRightAndTopEdges)
{
    // Unclamped, the popup would start at 900 + 100 + 4 = 1004 and at 100 - 4 - 238 = -142. It is
    // pushed back to x = 1000 - 200 = 800 and y = 0.
    auto& p = make ({ 900, 100, 100, 40 });
    juce::Component top;
    top.setSize (1000, 400);
    top.addAndMakeVisible (parent);
    // Selecting with a synchronous notification opens the popup without a mouse click, so no test
    // window is needed and the plain component stands as the top level.
    p.getGraphsButton().setSelected (true, juce::sendNotificationSync);
    ASSERT_TRUE (p.isPopupOpen());
    EXPECT_EQ (p.getPopup()->getParentComponent(), &top);
    EXPECT_EQ (p.getPopup()->getBounds(), juce::Rectangle<int> (800, 0, 200, 238));
    p.hidePopup();
    // The local top-level component is destroyed before TearDown resets the panel, so the popup is
    // detached from it first.
    top.removeChildComponent (p.getPopup());
}

TEST_F (WindowButtons, LanguageChangesRelabelTheButtonsAndTheirTooltips)
{
    auto& p = make ({ 20, 300, 200, 40 });
    setLanguage (4, "de");
    EXPECT_EQ (p.getGraphsButton().getButtonText(), "GRAPH");
    p.hidePopup();
    EXPECT_EQ (p.getGraphsButton().getButtonText(), "GRAPHS");

    // The popup has not been opened in this test, so the checks below also show that a language
    // change reaches its buttons while it is hidden.
    setLanguage (6, "fr");
    auto& popup = *p.getPopup();
    EXPECT_EQ (p.getGraphsButton().getButtonText(), "GRAPHIQUE");
    const auto fr = texts (popup);
    EXPECT_EQ (fr[0], "VECTEUR");
    // The literal is split because a hex escape swallows every hex digit that follows: joined up,
    // the C of CHANTILLON would become part of the escape.
    EXPECT_EQ (fr[1], juce::String (juce::CharPointer_UTF8 ("P.\xc3\x89"
                                                            "CHANTILLON")));
    EXPECT_EQ (fr[2], "P.NIVEAU");
    EXPECT_EQ (fr[3], "FFT");
    EXPECT_EQ (fr[4], LocaleManager::getInstance().getText ("windowbuttonpanel_spectrogram"));
    EXPECT_EQ (fr[5], "FORME D'ONDE");
    EXPECT_EQ (fr[6], "MESURE");
    EXPECT_EQ (fr[7], "LUFS");
    EXPECT_TRUE (popup.getWindowButton (0).getTooltip().startsWith ("Ouvrir la"));
    EXPECT_EQ (popup.getWindowButton (4).getTooltip(), LocaleManager::getInstance().getText ("tooltip_window_spectrogram"));
    // As the popup was never opened and placed here, the snapshot's size is set explicitly.
    popup.setSize (WindowButtonPanel::popupWidth, WindowButtonPanel::popupHeight);
    WidgetTest::savePng (WidgetTest::snapshot (popup), "graph-button-popup-fr", "graphs");

    setLanguage (0, "en");
    // 0x2011 is the non-breaking hyphen, which the English text of button 1 has in "per-sample".
    // Finding it shows that the tooltips switched back from French with the character intact.
    EXPECT_TRUE (popup.getWindowButton (1).getTooltip().contains (juce::String::charToString ((juce::juce_wchar) 0x2011)));
}

// Guards against window tooltips kept apart from the language files: the graph column's selector
// buttons had none, and a language missing a text showed the English one or its bracketed key.
TEST_F (WindowButtons, WindowTooltipsComeFromEachLanguagesFileForThePopupAndTheSelector)
{
    const juce::String nb = juce::String::charToString ((juce::juce_wchar) 0x2011);
    // In button index order. English must match these exactly, while the other languages must
    // differ from them, which catches a silent fallback.
    const juce::String english[] = {
        "Open Vectorscope window. Displays stereo correlation and phase relationships to assess mono compatibility and stereo width.",
        "Open Polar Sample window. Shows per" + nb + "sample stereo position in polar coordinates for detailed spatial inspection.",
        "Open Polar Level window. Displays level" + nb + "weighted stereo position over time to examine image balance.",
        "Open FFT Spectrum analyzer window. Real" + nb + "time magnitude spectrum with configurable resolution and display options.",
        "Open spectrogram window",
        "Open Waveform window. Time" + nb + "domain display with zoom/pan and multi" + nb + "channel view for transient and timing inspection.",
        "Open Metering window. Provides level and loudness measurement in a dedicated view.",
        "Open Loudness window. Displays ITU-R BS.1770 loudness meters showing Momentary, Short-term, Integrated loudness, Loudness Range, and True Peak for both input and output.",
    };
    // The opening words of each language's vectorscope text.
    const struct
    {
        // Passed to setLanguage together with the code. Index 0 also selects the exact comparison
        // with the English texts.
        int index;
        const char* code;
        const char* vectorscopeStart;
    } languages[] = {
        { 0, "en", "Open Vectorscope" },
        { 1, "ru", "\xd0\x9e\xd1\x82\xd0\xba\xd1\x80\xd1\x8b\xd1\x82\xd1\x8c" }, // "Открыть"
        { 2, "jp", "\xe3\x83\x99\xe3\x82\xaf\xe3\x82\xbf\xe3\x83\xbc" }, // "ベクター"
        { 3, "pt", "Abrir a janela" },
        { 4, "de", "Vektorskop-Fenster" },
        { 5, "es", "Abrir la ventana" },
        { 6, "fr", "Ouvrir la" },
    };

    auto& p = make ({ 20, 300, 200, 40 });
    auto& popup = *p.getPopup();
    // Created once, before the loop, so its selector buttons have to follow each language change
    // rather than pick up the language at construction.
    GraphPanel column (processor->getParameters(), *processor, {}, GraphLayout::PanelMode::full);
    for (const auto& language : languages)
    {
        SCOPED_TRACE (language.code);
        setLanguage (language.index, language.code);
        for (int i = 0; i < GraphButtonPopup::numWindowButtons; ++i)
        {
            SCOPED_TRACE (i);
            const auto tip = popup.getWindowButton (i).getTooltip();
            EXPECT_FALSE (tip.isEmpty() || tip.startsWithChar ('[')) << tip;
            if (language.index == 0)
                EXPECT_EQ (tip, english[i]);
            else
                EXPECT_NE (tip, english[i]) << "a text of its own, not the English fallback";
            // The cast relies on the graph kinds having the same order as the popup's buttons.
            // Reordering one of them alone would break the tooltip comparison below.
            auto* selector = column.graphButtonFor ((GraphKind) i);
            ASSERT_NE (selector, nullptr);
            EXPECT_EQ (selector->getTooltip(), tip) << "the column's button opens the same view";
        }
        // The expected openings hold raw UTF-8 bytes, so they need the explicit wrapper: a plain
        // char pointer is meant for ASCII text only.
        EXPECT_TRUE (popup.getWindowButton (0).getTooltip().startsWith (juce::String (juce::CharPointer_UTF8 (language.vectorscopeStart))));
    }
}

TEST_F (WindowButtons, ClicksOpenAndCloseWindowsAndKeepTheirParametersInStep)
{
    auto& p = make ({ 20, 300, 200, 40 });
    WidgetTest::Window window (parent);
    window.click (centreIn (p.getGraphsButton(), parent).translated (-40.0f, 0.0f));
    auto& popup = *p.getPopup();
    popup.setBounds (popup.getBounds());

    auto& vector = popup.getWindowButton (0);
    window.click (centreIn (vector, window.getHost()));
    juce::Component::SafePointer<juce::Component> w (processor->getGraphWindow (P::vectorscopeWindow));
    ASSERT_NE (w.getComponent(), nullptr);
    EXPECT_TRUE (vector.getToggleState());
    EXPECT_FLOAT_EQ (value ("lissajousButton"), 1.0f);

    window.click (centreIn (vector, window.getHost()));
    EXPECT_EQ (processor->getGraphWindow (P::vectorscopeWindow), nullptr);
    EXPECT_FLOAT_EQ (value ("lissajousButton"), 0.0f);
    // The processor drops its window within the click, as checked just above, but the component
    // itself may be deleted later from the message loop. The safe pointer turns null once that has
    // happened.
    ASSERT_TRUE (WidgetTest::pumpUntil ([&w]
        { return w.getComponent() == nullptr; }));

    // A window's own close button un-toggles its button here.
    window.click (centreIn (popup.getWindowButton (5), window.getHost()));
    auto* waveform = dynamic_cast<YSRAWindowing::GraphWindow*> (processor->getGraphWindow (P::waveformWindow));
    ASSERT_NE (waveform, nullptr);
    // Calls the window's close handler directly, as the window is not part of the clicked host.
    // The processor may let go of it only after messages have run, hence the wait.
    waveform->closeButtonPressed();
    ASSERT_TRUE (WidgetTest::pumpUntil ([this]
        { return processor->getGraphWindow (P::waveformWindow) == nullptr; }));
    EXPECT_FALSE (popup.getWindowButton (5).getToggleState());

    // The loudness indicator switches the meter only; the rest of the button the window.
    auto& loud = popup.getLoudnessButton();
    // Remembered because the test only needs the value to flip, whichever state the parameter
    // starts in.
    const auto loudnessBefore = value ("loudnessMeterEnabled");
    WidgetTest::snapshot (popup); // lays out the indicator
    // Empty bounds would send the next click to the wrong place, so the test stops here instead of
    // going on to misleading failures.
    ASSERT_FALSE (loud.getToggleBounds().isEmpty());
    window.click (window.getHost().getLocalPoint (&loud, loud.getToggleBounds().getCentre()));
    EXPECT_NE (value ("loudnessMeterEnabled"), loudnessBefore);
    EXPECT_EQ (processor->getGraphWindow (P::loudnessWindow), nullptr);
    // 12 px from the left edge and halfway down, which is on the button but outside the indicator.
    window.click (window.getHost().getLocalPoint (&loud, juce::Point<float> (12.0f, (float) loud.getHeight() / 2)));
    EXPECT_NE (processor->getGraphWindow (P::loudnessWindow), nullptr);
    EXPECT_FLOAT_EQ (value ("loudnessWindowButton"), 1.0f);
}

// Guards against automation on the audio thread reaching windows or posting from there: window
// buttons follow through their bindings on the message thread, the indicator through a poll.
TEST_F (WindowButtons, AutomationFromAnotherThreadOpensAndClosesWindowsOnTheMessageThread)
{
    auto& p = make ({ 20, 300, 200, 40 });
    auto* spectrum = processor->getParameters().getParameter ("spectrumButton");
    auto* loudness = processor->getParameters().getParameter ("loudnessMeterEnabled");
    const bool loudOn = loudness->getValue() > 0.5f;

    // The thread is joined before anything is pumped, so the message thread has handled nothing
    // yet. A window found right afterwards could only have been opened by the automating thread
    // itself.
    std::thread ([&]
        {
        spectrum->setValueNotifyingHost (1.0f);
        loudness->setValueNotifyingHost (loudOn ? 0.0f : 1.0f); })
        .join();
    EXPECT_EQ (processor->getGraphWindow (P::fftWindow), nullptr) << "nothing on the automating thread";
    ASSERT_TRUE (WidgetTest::pumpUntil ([this]
        { return processor->getGraphWindow (P::fftWindow) != nullptr; }));
    EXPECT_TRUE (p.getPopup()->getWindowButton (3).getToggleState());
    // Waited for separately, since the indicator's poll need not run in the same pass as the
    // binding that opened the window.
    ASSERT_TRUE (WidgetTest::pumpUntil ([&p, loudOn]
        { return p.getPopup()->getLoudnessButton().isToggleOn() != loudOn; }));

    spectrum->setValueNotifyingHost (0.0f); // on the message thread: at once
    EXPECT_EQ (processor->getGraphWindow (P::fftWindow), nullptr);
}

TEST_F (WindowButtons, ClosingTheEditorBringsTheParametersInLineWithTheWindows)
{
    // A hidden window whose parameter reads 1, a shown one reading 0, and a stale 1 without window.
    auto* hidden = processor->openPolarSampleWindow();
    hidden->setVisible (false); // no popup yet: the window stays
    processor->getParameters().getParameter ("polarSampleButton")->setValueNotifyingHost (1.0f);
    processor->openPolarLevelWindow();
    // With no panel in existence, these writes open and close nothing, so each mismatch lasts
    // until the panel is destroyed.
    processor->getParameters().getParameter ("polarLevelButton")->setValueNotifyingHost (0.0f);
    processor->getParameters().getParameter ("meteringWindowButton")->setValueNotifyingHost (1.0f);
    juce::Component::SafePointer<juce::Component> hiddenWindow (hidden);

    make ({ 20, 300, 200, 40 });
    // Building the panel alone does not settle the mismatch: the hidden window is still there.
    ASSERT_NE (processor->getGraphWindow (P::polarSampleWindow), nullptr);
    // Destroying the panel stands for closing the editor, and here the windows decide over the
    // parameters. The hidden window is closed and its 1 becomes 0, the shown one stays and its 0
    // becomes 1, and the 1 without a window falls to 0.
    panel.reset();

    EXPECT_FLOAT_EQ (value ("polarSampleButton"), 0.0f);
    EXPECT_EQ (processor->getGraphWindow (P::polarSampleWindow), nullptr);
    ASSERT_TRUE (WidgetTest::pumpUntil ([&hiddenWindow]
        { return hiddenWindow.getComponent() == nullptr; }));
    EXPECT_FLOAT_EQ (value ("polarLevelButton"), 1.0f);
    ASSERT_NE (processor->getGraphWindow (P::polarLevelWindow), nullptr);
    EXPECT_TRUE (processor->getGraphWindow (P::polarLevelWindow)->isVisible());
    EXPECT_FLOAT_EQ (value ("meteringWindowButton"), 0.0f);
    EXPECT_EQ (processor->getGraphWindow (P::meteringWindow), nullptr);
}
