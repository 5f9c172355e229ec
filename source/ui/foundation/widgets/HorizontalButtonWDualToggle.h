#pragma once

#include "ui/foundation/widgets/MarqueeText.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

/** The preset bar of the top bar: a pill showing the preset name (scrolling when it does not
    fit) with up to three press zones on the left (a round menu button, an up and a down arrow)
    and a row of seven slots on the right (product-state slots A to D, copy, undo, redo). A press
    on a zone or slot never presses the pill; each reports to its own callback. Zones and slots
    are laid out by every paint. Message thread only.
*/
class HorizontalButtonWDualToggle : public juce::Button,
                                    public Theme::ThemeRefreshable,
                                    public juce::Timer
{
public:
    /** The slot index passed to onSlotAction. */
    enum ProductStateActionButton
    {
        SlotA = 0,
        SlotB = 1,
        SlotC = 2,
        SlotD = 3,
        Copy = 4,
        Undo = 5,
        Redo = 6
    };

    /** Indexes of the left zones, also the values of getHoveredZone. */
    enum Zone
    {
        leadingZone = 0,
        upZone = 1,
        downZone = 2
    };

    static constexpr int numSlots = 7;
    static constexpr int noZone = -1;
    /** getHoveredZone gives slotZoneBase + i over slot i. */
    static constexpr int slotZoneBase = 10;

    explicit HorizontalButtonWDualToggle (const juce::String& name);
    ~HorizontalButtonWDualToggle() override;

    /** Called with a zone's new state when it is pressed. */
    std::function<void (bool)> onUpToggle, onDownToggle, onLeadingToggle;
    /** Called with the pressed slot. */
    std::function<void (ProductStateActionButton)> onSlotAction;

    /** Set a zone's state; the callback runs unless told not to. Nothing when unchanged. */
    void setUpToggleOn (bool shouldBeOn, juce::NotificationType notification);
    void setDownToggleOn (bool shouldBeOn, juce::NotificationType notification);
    void setLeadingToggleOn (bool shouldBeOn, juce::NotificationType notification);
    bool isZoneOn (Zone zone) const noexcept { return zones[(size_t) zone].on; }

    void setUpToggleEnabled (bool shouldBeEnabled);
    void setDownToggleEnabled (bool shouldBeEnabled);
    void setLeadingToggleEnabled (bool shouldBeEnabled);
    void setSlotRowEnabled (bool shouldBeEnabled);
    bool isZoneEnabled (Zone zone) const noexcept { return zones[(size_t) zone].enabled; }
    bool isSlotRowEnabled() const noexcept { return slotRowEnabled; }

    /** The highlighted slot among A to D, -1 for none. */
    void setSelectedSlot (int slot);
    int getSelectedSlot() const noexcept { return selectedSlot; }
    void setCopyActive (bool shouldBeActive);
    bool isCopyActive() const noexcept { return copyActive; }
    /** The text at reduced alpha, shown while the current preset is modified. */
    void setTextDimmed (bool shouldBeDimmed);
    bool isTextDimmed() const noexcept { return textDimmed; }
    /** Ignored outside 0 to 3. */
    void setSlotFilled (int index, bool isFilled);
    bool isSlotFilled (int index) const noexcept;

    /** Ignored outside 0 to 6. */
    void setSlotTooltip (int index, const juce::String& tooltip);
    void setZoneTooltip (Zone zone, const juce::String& tooltip);

    void setFontHeight (float height);

    /** The tooltip of the zone or slot under the mouse, else the bar's own. */
    juce::String getTooltip() override;

    /** Zone and slot rectangles and the text area of the last paint. */
    juce::Rectangle<float> getZoneBounds (Zone zone) const noexcept { return zones[(size_t) zone].bounds; }
    juce::Rectangle<float> getSlotBounds (int index) const noexcept { return slots[(size_t) index].bounds; }
    juce::Rectangle<int> getTextArea() const noexcept { return textArea; }
    int getHoveredZone() const noexcept { return hoveredZone; }
    const MarqueeText& getMarquee() const noexcept { return marquee; }

    void refreshTheme() override;
    /** One marquee tick; the timer calls it every 33 ms while the text scrolls. */
    void timerCallback() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    struct PressZone
    {
        bool enabled = false, on = false;
        juce::Rectangle<float> bounds;
        juce::String iconSvg, tooltip;
        std::unique_ptr<juce::Drawable> icon;
    };

    struct Slot
    {
        juce::Rectangle<float> bounds;
        juce::String iconSvg, tooltip;
        std::unique_ptr<juce::Drawable> icon;
    };

    std::function<void (bool)>& callbackFor (size_t zone) noexcept;
    void setZoneOn (size_t zone, bool shouldBeOn, juce::NotificationType notification);
    void setZoneEnabled (size_t zone, bool shouldBeEnabled);
    /** The enabled zone (0..2) or slot (10 + i) at the point, else -1. */
    int zoneAt (juce::Point<float> p) const noexcept;
    void updateMarqueeTimer();
    void updateTextMetrics();
    void layOutZones (float w, float h);
    void drawZone (juce::Graphics&, juce::Rectangle<float> r, const juce::Drawable* icon, bool on, bool hovered, bool disc,
        float restPadding, float activePadding, float offset) const;

    float fontHeight = 14.0f;
    std::array<PressZone, 3> zones;
    std::array<Slot, numSlots> slots;
    bool slotRowEnabled = false;
    bool copyActive = false;
    bool textDimmed = false;
    int selectedSlot = -1;
    std::array<bool, 4> slotFilled {};
    int hoveredZone = noZone;
    MarqueeText marquee;

    juce::String cachedText, cachedUpperText;
    float cachedFontHeight = -1.0f;
    juce::Font textFont;
    juce::Rectangle<int> textArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalButtonWDualToggle)
};
