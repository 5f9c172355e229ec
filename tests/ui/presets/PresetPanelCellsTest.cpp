#include "ui/presets/PresetPanelTestSupport.h"

#include "ui/theme/ThemeColours.h"

using namespace PresetPanelTest;

namespace
{
using PresetPanelCells = PanelFixture;
using Row = PresetPanel::TableRow;

/** Paints one row background of a table into an image of its own. */
juce::Image paintRow (PresetPanel& p, StylizedTableContainer& table, int row, bool selected, int width = 60, int height = 20)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    table.getTable()->getModel()->paintRowBackground (g, row, width, height, selected);
    juce::ignoreUnused (p);
    return image;
}

} // namespace

TEST_F (PresetPanelCells, RowColoursComeFromTheThemeTable)
{
    writeGroup ("A", "SIMPLE_L1");
    writeGroup ("B", "SIMPLE_L1");
    auto& p = make();
    chooseSubcategory ("SIMPLE_L1");
    ASSERT_EQ (p.getPresetRows().size(), 3u);

    const juce::Colour even (0xff1a0a2a), odd (0xff2a1a3a), chosen (0xff6a4a8a), group (0xff2a1a3a), line (0xff4a3a6a);
    EXPECT_TRUE (WidgetTest::colourNear (paintRow (p, p.getPresetTable(), 0, false).getPixelAt (5, 5), even));
    EXPECT_TRUE (WidgetTest::colourNear (paintRow (p, p.getPresetTable(), 1, false).getPixelAt (5, 5), odd));
    EXPECT_TRUE (WidgetTest::colourNear (paintRow (p, p.getPresetTable(), 2, true).getPixelAt (5, 5), chosen));

    // The category table shows the browser's choice, not the list box's.
    const auto& categories = p.getCategoryRows();
    EXPECT_TRUE (WidgetTest::colourNear (paintRow (p, p.getCategoryTable(), 0, false).getPixelAt (5, 5), chosen)) << categories[0].name;
    EXPECT_TRUE (WidgetTest::colourNear (paintRow (p, p.getCategoryTable(), 1, true).getPixelAt (5, 5), odd)) << categories[1].name;

    // A pass table's group row: its own fill and a one-pixel line along its bottom, selected or not.
    const auto groupRow = paintRow (p, p.getPass1Table(), 1, true);
    EXPECT_TRUE (WidgetTest::colourNear (groupRow.getPixelAt (5, 5), group));
    EXPECT_TRUE (WidgetTest::colourNear (groupRow.getPixelAt (5, 19), line));

    // Table colours are fixed: a theme change leaves them as they are.
    WidgetTest::useBrightTheme();
    EXPECT_TRUE (WidgetTest::colourNear (paintRow (p, p.getPresetTable(), 0, false).getPixelAt (5, 5), even));
}

TEST_F (PresetPanelCells, NameLabelsTellSameNamedUserPresetsApart)
{
    // Two user presets called Warm (separate files), each naming the Studio profile; a third
    // without a profile; two factory copies of one name.
    auto folder = limiterRoot().getChildFile ("USER/SIMPLE_L1");
    auto makeTwin = [&] (const juce::String& fileName, const juce::String& name, const juce::String& profile, const juce::String& updatedAt)
    {
        auto xml = juce::parseXML (writeGroup ("Seed", "SIMPLE_L1"));
        EXPECT_NE (xml, nullptr);
        xml->setAttribute ("name", name);
        xml->setAttribute ("preset_uuid", juce::Uuid().toDashedString());
        xml->setAttribute ("client_updated_at", updatedAt);
        if (profile.isNotEmpty())
            xml->createNewChildElement ("EQ_PARAMS")->setAttribute ("htProfile0Name", profile);
        EXPECT_TRUE (xml->writeTo (folder.getChildFile (fileName)));
    };
    makeTwin ("Warm one.xml", "Warm", "Studio", "2026-03-09T10:00:00.000Z");
    makeTwin ("Warm two.xml", "Warm", "Studio", "2026-04-12T10:00:00.000Z");
    makeTwin ("Plain one.xml", "Plain", {}, "2026-04-12T10:00:00.000Z");
    makeTwin ("Plain two.xml", "Plain", {}, "2026-04-13T10:00:00.000Z");
    makeTwin ("Solo.xml", "Solo", "Studio", "2026-04-12T10:00:00.000Z");
    folder.getChildFile ("Seed.xml").deleteFile();
    for (auto& f : folder.findChildFiles (juce::File::findFiles, false, "Seed*"))
        f.deleteFile();

    auto& p = make();
    chooseSubcategory ("SIMPLE_L1");
    const auto& rows = p.getPresetRows();
    juce::StringArray labels;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (rows[i].kind != PresetPanel::TableRow::preset)
        {
            EXPECT_EQ (p.refreshNameCellForTable ((int) i, 1, false, nullptr, rows), nullptr) << "only preset rows get a label";
            continue;
        }
        std::unique_ptr<ScrollingNameLabel> label (p.refreshNameCellForTable ((int) i, 1, false, nullptr, rows));
        ASSERT_NE (label, nullptr);
        labels.add (label->getText());
        EXPECT_EQ (p.refreshNameCellForTable ((int) i, 2, false, nullptr, rows), nullptr) << "the Source column is painted";
    }
    const auto dot = juce::String::fromUTF8 ("\xc2\xb7");
    labels.sort (false);
    juce::StringArray expected { "Plain", "Plain", "Solo" };
    expected.add ("Warm  " + dot + "  Studio " + dot + " 09 Mar");
    expected.add ("Warm  " + dot + "  Studio " + dot + " 12 Apr");
    EXPECT_EQ (labels, expected);

    // A label is reused for its cell, and a cell that needs none loses the old one.
    auto* model = p.getPresetTable().getTable()->getModel();
    auto* label = model->refreshComponentForCell (1, 1, false, nullptr);
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (model->refreshComponentForCell (2, 1, false, label), label);
    juce::Component::SafePointer<juce::Component> old (label);
    EXPECT_EQ (model->refreshComponentForCell (0, 1, false, label), nullptr);
    EXPECT_EQ (old.getComponent(), nullptr) << "deleted by the model";
    EXPECT_EQ (model->refreshComponentForCell (99, 1, false, nullptr), nullptr);
}

TEST_F (PresetPanelCells, PaintedTablesShowNamesTagsAndTheDefaultsRow)
{
    writeGroup ("Warm", "SIMPLE_L1");
    auto& p = make();
    chooseSubcategory ("SIMPLE_L1");
    WidgetTest::Window window (parent);
    settle();
    const auto image = WidgetTest::snapshot (p);
    savePng (image, "browser-default");

    // The orange of the defaults title and the mint of the User tag both appear in the preset table.
    const auto table = p.getPresetTable().getBounds();
    auto nearColour = [] (juce::Colour target)
    { return [target] (juce::Colour c)
      { return WidgetTest::near (c, target, 40); }; };
    EXPECT_GT (WidgetTest::countPixels (image, nearColour (juce::Colour (0xffffa500)), table), 10);
    EXPECT_GT (WidgetTest::countPixels (image, nearColour (juce::Colour (0xff88ddaa)), table), 10);

    WidgetTest::useBrightTheme();
    settle();
    savePng (WidgetTest::snapshot (p), "browser-bright");
}
