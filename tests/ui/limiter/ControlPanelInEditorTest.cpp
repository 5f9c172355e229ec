/*
 * Opens a real editor, unfolds its limiter column and drives the control panel standing in it.
 * Button clicks travel from the panel to the editor's own columns, and a parameter write travels
 * back until button and column agree. Effects arrive through the message loop, so the tests pump
 * before they look. The second test saves a picture in two themes and counts accent-like pixels in
 * the first title.
 */
#include "ui/editor/EditorTestSupport.h"
#include "ui/limiter/ControlPanelTestSupport.h"
#include "ui/limiter/LimiterSlotPanel.h"
#include "ui/theme/ThemeApplication.h"

using namespace EditorTest;
using C = ControlPanel;

namespace
{
ControlPanel& controlPanelOf (Editor& e)
{
    auto* slot = e.getLimiterSlotPanel();
    EXPECT_NE (slot, nullptr);
    return slot->getControlPanel();
}
} // namespace

using ControlPanelInEditor = EditorFixture;

TEST_F (ControlPanelInEditor, StandsInTheLimiterColumnAndOpensTheEditorsColumns)
{
    auto& host = open();
    host.setSize (1400, 900);
    auto& e = full();
    e.setLimiterColumnOpen (true);
    pumpUntil ([&]
        { return e.getLimiterSlotPanel()->isVisible(); });

    auto& slot = *e.getLimiterSlotPanel();
    auto& panel = controlPanelOf (e);
    EXPECT_TRUE (slot.isVisible() && panel.isVisible());
    // The panel fills the slot below its header: full width, starting at headerHeight and
    // shortened by the same amount.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, LimiterSlotPanel::headerHeight, slot.getWidth(), slot.getHeight() - LimiterSlotPanel::headerHeight));
    EXPECT_TRUE (panel.getColumn (C::globalColumn).isVisible()) << "GLOBAL is on by default";

    // DRIVE and TEST reach the editor at once.
    const auto driveWasOpen = e.isDrivePanelOpen();
    // The starting state was read beforehand rather than assumed, so the click is checked as an
    // inversion of it.
    panel.getDrivePanelRow().getButton().triggerClick();
    pump();
    EXPECT_EQ (e.isDrivePanelOpen(), ! driveWasOpen);
    EXPECT_EQ (parameterOn ("nav3_button"), ! driveWasOpen);

    // The click toggles, so the column has to start closed for the next check to mean that it
    // opened.
    ASSERT_FALSE (e.isTestColumnOpen());
    panel.getTestPanelRow().getButton().triggerClick();
    pump();
    EXPECT_TRUE (e.isTestColumnOpen());

    // A preset or the host turning the parameter back reaches the editor through the button.
    setParameter ("nav6_button", 0.0f);
    pumpUntil ([&]
        { return ! e.isTestColumnOpen(); });
    EXPECT_FALSE (e.isTestColumnOpen());
    EXPECT_FALSE (panel.getTestPanelRow().getButton().getToggleState());
}

TEST_F (ControlPanelInEditor, PicturesOfTheEditorWithThePanelInBothThemes)
{
    for (auto* id : { "globalNavButton", "pass2NavButton", "autoNavButton", "safetyNavButton" })
        setParameter (id, 1.0f);

    auto& host = open();
    host.setSize (1500, 900);
    auto& e = full();
    e.setLimiterColumnOpen (true);
    pumpUntil ([&]
        { return e.getLimiterSlotPanel()->isVisible(); });
    pump (50);

    auto& panel = controlPanelOf (e);
    // Six columns at a 101 px step, less the last gap: 6 * 101 - 1 = 605.
    EXPECT_EQ (panel.computeColumnLayout().contentWidth, 605);

    for (const bool bright : { false, true })
    {
        // A theme switch as the colour panel makes it: every registered tree is refreshed.
        Theme::applyThemeSeeds ({}, bright ? Theme::makeFactoryThemeSeeds (WidgetTest::brightFactoryTheme) : Theme::ThemeSeeds {}, &host);
        pump (20);
        const auto image = WidgetTest::snapshot (host);
        savePng (image, juce::String ("editor-control-panel-") + (bright ? "bright" : "default"));

        // The panel's first title is drawn in the theme's primary accent.
        const auto title = panel.getTitle (C::globalColumn).getScreenBounds() - host.getScreenPosition();
        // Saturated, bright pixels stand for the accent, so one check serves both themes without
        // naming either colour.
        EXPECT_GT (WidgetTest::countPixels (
                       image, [] (juce::Colour c)
                       { return c.getSaturation() > 0.4f && c.getBrightness() > 0.5f; },
                       title),
            20);
    }
}
