/*
 * Lays out a fixed-size page of widgets at hard-coded positions, one helper per group, all called
 * from the constructor. The helpers also store pointers to the widgets that tests inspect later.
 * Some objects are only borrowed by the widgets that show them: two kinds of column rows and the
 * table's model are kept alive by the page itself. The destructor therefore has to take things
 * down in a set order.
 */
#include "SecondWidgetGallery.h"

#include "ui/foundation/widgets/DialogPillButtonLookAndFeel.h"
#include "ui/foundation/widgets/YsraPopupMenuLookAndFeel.h"

namespace
{
// Leaves a margin around the outermost widgets: the second label column ends at x = 820 + 180 +
// 170 = 1170, the dialogs and table at y = 630 + 250 = 880.
constexpr int galleryWidth = 1180;
constexpr int galleryHeight = 900;

/** The popup menu's look drawn without a menu: its background and items in every state. */
class PopupItemStrip : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        auto& look = YsraPopupMenuLookAndFeel::getInstance();
        look.drawPopupMenuBackground (g, getWidth(), getHeight());

        struct Item
        {
            const char* text;
            bool separator, active, highlighted, ticked, subMenu;
            const char* shortcut;
        };
        const Item items[] = {
            { "Spectrum", false, true, false, false, false, "" },
            { "Spectrogram", false, true, true, false, false, "" },
            { "Vectorscope", false, true, false, true, false, "" },
            { "Polar view", false, false, false, false, false, "" },
            { "", true, true, false, false, false, "" },
            { "Layout", false, true, false, false, true, "" },
            { "Copy", false, true, false, false, false, "ctrl+c" },
        };

        // Items stack from a 4 px top margin, 24 px each and 8 px for the separator, so "Layout"
        // starts at 4 + 4 * 24 + 8 = 108. The height given to the strip in addPopupItemsAndPills
        // has to follow this sum.
        int y = 4;
        for (const auto& item : items)
        {
            const auto h = item.separator ? 8 : 24;
            look.drawPopupMenuItem (g, { 4, y, getWidth() - 8, h }, item.separator, item.active, item.highlighted, item.ticked, item.subMenu,
                item.text, item.shortcut, nullptr, nullptr);
            y += h;
        }
    }
};

/** Preset names in two sortable columns. */
class NameModel : public juce::TableListBoxModel
{
public:
    int getNumRows() override { return names.size(); }
    void paintRowBackground (juce::Graphics& g, int row, int, int, bool selected) override
    {
        if (selected)
            g.fillAll (Theme::Colours::accentPrimary.withAlpha (0.3f));
    }
    // Stays empty because each cell's text is shown by the label from refreshComponentForCell.
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell (int row, int column, bool, juce::Component* existing) override
    {
        // Column ids are the ones given to addColumn, starting at 1. In the category column rows
        // 0, 3 and 6 read "Mastering" and the others "Mixing".
        const auto text = column == 1 ? names[row] : juce::String (row % 3 == 0 ? "Mastering" : "Mixing");
        // The existing cell component is handed on for reuse. The colour goes in as a function, so
        // each call reads the theme's current value rather than one fixed here.
        return ScrollingNameLabel::getOrCreateForCell (
            existing, text, juce::Font (14.0f),
            []
            { return Theme::Colours::textPrimary.get(); },
            juce::Justification::centredLeft);
    }

    // Kept in alphabetical order by hand: the model does not override sortOrderChanged, so the
    // header's sort mark does not reorder these rows.
    juce::StringArray names { "Bass Master", "Broadcast Loudness -23 LUFS With Long Name", "Club Master", "Drum Bus Glue", "Mastering Default",
        "Podcast Voice", "Vocal Bus", "Wide Stereo Master", "Zero Latency Live" };
};
} // namespace

// The y values stack the groups without overlap: knobs end at 10 + 125 = 135 above the columns at
// 150, and the tallest column ends at 150 + 460 = 610 above the dialogs at 630.
SecondWidgetGallery::SecondWidgetGallery()
    : GalleryPage (galleryWidth, galleryHeight)
{
    addKnobs (10);
    addColumns (150);
    addLabels (820, 150);
    addNames (820, 470);
    addPopupItemsAndPills (260, 330);
    addDialogsAndTable (630);
}

SecondWidgetGallery::~SecondWidgetGallery()
{
    // The pills borrow a shared look, so it is detached while they are still children of the page.
    // Only direct children are visited; buttons inside the dialogs are left alone.
    for (auto* c : getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (c))
            button->setLookAndFeel (nullptr);

    // Widgets go before what they borrow: columns point into columnRows and the table points to
    // tableModel. Left to the base class, they would outlive both, since a derived class's members
    // are destroyed before its base.
    releaseWidgets();
    columnRows.clear();
}

