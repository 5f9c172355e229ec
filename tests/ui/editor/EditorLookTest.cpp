/*
 * Renders the editor, as open() creates it, in several states and saves the pictures as PNG files.
 * Each test brings the editor into one state and passes a name to render(), which takes a picture
 * in the default and in the bright theme. The checks are coarse, opacity and a minimum number of
 * colours, so finer faults show only to someone who looks at the files. Drawer tests must call
 * finishDrawerSlides() first, or the picture may catch a drawer halfway.
 */
#include "ui/editor/EditorTestSupport.h"

#include "ui/editor/RightSlidePanelHost.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/theme/ThemeApplication.h"
#include "ui/theme/ThemeSeedStore.h"

#include <set>

using namespace EditorTest;

namespace
{
class EditorLook : public EditorFixture
{
protected:
    void finishDrawerSlides()
    {
        for (auto* host : { full().getAccountPanelHost(), full().getColorPanelHost() })
        {
            // A host may be null, and one whose timer is stopped has no slide to finish.
            if (host != nullptr && host->isTimerRunning())
            {
                // A clock far in the future makes one timer callback see the slide's time as over.
                // Half the maximum leaves headroom for arithmetic on the value. The real clock is
                // put back afterwards for later slides.
                host->clock = []
                { return std::numeric_limits<juce::int64>::max() / 2; };
                host->timerCallback();
                host->clock = []
                { return juce::Time::currentTimeMillis(); };
            }
        }
    }

    /** Renders the host editor in the default and the bright theme, checks it is opaque and not
        one flat fill, and keeps both pictures. */
    void render (const juce::String& name)
    {
        for (const auto bright : { false, true })
        {
            SCOPED_TRACE (name + (bright ? " bright" : " default"));
            // Through the theme application, as the colour panel applies a theme.
            Theme::applyThemeSeeds (state(), bright ? Theme::makeFactoryThemeSeeds (WidgetTest::brightFactoryTheme) : Theme::ThemeSeeds {}, nullptr);
            editor->repaint();
            pump (10);

            const auto image = WidgetTest::snapshot (*editor);
            savePng (image, "editor-" + name + (bright ? "-bright" : "-default"));

            EXPECT_EQ (WidgetTest::countPixels (image, [] (juce::Colour c)
                           { return c.getAlpha() < 255; }),
                0)
                << "the background covers the whole editor";
            std::set<juce::uint32> colours;
            // Every third pixel in both directions is enough: 960 x 780 gives 320 x 260 = 83200
            // samples.
            for (int y = 0; y < image.getHeight(); y += 3)
                for (int x = 0; x < image.getWidth(); x += 3)
                    colours.insert (image.getPixelAt (x, y).getARGB());
            EXPECT_GT (colours.size(), 100u);
        }
        // The loop ends on the bright theme, so the default is put back.
        Theme::applyThemeSeeds (state(), Theme::ThemeSeeds {}, nullptr);
    }
};
} // namespace

TEST_F (EditorLook, DefaultSize)
{
    open();
    // The picture's name states this size, so the test stops if the editor opens at another.
    ASSERT_EQ (editor->getBounds().getWidth(), 960);
    ASSERT_EQ (editor->getBounds().getHeight(), 780);
    render ("960x780");
}

TEST_F (EditorLook, EveryColumnOpen)
{
    // Stored before open(), so that the size is in the state when the editor is built.
    state().setProperty ("ui_editor_main_w", 1500, nullptr);
    state().setProperty ("ui_editor_main_h", 900, nullptr);
    open();
    auto& e = full();
    e.setRightColumnOpen (true);
    e.setHelpPanelOpen (true);
    e.setTestColumnOpen (true);
    e.setDrivePanelOpen (true);
    e.toggleMeterLayout();
    render ("1500x900-columns");
}

TEST_F (EditorLook, AccountDrawerOpen)
{
    open();
    full().showAccountPanelPopup();
    finishDrawerSlides();
    render ("960x780-account-drawer");
}

TEST_F (EditorLook, JapaneseAccountDrawer)
{
    // The account drawer is the editor's most text-heavy place so far; Japanese texts drew boxes.
    auto* language = processor->getParameters().getParameter ("current_language");
    language->setValueNotifyingHost (language->convertTo0to1 (2.0f)); // "jp"
    open();
    pump (20);
    // render() cannot tell languages apart, so without this check a picture in the wrong one would
    // pass.
    ASSERT_EQ (LocaleManager::getInstance().getCurrentLanguage(), "jp");
    full().showAccountPanelPopup();
    finishDrawerSlides();
    render ("960x780-account-drawer-jp");
    // The locale manager is one shared instance and outlives this test, so the language is set
    // back and the loop runs to let the change through.
    language->setValueNotifyingHost (0.0f);
    pump (20);
}
