/*
 * Drives a drop-down widget through item lists, selection, listeners, parameter binding, theme
 * colours, its popup menu and its painted faces. A change made on the inner combo box with a
 * synchronous notification plays the user's part and travels out to listeners and the bound
 * parameter, while setSelectedIndex on the container stays quiet. Painting is checked by rendering
 * into an image and reading pixels, so the expected positions depend on the size given just
 * before. The popup cases need a window with keyboard focus and let messages run before they look
 * for the menu.
 */
#include "ParameterHost.h"
#include "WidgetTestSupport.h"

#include "ui/foundation/widgets/RoundedDropDownContainer.h"
#include "ui/theme/ThemeApplication.h"
#include "ui/theme/ThemeColours.h"

#include <vector>

using namespace WidgetTest;

namespace
{
// Keeps the reported indexes in order of arrival, so a case can tell one call from two as well as
// which item was reported. The sender is ignored because each case uses a single drop-down.
struct Recorder : RoundedDropDownContainer::Listener
{
    std::vector<int> indexes;
    void dropDownSelectionChanged (RoundedDropDownContainer*, int index) override { indexes.push_back (index); }
};

// The combo box keeps its text label as a private child, so it is found by type; the first match
// wins and null means there is none. The box owns the result. Look it up again after a
// look-and-feel change, because JUCE's combo box then builds a new label and deletes the old one.
juce::Label* comboLabel (juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}
} // namespace

// Adds nothing to the fixture: a type of its own gives the suite its name, and the alias below
// gives a second suite name with the same setup.
class RoundedDropDownContainerTest : public WidgetFixture
{
};

// An open menu closes when the program loses the display's keyboard focus, so menu tests run on
// a display of their own (suites ending in "Focus").
using RoundedDropDownFocus = RoundedDropDownContainerTest;

TEST_F (RoundedDropDownContainerTest, ItemsAndSelection)
{
    RoundedDropDownContainer dropDown;
    EXPECT_EQ (dropDown.getWidth(), 200);
    EXPECT_EQ (dropDown.getHeight(), 30);
    // The combo box covers the whole container, so the painted face and the clickable area
    // coincide.
    EXPECT_EQ (dropDown.getComboBox().getBounds(), dropDown.getLocalBounds());
    EXPECT_FLOAT_EQ (dropDown.getTextHeight(), 16.0f);
    EXPECT_EQ (dropDown.getStyle(), RoundedDropDownContainer::Style::Card);

    // An empty list leaves no item to select, hence -1 and not 0.
    dropDown.setItems ({});
    EXPECT_EQ (dropDown.getSelectedIndex(), -1);
    EXPECT_EQ (dropDown.getComboBox().getNumItems(), 0);

    // The combo id is the index plus one, as JUCE reserves id 0 for "nothing selected". The empty
    // text gets no entry in the combo box but still uses up its number, so "C" at index 2 has id 3
    // although it is the second entry.
    dropDown.setItems ({ "A", "", "C" });
    EXPECT_EQ (dropDown.getComboBox().getNumItems(), 2);
    EXPECT_EQ (dropDown.getComboBox().getItemId (0), 1);
    EXPECT_EQ (dropDown.getComboBox().getItemId (1), 3) << "the empty text keeps its index";
    EXPECT_EQ (dropDown.getItemText (1), "");
    // Setting items on a drop-down without a parameter selects the first one.
    EXPECT_EQ (dropDown.getSelectedIndex(), 0);
    EXPECT_EQ (dropDown.getSelectedText(), "A");
    // Lookups just below and just past the list, -1 and 3 for three items, give an empty text.
    EXPECT_EQ (dropDown.getItemText (-1), "");
    EXPECT_EQ (dropDown.getItemText (3), "");

    // An index out of range clears the selection; it is not clamped to the last item.
    dropDown.setSelectedIndex (5);
    EXPECT_EQ (dropDown.getSelectedIndex(), -1);
    EXPECT_EQ (dropDown.getSelectedText(), "");
}

