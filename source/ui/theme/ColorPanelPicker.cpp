/*
 * Paints the panel's frame, runs the colour picker laid over it and draws the user slot menus. In
 * the picker, a change in the selector goes through changeListenerCallback() to apply(), which
 * hands the colour to the owner's callback and starts a frame timer. While that timer runs,
 * further changes only replace the pending colour, which the next tick applies. The same timer
 * notices the end of a drag, so the owner can treat a whole drag as one edit step. The menu look
 * takes its colours from the current theme.
 */
#include "ui/foundation/LocaleManager.h"
#include "ui/theme/ColorPanel.h"
#include "ui/theme/ThemeColours.h"

namespace
{
/** The panel's own frame: black, a violet glow and a gradient outline. */
void paintPanelBackground (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    g.setColour (Theme::Colours::surfaceBlack);
    g.fillRoundedRectangle (bounds, 12.0f);

    const auto centre = bounds.getCentre();
    // A radial glow that fades to nothing at 55 % of the width from the centre.
    g.setGradientFill (juce::ColourGradient (Theme::Colours::accentVioletA19, centre, Theme::Colours::accentVioletA0,
        centre.translated (0.55f * bounds.getWidth(), 0.0f), true));
    g.fillRoundedRectangle (bounds, 12.0f);

    juce::ColourGradient outline (Theme::Colours::accentSecondary, bounds.getTopLeft(), Theme::Colours::primaryPurple, bounds.getBottomRight(), false);
    outline.addColour (0.5, Theme::Colours::accentViolet);
    g.setGradientFill (outline);
    // The 2 px stroke is centred on its path, so the 1 px inset keeps its straight edges inside
    // the bounds.
    g.drawRoundedRectangle (bounds.reduced (1.0f), 12.0f, 2.0f);
}
} // namespace

void ColorPanel::paint (juce::Graphics& g)
{
    // In the drawer the drawer's glass is the background.
    if (! hostedInDrawer)
        paintPanelBackground (g, getLocalBounds().toFloat());
}

ColorPanel::ColourPickerCallout::ColourPickerCallout (juce::Colour initial, std::function<void (juce::Colour, bool)> callback)
    : selector (juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace, 4)
    , closeButton ("X")
    , onColourChanged (std::move (callback))
    , applied (initial)
{
    // A replaceable function, so that a drag can be simulated without a real mouse.
    isMouseHeld = []
    { return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown(); };

    selector.setName (LocaleManager::getInstance().getText ("colorpanel_theme_colour_picker"));
    // Set silently and before the listener is added, so that opening the picker doesn't count as
    // an edit.
    selector.setCurrentColour (initial, juce::dontSendNotification);
    selector.setColour (juce::ColourSelector::backgroundColourId, Theme::Colours::backgroundDeep);
    selector.addChangeListener (this);
    addAndMakeVisible (selector);

    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    closeButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));
    closeButton.setColour (juce::TextButton::textColourOffId, Theme::Colours::textPrimary);
    closeButton.onClick = [this]
    {
        if (onCloseRequested)
            onCloseRequested();
    };
    addAndMakeVisible (closeButton);
    setSize (280, 350);
}

ColorPanel::ColourPickerCallout::~ColourPickerCallout()
{
    // A colour still pending is dropped here; applyPendingChange() has to run before the picker is
    // destroyed if it is to be kept.
    stopTimer();
    selector.removeChangeListener (this);
}

void ColorPanel::ColourPickerCallout::paint (juce::Graphics& g)
{
    paintPanelBackground (g, getLocalBounds().toFloat());
}

void ColorPanel::ColourPickerCallout::resized()
{
    // At the constructor's 280 x 350 the inner area is 260 x 330: the button sits at (240, 10), 30
    // px square, and the selector gets the 260 x 296 below it, starting at y = 44.
    auto inner = getLocalBounds().reduced (10);
    const auto w = juce::jmin (30, inner.getWidth()), h = juce::jmin (30, inner.getHeight());
    closeButton.setBounds (inner.getRight() - w, inner.getY(), w, h);
    inner.removeFromTop (h + 4);
    selector.setBounds (inner);
}