void SecondWidgetGallery::addKnobs (int y)
{
    // Added with empty bounds because setKnobBounds places it below. As with the other knobs that
    // get their own range, the range is set before the value, so -6.5 is applied to the final -30
    // to 0 scale.
    auto& threshold = add<RotaryKnobContainer> ({}, "Global threshold");
    threshold.setRotaryRange (-30.0, 0.0, 0.1);
    threshold.setValueSuffix (" dB");
    threshold.setValue (-6.5);
    threshold.setKnobBounds (10, y, 0, 100);
    thresholdKnob = &threshold;

    auto& attack = add<RotaryKnobContainer> ({ 100, y, 100, 125 }, "Attack");
    attack.setRotaryRange (0.1, 100.0, 0.1);
    attack.setValue (10.0);

    auto& balance = add<RotaryKnobContainer> ({ 210, y, 100, 125 }, "Balance");
    balance.setBipolarDisplay (true);
    balance.setValue (0.3);

    auto& centred = add<RotaryKnobContainer> ({ 320, y, 100, 125 }, "Centre");
    centred.setBipolarDisplay (true);

    auto& disabled = add<RotaryKnobContainer> ({ 430, y, 100, 125 }, "Hold");
    disabled.setValue (0.7);
    disabled.setEnabled (false);

    // The 80 passed to the constructor matches the width in setBounds. The knob then ends at 620,
    // leaving the usual 10 px before the next one at 630.
    auto& carrier = add<RotaryKnobContainer> ({}, "Carrier freq", 80);
    carrier.setRotaryRange (20.0, 20000.0, 1.0);
    carrier.setDecimalPlaces (0);
    carrier.setValue (4000.0);
    carrier.setBounds (540, y, 80, 101);

    auto& gain = add<RotaryKnobContainer> ({ 630, y, 100, 125 }, "Output gain");
    gain.setRotaryRange (-12.0, 12.0, 0.1);
    gain.setShowPlusSign (true);
    gain.setValue (3.5);

    auto& narrow = add<RotaryKnobContainer> ({ 740, y, 50, 125 }, "Release");
    narrow.setValue (0.25);
}

void SecondWidgetGallery::addColumns (int y)
{
    // One column in id order, bottom row first, with the double gap after the global label.
    auto& single = add<InnerColumnComponent> ({ 10, y, 240, 460 });
    column = &single;
    // Sets no range, so callers pass values between 0 and 1. The returned pointer is moved
    // straight into addKnobRow.
    auto knob = [] (const juce::String& caption, double value)
    {
        auto k = std::make_unique<RotaryKnobContainer> (caption);
        k->setValue (value);
        return k;
    };
    single.addKnobRow (knob ("Threshold", 0.6), "threshold");
    single.addKnobRow (knob ("Release", 0.35), "release");
    single.addToggleRow (std::make_unique<ToggleButtonContainer> ("Channel link"), "link");
    auto adaptive = std::make_unique<ToggleButtonContainer> ("Adaptive release");
    adaptive->getToggle().setToggleState (true, juce::dontSendNotification);
    single.addToggleRow (std::move (adaptive), "adaptive");

    auto caption = std::make_unique<LabelComponent> ("L1 MULTIBAND");
    // The raw pointer is taken before the move, which leaves caption null. Moving the unique_ptr,
    // or growing the vector later, does not move the label itself, so the column's pointer stays
    // valid.
    single.addRow (caption.get(), "global_label", 25);
    columnRows.push_back (std::move (caption));
    auto button = std::make_unique<ButtonLabelContainer> ("MAX FILTER");
    single.addRow (button.get(), "isYsraMaxFilter");
    columnRows.push_back (std::move (button));
    // These ids must match the ones used when adding the rows. The list, not the order of the add
    // calls, sets the positions: "threshold" was added first but comes last here, at the top.
    single.setRowIds ({ "isYsraMaxFilter", "adaptive", "link", "release", "global_label", "threshold" });

    // Two columns side by side.
    auto& twin = add<InnerColumnComponent> ({ 260, y, 300, 170 });
    twin.addKnobRow (knob ("Hard safety", 0.8), "hard");
    twin.addKnobRow (knob ("Knee", 0.2), "knee");
    twin.addToggleRow (std::make_unique<ToggleButtonContainer> ("Soft clip"), "soft");
    twin.addToggleRow (std::make_unique<ToggleButtonContainer> ("Auto"), "auto");
    // Each list describes one of the two columns, pairing one toggle with one knob.
    twin.setRowIds ({ "soft", "hard" }, { "auto", "knee" });

    // No order: knobs, then toggles, then other rows, as added.
    auto& plain = add<InnerColumnComponent> ({ 570, y, 220, 300 });
    plain.addKnobRow (knob ("Lookahead", 0.5), "lookahead");
    plain.addToggleRow (std::make_unique<ToggleButtonContainer> ("True peak"), "truePeak");
    auto spacerLabel = std::make_unique<LabelComponent> ("SPACER ROW");
    spacerLabel->removeUnderline();
    plain.addRow (spacerLabel.get(), "spacer", 25);
    columnRows.push_back (std::move (spacerLabel));
    // The same 300 as the height the column was added with.
    plain.minimumHeight = 300;
}