// Guards against the upper-cased display text breaking the framework's idea of the selection
// (it compares the shown text with the item text) once the combo box is laid out again.
TEST_F (RoundedDropDownContainerTest, SelectionSurvivesLayoutWithMixedCaseItems)
{
    RoundedDropDownContainer dropDown;
    dropDown.setItems ({ "Mastering", "Mixing", "Broadcast" });
    dropDown.setSelectedIndex (1);
    dropDown.setSize (180, 30);
    // Calling resized() directly forces one more layout of the label, the moment at which shown
    // text and item text are compared.
    dropDown.getComboBox().resized();

    EXPECT_EQ (dropDown.getSelectedIndex(), 1);
    EXPECT_EQ (dropDown.getComboBox().getSelectedId(), 2);

    auto* label = comboLabel (dropDown.getComboBox());
    ASSERT_NE (label, nullptr);
    // At 180 x 30 the label starts 8 px in and leaves 20 px free at the right, so it is 180 - 28 =
    // 152 wide. One pixel above and below makes it 28 high.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (8, 1, 180 - 28, 28));
    EXPECT_TRUE (label->getFont().isBold());
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 16.0f);

    // Shown in upper case: the text is drawn in capitals though it is stored as written.
    const auto image = snapshot (dropDown);
    savePng (image, "dropdown-card");
    // The expected capitals are drawn with the label's own font onto a transparent image, so alpha
    // alone tells where ink belongs.
    juce::Image reference (juce::Image::ARGB, 180, 30, true);
    {
        juce::Graphics g (reference);
        g.setColour (juce::Colours::white);
        g.setFont (label->getFont());
        // The reduction by 5 and 1 repeats the default border of a JUCE label, so the text starts
        // at x 13 in both images.
        g.drawText ("MIXING", juce::Rectangle<int> (8, 1, 152, 28).reduced (5, 1), juce::Justification::centredLeft, false);
    }
    int matches = 0, inked = 0;
    // The scan starts at x 14, one pixel into the text, and stays clear of the top and bottom
    // edges of the face.
    for (int y = 5; y < 25; ++y)
        for (int x = 14; x < 100; ++x)
            if (reference.getPixelAt (x, y).getAlpha() > 0xC0)
            {
                ++inked;
                if (image.getPixelAt (x, y).getBrightness() > 0.8f)
                    ++matches;
            }
    // Without a minimum of ink, a reference that came out blank would satisfy the ratio check too
    // easily. With 100 inked pixels, more than 80 must be bright in the widget; mixed-case letters
    // would miss many of them.
    EXPECT_GT (inked, 30);
    EXPECT_GT (matches, inked * 8 / 10);
}

TEST_F (RoundedDropDownContainerTest, ListenersHearUserSelectionsOnlyWithAParent)
{
    RoundedDropDownContainer dropDown;
    dropDown.setItems ({ "One", "Two", "Three" });
    Recorder recorder;
    dropDown.addListener (&recorder);
    // Adding the same listener again must have no effect; the single entry expected further down
    // depends on it.
    dropDown.addListener (&recorder);

    // A synchronous notification reaches the listeners before the call returns, so the result can
    // be checked without running the message loop.
    dropDown.getComboBox().setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_TRUE (recorder.indexes.empty()) << "no parent: the combo changes, nobody is told";
    EXPECT_EQ (dropDown.getSelectedIndex(), 2);

    // Only the parent differs from the step before, so the report that follows is due to it alone.
    juce::Component parent;
    parent.addAndMakeVisible (dropDown);
    dropDown.getComboBox().setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (recorder.indexes, std::vector<int> { 1 }) << "once, though added twice";

    dropDown.setSelectedIndex (0);
    EXPECT_EQ (recorder.indexes.size(), 1u) << "the owner's own selection is quiet";

    dropDown.removeListener (&recorder);
    dropDown.getComboBox().setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (recorder.indexes.size(), 1u);
}

