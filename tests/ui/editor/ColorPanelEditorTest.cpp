/*
 * Drives the colour panel inside a real editor and checks that its controls reach the editor's
 * background, the global theme and the processor's state. Each test opens the drawer through
 * openDrawer, changes something by the panel or a parameter, pumps the message loop so that the
 * change arrives, and then reads the state or takes a picture. Background pictures come from a
 * shared worker cache, so the fixture and the picture test wait until it is idle.
 */
#include "ui/editor/EditorTestSupport.h"

#include "ui/editor/RightSlidePanelHost.h"
#include "ui/foundation/widgets/RoundedDropDownContainer.h"
#include "ui/theme/ColorPanel.h"
#include "ui/theme/ThemeManager.h"
#include "ui/theme/ThemeSeedStore.h"
#include "ui/theme/backgrounds/BackgroundStyleBase.h"
#include "ui/theme/backgrounds/DotMatrixBackground.h"
#include "ui/theme/backgrounds/WaveLayerCache.h"

using namespace EditorTest;

namespace
{
class ColourDrawerInEditor : public EditorFixture
{
protected:
    void TearDown() override
    {
        // The cache is a shared instance whose work can outlast a test, so the editor is torn down
        // after it falls idle, or after 20 seconds at the latest.
        pumpUntil ([]
            { return ! HeroBackground::WaveLayerCache::getInstance()->isBusy(); },
            20000);
        EditorFixture::TearDown();
    }

    ColorPanel& openDrawer()
    {
        open();
        auto& e = full();
        e.showColorPanelPopup();
        auto* host = e.getColorPanelHost();
        // A clock far in the future lets one timer tick, made by hand, stand in for the drawer's
        // whole slide, so the test need not wait in real time. Half the maximum leaves room for
        // adding to the time without overflow.
        host->clock = []
        { return std::numeric_limits<juce::int64>::max() / 2; };
        host->timerCallback();
        pump (10);
        return *e.getColorPanel();
    }
};
} // namespace

// The real editor's colour drawer holds the panel; its chooser moves the editor's own
// background, its palettes recolour the editor and land in the processor's state.
TEST_F (ColourDrawerInEditor, ThePanelDrivesTheEditorsBackgroundAndTheme)
{
    auto& panel = openDrawer();
    auto* background = full().getBackground();
    ASSERT_NE (background, nullptr);
    EXPECT_TRUE (panel.hostedInDrawer);
    EXPECT_TRUE (full().isColorPanelOpen());
    EXPECT_TRUE (panel.isVisible());
    // The panel must sit inside the editor's own component tree, not in a window of its own.
    EXPECT_EQ (panel.getTopLevelComponent(), editor.get());
    EXPECT_TRUE (background->isFrozen()) << "paused by default";
    const auto before = WidgetTest::snapshot (*editor);

    // The synchronous notification runs the box's listeners before the call returns; the pump then
    // lets the rest follow. Item index and parameter value must agree, here 5 for both.
    panel.getBackgroundStyleChooser().getComboBox().setSelectedItemIndex (5, juce::sendNotificationSync);
    pump (20);
    EXPECT_EQ (parameters().getRawParameterValue ("backgroundStyle")->load(), 5.0f);
    EXPECT_NE (dynamic_cast<DotMatrixBackground*> (background->getStyle()), nullptr);
    // The frozen background shows a still picture, which must cover the component's full area
    // after the style change.
    EXPECT_EQ (background->getSnapshot().getBounds(), background->getLocalBounds());

    // triggerClick posts the click as a message, so nothing has changed until the pump below has
    // run.
    panel.getFactoryButton (WidgetTest::brightFactoryTheme).triggerClick();
    pump (20);
    EXPECT_TRUE (Theme::ThemeManager::getInstance().getSeeds().equals (Theme::makeFactoryThemeSeeds (WidgetTest::brightFactoryTheme)));
    EXPECT_EQ (state().getProperty ("theme_seed_background_base").toString(),
        Theme::colourToHexString (Theme::makeFactoryThemeSeeds (WidgetTest::brightFactoryTheme).backgroundBase));
    const auto after = WidgetTest::snapshot (*editor);
    EXPECT_FALSE (WidgetTest::sameImage (before, after));
    savePng (after, "editor-960x780-colour-drawer-bright-matrix");

    // Turning the animation on runs the editor's background.
    setParameter ("bgAnimationPaused", 0.0f);
    pump (20);
    EXPECT_FALSE (background->isFrozen());
    EXPECT_TRUE (dynamic_cast<BackgroundStyleBase&> (*background->getStyle()).isTicking());
    // One undo is enough to return to the default seeds, because the factory theme was the single
    // theme change made through the panel.
    panel.undo();
    pump (10);
    EXPECT_TRUE (Theme::ThemeManager::getInstance().getSeeds().isDefault());
}

// Pictures of the whole editor with the colour drawer open over three backgrounds.
TEST_F (ColourDrawerInEditor, PicturesOfTheDrawerOverSeveralBackgrounds)
{
    for (const auto style : { 0, 7, 23 })
    {
        // Set before the editor opens, so that it is built with this style already chosen.
        setParameter ("backgroundStyle", (float) style);
        openDrawer();
        pump (20);
        for (const auto bright : { false, true })
        {
            // The default theme is applied explicitly as well, because the theme manager is shared
            // and the bright theme of the previous pass could otherwise carry over.
            full().getColorPanel()->applyFactoryPreset (bright ? WidgetTest::brightFactoryTheme : 0);
            // The hero picture of a new theme arrives from its worker.
            pumpUntil ([]
                { return ! HeroBackground::WaveLayerCache::getInstance()->isBusy(); },
                20000);
            pump (50);
            const auto image = WidgetTest::snapshot (*editor);
            // No pixel of the finished editor may be see-through, whatever background lies under
            // the drawer.
            EXPECT_EQ (WidgetTest::countPixels (image, [] (juce::Colour c)
                           { return c.getAlpha() < 255; }),
                0);
            savePng (image, "editor-960x780-colour-drawer-style" + juce::String (style) + (bright ? "-bright" : "-default"));
        }
        // Closing the editor makes the next pass open a fresh one, with its drawer shut.
        editor.reset();
        pump (10);
    }
}
