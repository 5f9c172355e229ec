/*
 * Paints the pill in one pass: it measures the upper-cased text, lays out zones and slots for the
 * current size, updates the marquee, then draws background, text, slots and zones in that order.
 * Layout happens inside paint, so the stored bounds are those of the last paint. Hover is found by
 * testing them against the mouse position at paint time, and so changes on screen only when
 * something asks for a repaint.
 */
#include "ui/foundation/widgets/HorizontalButtonWDualToggle.h"

#include "ui/foundation/EasingAndContrast.h"
#include "ui/foundation/widgets/IconHelpers.h"
#include "ui/foundation/widgets/UpperCaseText.h"
#include "ui/foundation/widgets/WidgetColours.h"

#include <cmath>

// Runs on each paint but measures only when the text or font height changed. textArea still holds
// the previous layout here, so the marquee state set below is provisional; paintButton sets it
// again after layOutZones.
void HorizontalButtonWDualToggle::updateTextMetrics()
{
    const auto text = getButtonText();

    if (text == cachedText && fontHeight == cachedFontHeight)
        return;

    if (fontHeight != cachedFontHeight)
    {
        textFont = juce::Font (fontHeight, juce::Font::bold);
        cachedFontHeight = fontHeight;
    }

    cachedText = text;
    cachedUpperText = toDisplayUpperCase (text);
    marquee.textWidth = cachedUpperText.isEmpty() ? 0 : (int) std::ceil (textFont.getStringWidthFloat (cachedUpperText));
    marquee.setActive (textArea.getWidth() >= 1 && marquee.textWidth > textArea.getWidth());
}

// Works inwards from both ends: left grows past the enabled zones, right shrinks past the slots,
// and the text gets what is between. With w = 200, all zones on and no slots, leading ends at 24,
// up spans 24 to 40, down 40 to 56, and the text runs from 61 to 195.
void HorizontalButtonWDualToggle::layOutZones (float w, float h)
{
    const auto cy = h * 0.5f;
    auto left = 4.0f, right = w - 5.0f;
    auto& leading = zones[leadingZone];
    auto& up = zones[upZone];
    auto& down = zones[downZone];

    if (leading.enabled)
    {
        leading.bounds = { 4.0f, cy - 10.0f, 20.0f, 20.0f };
        left = 24.0f;
    }

    if (down.enabled && up.enabled)
    {
        up.bounds = { left, cy - 12.0f, 16.0f, 24.0f };
        down.bounds = { left + 16.0f, cy - 12.0f, 16.0f, 24.0f };
        left += 37.0f;
    }
    else if (down.enabled)
    {
        down.bounds = { left, cy - 12.0f, 16.0f, 24.0f };
        left += 21.0f;
    }
    else if (up.enabled)
    {
        up.bounds = { left, cy - 12.0f, 16.0f, 24.0f };
        left += 21.0f;
    }

    if (slotRowEnabled)
    {
        // Redo, undo and copy stand 3 px apart and copy 3 px from D; A to D touch.
        for (int i = numSlots - 1; i >= 0; --i)
        {
            // Filled from the right: with w = 200 the last slot spans 179 to 195, and the next one
            // ends at 176.
            slots[(size_t) i].bounds = { right - 16.0f, cy - 12.0f, 16.0f, 24.0f };
            right -= 16.0f;

            if (i >= Copy)
                right -= 3.0f;
        }
    }

    // The width goes negative when the zones and slots need more than w, which is why the marquee
    // test asks for at least 1 px.
    textArea = { juce::roundToInt (left), 0, juce::roundToInt (right - left), (int) h };
}

// A disc shows its state by fill and ring, so its icon keeps the icon colour; without a disc the
// icon alone shows hover or on, by turning to the accent colour.
void HorizontalButtonWDualToggle::drawZone (juce::Graphics& g, juce::Rectangle<float> r, const juce::Drawable* zoneIcon, bool on,
    bool hovered, bool disc, float restPadding, float activePadding, float offset) const
{
    using namespace WidgetColours;

    const auto from = r.getTopLeft(), to = r.getBottomRight();

    if (disc)
    {
        const juce::Rectangle<float> inner (r.getX() + 0.7f, r.getY() + 0.7f, juce::jmax (0.0f, r.getWidth() - 1.4f),
            juce::jmax (0.0f, r.getHeight() - 1.4f));
        g.setColour (buttonBase);
        g.fillEllipse (inner);

        if (on || hovered)
        {
            g.setGradientFill (on ? makeLinearGradient (onGradientStart, from, onGradientEnd, to)
                                  : makeLinearGradient (roundHoverStart, from, roundHoverEnd, to));
            g.fillEllipse (inner);
        }

        g.setGradientFill (on ? makeLinearGradient (borderOnStart, from, borderOnEnd, to)
                              : makeLinearGradient (borderOffStart, from, borderOffEnd, to));
        g.drawEllipse (inner, 1.4f);
    }

    // Less padding makes a larger icon: the 20 px leading disc shows 12 px at rest (padding 4) and
    // 14 px when hovered or on (padding 3).
    const auto p = (on || hovered) ? activePadding : restPadding;
    const juce::Rectangle<float> area (r.getX() + p, r.getY() + p + offset, juce::jmax (r.getWidth() - 2.0f * p, 0.0f),
        juce::jmax (r.getHeight() - 2.0f * p, 0.0f));
    const juce::Colour colour = disc ? icon.get() : ((on || hovered) ? accentText.get() : icon.get());

    if (auto copy = copyRecolouredIcon (zoneIcon, colour))
        copy->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}

