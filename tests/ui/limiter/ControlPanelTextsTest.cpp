/*
 * The tests build the real panel over a real processor, write host parameters, let the message
 * loop run, and then read the results back from the panel's components. Language is driven the
 * same way: a write to the language parameter changes the shared LocaleManager and the panel
 * refreshes through posted calls, so every switch has to settle before anything is read. One group
 * compares texts, selections and column visibility. The other walks the component tree and
 * measures drawn text against the area its label leaves for it. Since LocaleManager is a
 * singleton, a language loaded by one test stays until something loads another.
 */
#include "support/BareProcessor.h"
#include "ui/foundation/LanguageParameterFollower.h"
#include "ui/foundation/widgets/ToggleButtonContainer.h"
#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/limiter/ControlPanelTestSupport.h"

using namespace ControlPanelTest;
using C = ControlPanel;

namespace
{
/** Every text of the panel's rows and drop-downs with the component it sits on. */
std::vector<std::pair<juce::String, juce::String>> shownTexts (ControlPanel& p)
{
    // Each pair holds the shown text first and its tooltip second. Button rows put the button's
    // own text in the second place, and plain labels leave it empty.
    std::vector<std::pair<juce::String, juce::String>> texts;
    // A lambda cannot call itself by its own name, so it is held in a std::function that it
    // captures by reference.
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        // The first matching type wins, so a component adds its pair under one branch only. A
        // drop-down adds one pair per item, all with the same tooltip.
        if (auto* knob = dynamic_cast<RotaryKnobContainer*> (&c))
            texts.emplace_back (knob->getLabelText(), knob->getTooltip());
        else if (auto* toggle = dynamic_cast<ToggleButtonContainer*> (&c))
            texts.emplace_back (toggle->getLabel().getText(), toggle->getTooltip());
        else if (auto* row = dynamic_cast<ButtonLabelContainer*> (&c))
            texts.emplace_back (row->getLabelText(), row->getButton().getButtonText());
        else if (auto* label = dynamic_cast<LabelComponent*> (&c))
            texts.emplace_back (label->getText(), juce::String());
        else if (auto* dropDown = dynamic_cast<RoundedDropDownContainer*> (&c))
            for (int i = 0; i < dropDown->getComboBox().getNumItems(); ++i)
                texts.emplace_back (dropDown->getItemText (i), dropDown->getTooltip());

        // Children are visited even when their parent matched, and without asking whether they are
        // visible, so columns hidden by the current settings are covered too.
        for (auto* child : c.getChildren())
            walk (*child);
    };
    walk (p);
    return texts;
}

// Takes the language as the parameter's plain index, for example 2 for Japanese or 4 for German,
// and returns once the panel shows it. The index has to be normalised first because
// setValueNotifyingHost expects 0 to 1.
void switchLanguage (YSRALimiterAudioProcessor& processor, int index)
{
    auto* language = processor.getParameters().getParameter ("current_language");
    language->setValueNotifyingHost (language->convertTo0to1 ((float) index));
    settle(); // the follower switches the table, the panel refreshes
}
} // namespace

using ControlPanelTexts = Fixture;

TEST_F (ControlPanelTexts, EveryTextAndTooltipExistsInEveryLanguage)
{
    auto& p = make();

    // One panel lives through all seven languages, so this covers the refresh of existing rows as
    // well as the tables themselves.
    for (int index = 0; index < 7; ++index)
    {
        switchLanguage (*processor, index);
        SCOPED_TRACE (LocaleManager::getInstance().getCurrentLanguage());

        const auto texts = shownTexts (p);
        // Guards the loop below: with an empty or nearly empty list it would pass without having
        // looked at anything.
        EXPECT_GT (texts.size(), 100u);
        for (const auto& [text, tooltip] : texts)
        {
            // Brackets count as the sign of a missing translation. A text fails when it is
            // bracketed at both ends, while a tooltip, or a button text in that place, fails on
            // the opening bracket alone.
            EXPECT_FALSE (text.startsWith ("[") && text.endsWith ("]") && text != "[DEV] MULTI") << text;
            EXPECT_FALSE (tooltip.startsWith ("[")) << tooltip;
        }
    }
}

