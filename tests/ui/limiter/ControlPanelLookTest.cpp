#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/limiter/ControlPanelTestSupport.h"

using namespace ControlPanelTest;
using C = ControlPanel;

using ControlPanelLook = Fixture;

TEST_F (ControlPanelLook, EachLimiterTypeWithEverySectionInBothThemes)
{
    for (auto* id : { "globalNavButton", "pass2NavButton", "autoNavButton", "safetyNavButton", "enabledSimpleLimiter2Slot1" })
        set (id, 1.0f);

    const char* const names[] = { "ysra-pass1", "simple", "standard", "enhanced" };

    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE (type);
        set ("typeLimiter1Slot1", (float) type);
        set ("typeLimiter2Slot1", (float) type);
        set ("softSafetyAlgorithm", type == 3 ? 1.0f : 0.0f); // the last picture shows MVP2
        auto& p = make (730, 1000);

        EXPECT_TRUE (p.getColumn ((C::Column) (C::limiter1Ysra + type)).isVisible());
        EXPECT_TRUE (p.getColumn ((C::Column) (C::limiter2Ysra + type)).isVisible());

        for (const bool bright : { false, true })
        {
            bright ? WidgetTest::useBrightTheme() : WidgetTest::useDefaultTheme();
            settle();
            // The panel draws only its outline: the editor's background goes under it here.
            juce::Image image (juce::Image::ARGB, p.getWidth(), p.getHeight(), true);
            {
                juce::Graphics g (image);
                g.fillAll (WidgetColours::darkBase);
                g.drawImageAt (WidgetTest::snapshot (p), 0, 0);
            }
            savePng (image, juce::String ("control-panel-") + names[type] + (bright ? "-bright" : "-default"));

            // The shown limiter-1 column draws its rows: its area is far from empty.
            const auto area = p.getColumn ((C::Column) (C::limiter1Ysra + type)).getBounds();
            const auto background = image.getPixelAt (area.getCentreX(), area.getBottom() + 20);
            EXPECT_GT (WidgetTest::countPixels (
                           image, [&] (juce::Colour c)
                           { return c != background; },
                           area),
                area.getWidth() * area.getHeight() / 10);
        }

        WidgetTest::useDefaultTheme();
        panel.reset();
        settle();
    }
}
