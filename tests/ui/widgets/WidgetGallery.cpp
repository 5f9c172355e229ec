/*
 * Builds one fixed-size page that shows the widgets side by side in chosen states, such as off,
 * on, hovered, pressed and disabled. The constructor fills it from top to bottom, one add method
 * per row, each given the row's y. States are set directly and animations are ticked by hand and
 * then stopped, so the picture does not depend on a mouse or on time. Some widgets are also kept
 * in plain pointers for later access. The frosted cards need a separate call of
 * captureFrostedCard() once the page is built, as the constructor does not make it.
 */
#include "WidgetGallery.h"

#include "ui/foundation/widgets/WidgetIcons.h"
#include "ui/theme/ThemeColours.h"

namespace
{
// The size must hold the outermost widgets: the horizontal divider ends at x = 950 + 200 = 1150,
// and the lowest sliders end at y = 830 + 150 = 980.
constexpr int galleryWidth = 1180;
constexpr int galleryHeight = 1030;

// A stand-in for the editor's animated background behind the frosted card.
class Backdrop : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        const auto r = getLocalBounds().toFloat();
        // The colour runs diagonally from corner to corner, so cards over different parts of it
        // have different colours behind them.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFFF6B6B), r.getTopLeft(), juce::Colour (0xFF3A7CEA), r.getBottomRight(), false));
        g.fillRect (r);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (28.0f, juce::Font::bold));
        g.drawText ("BEHIND", getLocalBounds(), juce::Justification::centred);
    }
};

/** A card that draws its own content through the hook. */
class ContentCard : public RoundedPanelBase
{
public:
    ContentCard()
        : RoundedPanelBase (15.0f) {}

    // The component's name serves as the caption, so setName() is all a card needs, and an empty
    // name leaves it without text.
    void paintContent (juce::Graphics& g) override
    {
        g.setColour (Theme::Colours::textPrimary);
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        g.drawText (getName(), getLocalBounds(), juce::Justification::centred);
    }
};
} // namespace

// The y values are spaced by hand and nothing checks for overlap. The backdrop, for instance, ends
// at 660 + 150 = 810, 20 pixels above the sliders. A taller widget in one row means moving the
// rows below it.
WidgetGallery::WidgetGallery()
    : GalleryPage (galleryWidth, galleryHeight)
{
    addCards (10);
    addButtons (120);
    addToggles (230);
    addRows (330);
    addBars (420);
    addNavigation (520);
    addDropDownsAndGlass (660);
    addSliders (830);
}

// The body runs before any member or base class is destroyed. The widgets are thus released while
// lineSliderLook, which two sliders point to without owning it, still exists.
WidgetGallery::~WidgetGallery()
{
    releaseWidgets();
}

void WidgetGallery::addCards (int y)
{
    auto& plain = add<ContentCard> ({ 10, y, 200, 90 });
    plain.setName ("DEFAULT CARD");
    plain.setBorderThickness (1.4f);

    auto& outline = add<ContentCard> ({ 220, y, 200, 90 });
    outline.setName ("OUTLINE ONLY");
    outline.setOutlineOnly (true);
    outline.setBorderThickness (1.4f);

    auto& layered = add<ContentCard> ({ 430, y, 200, 90 });
    layered.setName ("PALETTE + LAYER");
    layered.setBorderThickness (1.4f);
    layered.setLayerEffectEnabled (true);
    layered.setFillAlphas (0.8f, 0.3f);

    auto& outer = add<ContentCard> ({ 640, y, 260, 90 });
    // No caption, as it would be drawn in the middle, behind the nested card.
    outer.setName ("");
    outer.setBorderThickness (1.4f);
    outer.setLayerEffectEnabled (true);
    auto inner = std::make_unique<ContentCard>();
    inner->setName ("NESTED");
    inner->setBorderThickness (1.4f);
    inner->setLayerEffectEnabled (true);
    // Relative to the outer card, not to the page: 220 x 60 inside 260 x 90 leaves 20 pixels at
    // the sides and 15 above and below.
    inner->setBounds (20, 15, 220, 60);
    outer.addAndMakeVisible (*inner);
    // addAndMakeVisible() with a reference takes no ownership, so without this the card would be
    // deleted at the end of the method and vanish from its parent. The move has to come last,
    // because inner is null afterwards.
    owned.push_back (std::move (inner));

    auto& divider = add<ColumnResizeDividerComponent> ({ 910, y, 12, 90 });
    divider.updateMouseCursor();
    auto& dividerDragged = add<ColumnResizeDividerComponent> ({ 930, y, 12, 90 });
    // A press made up by hand and passed straight to the handler. No mouseUp follows, so the
    // divider stays as it is while held.
    dividerDragged.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
        &dividerDragged, &dividerDragged, juce::Time(), {}, juce::Time(), 1, false));
    auto& rowDivider = add<ColumnResizeDividerComponent> ({ 950, y + 40, 200, 12 });
    rowDivider.orientation = ColumnResizeDividerComponent::Orientation::Horizontal;
}