TEST_F (ControlPanelTexts, JapaneseKeepsTheLimiterAndSoftSafetyReleaseApart)
{
    // Written before make(), so the panel starts with this state. The parameters belong to the
    // processor and exist without a panel.
    set ("autoNavButton", 1.0f);
    auto& p = make();
    switchLanguage (*processor, 2);

    // The first two knobs read the plain word for release and the next two the longer limiter
    // release. If the rows shared one text, one of the pairs would fail.
    EXPECT_EQ (p.getColumn (C::limiter1Ysra).findKnobRow ("releaseLimiter1Slot1")->getLabelText(), juce::String::fromUTF8 ("リリース"));
    EXPECT_EQ (p.getColumn (C::hardSafetyColumn).findKnobRow ("safety_release")->getLabelText(), juce::String::fromUTF8 ("リリース"));
    EXPECT_EQ (p.getColumn (C::legacyColumn).findKnobRow ("outputLimiterRelease")->getLabelText(),
        juce::String::fromUTF8 ("リミッターリリース"));
    EXPECT_EQ (p.getColumn (C::mvp2Column).findKnobRow ("softSafetyLimiterReleaseMVP2")->getLabelText(),
        juce::String::fromUTF8 ("リミッターリリース"));

    // German: the global HOLD and the MVP2 HOLD read their own words too.
    switchLanguage (*processor, 4);
    EXPECT_EQ (p.getColumn (C::globalColumn).findKnobRow ("ysraMaxFilterHoldSamples")->getLabelText(), "HALTEN");
    EXPECT_EQ (p.getColumn (C::mvp2Column).findKnobRow ("softSafetyHoldMs")->getLabelText(), "HALTEZEIT");
    EXPECT_EQ (p.getTitle (C::legacyColumn).getText(), "Alt");
    EXPECT_EQ (p.getLimiter1TypeDropDown().getItemText (1), "EINFACH");
}

TEST_F (ControlPanelTexts, ALanguageChangeKeepsTheSelectionsAndTheShownColumns)
{
    // The plain values double as drop-down indices: 3 here is expected back as selected index 3,
    // and as the Enhanced column being shown for limiter 1.
    set ("typeLimiter1Slot1", 3.0f);
    set ("typeLimiter2Slot1", 2.0f);
    set ("pass2NavButton", 1.0f);
    set ("autoNavButton", 1.0f);
    set ("softSafetyAlgorithm", 1.0f);
    set ("reconstruction_method", 3.0f);
    set ("softSafetyReferenceMode", 0.0f);
    auto& p = make();

    // Ends on index 0 so that the English item text can be checked after the loop.
    for (int index : { 1, 5, 0 })
    {
        switchLanguage (*processor, index);
        SCOPED_TRACE (index);
        EXPECT_EQ (p.getLimiter1TypeDropDown().getSelectedIndex(), 3);
        EXPECT_EQ (p.getLimiter2TypeDropDown().getSelectedIndex(), 2);
        EXPECT_EQ (p.getSoftSafetyTypeDropDown().getSelectedIndex(), 1);
        EXPECT_EQ (p.getMethodDropDown().getSelectedIndex(), 3);
        EXPECT_EQ (p.getReferenceDropDown().getSelectedIndex(), 0);
        EXPECT_TRUE (p.getColumn (C::limiter1Enhanced).isVisible());
        EXPECT_TRUE (p.getColumn (C::limiter2Standard).isVisible());
        EXPECT_TRUE (p.getColumn (C::mvp2Column).isVisible());
        EXPECT_FALSE (p.getColumn (C::limiter1Ysra).isVisible());
        // Plain 3 is the top of this parameter's range and so reads 1.0 normalised. A refilled
        // drop-down that wrote another selection back would move it.
        EXPECT_NEAR (normalised ("typeLimiter1Slot1"), 1.0f, 1.0e-6f) << "the refresh writes nothing";
    }

    EXPECT_EQ (p.getMethodDropDown().getItemText (3), "PEAK-AWARE");
}

