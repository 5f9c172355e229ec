#include "ui/bars/TopBarPanel.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/theme/ThemeApplication.h"
#include "ui/theme/ThemeColourFunctions.h"

#include <algorithm>
#include <cmath>

using namespace EditorTest;

namespace
{
double relativeLuminance (juce::Colour c)
{
    const auto linear = [] (float v)
    { return v <= 0.03928f ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear (c.getFloatRed()) + 0.7152 * linear (c.getFloatGreen()) + 0.0722 * linear (c.getFloatBlue());
}

double contrastRatio (double a, double b)
{
    return (std::max (a, b) + 0.05) / (std::min (a, b) + 0.05);
}

/** The contrast of what is drawn in `element` against what it sits on, on rendered pixels: the
    backdrop is the median luminance of `backdrop` outside `hole` (most of which the element
    leaves bare), the element its pixel farthest from that. */
double renderedContrast (const juce::Image& image, juce::Rectangle<int> element, juce::Rectangle<int> backdrop,
    juce::Rectangle<int> hole = {})
{
    const auto clip = [&] (juce::Rectangle<int> r)
    { return r.getIntersection (image.getBounds()); };
    std::vector<double> around;
    const auto b = clip (backdrop);
    for (int y = b.getY(); y < b.getBottom(); ++y)
        for (int x = b.getX(); x < b.getRight(); ++x)
            if (! hole.contains (x, y))
                around.push_back (relativeLuminance (image.getPixelAt (x, y)));
    if (around.empty())
        return 0.0;
    std::nth_element (around.begin(), around.begin() + (long) around.size() / 2, around.end());
    const auto base = around[around.size() / 2];

    auto best = 1.0;
    const auto e = clip (element);
    for (int y = e.getY(); y < e.getBottom(); ++y)
        for (int x = e.getX(); x < e.getRight(); ++x)
            best = std::max (best, contrastRatio (relativeLuminance (image.getPixelAt (x, y)), base));
    return best;
}

class ThemeContrast : public EditorFixture
{
protected:
    void TearDown() override
    {
        Theme::applyThemeSeeds (state(), Theme::ThemeSeeds {}, nullptr);
        EditorFixture::TearDown();
    }

    static bool shownIn (juce::Component& c, juce::Component& root)
    {
        for (auto* p = &c; p != nullptr && p != &root; p = p->getParentComponent())
            if (! p->isVisible())
                return false;
        return true;
    }

    template <typename Widget>
    static void collect (juce::Component& c, juce::Component& root, std::vector<Widget*>& out)
    {
        if (! shownIn (c, root) || c.getWidth() <= 2 || c.getHeight() <= 2)
            return;
        if (auto* w = dynamic_cast<Widget*> (&c))
            out.push_back (w);
        for (auto* child : c.getChildren())
            collect (*child, root, out);
    }
};
} // namespace

// Guards against a factory theme hiding the active state: in theme 5 the active A-D letter and
// the toggles were dark teal on near-black. Every factory theme keeps 3:1 for the active,
// inactive and disabled letters, toggles and tabs against what they sit on.
TEST_F (ThemeContrast, FactoryThemesKeepStatesReadableOnRenderedPixels)
{
    constexpr double minimum = 3.0;
    auto& master = open();
    master.setSize (960, 780);
    auto& e = full();
    e.setActiveMainRoute (Route::limiter);
    pump (20);

    for (int theme = 0; theme < 10; ++theme)
    {
        SCOPED_TRACE ("factory theme " + std::to_string (theme + 1));
        Theme::applyThemeSeeds (state(), Theme::makeFactoryThemeSeeds (theme), nullptr);
        pump (20);
        const auto image = WidgetTest::snapshot (master);
        if (theme == 4)
            savePng (image, "contrast-factory-theme-5");

        // A-D: A is active, B to D inactive (empty).
        auto& slots = e.getTopBar()->getPresetControl();
        ASSERT_EQ (slots.getSelectedSlot(), 0);
        for (int slot = 0; slot < 4; ++slot)
        {
            const auto area = master.getLocalArea (&slots, slots.getSlotBounds (slot)).toNearestInt();
            ASSERT_FALSE (area.isEmpty());
            EXPECT_GE (renderedContrast (image, area.reduced (area.getWidth() / 4, area.getHeight() / 4), area), minimum)
                << "letter " << (char) ('A' + slot) << (slot == 0 ? " (active)" : " (inactive)");
        }

        // Tabs and text buttons: the caption against the button's own face.
        std::vector<HorizontalButton*> buttons;
        collect (master, master, buttons);
        ASSERT_FALSE (buttons.empty());
        for (auto* button : buttons)
        {
            const auto area = master.getLocalArea (button, button->getLocalBounds());
            // Scrolled out of its viewport, or outside the window: nothing is drawn to measure.
            if (button->getButtonText().isEmpty() || ! image.getBounds().contains (area))
                continue;
            const auto state = ! button->isEnabled() ? "disabled" : (button->getToggleState() ? "on" : "off");
            EXPECT_GE (renderedContrast (image, area.reduced (area.getWidth() / 6, area.getHeight() / 4), area), minimum)
                << "tab " << button->getButtonText() << " " << state;
        }

        // Toggles: the switch against the ring of pixels around it.
        std::vector<ToggleIconButtonComponent*> toggles;
        collect (master, master, toggles);
        ASSERT_FALSE (toggles.empty());
        for (auto* toggle : toggles)
        {
            const auto area = master.getLocalArea (toggle, toggle->getLocalBounds());
            if (! image.getBounds().contains (area.expanded (4)))
                continue;
            const auto state = ! toggle->isEnabled() ? "disabled" : (toggle->getToggleState() ? "on" : "off");
            EXPECT_GE (renderedContrast (image, area, area.expanded (4), area), minimum) << "toggle " << toggle->getName() << " " << state;
        }
    }
}

// The same floor for seeds a user picks: a deep accent on a black background and a pale one
// on a white background end readable, and a readable accent is left as it was.
TEST_F (ThemeContrast, PaletteAccentsKeepTheirContrastForAnySeeds)
{
    struct Case
    {
        juce::uint32 background, accent;
        bool changes;
    };
    const Case cases[] = {
        { 0xFF000000, 0xFF0C1A40, true }, // deep navy on black
        { 0xFF14192C, 0xFF0C4150, true }, // the teal of factory theme 5
        { 0xFF0A0A0A, 0xFF00FF00, false }, // bright green on near-black
    };
    for (const auto& c : cases)
    {
        Theme::ThemeSeeds seeds;
        seeds.backgroundBase = juce::Colour (c.background);
        seeds.accentPrimary = juce::Colour (c.accent);
        const auto palette = Theme::buildBasePalette (seeds);
        for (const auto accent : { palette.accentPrimary, palette.accentPrimaryBright })
        {
            EXPECT_GE (contrastRatio (relativeLuminance (accent), relativeLuminance (palette.background)), 3.5 - 1.0e-3)
                << std::hex << c.accent;
            EXPECT_GE (contrastRatio (relativeLuminance (accent), relativeLuminance (palette.backgroundDeep)), 3.5 - 1.0e-3);
        }
        const auto asSeeded = Theme::remapDesignColour (Theme::applyPastel (seeds), Theme::anchorAccentPrimary, juce::Colour (0xFFC315FF));
        EXPECT_EQ (palette.accentPrimary != asSeeded, c.changes) << std::hex << c.accent;
        EXPECT_NEAR (palette.accentPrimary.getHue(), asSeeded.getHue(), 0.02f) << "lightened in its own hue";
    }
}