void HorizontalButtonWDualToggle::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    using namespace WidgetColours;

    const auto w = (float) getWidth(), h = (float) getHeight();

    updateTextMetrics();
    layOutZones (w, h);
    marquee.setActive (textArea.getWidth() >= 1 && marquee.textWidth > textArea.getWidth());
    updateMarqueeTimer();

    const auto on = getToggleState();
    const auto over = highlighted && isEnabled();
    const auto mouse = getMouseXYRelative().toFloat();
    const auto overZone = zoneAt (mouse) != noZone;
    const auto bodyHover = over && ! overZone;
    // A press dims the pill only when it is on the body; disabled wins over pressed. Below 1 a
    // transparency layer fades the whole button as one image, and the same test must close it at
    // the end.
    const auto opacity = ! isEnabled() ? 0.5f : ((down && ! overZone) ? 0.8f : 1.0f);

    if (opacity < 1.0f)
        g.beginTransparencyLayer (opacity);

    const juce::Point<float> from (0.0f, 0.0f), to (w, h);
    const juce::Rectangle<float> body (0.7f, 0.7f, juce::jmax (w - 1.4f, 0.0f), juce::jmax (h - 1.4f, 0.0f));

    if (on)
        g.setGradientFill (makeLinearGradient (onGradientStart, from, onGradientEnd, to));
    else if (bodyHover)
        g.setGradientFill (makeLinearGradient (pillHoverStart, from, pillHoverEnd, to));
    else
        g.setColour (buttonBase);

    g.fillRoundedRectangle (body, h * 0.5f);
    g.setGradientFill (on ? makeLinearGradient (borderOnStart, from, borderOnEnd, to)
                          : makeLinearGradient (borderOffStart, from, borderOffEnd, to));
    g.drawRoundedRectangle (body, h * 0.5f, 1.4f);

    auto textColour = on ? accentText.get() : buttonText.get();

    if (textDimmed)
        textColour = textColour.withAlpha ((juce::uint8) 0x8C);

    g.setColour (textColour);
    g.setFont (textFont);
    marquee.draw (g, cachedUpperText, textArea, juce::Justification::centredLeft);

    if (slotRowEnabled)
    {
        for (int i = 0; i < numSlots; ++i)
        {
            const auto& slot = slots[(size_t) i];

            if (slot.bounds.getWidth() <= 0.0f || slot.bounds.getHeight() <= 0.0f)
                continue;

            const auto hovered = highlighted && slot.bounds.contains (mouse);
            // Copy lights up from its own flag and a letter from the selection; slots after Copy
            // are never active.
            const auto active = (i == Copy && copyActive) || (i <= SlotD && i == selectedSlot);
            drawZone (g, slot.bounds, slot.icon.get(), active, hovered, false, 0.0f, 0.0f, 0.0f);

            if (i <= SlotD)
            {
                const auto letterColour = (active || hovered)
                                              ? accentText.get()
                                              : WidgetColours::text.withAlpha (alphaByteFromFraction (slotFilled[(size_t) i] ? 0.92f : 0.55f));
                g.setColour (letterColour);
                g.setFont (juce::Font (active ? 19.0f : 15.0f, juce::Font::bold));
                g.drawText (juce::String::charToString ((juce::juce_wchar) ('A' + i)), slot.bounds, juce::Justification::centred, false);
            }
        }
    }

    const auto& leading = zones[leadingZone];

    if (leading.enabled)
    {
        const auto hovered = highlighted && leading.bounds.contains (mouse);
        drawZone (g, leading.bounds, leading.icon.get(), leading.on, hovered, true, 4.0f, 3.0f, 0.0f);
    }

    // The offsets move only the drawn icons, up by 4 px and down by 4 px; the bounds tested for
    // hover stay put.
    for (auto [index, offset] : { std::pair<size_t, float> { upZone, -4.0f }, std::pair<size_t, float> { downZone, 4.0f } })
    {
        const auto& zone = zones[index];

        if (zone.enabled)
            drawZone (g, zone.bounds, zone.icon.get(), zone.on, highlighted && zone.bounds.contains (mouse), false, 0.0f, 0.0f, offset);
    }

    if (opacity < 1.0f)
        g.endTransparencyLayer();
}