TEST_F (RoundedDropDownContainerTest, AttachmentKeepsSelectionAndParameterInStep)
{
    ParameterHost host;
    RoundedDropDownContainer dropDown;
    dropDown.setItems ({ "Plain", "Waves", "Grid", "Hero" });
    dropDown.attachToParameter (dynamic_cast<juce::RangedAudioParameter*> (host.state.getParameter ("backgroundStyle")));
    ASSERT_TRUE (dropDown.isAttached());

    // Automation works on the normalised range 0 to 1, so the plain value 2 is converted first.
    // The plain value is the item index, which is why item 2 must be selected.
    host.automate ("backgroundStyle", host.state.getParameter ("backgroundStyle")->convertTo0to1 (2.0f));
    EXPECT_EQ (dropDown.getSelectedIndex(), 2);

    // The drop-down has no parent here, so the parameter is written even in the state where
    // listeners hear nothing.
    dropDown.getComboBox().setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_NEAR (host.state.getParameter ("backgroundStyle")->convertFrom0to1 (host.value ("backgroundStyle")), 3.0f, 1.0e-4f);

    // A null parameter binds nothing, and the earlier binding is gone.
    dropDown.attachToParameter (nullptr);
    EXPECT_FALSE (dropDown.isAttached());
    // Normalised 0 is the start of the range; with the binding gone the selection stays at 3.
    host.automate ("backgroundStyle", 0.0f);
    EXPECT_EQ (dropDown.getSelectedIndex(), 3);
}

TEST_F (RoundedDropDownContainerTest, NewItemsOfAnAttachedDropDownShowTheParameter)
{
    // Guards against new item texts (a language change re-reads them) selecting the first item
    // of an attached drop-down: it then showed "Plain" while the parameter stayed at "Grid".
    ParameterHost host;
    RoundedDropDownContainer dropDown;
    // Listeners are told only while the drop-down has a parent. Without this panel the recorder
    // would stay empty for the wrong reason.
    juce::Component panel;
    panel.addAndMakeVisible (dropDown);
    Recorder recorder;
    dropDown.addListener (&recorder);

    dropDown.setItems ({ "Plain", "Waves", "Grid", "Hero" });
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (host.state.getParameter ("backgroundStyle"));
    dropDown.attachToParameter (parameter);
    host.automate ("backgroundStyle", parameter->convertTo0to1 (2.0f));
    ASSERT_EQ (dropDown.getSelectedIndex(), 2);
    // Drops whatever the automation above recorded, so that only calls caused by the new items can
    // show up.
    recorder.indexes.clear();

    // The same number of items in the same order: index 2 still means the same choice, and only
    // its text changes from "Grid" to "Grille".
    dropDown.setItems ({ "Uni", "Vagues", "Grille", "Image" });
    EXPECT_EQ (dropDown.getSelectedIndex(), 2);
    EXPECT_EQ (dropDown.getSelectedText(), "Grille");
    EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), 2.0f, 1.0e-4f) << "the parameter is left alone";
    EXPECT_TRUE (recorder.indexes.empty()) << "new texts are not a selection";

    // The recorder is declared after the drop-down and so is destroyed first; it is taken out
    // while both still exist.
    dropDown.removeListener (&recorder);
}

TEST_F (RoundedDropDownContainerTest, ColourIdsAreReappliedAfterAThemeChange)
{
    RoundedDropDownContainer dropDown;
    dropDown.setItems ({ "One" });
    auto& box = dropDown.getComboBox();
    auto& look = dropDown.getDropDownLookAndFeel();

    // The default theme is checked against fixed numbers, so a changed token is noticed here too.
    // The combo box background is fully transparent because the container paints the face.
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId).getARGB(), 0u);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xFFC315FFu);
    EXPECT_EQ (dropDown.getCaptionLabel().findColour (juce::Label::textColourId).getARGB(), 0xFFE0E0E0u);

    useBrightTheme();
    // The refresh has to reach three separate places: the box, the look that draws its menu, and
    // the caption label. The expected colours are now read from the live tokens.
    Theme::refreshComponentTree (&dropDown, {});
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), Theme::Colours::textPrimary.get());
    EXPECT_EQ (look.findColour (juce::PopupMenu::textColourId), Theme::Colours::textPrimary.get());
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), Theme::Colours::accentPrimary.get());
    EXPECT_EQ (dropDown.getCaptionLabel().findColour (juce::Label::textColourId), Theme::Colours::textSoft.get());

    // A colour the framework resets on the label comes back after the posted sync.
    auto* label = comboLabel (box);
    ASSERT_NE (label, nullptr);
    // Red plays the part of a colour set behind the widget's back. The sync is only posted, so the
    // label keeps it until messages have run.
    label->setColour (juce::Label::textColourId, juce::Colours::red);
    dropDown.scheduleAsyncComboThemeSync();
    pump (20);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), Theme::Colours::textPrimary.get());
}

