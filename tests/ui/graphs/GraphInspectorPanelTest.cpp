#include "ui/graphs/GraphInspectorPanel.h"

#include "platform/CommonDataRoot.h"
#include "support/RepaintRequests.h"
#include "support/TempFolder.h"
#include "ui/graphs/layout/StoredGraphLayouts.h"

#include "../widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** The inspector card of a real processor, with the user's data in a temporary folder. */
struct GraphInspector : WidgetTest::WidgetFixture
{
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();
    std::unique_ptr<GraphInspectorPanel> card;

    void SetUp() override
    {
        WidgetTest::WidgetFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        card = std::make_unique<GraphInspectorPanel> (processor->getParameters(), *processor);
    }

    void TearDown() override
    {
        card.reset();
        WidgetTest::pump (10);
        WidgetTest::useDefaultTheme();
        WidgetTest::WidgetFixture::TearDown();
    }

    void setActive (bool on)
    {
        auto* p = processor->getParameters().getParameter ("graph_inspector_active");
        ASSERT_NE (p, nullptr);
        p->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }
};

} // namespace

TEST_F (GraphInspector, CardFramesASplitPanelFiveInsideItsEdges)
{
    EXPECT_EQ (card->getCornerRadius(), 15.0f);
    EXPECT_EQ (card->getBorderThickness(), 1.4f);
    auto& panel = card->getGraphPanel();
    EXPECT_EQ (panel.getPanelMode(), GraphLayout::PanelMode::split);
    EXPECT_EQ (panel.getActiveParameterId(), "graph_inspector_active");
    EXPECT_EQ (panel.getParentComponent(), card.get());
    EXPECT_TRUE (panel.isVisible());

    struct Case
    {
        int w, h;
        juce::Rectangle<int> inner;
    };
    const Case cases[] = {
        { 10, 10, { 5, 5, 0, 0 } },
        { 400, 600, { 5, 5, 390, 590 } },
        { 0, 0, { 5, 5, 0, 0 } },
        { 9, 3, { 5, 5, 0, 0 } },
        { 11, 600, { 5, 5, 1, 590 } },
    };
    for (const auto& c : cases)
    {
        card->setSize (c.w, c.h);
        EXPECT_EQ (panel.getBounds(), c.inner) << c.w << " x " << c.h;
    }
}

// Guards against clearActive laying the card out and repainting it when nothing is pending.
TEST_F (GraphInspector, ClearActiveOnANewCardChangesAndRepaintsNothing)
{
    juce::Component window;
    window.setSize (400, 600);
    window.addAndMakeVisible (*card);
    card->setBounds (window.getLocalBounds());
    auto* probe = new RepaintRequests();
    card->setCachedComponentImage (probe); // the card owns it
    window.addToDesktop (0);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    // Bounds the card would not give: a layout pass would put them back.
    auto& panel = card->getGraphPanel();
    panel.setBounds (20, 30, 100, 100);
    // Wait until the card has settled (focus and size messages of a busy display server arrive
    // late), so that a request after this point can only come from the call under test.
    for (int quietRounds = 0, round = 0; quietRounds < 3 && round < 500; ++round)
    {
        const auto before = probe->asked;
        WidgetTest::pump (20);
        peer->performAnyPendingRepaintsNow();
        quietRounds = probe->asked == before ? quietRounds + 1 : 0;
    }
    probe->asked = 0;

    card->clearActive();
    WidgetTest::pump (20);
    peer->performAnyPendingRepaintsNow();
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (20, 30, 100, 100)) << "no layout ran";
    EXPECT_EQ (probe->asked, 0) << "nothing was repainted";

    // The probe does see a repaint of the card, and of a child of it.
    card->repaint();
    EXPECT_EQ (probe->asked, 1);
    panel.repaint();
    EXPECT_EQ (probe->asked, 2);
    window.removeFromDesktop();
}

TEST_F (GraphInspector, LayoutsOfTheColumnAndTheInspectorStayApart)
{
    GraphPanel column (processor->getParameters(), *processor, "nav1_button", GraphLayout::PanelMode::full);
    column.setBounds (0, 0, 600, 700);
    card->setBounds (0, 0, 400, 700);
    auto& inspector = card->getGraphPanel();
    auto stored = [this] (GraphLayout::PanelMode mode) { return readStoredGraphLayout (processor->getParameters(), mode); };

    column.addGraph (GraphKind::metering);
    EXPECT_TRUE (stored (GraphLayout::PanelMode::full).contains ("metering"));
    EXPECT_TRUE (stored (GraphLayout::PanelMode::split).isEmpty()) << "the inspector stores nothing of the column's";
    inspector.reloadLayout();
    EXPECT_EQ (inspector.findTile (GraphKind::metering), nullptr);

    inspector.addGraph (GraphKind::vectorscope);
    EXPECT_TRUE (stored (GraphLayout::PanelMode::split).contains ("vectorscope"));
    EXPECT_FALSE (stored (GraphLayout::PanelMode::full).contains ("vectorscope"));
    column.reloadLayout();
    EXPECT_EQ (column.findTile (GraphKind::vectorscope), nullptr);
    EXPECT_NE (column.findTile (GraphKind::metering), nullptr);
    EXPECT_NE (inspector.findTile (GraphKind::vectorscope), nullptr);
}

TEST_F (GraphInspector, ThemeRefreshRepaintsTheCardAndItsPanel)
{
    card->setBounds (0, 0, 400, 600);
    card->getGraphPanel().addGraph (GraphKind::loudness);
    const auto before = WidgetTest::snapshot (*card);
    WidgetTest::useBrightTheme();
    card->refreshTheme();
    const auto after = WidgetTest::snapshot (*card);
    WidgetTest::savePng (before, "inspector-default", "graphs");
    WidgetTest::savePng (after, "inspector-bright", "graphs");

    auto differs = [&] (juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += WidgetTest::near (before.getPixelAt (x, y), after.getPixelAt (x, y), 3) ? 0 : 1;
        return count;
    };
    // The card's own rim (outside the inner panel) and the inner panel both take the theme.
    EXPECT_GT (differs ({ 0, 0, 400, 5 }), 100) << "card";
    EXPECT_GT (differs (card->getGraphPanel().getBounds()), 1000) << "inner panel";
}

// Guards against the inner panel's parameter listener or timer outliving the card: the active
// parameter changed after the card is gone, on the message thread and on another, reaches nothing.
TEST_F (GraphInspector, TeardownWhileActiveLeavesNothingListening)
{
    card->setBounds (0, 0, 400, 600);
    card->getGraphPanel().addGraph (GraphKind::vectorscope);
    setActive (true);
    // The panel takes the parameter on its next poll.
    EXPECT_TRUE (WidgetTest::pumpUntil ([&]
        { return card->getGraphPanel().isActive(); },
        20000));

    processor->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 8; ++i)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < 512; ++s)
                buffer.setSample (ch, s, 0.25f * std::sin ((float) (i * 512 + s) * 0.05f));
        processor->processBlock (buffer, midi);
    }

    card.reset();
    setActive (false);
    // A listener left behind by the deleted card would be called here, from a host thread.
    std::thread host ([this]
        { processor->getParameters().getParameter ("graph_inspector_active")->setValueNotifyingHost (1.0f); });
    host.join();
    EXPECT_FLOAT_EQ (processor->getParameters().getParameter ("graph_inspector_active")->getValue(), 1.0f);
    WidgetTest::pump (100);
    for (int i = 0; i < 4; ++i)
        processor->processBlock (buffer, midi);
    WidgetTest::pump (50);
    processor->releaseResources();
}