void ColorPanel::ColourPickerCallout::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Theme seeds are handled as opaque colours, so alpha is forced to full here.
    const auto colour = selector.getCurrentColour().withAlpha ((juce::uint8) 255);

    // A drag sends a change per mouse move: the theme is applied at most once a frame.
    if (isTimerRunning())
    {
        // Only the latest colour is kept. With changes at 0, 5 and 10 ms, the first is applied at
        // once, the second is overwritten and the third is applied at the tick about 16 ms after
        // the first.
        pending = colour;
        hasPending = true;
        return;
    }
    apply (colour);
}

void ColorPanel::ColourPickerCallout::apply (juce::Colour colour)
{
    // The old stepOpen is read before it is set: the first change of a step reports false, later
    // ones true. A change queued before the step's closing tick still joins that step, even if the
    // mouse is already up.
    const auto continues = stepOpen;
    stepOpen = true;
    applied = colour;
    hasPending = false;
    // Restarts the interval, so the next queued change waits a full frame from this one. The state
    // is settled before the callback runs.
    startTimer (frameIntervalMs);
    if (onColourChanged)
        onColourChanged (colour, continues);
}

void ColorPanel::ColourPickerCallout::applyPendingChange()
{
    // apply() starts the timer again, so stopTimer() has to come after it.
    if (hasPending)
        apply (pending);
    stopTimer();
}

void ColorPanel::ColourPickerCallout::timerCallback()
{
    // A waiting colour goes first and returns, so a step can't end before its last change has been
    // applied. apply() keeps the timer going for another tick.
    if (hasPending)
    {
        apply (pending);
        return;
    }

    // Nothing new this frame: the step ends with the drag.
    if (! (isMouseHeld && isMouseHeld()))
    {
        // Reached on a tick with no new colour and no button held. While the button is held the
        // timer keeps running, so a pause in a drag doesn't split the edit into two steps. An
        // empty isMouseHeld counts as released.
        stepOpen = false;
        stopTimer();
    }
}

//==============================================================================
ColorPanel::UserSlotMenuLookAndFeel::UserSlotMenuLookAndFeel()
{
    applyThemeColours();
}

// Copies the theme's present colours into the look's colour table, so it has to be called again
// after a theme change. The drawing methods below read Theme::Colours directly instead of this
// table.
void ColorPanel::UserSlotMenuLookAndFeel::applyThemeColours()
{
    setColour (juce::PopupMenu::backgroundColourId, Theme::Colours::surfaceDeepIndigo.withAlpha ((juce::uint8) 0x80));
    setColour (juce::PopupMenu::textColourId, Theme::Colours::textPrimary);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Theme::Colours::accentPrimary);
    setColour (juce::PopupMenu::highlightedTextColourId, Theme::Colours::textPrimary);
}

juce::Font ColorPanel::UserSlotMenuLookAndFeel::getPopupMenuFont()
{
    return juce::Font (14.0f, juce::Font::bold);
}

void ColorPanel::UserSlotMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (Theme::Colours::backgroundDeep.withAlpha ((juce::uint8) 0xF2));
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setGradientFill (juce::ColourGradient (Theme::Colours::accentSecondary, bounds.getTopLeft(), Theme::Colours::accentPrimary, bounds.getBottomRight(), false));
    g.drawRoundedRectangle (bounds, 8.0f, 1.4f);
}

void ColorPanel::UserSlotMenuLookAndFeel::preparePopupMenuWindow (juce::Component& menuWindow)
{
    // Without a compositor the framework makes every menu opaque and fills it white first,
    // which then shows outside the rounded background. Inside a window the parent paints there.
    if (menuWindow.getParentComponent() != nullptr)
        menuWindow.setOpaque (false);
}

