#include "WidgetTestSupport.h"

#include "ui/theme/ThemeColours.h"

#include "ui/foundation/widgets/StylizedTableContainer.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace WidgetTest;

namespace
{
class StylizedTableContainerTest : public WidgetFixture
{
};

/** A preset list: names and categories, sortable by either column. */
class PresetModel : public juce::TableListBoxModel
{
public:
    PresetModel()
    {
        for (int i = 0; i < 40; ++i)
            rows.add ({ "Preset " + juce::String (40 - i), i % 2 == 0 ? "Mastering" : "Mixing" });
    }

    int getNumRows() override { return rows.size(); }

    void paintRowBackground (juce::Graphics& g, int row, int, int, bool selected) override
    {
        if (selected || row % 2 == 1)
            g.fillAll (juce::Colours::white.withAlpha (selected ? 0.2f : 0.04f));
    }

    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}

    juce::Component* refreshComponentForCell (int row, int column, bool, juce::Component* existing) override
    {
        auto* label = dynamic_cast<juce::Label*> (existing);
        if (label == nullptr)
        {
            delete existing;
            label = new juce::Label();
            label->setInterceptsMouseClicks (false, false);
        }
        label->setColour (juce::Label::textColourId, juce::Colours::red); // the look draws its own colour
        label->setText (column == 1 ? rows[row].first : rows[row].second, juce::dontSendNotification);
        return label;
    }

    void sortOrderChanged (int column, bool forwards) override
    {
        std::sort (rows.begin(), rows.end(), [column, forwards] (const auto& a, const auto& b)
            {
                const auto& x = column == 1 ? a.first : a.second;
                const auto& y = column == 1 ? b.first : b.second;
                return forwards ? x.compareNatural (y) < 0 : y.compareNatural (x) < 0; });
    }

    juce::Array<std::pair<juce::String, juce::String>> rows;
};

std::unique_ptr<juce::TableListBox> makeTable (PresetModel& model)
{
    auto table = std::make_unique<juce::TableListBox> ("Presets", &model);
    table->getHeader().addColumn ("NAME", 1, 200);
    table->getHeader().addColumn ("CATEGORY", 2, 150);
    table->setRowHeight (24);
    table->setHeaderHeight (26);
    return table;
}
} // namespace

TEST_F (StylizedTableContainerTest, LayoutOwnershipAndTheBorderRectangle)
{
    StylizedTableContainer container;
    EXPECT_EQ (container.getBounds(), juce::Rectangle<int> (0, 0, 400, 300));

    PresetModel model;
    auto first = makeTable (model);
    juce::Component::SafePointer<juce::Component> firstTable (first.get());
    container.setTable (std::move (first));
    EXPECT_EQ (container.getTable()->getBounds(), juce::Rectangle<int> (4, 4, 392, 292)) << "ceil (1.4) + 2 in from each side";
    EXPECT_EQ (&container.getTable()->getLookAndFeel(), &container.getTableLookAndFeel());
    EXPECT_TRUE (container.getTable()->isVisible());

    // A second table deletes the first and leaves exactly one child.
    container.setTable (makeTable (model));
    EXPECT_EQ (firstTable.getComponent(), nullptr);
    EXPECT_EQ (container.getNumChildComponents(), 1);

    // 8 x 8: the table gets no room, the border shrinks to 6.6 x 6.6 at 0.7.
    container.setSize (8, 8);
    EXPECT_TRUE (container.getTable()->getBounds().isEmpty());
    const auto border = container.getBorderRectangle();
    EXPECT_FLOAT_EQ (border.getX(), 0.7f);
    EXPECT_FLOAT_EQ (border.getY(), 0.7f);
    EXPECT_FLOAT_EQ (border.getWidth(), 6.6f);
    EXPECT_FLOAT_EQ (border.getHeight(), 6.6f);
}