void WidgetGallery::addButtons (int y)
{
    const int w = 130, h = 32, step = 140;
    int x = 10;

    // x is captured by reference, so each call moves the next button on by 140: the first stands
    // at 10 and the eighth at 10 + 7 * 140 = 990, ending at 1120. The second line is placed by
    // hand, since its widths differ.
    auto next = [&] (const juce::String& name) -> HorizontalButton&
    {
        auto& b = add<HorizontalButton> ({ x, y, w, h }, name);
        x += step;
        return b;
    };

    next ("OFF");
    next ("ON").setSelected (true);
    // Forces the look of a hovered button. Like the pressed one beside it, it needs no mouse over
    // the page.
    next ("HOVER").setState (juce::Button::buttonOver);
    next ("PRESSED").setState (juce::Button::buttonDown);
    auto& disabled = next ("DISABLED");
    disabled.setEnabled (false);
    auto& tab = next ("TAB ON");
    tab.setUnderlineStyle();
    tab.setSelected (true);
    auto& flat = next ("FLAT OFF");
    flat.setFlatStyle();
    auto& flatOn = next ("FLAT ON");
    flatOn.setFlatStyle();
    flatOn.setSelected (true);

    x = 10;
    const int y2 = y + 50;
    auto& withIcon = add<HorizontalButton> ({ x, y2, w, h }, "POWER");
    withIcon.setIconSvg (WidgetIcons::power());
    iconButton = &withIcon;
    x += step;
    auto& iconOnly = add<HorizontalButton> ({ x, y2, 60, h }, "");
    iconOnly.setIconSvg (WidgetIcons::undo());
    x += 70;
    auto& sweep = add<HorizontalButton> ({ x, y2, 200, h }, "MIGRATING DATA");
    sweep.setAnimating (true);

    // The ticks are called directly. JUCE delivers its own timer callbacks through the message
    // loop, which does not run in between, so the count stays exactly 25.
    for (int i = 0; i < 25; ++i)
        sweep.timerCallback();

    sweep.stopTimer(); // the picture stays half way through the sweep

    x += 210;
    auto& highlight = add<HorizontalButton> ({ x, y2, w, h }, "TEXT HIGHLIGHT");
    highlight.setToggleHighlightAsText();
    highlight.setSelected (true);
    highlight.setFontHeight (12.0f);
    x += step;
    auto& longText = add<HorizontalButton> ({ x, y2, 90, h }, "A VERY LONG CAPTION");
    juce::ignoreUnused (longText);
}