void ColorPanel::UserSlotMenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
    bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable*,
    const juce::Colour*)
{
    if (isSeparator)
    {
        // A dark line with a light one under it near the middle: a height of 10 puts them at 4 and
        // 5.
        const auto y = area.getY() + juce::jmin (area.getHeight(), area.getHeight() / 2 - 1);
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (area.getX() + 5, y, area.getWidth() - 10, 1);
        g.setColour (juce::Colour (0x66FFFFFF));
        g.fillRect (area.getX() + 5, y + 1, area.getWidth() - 10, 1);
        return;
    }

    const auto textColour = isActive ? Theme::Colours::textPrimary.get() : juce::Colour (0x80FFFFFF);
    const auto item = juce::Rectangle<float> ((float) area.getX() + 1.0f, (float) area.getY(), (float) area.getWidth() - 2.0f, (float) area.getHeight());
    // An inactive item isn't lit under the mouse; it keeps the plain fill and its half-transparent
    // text.
    const auto lit = isHighlighted && isActive;
    g.setColour (lit ? Theme::Colours::accentPrimary.get() : Theme::Colours::surfaceDeepIndigo.withAlpha ((juce::uint8) 0x8C));
    g.fillRoundedRectangle (item, 5.0f);
    if (lit)
    {
        g.setGradientFill (juce::ColourGradient (Theme::Colours::accentSecondary, item.getTopLeft(), Theme::Colours::accentPrimary, item.getBottomRight(), false));
        g.drawRoundedRectangle (item, 5.0f, 1.0f);
    }

    auto textArea = area.reduced (10, 0);
    const auto font = getPopupMenuFont();
    if (isTicked)
    {
        // The tick's box is 8 px less than the item's height. At height 22 it is 14 px wide and
        // ends 18 px in, while the text starts at 27. This replaces textArea, so it must come
        // before the submenu arrow trims it.
        const auto side = (float) juce::jmax (0, area.getHeight() - 8);
        const juce::Rectangle<float> box ((float) area.getX() + 4.0f, (float) area.getY() + 4.0f, side, side);
        juce::Path tick;
        tick.startNewSubPath (box.getX() + 0.2f * side, box.getCentreY());
        tick.lineTo (box.getX() + side / 2.0f, box.getBottom() - 0.2f * side);
        tick.lineTo (box.getRight() - 0.2f * side, box.getY() + 0.2f * side);
        g.setColour (textColour);
        g.strokePath (tick, juce::PathStrokeType (2.0f));
        textArea = area.reduced (area.getHeight() + 5, 0);
    }
    if (hasSubMenu)
    {
        // Sizes follow the font: at height 14 the arrow is about 5 px wide and 8.4 high, and the
        // text gives up 8 + 5 = 13 px on the right for it.
        const auto h = font.getHeight();
        const auto tipX = (float) textArea.getRight() - 3.0f;
        const auto midY = (float) area.getCentreY();
        juce::Path arrow;
        arrow.addTriangle (tipX - 0.36f * h, midY - 0.3f * h, tipX, midY, tipX - 0.36f * h, midY + 0.3f * h);
        g.setColour (textColour);
        g.fillPath (arrow);
        textArea.removeFromRight ((int) (0.6f * h) + 5);
    }

    g.setColour (textColour);
    g.setFont (font);
    g.drawText (text, textArea, juce::Justification::centredLeft, false);
    if (shortcutKeyText.isNotEmpty())
    {
        // Shortcut text is three quarters of the item's size, 10.5 for 14, and is right-aligned in
        // the right half of the whole item, not of textArea.
        g.setFont (font.withHeight (juce::jlimit (0.1f, 10000.0f, font.getHeight() * 0.75f)));
        g.drawText (shortcutKeyText, area.withTrimmedLeft (area.getWidth() / 2), juce::Justification::centredRight, false);
    }
}

void ColorPanel::UserSlotMenuLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName)
{
    g.setFont (getPopupMenuFont().boldened());
    g.setColour (Theme::Colours::textMuted);
    // The 10 px side inset lines the heading up with the text of unticked items.
    g.drawText (sectionName, area.getX() + 10, area.getY() + 2, area.getWidth() - 20, area.getHeight() - 4, juce::Justification::centredLeft, false);
}