void SecondWidgetGallery::addLabels (int x, int y)
{
    // Holds plain copies of the theme's colours as they are now, so a later theme change does not
    // reach the labels through this table.
    const std::pair<const char*, juce::Colour> sources[] = {
        { "TEXT COLOUR", Theme::Colours::textPrimary },
        { "LIGHT GREY", Theme::Colours::textSecondary },
        { "DIMMED WHITE", Theme::Colours::textMuted },
        { "PALE GREY", Theme::Colours::textSoft },
        { "PRIMARY ACCENT", Theme::Colours::accentPrimary },
    };

    for (const auto& [text, colour] : sources)
    {
        auto& label = add<LabelComponent> ({ x, y, 170, 20 }, text);
        label.setTextColour (colour);
        // Matched by colour value, not by position. If a theme gave several entries this colour,
        // the last one would win.
        if (colour == Theme::Colours::textSecondary.get())
            greyLabel = &label;
        y += 24;
    }

    // The loop has moved y down by five rows of 24, from 150 to 270, so this goes back to the
    // first row. The 5 must follow the number of sources.
    auto& plain = add<LabelComponent> ({ x + 180, y - 5 * 24, 170, 20 }, "Not underlined, left");
    plain.removeUnderline();
    plain.setJustification (juce::Justification::centredLeft);

    auto& wrapped = add<LabelComponent> ({}, "Sign in to keep your presets in sync on every machine you use: this text is laid out at its preferred height.");
    wrapped.removeUnderline();
    wrapped.setFont (juce::Font (13.0f));
    wrapped.setJustification (juce::Justification::topLeft);
    // Measured after the font is set and at the same 340 px width the label gets, as both affect
    // how the text wraps.
    wrapped.setBounds (x, y + 6, 340, wrapped.getPreferredHeight (340));
}

void SecondWidgetGallery::addNames (int x, int y)
{
    const juce::Font font (14.0f);
    const std::pair<const char*, int> names[] = {
        { "Mastering Bus", juce::Justification::centredLeft },
        { "A very long preset name that does not fit its cell", juce::Justification::centredLeft },
        { "Centred name", juce::Justification::centred },
    };

    for (const auto& [text, justification] : names)
    {
        // With no existing cell to reuse, this yields a new label as a raw pointer, which the next
        // line puts under the page's ownership.
        auto* label = ScrollingNameLabel::getOrCreateForCell (nullptr, text, font, {}, justification);
        owned.push_back (std::unique_ptr<juce::Component> (label));
        addAndMakeVisible (label);
        label->setBounds (x, y, 220, 26);
        // Checked after setBounds, since whether a name overflows depends on the 220 px width. The
        // pointer stays null if no name scrolls, and the first gallery test asserts on that.
        if (label->getMarquee().active)
            scrollingName = label;
        y += 30;
    }
}

void SecondWidgetGallery::addPopupItemsAndPills (int x, int y)
{
    // Top margin, six items, one separator and bottom margin: 160 px, matching the steps in
    // PopupItemStrip::paint.
    add<PopupItemStrip> ({ x, y, 240, 4 + 6 * 24 + 8 + 4 });

    auto& look = CustomErrorDialog::getSharedPillLook();
    // The look is shared rather than owned by this page, so it may still hold the colours of an
    // earlier theme.
    look.applyThemeColours();
    const std::pair<const char*, bool> pills[] = { { "RETRY", true }, { "DISABLED", false }, { "", true } };
    int px = x;
    for (const auto& [text, enabled] : pills)
    {
        // The pill without text is 40 px wide instead of 130. With 10 px gaps the three start at x
        // = 260, 400 and 540.
        auto& pill = add<juce::TextButton> ({ px, y + 200, juce::String (text).isEmpty() ? 40 : 130, 36 }, text);
        pill.setLookAndFeel (&look);
        pill.setEnabled (enabled);
        px += pill.getWidth() + 10;
    }
}

void SecondWidgetGallery::addDialogsAndTable (int y)
{
    auto& wide = add<CustomErrorDialog> ({ 10, y, 400, 250 }, "Signup Error",
        "The e-mail address is already registered. Sign in instead, or use another address.");
    dialog = &wide;
    // 15 px lower and 30 px shorter than the first dialog, so both are centred on y = 755.
    add<CustomErrorDialog> ({ 420, y + 15, 300, 220 }, "Manual Open Error", "The manual could not be opened.");

    auto model = std::make_unique<NameModel>();
    // The list box keeps only a raw pointer to the model, so the model is moved into tableModel at
    // the end to outlive this function.
    auto list = std::make_unique<juce::TableListBox> ("Presets", model.get());
    list->getHeader().addColumn ("NAME", 1, 200);
    list->getHeader().addColumn ("CATEGORY", 2, 120);
    list->setRowHeight (24);
    list->setHeaderHeight (26);
    // Only marks the header as sorted by name; the names are already in that order.
    list->getHeader().setSortColumnId (1, true);
    list->selectRow (2);
    auto& container = add<StylizedTableContainer> ({ 730, y, 360, 250 });
    // Passes ownership of the list to the container and leaves list null, so all its setup comes
    // before this.
    container.setTable (std::move (list));
    table = &container;
    tableModel = std::move (model);
}