TEST_F (ControlPanelTexts, ButtonTextsFollowStateAndLanguage)
{
    set ("isYsraMaxFilter", 1.0f);
    set ("nav3_button", 1.0f);
    auto& p = make();

    EXPECT_EQ (p.getPeakDetectRow().getButton().getButtonText(), "WINDOW");
    EXPECT_EQ (p.getDrivePanelRow().getButton().getButtonText(), "OPEN");
    EXPECT_EQ (p.getDrivePanelRow().getCaption().getText(), "DRIVE");
    EXPECT_EQ (p.getTestPanelRow().getCaption().getText(), "TEST");

    switchLanguage (*processor, 4);
    // Compares the panel with the loaded table rather than a fixed word. The literal "SOFORT"
    // further down pins that the table really is the German one.
    EXPECT_EQ (p.getPeakDetectRow().getButton().getButtonText(), LocaleManager::getInstance().getText ("controlpanel_window"));
    // triggerClick only posts the click, so the button's parameter and text change during the
    // settle that follows.
    p.getPeakDetectRow().getButton().triggerClick();
    settle();
    EXPECT_EQ (p.getPeakDetectRow().getButton().getButtonText(), LocaleManager::getInstance().getText ("controlpanel_instant"));
    EXPECT_EQ (p.getPeakDetectRow().getButton().getButtonText(), "SOFORT");

    // Regression: the DRIVE button kept its CLOSED/OPEN text when its parameter changed.
    set ("nav3_button", 0.0f);
    settle();
    EXPECT_EQ (p.getDrivePanelRow().getButton().getButtonText(), LocaleManager::getInstance().getText ("controlpanel_closed"));
}

TEST_F (ControlPanelTexts, TooltipsReadTheirOwnSentence)
{
    auto& p = make();

    EXPECT_EQ (p.getColumn (C::globalColumn).findKnobRow ("threshold")->getTooltip(),
        "Master reference level for limiting across the entire system. Sets the threshold for all downstream processing stages.");
    // The switch and the type drop-down are expected to share one sentence, so they are compared
    // with each other instead of with a literal.
    EXPECT_EQ (p.getColumn (C::limiter2Ysra).findToggleRow ("enabledSimpleLimiter2Slot1")->getTooltip(),
        p.getLimiter2TypeDropDown().getTooltip());
    EXPECT_EQ (p.getColumn (C::hardSafetyColumn).findKnobRow ("safety_knee")->getTooltip(),
        "Knee shape around the fixed 0 dBFS threshold. Softer knees make the transition into limiting more gradual.");
    EXPECT_TRUE (p.getColumn (C::limiter2Standard).findKnobRow ("standardThresholdL2S1")->getTooltip().startsWith ("Sets the selected Pass 2"));

    // Rows without a tooltip.
    EXPECT_TRUE (p.getDevMultiRow().getTooltip().isEmpty());
    EXPECT_TRUE (p.getDrivePanelRow().getTooltip().isEmpty());
    EXPECT_TRUE (p.getTestPanelRow().getTooltip().isEmpty());

    switchLanguage (*processor, 6);
    EXPECT_TRUE (p.getColumn (C::globalColumn).findKnobRow ("threshold")->getTooltip().startsWith ("Niveau de référence"));
}

using ControlPanelLanguageIndex = WidgetTest::WidgetFixture;

TEST_F (ControlPanelLanguageIndex, AnIndexBeyondTheLanguagesReadsEnglish)
{
    // This fixture brings no processor of its own. The data root must be redirected before the
    // processor is built, and reverse destruction keeps the folder until the processor is gone.
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    YSRALimiterAudioProcessor processor;

    // A tree whose language parameter reaches past the seven languages.
    BareProcessor owner;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "current_language", 1 }, "Language", 0, 10, 0));
    juce::AudioProcessorValueTreeState tree (owner, nullptr, "Parameters", std::move (layout));
    // Carries the tree's language parameter into LocaleManager. It is declared before the panel
    // and therefore outlives it.
    LanguageParameterFollower follower (tree, LocaleManager::getInstance());

    juce::Component parent;
    parent.setSize (730, 700);
    ControlPanel panel (tree, processor, nullptr);
    parent.addAndMakeVisible (panel);
    panel.setBounds (parent.getLocalBounds());

    auto* language = tree.getParameter ("current_language");
    // A valid language comes first, so that the English read later proves a change and not just
    // the starting state.
    language->setValueNotifyingHost (language->convertTo0to1 (3.0f));
    settle();
    EXPECT_EQ (panel.getColumn (C::limiter1Ysra).findKnobRow ("attackLimiter1Slot1")->getLabelText(), "ATAQUE");

    // With the range 0 to 10, plain 9 is written as 0.9. It is a legal parameter value with no
    // language behind it, and the texts have to return to English.
    language->setValueNotifyingHost (language->convertTo0to1 (9.0f));
    settle();
    EXPECT_EQ (panel.getColumn (C::limiter1Ysra).findKnobRow ("attackLimiter1Slot1")->getLabelText(), "ATTACK");
    EXPECT_EQ (panel.getTitle (C::multibandColumn).getText(), "L1 MULTIBAND");
    // Restores the shared language for later tests, then settles while the panel is still alive to
    // receive its posted refresh.
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    settle();
}