TEST_F (StylizedTableContainerTest, TheLooksColourIds)
{
    StylizedTableContainer container;
    auto& look = container.getTableLookAndFeel();
    EXPECT_EQ (look.findColour (juce::ListBox::backgroundColourId).getARGB(), 0x1A0C0213u);
    EXPECT_EQ (look.findColour (juce::ListBox::outlineColourId).getARGB(), 0u);
    EXPECT_EQ (look.findColour (juce::TableHeaderComponent::outlineColourId).getARGB(), 0xB3C315FFu);
    EXPECT_EQ (look.findColour (juce::TableHeaderComponent::highlightColourId), juce::Colour (0xB3C315FF).brighter (0.2f));
    EXPECT_EQ (look.findColour (juce::TableHeaderComponent::backgroundColourId).getARGB(), 0u);
    EXPECT_EQ (look.findColour (juce::TextEditor::backgroundColourId).getARGB(), 0x1A0C0213u);
    EXPECT_EQ (look.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xB3C315FF).brighter (0.2f));
    EXPECT_EQ (look.getMinimumScrollbarThumbSize (*std::make_unique<juce::ScrollBar> (true)), 32);

    useBrightTheme();
    container.refreshTheme();
    EXPECT_EQ (look.findColour (juce::ListBox::backgroundColourId), Theme::Colours::backgroundDeep.withAlpha ((juce::uint8) 0x1A));
    EXPECT_EQ (look.findColour (juce::ListBox::textColourId), Theme::Colours::textPrimary.get());
    EXPECT_EQ (look.getBorderEnd(), Theme::Colours::accentPrimary.get());
}

TEST_F (StylizedTableContainerTest, HeaderCornersAndColumnNames)
{
    StylizedTableContainer container;
    auto& look = container.getTableLookAndFeel();
    juce::TableHeaderComponent header;
    header.setSize (200, 20);

    juce::Image image (juce::Image::ARGB, 200, 20, true);
    {
        juce::Graphics g (image);
        look.drawTableHeaderBackground (g, header);
    }
    // Corners of radius 14 across and 10 down: the corner pixel is empty, the fill starts below.
    EXPECT_EQ (pixel (image, 0, 0).getAlpha(), 0);
    EXPECT_EQ (pixel (image, 199, 0).getAlpha(), 0);
    EXPECT_TRUE (colourNear (pixel (image, 100, 8), juce::Colour (0x0AFFFFFF), 1));
    EXPECT_TRUE (colourNear (pixel (image, 0, 14), juce::Colour (0x0AFFFFFF), 1)) << "below the corner the left edge is filled";
    EXPECT_LT (pixel (image, 1, 3).getAlpha(), pixel (image, 100, 3).getAlpha()) << "inside the corner's curve";
    EXPECT_TRUE (colourNear (pixel (image, 100, 19), paintedOver (juce::Colour (0x0AFFFFFF), juce::Colour (0x1AFFFFFF)), 1))
        << "the bottom line over the fill";

    auto drawColumn = [&] (int flags)
    {
        juce::Image column (juce::Image::ARGB, 150, 26, true);
        juce::Graphics g (column);
        look.drawTableHeaderColumn (g, header, "NAME", 1, 150, 26, false, false, flags);
        return boundsOf (column, [] (juce::Colour c)
            { return c.getAlpha() > 60; });
    };
    const auto unsorted = drawColumn (juce::TableHeaderComponent::visible);
    const auto sorted = drawColumn (juce::TableHeaderComponent::visible | juce::TableHeaderComponent::sortedForwards);
    EXPECT_NEAR (unsorted.getX(), 9, 1) << "9 px from the column's left";
    EXPECT_NEAR (sorted.getCentreX(), 75, 2) << "the sort column's name is centred";
    EXPECT_EQ (drawColumn (juce::TableHeaderComponent::sortedBackwards), sorted);
}