TEST_F (RoundedDropDownFocus, PopupOpensInsideTheWindow)
{
    RoundedDropDownContainer dropDown;
    dropDown.setItems ({ "Mastering", "Mixing", "Broadcast" });
    dropDown.setSize (200, 30);

    juce::Component editor;
    editor.setSize (400, 300);
    editor.addAndMakeVisible (dropDown);
    dropDown.setTopLeftPosition (20, 20);

    // The window's own component is the top level, as a plug-in window's content is.
    Window window (editor);
    auto& topLevel = window.getHost();
    ASSERT_EQ (dropDown.getTopLevelComponent(), &topLevel);
    // Counted before the menu opens, so that one more child can only be the menu.
    const auto before = topLevel.getNumChildComponents();

    // A menu closes itself while no window of the program has the focus, as a user expects.
    ASSERT_TRUE (window.giveFocusTo (dropDown.getComboBox()));
    dropDown.getComboBox().showPopup();
    pump (50);
    ASSERT_TRUE (dropDown.getComboBox().isPopupActive());
    EXPECT_EQ (topLevel.getNumChildComponents(), before + 1) << "the menu is a child of the top-level component";

    // A newly added child goes to the end of the list, which is also the front of the drawing
    // order. The last child is therefore the menu.
    auto* menu = topLevel.getChildComponent (topLevel.getNumChildComponents() - 1);
    ASSERT_NE (menu, nullptr);
    EXPECT_FALSE (menu->isOnDesktop());
    // Child bounds are relative to the parent, so they compare directly with the parent's local
    // bounds.
    EXPECT_TRUE (topLevel.getLocalBounds().contains (menu->getBounds()));
    savePng (topLevel.createComponentSnapshot (topLevel.getLocalBounds()), "dropdown-popup");

    // The menu is closed, and messages run, while the window and the drop-down still exist.
    juce::PopupMenu::dismissAllActiveMenus();
    pump (50);
}

TEST_F (RoundedDropDownFocus, PopupCornersShowTheEditorBehindThem)
{
    // Guards against two framework defaults around a menu shown inside the editor: a menu made
    // opaque where windows cannot be translucent (X11 without a compositor) left stale pixels
    // outside its rounded corners, and a square dark frame was drawn over them.
    struct Editor : juce::Component
    {
        // One flat, opaque colour makes anything else drawn in a corner easy to detect.
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF2060A0)); }
    } editor;
    editor.setSize (400, 300);
    RoundedDropDownContainer dropDown;
    dropDown.setItems ({ "Mastering", "Mixing", "Broadcast" });
    editor.addAndMakeVisible (dropDown);
    dropDown.setBounds (20, 20, 200, 30);

    Window window (editor);
    auto& topLevel = window.getHost();
    ASSERT_TRUE (window.giveFocusTo (dropDown.getComboBox()));
    dropDown.getComboBox().showPopup();
    pump (50);
    ASSERT_TRUE (dropDown.getComboBox().isPopupActive());

    auto* menu = topLevel.getChildComponent (topLevel.getNumChildComponents() - 1);
    ASSERT_NE (menu, nullptr);
    EXPECT_FALSE (menu->isOpaque());

    const auto image = topLevel.createComponentSnapshot (topLevel.getLocalBounds());
    const auto box = menu->getBounds();
    // Right and bottom edges are exclusive, so these corners move in by one pixel. A box from x 20
    // with width 200 has its right edge at 220, but its last column is 219.
    for (auto corner : { box.getTopLeft(), box.getTopRight().translated (-1, 0), box.getBottomLeft().translated (0, -1),
             box.getBottomRight().translated (-1, -1) })
        EXPECT_TRUE (colourNear (pixel (image, corner.x, corner.y), juce::Colour (0xFF2060A0), 2)) << corner.toString();

    juce::PopupMenu::dismissAllActiveMenus();
    pump (50);
}

