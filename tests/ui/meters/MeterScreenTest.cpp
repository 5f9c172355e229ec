#include "ui/foundation/LanguageSelection.h"
#include "ui/meters/MeterContainerWithSliders.h"
#include "ui/meters/MeterRowWithSliders.h"
#include "ui/meters/MeterTestSupport.h"

#include <cmath>

using namespace MeterTest;

namespace
{
using Levels = MeterLevelCache;

/** A display that keeps its pixels: it records every area the component tree asks to have
    repainted and, on present(), repaints only those, rounded out to device pixels at its scale
    as a window's peer does. */
struct RetainedScreen : juce::CachedComponentImage
{
    RetainedScreen (juce::Component& c, float s)
        : owner (c)
        , scale (s)
    {
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        dirty.add (owner.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        dirty.add (area);
        return true;
    }
    void releaseResources() override {}

    juce::Point<float> deviceScale() const
    {
        // The peer's size is the component's scaled and rounded; its paint scales to fit.
        return { (float) juce::roundToInt ((float) owner.getWidth() * scale) / (float) owner.getWidth(),
            (float) juce::roundToInt ((float) owner.getHeight() * scale) / (float) owner.getHeight() };
    }

    juce::Image blank() const
    {
        return juce::Image (juce::Image::ARGB, juce::roundToInt ((float) owner.getWidth() * scale),
            juce::roundToInt ((float) owner.getHeight() * scale), true);
    }

    void paintInto (juce::Image& target, const juce::RectangleList<int>* region)
    {
        const auto s = deviceScale();
        juce::Graphics g (target);
        if (region != nullptr)
        {
            juce::RectangleList<int> device;
            for (const auto& r : *region)
                device.add (r * s);
            g.reduceClipRegion (device);
        }
        g.addTransform (juce::AffineTransform::scale (s.x, s.y));
        g.fillAll (juce::Colour (0xff101418));
        owner.paintEntireComponent (g, true);
    }

    void present()
    {
        if (image.isNull() || image.getBounds() != blank().getBounds())
        {
            image = blank();
            dirty = owner.getLocalBounds();
        }
        if (! dirty.isEmpty())
            paintInto (image, &dirty);
        dirty.clear();
    }

    juce::Image full()
    {
        auto all = blank();
        paintInto (all, nullptr);
        return all;
    }

    juce::Component& owner;
    const float scale;
    juce::Image image;
    juce::RectangleList<int> dirty;
};

/** Device pixels that differ by more than rounding, and the box around them. An image drawn at
    a fractional device offset (a section's cached card, the buffered gain slider) is resampled
    per span of the clip: where a repaint's edge cuts it a pixel may land up to four steps off,
    which no eye sees; a stale bar edge or number is far more. */
struct Differences
{
    int count = 0, largest = 0;
    juce::Rectangle<int> box;
};

Differences differences (const juce::Image& a, const juce::Image& b)
{
    Differences d;
    juce::Rectangle<int> box;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const auto delta = juce::jmax (std::abs ((int) p.getRed() - (int) q.getRed()), std::abs ((int) p.getGreen() - (int) q.getGreen()),
                std::abs ((int) p.getBlue() - (int) q.getBlue()), std::abs ((int) p.getAlpha() - (int) q.getAlpha()));
            if (delta > 4)
            {
                ++d.count;
                d.largest = juce::jmax (d.largest, delta);
                d.box = d.box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : d.box.getUnion ({ x, y, 1, 1 });
            }
        }
    return d;
}

/** The row or the column form of the meters, at a desktop scale. */
class MeterScreen : public MeterFixture,
                    public ::testing::WithParamInterface<std::tuple<bool, float>>
{
protected:
    void SetUp() override
    {
        MeterFixture::SetUp();
        if (column())
            panel = std::make_unique<MeterContainerWithSliders> ("", *processor, parameters(), nullptr, MeterPanelSource::editor);
        else
            panel = std::make_unique<MeterRowWithSliders> ("", *processor, parameters(), nullptr, MeterPanelSource::editor);
        holder.setSize (column() ? 340 : 700, column() ? 360 : 200);
        holder.setVisible (true);
        // On the desktop, as in a window: a component repaints on resizing only while showing.
        holder.addToDesktop (0);
        panel->setBounds (holder.getLocalBounds().reduced (5));
        holder.addAndMakeVisible (*panel);
        screen = new RetainedScreen (holder, std::get<1> (GetParam()));
        holder.setCachedComponentImage (screen);
    }

    void TearDown() override
    {
        holder.setCachedComponentImage (nullptr);
        panel.reset();
        setCurrentLanguageIndex (parameters(), 0);
        MeterFixture::TearDown();
    }

    bool column() const { return std::get<0> (GetParam()); }

    void tick (int section)
    {
        if (auto* c = dynamic_cast<MeterContainerWithSliders*> (panel.get()))
            c->getSection (section).repaintMeter();
        else if (auto* r = dynamic_cast<MeterRowWithSliders*> (panel.get()))
            r->getSection (section).refresh();
    }

    juce::Component& section (int index)
    {
        if (auto* c = dynamic_cast<MeterContainerWithSliders*> (panel.get()))
            return c->getSection (index);
        return dynamic_cast<MeterRowWithSliders&> (*panel).getSection (index);
    }

    void setLevels (float peak, float reduction)
    {
        auto& levels = panel->getLevels();
        for (const auto group : { Levels::input, Levels::output })
        {
            levels.set (group, Levels::leftPeak, peak);
            levels.set (group, Levels::rightPeak, peak - 1.5f);
            levels.set (group, Levels::leftRms, peak - 3.0f);
            levels.set (group, Levels::rightRms, peak - 4.5f);
            levels.set (group, Levels::leftReadout, peak - 0.4f);
            levels.set (group, Levels::rightReadout, peak - 2.6f);
        }
        for (auto e : { Levels::leftPeak, Levels::rightPeak, Levels::leftRms, Levels::rightRms, Levels::leftReadout, Levels::rightReadout })
            levels.set (Levels::drive, e, reduction * (e % 2 == 0 ? 1.0f : 0.8f));
    }

    /** One editor frame, then the screen shows what was marked; it must show what a full
        repaint shows. */
    void frameAndCompare (const std::string& when)
    {
        for (int i = 0; i < 3; ++i)
            tick (i);
        screen->present();
        const auto d = differences (screen->image, screen->full());
        ASSERT_EQ (d.count, 0) << when << ": stale device pixels in " << d.box.toString() << ", up to " << d.largest << " steps off";
    }

    juce::Component holder;
    std::unique_ptr<MeterPanelBase> panel;
    RetainedScreen* screen = nullptr;
};
} // namespace