// The first line shows seven modes in three states each: off, on, and hovered while off. One mode
// takes 3 * 36 + 14 = 122 pixels, so mode 6 starts at 10 + 6 * 122 = 742 and the two animated
// buttons follow at 864 and 900.
void WidgetGallery::addToggles (int y)
{
    int x = 10;

    for (int mode = 0; mode <= 6; ++mode)
    {
        for (int state = 0; state < 3; ++state)
        {
            auto& t = add<ToggleIconButtonComponent> ({ x, y, 30, 30 });
            t.setIconMode (mode);

            // Mode 6 draws little besides its icon, so here the icon is what tells it apart. The
            // other modes keep the built-in one.
            if (mode == 6)
                t.setIconSvg (WidgetIcons::copy());

            if (state == 1)
                t.setToggleState (true, juce::dontSendNotification);
            else if (state == 2)
                t.setState (juce::Button::buttonOver);

            // Keeps the plain case, mode 0 while off and not hovered. The pointer does not own the
            // button.
            if (mode == 0 && state == 0)
                standardToggle = &t;

            x += 36;
        }

        x += 14;
    }

    // The expanding disc half way through its growth, in the two modes that have it.
    for (int mode = 0; mode <= 1; ++mode)
    {
        auto& t = add<ToggleIconButtonComponent> ({ x, y, 30, 30 });
        t.setIconMode (mode);
        t.setAnimating (true);

        // 30 ticks of 0.0167 bring the progress to about 0.5. The buttons must be off for this, as
        // the disc is not drawn while they are on.
        for (int i = 0; i < 30; ++i)
            t.timerCallback();

        // Only the timer is stopped. Calling setAnimating (false) instead would take the disc out
        // of the picture.
        t.stopTimer();
        x += 36;
    }

    x = 10;
    const int y2 = y + 45;
    auto& unlocked = add<LockButtonComponent> ({ x, y2, 30, 30 });
    juce::ignoreUnused (unlocked);
    auto& locked = add<LockButtonComponent> ({ x + 40, y2, 30, 30 });
    // State and hover belong to the button inside the lock component, so they are set there and
    // not on the component itself.
    locked.getToggleButton().setToggleState (true, juce::dontSendNotification);
    auto& lockedHover = add<LockButtonComponent> ({ x + 80, y2, 30, 30 });
    lockedHover.getToggleButton().setToggleState (true, juce::dontSendNotification);
    lockedHover.getToggleButton().setState (juce::Button::buttonOver);
    auto& wideLock = add<LockButtonComponent> ({ x + 120, y2, 90, 30 });
    juce::ignoreUnused (wideLock);

    auto& up = add<ArrowButtonComponent> ({ x + 230, y2, 30, 30 });
    up.setArrowDirection (0);
    auto& down = add<ArrowButtonComponent> ({ x + 270, y2, 30, 30 });
    down.setArrowDirection (1);
    auto& downHover = add<ArrowButtonComponent> ({ x + 310, y2, 30, 30 });
    downHover.setArrowDirection (1);
    downHover.getToggleButton().setState (juce::Button::buttonOver);
}

void WidgetGallery::addRows (int y)
{
    // Captions may be given in mixed case, as the row shows them in upper case: "Multi" appears as
    // "MULTI".
    auto& shortRow = add<ToggleButtonContainer> ({ 10, y, 160, 40 }, "Multi");
    toggleRow = &shortRow;
    auto& longRow = add<ToggleButtonContainer> ({ 180, y, 110, 40 }, "Adaptive drive follow");
    longRow.getToggle().setToggleState (true, juce::dontSendNotification);
    auto& right = add<ToggleButtonContainer> ({ 300, y, 160, 40 }, "Auto view");
    right.setPlacement (3);
    auto& leftText = add<ToggleButtonContainer> ({ 470, y, 160, 40 }, "Left text");
    leftText.setPlacement (4);
    auto& compact = add<ToggleButtonContainer> ({ 640, y, 100, 30 }, "Compact row");
    compact.setCompact();

    // These are 60 pixels high against 40 for the rows, so starting 10 higher puts both on the
    // same centre line: 320 + 30 and 330 + 20 are both 350.
    auto& labelled = add<ButtonLabelContainer> ({ 760, y - 10, 80, 60 }, "PEAK DETECT");
    labelled.setButtonToggleTexts ("OFF", "ON");
    labelled.setButtonFontHeight (12.0f);
    labelled.getButton().setSelected (true);
    auto& labelledOff = add<ButtonLabelContainer> ({ 850, y - 10, 80, 60 }, "LOOKAHEAD MODE LONG");
    labelledOff.setButtonToggleTexts ("AUTO", "MANUAL");
    labelledOff.setButtonFontHeight (12.0f);
}

