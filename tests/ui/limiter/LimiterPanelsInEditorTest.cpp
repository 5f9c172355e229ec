#include "ui/editor/EditorTestSupport.h"
#include "ui/limiter/LimiterSlotPanel.h"
#include "ui/limiter/MultibandEditorPanel.h"
#include "ui/limiter/ReservePanel.h"
#include "ui/theme/ThemeApplication.h"

using namespace EditorTest;

using LimiterPanelsInEditor = EditorFixture;

TEST_F (LimiterPanelsInEditor, EachPanelIsReachableAndItsCloseButtonsCloseTheirColumns)
{
    auto& host = open();
    host.setBounds (0, 0, 1500, 950);
    // On the screen, as in a host: the curve editor polls the engine only while showing.
    host.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    host.setVisible (true);
    auto& e = full();
    e.setLimiterColumnOpen (true);
    ASSERT_TRUE (pumpUntil ([&]
        { return e.getLimiterSlotPanel()->isShowing(); }));

    // The limiter column's header drives the bypass.
    auto& slot = *e.getLimiterSlotPanel();
    EXPECT_TRUE (slot.getPowerToggle().isShowing());
    slot.getPowerToggle().triggerClick();
    pumpUntil ([&]
        { return parameterOn ("limiter_bypass"); });
    EXPECT_TRUE (parameterOn ("limiter_bypass"));

    // The drive column follows "nav3_button" and shows the curve editor.
    setParameter ("nav3_button", 1.0f);
    ASSERT_TRUE (pumpUntil ([&]
        { return e.getMultibandEditorPanel()->isShowing(); }));
    auto& drive = *e.getMultibandEditorPanel();
    EXPECT_TRUE (drive.getCurveEditor (0).isShowing());
    EXPECT_TRUE (drive.getCurveEditor (0).isTimerRunning()) << "polls the engine while shown";
    EXPECT_FALSE (drive.getCurveEditor (1).isTimerRunning());

    // The test column follows "nav6_button".
    setParameter ("nav6_button", 1.0f);
    ASSERT_TRUE (pumpUntil ([&]
        { return e.getReservePanel()->isShowing(); }));
    auto& test = *e.getReservePanel();
    EXPECT_GT (test.getWidth(), 0);

    // A test run in the editor with the limiter on again, so the pictures show its answer.
    slot.getPowerToggle().triggerClick();
    pumpUntil ([&]
        { return ! parameterOn ("limiter_bypass"); });
    EXPECT_FALSE (parameterOn ("limiter_bypass"));
    processor->prepareToPlay (48000.0, 512);
    test.getTestButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&]
        { return ! test.getTestButton().isEnabled(); }));
    ASSERT_TRUE (pumpUntil ([&]
        { return test.getTestButton().isEnabled(); },
        30000));
    EXPECT_TRUE (test.getLeftReadout().getText().endsWith (" dBFS"));
    EXPECT_FALSE (test.getLeftReadout().getText().contains ("--"));
    test.getSpanSlider().setValue (0.5, juce::sendNotificationSync);
    test.getPositionSlider().setValue (1.0, juce::sendNotificationSync);

    // Pictures of the editor with every limiter panel, in the default and a bright theme.
    for (const bool bright : { false, true })
    {
        Theme::applyThemeSeeds ({}, bright ? Theme::makeFactoryThemeSeeds (WidgetTest::brightFactoryTheme) : Theme::ThemeSeeds {}, &host);
        pump (30);
        const auto suffix = juce::String (bright ? "bright" : "default");
        savePng (WidgetTest::snapshot (host), "editor-limiter-panels-" + suffix);
        savePng (WidgetTest::snapshot (drive), "drive-panel-" + suffix);
        savePng (WidgetTest::snapshot (test), "test-panel-" + suffix);
        savePng (WidgetTest::snapshot (slot).getClippedImage ({ 0, 0, slot.getWidth(), 60 }), "limiter-header-" + suffix);
    }
    Theme::applyThemeSeeds ({}, Theme::ThemeSeeds {}, &host);

    // Each close button closes its column; the curve editor stops polling.
    drive.getCloseButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&]
        { return ! e.isDrivePanelOpen(); }));
    EXPECT_FALSE (parameterOn ("nav3_button"));
    pump (20);
    EXPECT_FALSE (drive.isVisible());
    EXPECT_FALSE (drive.getCurveEditor (0).isTimerRunning());

    test.getCloseButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&]
        { return ! e.isTestColumnOpen(); }));
    EXPECT_FALSE (parameterOn ("nav6_button"));
    EXPECT_FALSE (test.isVisible());

    host.removeFromDesktop();
    processor->releaseResources();
}