TEST_F (StylizedTableContainerTest, ARealTableWithASortedColumn)
{
    PresetModel model;
    StylizedTableContainer container;
    container.setTable (makeTable (model));
    container.setSize (380, 260);
    auto& table = *container.getTable();
    table.getHeader().setSortColumnId (1, true);
    pump (20); // the header sorts on its next message
    table.updateContent();
    EXPECT_EQ (model.rows.getFirst().first, "Preset 1");

    Window window (container);
    pump (30);
    const auto image = snapshot (container);
    savePng (image, "stylized-table");

    // Card fill under the border, the border gradient's start at the top-left.
    // At alpha 0x1A the stored channels are coarse: the alpha exactly, the colour roughly.
    const auto fill = pixel (image, 2, 150);
    EXPECT_EQ (fill.getAlpha(), 0x1A) << "card fill between border and table";
    EXPECT_TRUE (colourNear (fill.withAlpha ((juce::uint8) 0x1A), juce::Colour (0x1A0C0213), 10)) << fill.toDisplayString (true);
    const auto edge = pixel (image, 0, 150);
    EXPECT_GT (edge.getAlpha(), 200) << "the border";
    const auto topLeftEdge = topPixel (image, opacity, { 0, 40, 2, 10 });
    EXPECT_GT (topLeftEdge.getBlue(), topLeftEdge.getRed()) << "secondary accent near the top-left";
    EXPECT_EQ (pixel (image, 0, 0).getAlpha(), 0) << "rounded corner";

    // Cell labels are drawn in the look's text colour, not their own red.
    EXPECT_EQ (countPixels (image, [] (juce::Colour c)
                   { return c.getRed() > 200 && c.getGreen() < 80 && c.getBlue() < 80; }),
        0);
    EXPECT_GT (countPixels (image, [] (juce::Colour c)
                   { return c.getBrightness() > 0.85f && c.getSaturation() < 0.1f; },
                   { 4, 30, 200, 60 }),
        30);

    // 40 rows do not fit: a vertical scroll bar with an opaque accent thumb.
    auto* bar = table.getVerticalScrollBar().isVisible() ? &table.getVerticalScrollBar() : nullptr;
    ASSERT_NE (bar, nullptr);
    const auto barArea = bar->getBounds().translated (4 + table.getViewport()->getX(), 4 + table.getViewport()->getY());
    const auto thumb = topPixel (image, opacity, barArea);
    EXPECT_TRUE (colourNear (thumb, juce::Colour (0xFFC315FF), 2)) << thumb.toDisplayString (true);

    // The header keeps the sort on the first column; sorting the other way reverses the rows.
    table.getHeader().setSortColumnId (1, false);
    pump (20);
    EXPECT_EQ (model.rows.getFirst().first, "Preset 40");
}

// Guards against faint header names: in the bright theme the header is an opaque light grey and
// its names were light text on it. In every factory theme the names keep 4.5:1 against the
// header as rendered, over the theme's own background.
TEST_F (StylizedTableContainerTest, HeaderNamesAreReadableInEveryFactoryTheme)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto linear = [] (float v)
        { return v <= 0.03928f ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear (c.getFloatRed()) + 0.7152 * linear (c.getFloatGreen()) + 0.0722 * linear (c.getFloatBlue());
    };
    const auto contrast = [] (double a, double b)
    { return (std::max (a, b) + 0.05) / (std::min (a, b) + 0.05); };

    /** The panel the table stands on, in the theme's background. */
    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (Theme::Colours::background.get().withAlpha ((juce::uint8) 0xFF)); }
    };

    PresetModel model;
    Backdrop backdrop;
    StylizedTableContainer container; // built under the default theme, as the browser is
    container.setTable (makeTable (model));
    backdrop.addAndMakeVisible (container);
    backdrop.setSize (400, 200);
    container.setBounds (10, 10, 380, 180);
    auto& table = *container.getTable();

    for (int theme = 0; theme < 10; ++theme)
    {
        SCOPED_TRACE ("factory theme " + std::to_string (theme + 1));
        // No refreshTheme: the header must read right whether or not a theme walk reached it.
        Theme::ThemeManager::getInstance().setSeeds (Theme::makeFactoryThemeSeeds (theme));
        const auto image = snapshot (backdrop);
        if (theme == WidgetTest::brightFactoryTheme)
            savePng (image, "stylized-table-header-bright");

        // The name column's header, between its side padding, above the bottom line.
        const auto header = backdrop.getLocalArea (&table.getHeader(), table.getHeader().getLocalBounds());
        const auto names = header.withWidth (200).reduced (9, 3);
        std::vector<double> around;
        for (int y = names.getY(); y < names.getBottom(); ++y)
            for (int x = names.getX(); x < names.getRight(); ++x)
                around.push_back (luminance (image.getPixelAt (x, y)));
        ASSERT_FALSE (around.empty());
        std::nth_element (around.begin(), around.begin() + (long) around.size() / 2, around.end());
        const auto fill = around[around.size() / 2];
        auto best = 1.0;
        for (const auto l : around)
            best = std::max (best, contrast (l, fill));
        EXPECT_GE (best, 4.5) << "header names against the header fill";
    }
}