void WidgetGallery::addBars (int y)
{
    auto& power = add<HorizontalButtonWToggle> ({ 10, y, 220, 34 }, "LOUDNESS");
    power.setToggleVisible (true);
    auto& powerOn = add<HorizontalButtonWToggle> ({ 240, y, 220, 34 }, "LOUDNESS");
    powerOn.setToggleVisible (true);
    // The bar and the toggle inside it have separate states, so both calls are needed to show the
    // two of them on.
    powerOn.setToggleOn (true, juce::dontSendNotification);
    powerOn.setToggleState (true, juce::dontSendNotification);
    auto& chevron = add<HorizontalButtonWToggle> ({ 470, y, 220, 34 }, "SETTINGS WITH A LONG NAME");
    chevron.useSecondaryToggle();
    auto& plainWithIcon = add<HorizontalButtonWToggle> ({ 700, y, 160, 34 }, "COPY");
    plainWithIcon.setIconSvg (WidgetIcons::copy());

    auto& bar = add<HorizontalButtonWDualToggle> ({ 10, y + 50, 400, 34 }, "Mastering Bus Default");
    bar.setFontHeight (16.0f);
    // A click on the bar no longer flips its own toggle state, as it then changes only when code
    // sets it.
    bar.setClickingTogglesState (false);
    bar.setLeadingToggleEnabled (true);
    bar.setUpToggleEnabled (true);
    bar.setDownToggleEnabled (true);
    bar.setSlotRowEnabled (true);
    // The selected slot is also one of the two filled below, so the row shows a slot that is
    // selected and filled at once.
    bar.setSelectedSlot (1);
    bar.setSlotFilled (0, true);
    bar.setSlotFilled (1, true);
    presetBar = &bar;

    auto& scrolling = add<HorizontalButtonWDualToggle> ({ 420, y + 50, 300, 34 }, "Very Long Preset Name That Scrolls Along");
    scrolling.setLeadingToggleEnabled (true);
    scrolling.setUpToggleEnabled (true);
    scrolling.setDownToggleEnabled (true);
    scrolling.setSlotRowEnabled (true);
    scrolling.setCopyActive (true);
    scrolling.setTextDimmed (true);
    scrolling.setLeadingToggleOn (true, juce::dontSendNotification);

    auto& on = add<HorizontalButtonWDualToggle> ({ 730, y + 50, 220, 34 }, "Selected");
    on.setToggleState (true, juce::dontSendNotification);
    on.setUpToggleEnabled (true);
}

void WidgetGallery::addNavigation (int y)
{
    // Bare path data without an svg element around it, shared by the tile and the two rail cards.
    const auto path = juce::String ("M3 13h8V3H3v10zm0 8h8v-6H3v6zm10 0h8V11h-8v10zm0-18v6h8V3h-8z");

    auto& card = add<NavigationCardButton> ({ 10, y, 220, 84 }, "graphs");
    card.setTexts ("Graphs", "Waveform, spectrum and loudness views of the signal path", "", "");
    card.setToggleState (true, juce::dontSendNotification);
    selectedCard = &card;

    auto& plain = add<NavigationCardButton> ({ 240, y, 220, 54 }, "limiter");
    plain.setTexts ("Limiter", "Two limiter slots", "", "");
    plain.setSideToggleState (true, juce::dontSendNotification);

    auto& pulsing = add<NavigationCardButton> ({ 470, y, 220, 54 }, "drive");
    pulsing.setTexts ("Adaptive drive", "", "", "");
    // Set directly to a fixed strength, so the pulse shows without any activity having to drive
    // it.
    pulsing.activityPulse = 0.8f;
    pulsing.setActive (false);

    auto& condensed = add<NavigationCardButton> ({ 700, y, 180, 40 }, "test");
    condensed.setMode (NavigationCardButton::condensed);
    condensed.setTexts ("Test tone", "", "", "");

    auto& tile = add<NavigationCardButton> ({ 890, y, 90, 70 }, "help");
    tile.setMode (NavigationCardButton::compactTile);
    tile.setActive (false);
    tile.setCardIconSvg (path);
    tile.setTexts ("Help", "", "", "");

    auto& railOn = add<NavigationCardButton> ({ 990, y, 40, 36 }, "meters");
    // A rail card is only 40 pixels wide. Its title, in upper case, begins the tooltip in this
    // mode, so the text is still needed.
    railOn.setMode (NavigationCardButton::railIcon);
    railOn.setIconSvg (path);
    railOn.setTexts ("Meters", "", "", "");
    railOn.setSideToggleState (true, juce::dontSendNotification);
    railOn.updateLayout();

    auto& railOff = add<NavigationCardButton> ({ 1040, y, 40, 36 }, "split");
    railOff.setMode (NavigationCardButton::railIcon);
    railOff.setIconSvg (path);
    railOff.setTexts ("Split", "", "", "");
}

void WidgetGallery::addDropDownsAndGlass (int y)
{
    auto& card = add<RoundedDropDownContainer> ({ 10, y, 200, 30 });
    // The items come before the selected index, so that the index has an entry to refer to.
    card.setItems ({ "Mastering", "Mixing", "Broadcast" });
    card.setSelectedIndex (1);
    dropDown = &card;

    auto& pill = add<RoundedDropDownContainer> ({ 10, y + 45, 160, 24 });
    pill.setItems ({ "Graph layout" });
    pill.setTextScale (10.5f);
    pill.setPillStyle();

    // Must be added before the glass cards, because JUCE paints children in the order they were
    // added, and later ones lie on top. It spans x from 260 to 860, so both cards, at 300 to 540
    // and 580 to 820, lie wholly over it.
    auto& backdrop = add<Backdrop> ({ 260, y, 600, 150 });
    frostedBackdrop = &backdrop;

    auto& glass = add<FrostedGlassCard> ({ 300, y + 20, 240, 110 });
    frostedCard = &glass;

    auto& strong = add<FrostedGlassCard> ({ 580, y + 20, 240, 110 });
    strong.setStrongStyle();
    strong.setName ("strong");
}