// Guards against switch captions broken onto three lines in the longer languages
// ("SICHER / HEI / T", "МЯГКИЙ / ВЫХОД" squeezed): every line must fit where the label draws it.
TEST_F (ControlPanelTexts, SwitchCaptionsFitTheirRowsInEveryLanguage)
{
    // Opens the optional columns before the panel is built, because the walk below skips whatever
    // is hidden.
    for (auto* id : { "globalNavButton", "pass2NavButton", "autoNavButton", "safetyNavButton", "enabledSimpleLimiter2Slot1" })
        set (id, 1.0f);
    auto& p = make (730, 1000);

    for (int index = 0; index < 7; ++index)
    {
        switchLanguage (*processor, index);
        const auto language = LocaleManager::getInstance().getCurrentLanguage();
        SCOPED_TRACE (language);
        if (language == "de" || language == "ru")
        {
            juce::Image image (juce::Image::ARGB, p.getWidth(), p.getHeight(), true);
            juce::Graphics g (image);
            g.fillAll (WidgetColours::darkBase);
            g.drawImageAt (WidgetTest::snapshot (p), 0, 0);
            savePng (image, "control-panel-" + language);
        }

        int checked = 0;
        std::function<void (juce::Component&)> check = [&] (juce::Component& c)
        {
            // Returning here also skips the children. That matters because isVisible reports a
            // component's own flag only, so a child of a hidden column can still answer true.
            if (! c.isVisible())
                return;
            if (auto* row = dynamic_cast<ToggleButtonContainer*> (&c))
            {
                ++checked;
                const auto& label = row->getLabel();
                // The border is taken off because text is drawn inside it; the full label width
                // would let a caption pass that is cut on screen.
                const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
                const auto lines = juce::StringArray::fromLines (label.getText());
                EXPECT_LE (lines.size(), 2) << label.getText();
                // Width is checked line by line, since a caption with a deliberate break only
                // needs its longest line to fit.
                for (const auto& line : lines)
                    EXPECT_LE (label.getFont().getStringWidthFloat (line), (float) area.getWidth()) << line;
            }
            for (auto* child : c.getChildren())
                check (*child);
        };
        check (p);
        EXPECT_GT (checked, 5) << "the shown switches were looked at";
    }
}