TEST_F (RoundedDropDownContainerTest, PopupItemsDrawnByTheLook)
{
    RoundedDropDownContainer dropDown;
    auto& look = dropDown.getDropDownLookAndFeel();
    // Draws one item into a transparent 200 x 24 image, so the alpha values read back are those of
    // the item alone. The separator flag comes last here to allow a default, but first in the call
    // to the look.
    auto draw = [&] (bool active, bool highlighted, bool ticked, bool subMenu, bool separator = false)
    {
        juce::Image image (juce::Image::ARGB, 200, 24, true);
        juce::Graphics g (image);
        look.drawPopupMenuItem (g, { 0, 0, 200, 24 }, separator, active, highlighted, ticked, subMenu, "Item", "Ctrl+K", nullptr, nullptr);
        return image;
    };

    // The samples at x 150 lie to the right of the item text, so they show the background or the
    // highlight.
    EXPECT_TRUE (colourNear (pixel (draw (true, false, false, false), 150, 2), juce::Colour (0x8C060010), 2)) << "item background";
    EXPECT_TRUE (colourNear (pixel (draw (true, true, false, false), 150, 5), juce::Colour (0xFFC315FF), 2)) << "highlight";
    EXPECT_TRUE (colourNear (pixel (draw (false, true, false, false), 150, 5), juce::Colour (0x8C060010), 2))
        << "an inactive item never gets the highlight";

    // Exact glyph positions vary with the font, so the brightest pixel in an area is taken as the
    // core of the text or symbol.
    auto brightest = [] (const juce::Image& image, juce::Rectangle<int> area)
    { return topPixel (image, brightness, area); };

    // Text from x 10; inactive text at half alpha (about half as bright over the dark item).
    const auto activeText = brightest (draw (true, false, false, false), { 10, 4, 40, 16 });
    // Pixels are read back unpremultiplied: white at half alpha over 0x8C060010 comes out at a
    // brightness of about 0.67, between the two limits below.
    const auto inactiveText = brightest (draw (false, false, false, false), { 10, 4, 40, 16 });
    EXPECT_GT (activeText.getBrightness(), 0.9f);
    EXPECT_LT (inactiveText.getBrightness(), 0.75f);
    EXPECT_GT (inactiveText.getBrightness(), 0.4f);

    // A tick moves the text right by the item height plus 5.
    const auto ticked = draw (true, false, true, false);
    // The area lies at the left end of the item, where the tick is drawn.
    EXPECT_GT (brightest (ticked, { 6, 6, 12, 12 }).getBrightness(), 0.8f) << "the tick";

    // A sub-menu arrow at the right end of the text area.
    EXPECT_GT (brightest (draw (true, false, false, true), { 180, 8, 8, 8 }).getBrightness(), 0.8f);

    // Separator: a dark line and a light one below it.
    const auto separator = draw (true, false, false, false, true);
    EXPECT_TRUE (colourNear (pixel (separator, 100, 11), juce::Colour (0x33000000), 1));
    EXPECT_TRUE (colourNear (pixel (separator, 100, 12), juce::Colour (0x66FFFFFF), 1));
    // The lines do not run to the ends of the item, and a separator gets no item background, so x
    // 2 stays fully transparent.
    EXPECT_EQ (pixel (separator, 2, 11).getAlpha(), 0);
}

TEST_F (RoundedDropDownContainerTest, CardAndPillFaces)
{
    RoundedDropDownContainer dropDown;
    dropDown.setSize (200, 30);
    const auto card = snapshot (dropDown);
    // The sample at (100, 15) is the centre of a 200 x 30 face, half way through the gradient. The
    // card style lays a translucent face colour over that gradient, so the expected value combines
    // both.
    const auto cardMid = paintedOver (gradientMix (juce::Colour (0x574E198E), juce::Colour (0x7A3F1E4F), 0.5f), juce::Colour (0x66241031));
    EXPECT_TRUE (colourNear (pixel (card, 100, 15), cardMid, 3));

    dropDown.setPillStyle();
    const auto pill = snapshot (dropDown);
    // The pill has no card gradient underneath, so the same face colour appears alone.
    EXPECT_TRUE (colourNear (pixel (pill, 100, 15), juce::Colour (0x66241031), 2));
    savePng (pill, "dropdown-pill");

    // The chevron at x = width - 18 + 3 .. + 13.
    dropDown.setItems ({ "One" });
    // With a width of 200 the chevron spans x 185 to 195, so x 189 falls inside it.
    EXPECT_GT (pixel (snapshot (dropDown), 189, 17).getBrightness(), 0.5f);
}
