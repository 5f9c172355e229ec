/*
 * Covers the settings card of the preset browser, first as opened by the gear button inside the
 * panel's dialog layer, then built alone on the parameters. The card edits the factory_drive_mode
 * parameter in both directions: a choice in the drop-down writes it, and a change from elsewhere
 * moves the selection. HostSide listens in the host's place to count these writes, and the last
 * test covers texts and a size smaller than the margins.
 */
#include "ui/presets/PresetPanelTestSupport.h"
#include "ui/presets/PresetSettingsComponent.h"

#include <thread>

using namespace PresetPanelTest;

namespace
{
using PresetSettingsCard = PanelFixture;

/** Counts a parameter's host notifications and gestures. */
struct HostSide : juce::AudioProcessorParameter::Listener
{
    explicit HostSide (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }
    // Unregisters itself, so it has to go before the parameter does; as a local in a test it dies
    // before the fixture's processor.
    ~HostSide() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override
    {
        ++changes;
        // The listener hears the gesture start and end around a change, so a write counts here
        // only while a gesture is open.
        changesInsideGesture += gestureOpen ? 1 : 0;
    }
    void parameterGestureChanged (int, bool starting) override { gestureOpen = starting; }

    juce::AudioProcessorParameter& parameter;
    int changes = 0, changesInsideGesture = 0;
    bool gestureOpen = false;
};
} // namespace

TEST_F (PresetSettingsCard, GearOpensACentredCardAndClosesIt)
{
    auto& p = make();
    WidgetTest::Window window (parent);
    p.getSettingsButton().triggerClick();
    settle();
    auto* card = p.getSettingsCard();
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->getParentComponent(), &p.getDialogLayer());
    // Centred in the 942 x 600 layer: (942 - 440) / 2 = 251 and (600 - 268) / 2 = 166.
    EXPECT_EQ (card->getBounds(), juce::Rectangle<int> (251, 166, 440, 268));
    // Bounds are relative to the card, with 20 px margins: 396 + 24 = 420 = 440 - 20, and 134 +
    // 114 = 248 = 268 - 20. Title and close button share the centre line y 35.
    const std::pair<juce::Component*, juce::Rectangle<int>> parts[] = {
        { &card->getCloseButton(), { 396, 23, 24, 24 } },
        { &card->getTitleLabel(), { 20, 20, 368, 30 } },
        { &card->getCaptionLabel(), { 20, 64, 400, 18 } },
        { &card->getModeDropDown(), { 20, 88, 400, 34 } },
        { &card->getExplanationLabel(), { 20, 134, 400, 114 } },
    };
    for (const auto& [child, bounds] : parts)
        EXPECT_EQ (child->getBounds(), bounds) << child->getName();
    savePng (WidgetTest::snapshot (p), "settings-card-default");
    WidgetTest::useBrightTheme();
    settle();
    savePng (WidgetTest::snapshot (p), "settings-card-bright");

    // The gear is a toggle: a second click takes the open card away.
    p.getSettingsButton().triggerClick();
    settle();
    EXPECT_EQ (p.getSettingsCard(), nullptr);

    // Opens without a click, and the card exists as soon as the call returns, so no settle() is
    // needed before using it.
    p.openSettingsPanel();
    p.getSettingsCard()->getCloseButton().triggerClick();
    settle();
    EXPECT_EQ (p.getSettingsCard(), nullptr) << "removed after the click's event";
}

TEST_F (PresetSettingsCard, ChoiceWritesTheParameterInOneGestureAndFollowsAutomation)
{
    auto* mode = parameters.getParameter ("factory_drive_mode");
    ASSERT_NE (mode, nullptr);
    // Set before the card is built, to show that the card reads the current value. Parameters take
    // normalised values, hence convertTo0to1().
    mode->setValueNotifyingHost (mode->convertTo0to1 (2.0f));
    PresetSettingsComponent card (parameters);
    EXPECT_EQ (card.getModeDropDown().getSelectedIndex(), 2);
    EXPECT_EQ (card.getModeDropDown().getSelectedText(), "Personalized");

    // Registered after the write above, so its counters start at zero.
    HostSide host (*mode);
    card.dropDownSelectionChanged (&card.getModeDropDown(), 0);
    EXPECT_EQ (juce::roundToInt (mode->convertFrom0to1 (mode->getValue())), 0);
    EXPECT_EQ (host.changes, 1);
    EXPECT_EQ (host.changesInsideGesture, 1) << "inside a change gesture";
    card.dropDownSelectionChanged (&card.getModeDropDown(), -1);
    card.dropDownSelectionChanged (&card.getModeDropDown(), 3);
    EXPECT_EQ (host.changes, 1) << "indexes outside 0..2 are ignored";

    // Automation from another thread moves the selection once the message loop runs.
    std::thread automation ([mode]
        { mode->setValueNotifyingHost (mode->convertTo0to1 (1.0f)); });
    // The worker has to end before the test reads the counters it raises.
    automation.join();
    settle();
    EXPECT_EQ (card.getModeDropDown().getSelectedIndex(), 1);
    // One change from the choice and one from the automation; if the card wrote the followed value
    // back, this would be 3.
    EXPECT_EQ (host.changes, 2) << "following it sends nothing back";
}

TEST_F (PresetSettingsCard, GermanTextsAndTinySizes)
{
    setCurrentLanguageIndex (parameters, 4);
    PresetSettingsComponent card (parameters);
    EXPECT_EQ (card.getTitleLabel().getText(), "PRESET-EINSTELLUNGEN");
    EXPECT_EQ (card.getModeDropDown().getItemText (0), "Baseline (integriert)");
    EXPECT_EQ (card.getModeDropDown().getItemText (2), "Personalisiert");
    // Mode 1 is what a fresh processor starts with, as nothing has set it in this test.
    EXPECT_EQ (card.getModeDropDown().getSelectedIndex(), 1);

    for (int language = 0; language < 7; ++language)
    {
        setCurrentLanguageIndex (parameters, language);
        // Called on the message thread, so the labels are checked at once without settle().
        card.localeChanged();
        for (auto* label : { &card.getTitleLabel(), &card.getCaptionLabel(), &card.getExplanationLabel() })
        {
            EXPECT_FALSE (label->getText().isEmpty()) << language;
            EXPECT_NE (label->getText(), "FALLBACK") << language;
        }
    }

    // The side margins alone take 40 px, so a plain subtraction would give the labels a width of
    // -10.
    card.setSize (30, 30);
    for (auto* child : card.getChildren())
    {
        EXPECT_GE (child->getWidth(), 0);
        EXPECT_GE (child->getHeight(), 0);
    }
}