// Guards against knob read-outs of three integer digits and two decimals ("100.80") cut to
// "10..." by a box narrower than the text.
TEST_F (ControlPanelTexts, KnobReadoutsShowWholeInEveryLanguage)
{
    for (auto* id : { "globalNavButton", "pass2NavButton", "autoNavButton", "safetyNavButton", "enabledSimpleLimiter2Slot1" })
        set (id, 1.0f);
    auto& p = make (730, 1000);

    for (int index = 0; index < 7; ++index)
    {
        switchLanguage (*processor, index);
        const auto language = LocaleManager::getInstance().getCurrentLanguage();
        SCOPED_TRACE (language);

        int checked = 0, longReadouts = 0;
        std::function<void (juce::Component&)> check = [&] (juce::Component& c)
        {
            if (! c.isVisible())
                return;
            if (auto* knob = dynamic_cast<RotaryKnobContainer*> (&c))
            {
                auto& slider = knob->getSlider();
                // The widest value of the knob, or 100.8 where the range holds it.
                knob->setValue (slider.getMinimum() <= 100.8 && 100.8 <= slider.getMaximum() ? 100.8 : slider.getMaximum());
                // Read after setValue, so the text measured is that of the wide value and not of
                // the knob's starting value.
                const auto& readout = knob->getValueLabel();
                const auto text = readout.getText();
                const auto area = readout.getBorderSize().subtractedFrom (readout.getLocalBounds());

                ++checked;
                // "100.80" has six characters, which sets the limit for a long read-out.
                longReadouts += text.length() >= 6 ? 1 : 0;
                EXPECT_LE (readout.getFont().getStringWidthFloat (text), (float) area.getWidth()) << knob->getLabelText() << " " << text;
                // A child is clipped to its parent, so a wide enough box could still be cut at the
                // knob's edge. getBounds is relative to the parent, which matches the knob's local
                // bounds when the read-out is its direct child.
                EXPECT_TRUE (knob->getLocalBounds().contains (readout.getBounds())) << knob->getLabelText() << " " << text;
            }
            for (auto* child : c.getChildren())
                check (*child);
        };
        check (p);
        EXPECT_GT (checked, 10) << "the shown knobs were looked at";
        EXPECT_GT (longReadouts, 0) << "some read-out as long as 100.80";

        // Taken after the check, so the picture shows the knobs at their wide values.
        if (language == "en")
        {
            juce::Image image (juce::Image::ARGB, p.getWidth(), p.getHeight(), true);
            juce::Graphics g (image);
            g.fillAll (WidgetColours::darkBase);
            g.drawImageAt (WidgetTest::snapshot (p), 0, 0);
            savePng (image, "control-panel-readouts");
        }
    }
}

// Guards against column titles cut with "…" while a smaller size would show them whole
// ("L1 МНОГОПОЛО…"): each title is drawn no wider than its label, at a size no smaller than
// it needs, in every language.
TEST_F (ControlPanelTexts, ColumnTitlesShrinkToFitBeforeTheyAreCut)
{
    auto& p = make (730, 1000);

    for (int index = 0; index < 7; ++index)
    {
        switchLanguage (*processor, index);
        const auto language = LocaleManager::getInstance().getCurrentLanguage();
        SCOPED_TRACE (language);

        int checked = 0, shrunk = 0;
        for (int c = 0; c < C::numColumns; ++c)
        {
            auto& title = p.getTitle ((C::Column) c);
            // A title counts as shown when it has a width and neither it nor any ancestor below
            // the panel is hidden. The climb stops at the first hidden one.
            auto shown = title.getWidth() > 0;
            for (juce::Component* at = &title; shown && at != &p; at = at->getParentComponent())
                shown = at->isVisible();
            if (! shown)
                continue;
            ++checked;
            auto& label = title.getLabel();
            const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
            // getShownFont is the font after shrinking, while getFont is the nominal one it
            // started from. Comparing their heights tells whether the title was shrunk.
            const auto font = title.getShownFont();
            SCOPED_TRACE (title.getText().toStdString());
            EXPECT_LE (font.getStringWidthFloat (title.getText()), (float) area.getWidth()) << "whole, not cut";
            EXPECT_GE (font.getHeight(), 7.0f) << "not below the floor";
            // A label with a smaller scale may condense its text to fit, and the width measured
            // above would then not be the width drawn.
            EXPECT_EQ (label.getMinimumHorizontalScale(), 1.0f) << "never squeezed sideways";
            // A shrunk title must also be as large as possible. If a nominal 14 were drawn at 10,
            // the text at 10.5 would have to overflow the area.
            if (font.getHeight() < title.getFont().getHeight())
            {
                ++shrunk;
                // No more than needed: half a pixel larger would not fit.
                EXPECT_GT (font.withHeight (font.getHeight() + 0.5f).getStringWidthFloat (title.getText()), (float) area.getWidth());
            }
        }
        EXPECT_GE (checked, 3) << "the shown column titles were looked at";
        // Makes sure the shrinking branch ran at least once; with titles that all fit at full size
        // it would never be tested.
        if (language == "ru")
            EXPECT_GT (shrunk, 0) << "the long Russian multiband title is drawn smaller";
    }
}