// Guards against pixels left stale by a partial repaint: through frames of a moving signal and
// the events a user brings mid-animation (theme, language, size, a section hidden and shown, a
// reset), a screen that repaints only the asked-for areas, at the desktop's scale, shows what a
// full repaint shows.
TEST_P (MeterScreen, PartialRepaintsMatchAFullRepaintThroughUserEvents)
{
    screen->present();
    int frame = 0;
    const auto run = [&] (float peak, float reduction, int frames, const std::string& label)
    {
        for (int i = 0; i < frames; ++i, ++frame)
        {
            // A slow drift, so that some frames move a bar by less than a device pixel.
            setLevels (peak + 0.07f * (float) i, reduction + 0.03f * (float) i);
            frameAndCompare (label + " frame " + std::to_string (frame));
            if (::testing::Test::HasFatalFailure())
                return;
        }
    };

    run (-60.0f, 0.0f, 10, "rise");
    run (-3.0f, 9.0f, 12, "loud");

    WidgetTest::useBrightTheme();
    pump (20);
    run (-20.0f, 4.0f, 6, "after a theme change");
    WidgetTest::useDefaultTheme();
    pump (20);
    run (-8.0f, 12.0f, 6, "after the theme back");

    setCurrentLanguageIndex (parameters(), 4);
    panel->localeChanged();
    run (-30.0f, 2.0f, 6, "after a language change");

    panel->setBounds (panel->getBounds().withTrimmedRight (77).withTrimmedBottom (19));
    run (-10.0f, 6.0f, 6, "after a resize");
    holder.setSize (holder.getWidth() - 57, holder.getHeight() - 13);
    panel->setBounds (holder.getLocalBounds().reduced (3, 4));
    run (-1.0f, 15.0f, 6, "after a window resize");

    section (1).setVisible (false);
    run (-40.0f, 1.0f, 6, "with a section hidden");
    section (1).setVisible (true);
    run (-40.0f, 1.0f, 6, "with the section shown again");

    panel->resetMeters();
    frameAndCompare ("after a reset");
    run (-100.0f, 0.0f, 200, "into silence");
}

INSTANTIATE_TEST_SUITE_P (RowAndColumnAtScales, MeterScreen,
    ::testing::Combine (::testing::Bool(), ::testing::Values (1.0f, 1.25f, 1.5f, 1.75f, 2.0f)),
    [] (const auto& info)
    {
        return std::string (std::get<0> (info.param) ? "column" : "row") + "_x"
               + std::to_string (juce::roundToInt (std::get<1> (info.param) * 100.0f));
    });