// Finds the cards by type, so each FrostedGlassCard in owned is served, not just the one kept in
// frostedCard; for other widgets the cast gives null and they are skipped. The page itself is
// passed as the source, together with the card's place on it. getBoundsInParent() gives page
// coordinates only while the page is the card's direct parent, so a card nested deeper would need
// its bounds converted.
void WidgetGallery::captureFrostedCard()
{
    for (auto& c : owned)
        if (auto* card = dynamic_cast<FrostedGlassCard*> (c.get()))
            card->captureBackground (this, card->getBoundsInParent());
}

void WidgetGallery::addSliders (int y)
{
    auto slider = [&] (juce::Rectangle<int> bounds, juce::Slider::SliderStyle style, double value) -> juce::Slider&
    {
        auto& s = add<juce::Slider> (bounds);
        s.setSliderStyle (style);
        s.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        // The range is set before the value, because setValue() limits the value to the range in
        // force at that moment.
        s.setRange (0.0, 1.0);
        s.setValue (value, juce::dontSendNotification);
        return s;
    };

    slider ({ 10, y, 200, 40 }, juce::Slider::LinearHorizontal, 0.6);
    slider ({ 10, y + 50, 200, 40 }, juce::Slider::LinearHorizontal, 0.3).setEnabled (false);
    slider ({ 220, y, 40, 150 }, juce::Slider::LinearVertical, 0.7);
    slider ({ 270, y, 110, 110 }, juce::Slider::RotaryHorizontalVerticalDrag, 0.65);
    slider ({ 390, y, 110, 110 }, juce::Slider::RotaryHorizontalVerticalDrag, 0.65).setEnabled (false);

    // A plain component paints nothing itself, so only the slider inside it shows. That slider's
    // bounds count from the panel's corner, and 5 + 200 leaves 5 of the 210 pixels free on the
    // right.
    auto& emphasisPanel = add<juce::Component> ({ 510, y, 210, 60 });
    emphasisPanel.setName ("ControlPanel");
    auto emphasised = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    emphasised->setRange (0.0, 1.0);
    emphasised->setValue (0.4, juce::dontSendNotification);
    emphasised->setBounds (5, 5, 200, 40);
    emphasisPanel.addAndMakeVisible (*emphasised);
    // The panel does not own its child, so the slider is handed over here, after its last use
    // through emphasised.
    owned.push_back (std::move (emphasised));

    auto& line = slider ({ 510, y + 70, 210, 40 }, juce::Slider::LinearHorizontal, 0.5);
    // Only a pointer is stored, so the look must outlive the slider. Sliders without this call use
    // the look they inherit from their parents.
    line.setLookAndFeel (&lineSliderLook);
    auto& lineVertical = slider ({ 730, y, 40, 150 }, juce::Slider::LinearVertical, 0.25);
    lineVertical.setLookAndFeel (&lineSliderLook);

    auto& tickOn = add<juce::ToggleButton> ({ 790, y, 160, 24 }, "Ticked option");
    tickOn.setToggleState (true, juce::dontSendNotification);
    add<juce::ToggleButton> ({ 790, y + 30, 160, 24 }, "Unticked option");
    add<juce::ToggleButton> ({ 790, y + 60, 160, 24 }, "Disabled option").setEnabled (false);

    auto& shortThumb = add<juce::ScrollBar> ({ 970, y, 10, 150 }, true);
    // The limits go first, since the current range is fitted into them. The second argument of
    // setCurrentRange() is a length, not an end: the thumb covers 20 to 60, two fifths of the
    // track.
    shortThumb.setRangeLimits (0.0, 100.0);
    shortThumb.setCurrentRange (20.0, 40.0);
    auto& longThumb = add<juce::ScrollBar> ({ 990, y, 10, 150 }, true);
    longThumb.setRangeLimits (0.0, 100.0);
    // 99 of 100 is nearly the longest thumb that can be shown. At the full 100 there would be
    // nothing to scroll, and a JUCE scroll bar hides itself by default in that case.
    longThumb.setCurrentRange (0.0, 99.0);
}
