/*
 * Draws a pill-shaped row of equally wide tabs and turns mouse input into a hovered and a selected
 * index. paint and tabIndexAt both divide the width by the number of labels, so the tab drawn
 * under the mouse is the one picked. The mouse handlers change an index and repaint, and paint
 * only reads the state. Labels and indices are public fields, so code that changes them directly
 * has to repaint the strip itself.
 */
#include "ui/signin/AuthModeTabStrip.h"

#include "ui/signin/SignInColours.h"

namespace
{
// The evenodd rule makes the inner square of each corner path a hole, which leaves three frames
// with a dot in the middle.
const char* const qrGlyphSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="#ffffff">)"
    R"(<path fill-rule="evenodd" d="M3 3h8v8H3zM5 5v4h4V5z"/><rect x="6" y="6" width="2" height="2"/>)"
    R"(<path fill-rule="evenodd" d="M13 3h8v8h-8zM15 5v4h4V5z"/><rect x="16" y="6" width="2" height="2"/>)"
    R"(<path fill-rule="evenodd" d="M3 13h8v8H3zM5 15v4h4v-4z"/><rect x="6" y="16" width="2" height="2"/>)"
    R"(<rect x="13" y="13" width="2" height="2"/><rect x="17" y="13" width="2" height="2"/>)"
    R"(<rect x="19" y="13" width="2" height="2"/><rect x="19" y="15" width="2" height="2"/>)"
    R"(<rect x="15" y="17" width="2" height="2"/><rect x="13" y="19" width="2" height="2"/>)"
    R"(<rect x="17" y="19" width="2" height="2"/></svg>)";
} // namespace

AuthModeTabStrip::AuthModeTabStrip()
{
    setName ("AuthModeTabStrip");
}

AuthModeTabStrip::~AuthModeTabStrip() = default;

const char* AuthModeTabStrip::qrGlyph() noexcept
{
    return qrGlyphSvg;
}

void AuthModeTabStrip::loadIcons()
{
    // OwnedArray::set appends when the index lies past the end, so without the null entries the
    // glyph would land on tab 0 of an empty array.
    while (icons.size() < 2)
        icons.add (nullptr);

    // release() hands the drawable to the array, and the last argument deletes the icon it
    // replaces, so calling this again does not leak.
    if (auto xml = juce::parseXML (qrGlyphSvg))
        icons.set (1, juce::Drawable::createFromSVG (*xml).release(), true);

    repaint();
}

int AuthModeTabStrip::tabIndexAt (int x) const
{
    const auto n = labels.size();
    const auto w = getWidth();
    if (n <= 0 || w <= 0)
        return -1;

    // With 3 tabs on 300 px, x = 150 gives 450 / 300 = 1, and x = 300 gives 3, clamped to 2.
    // Multiplying before dividing avoids the rounding of an integer tab width.
    return juce::jlimit (0, n - 1, (n * x) / w);
}

void AuthModeTabStrip::mouseMove (const juce::MouseEvent& e)
{
    const auto hover = tabIndexAt (e.x);
    // Moves within one tab cause no repaint.
    if (hover != hoveredIndex)
    {
        hoveredIndex = hover;
        repaint();
    }
}

void AuthModeTabStrip::mouseExit (const juce::MouseEvent&)
{
    if (hoveredIndex != -1)
    {
        hoveredIndex = -1;
        repaint();
    }
}

void AuthModeTabStrip::mouseUp (const juce::MouseEvent& e)
{
    // JUCE sends the release to the component that was pressed, even when the mouse has left it,
    // and tabIndexAt would clamp such a position to an end tab.
    const auto inside = e.x >= 0 && e.x < getWidth() && e.y >= 0 && e.y < getHeight();
    if (! inside || labels.isEmpty())
        return;

    const auto index = tabIndexAt (e.x);
    if (index == selectedIndex)
        return;

    // Set before the callback, so a handler that reads selectedIndex sees the new tab. A click on
    // the current tab never gets here.
    selectedIndex = index;
    repaint();
    if (onTabSelected)
        onTabSelected (index);
}

void AuthModeTabStrip::paint (juce::Graphics& g)
{
    using namespace SignInColours;
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.setColour (fieldTint.get().withAlpha ((juce::uint8) 0x66));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, h * 0.5f);
    g.setColour (fieldOutline.get());
    // The half-pixel inset keeps the 1 px line inside the bounds.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), h * 0.5f, 1.0f);

    const auto n = labels.size();
    if (n == 0)
        return;

    const auto t = w / (float) n;
    const juce::Font font (13.0f, juce::Font::bold);
    g.setFont (font);

    for (int i = 0; i < n; ++i)
    {
        const auto x = (float) i * t;
        const juce::Rectangle<float> pill (x + 3.0f, 3.0f, juce::jmax (t - 6.0f, 0.0f), juce::jmax (h - 6.0f, 0.0f));
        // The pill is inset by 3 px, so its radius shrinks by the same amount: at h = 36 it is 30
        // high with radius 15, fully round ends parallel to the strip's own.
        const auto radius = h * 0.5f - 3.0f;
        const auto selected = i == selectedIndex;

        if (selected)
        {
            g.setColour (dialogBackground.get());
            g.fillRoundedRectangle (pill, radius);
            g.setGradientFill (juce::ColourGradient (primaryAccent.get(), pill.getTopLeft(), primaryAccent.get().darker (0.3f),
                pill.getBottomRight(), false));
            g.drawRoundedRectangle (pill, radius, 1.5f);
        }
        else if (i == hoveredIndex)
        {
            g.setColour (primaryText.get().withAlpha ((juce::uint8) 15));
            g.fillRoundedRectangle (pill, radius);
        }

        g.setColour (primaryText.get().withAlpha ((juce::uint8) (selected ? 255 : 184)));
        auto* icon = i < icons.size() ? icons[i] : nullptr;

        if (icon == nullptr)
        {
            g.drawFittedText (labels[i], juce::Rectangle<float> (x + 6.0f, 0.0f, juce::jmax (t - 12.0f, 0.0f), h).toNearestInt(),
                juce::Justification::centred, 1, 0.8f);
            continue;
        }

        const auto label = labels[i] + " " + juce::String::charToString (0x00b7);
        // The room left for the label: the tab less 6 px on each side, the 5 px gap and the 13 px
        // icon. A 150 px tab leaves 120.
        const auto m = juce::jmax (t - 12.0f, 0.0f) - 5.0f - 13.0f;
        const auto tw = font.getStringWidthFloat (label);
        // Text may be squeezed to 0.8 of its width. With 120 px of room, a width of 100 keeps 100
        // and 140 is squeezed into 120; 200 needs 160 even at 0.8, so the box grows past the room
        // rather than cutting the label.
        const auto box = 0.8f * tw > m ? 0.8f * tw : juce::jmin (tw, m);
        // Centres label, gap and icon as one group: at t = 150 and box = 100 it starts at 75 - 59
        // = 16 px into the tab.
        const auto left = x + t * 0.5f - (box + 5.0f + 13.0f) * 0.5f;
        g.drawFittedText (label, juce::Rectangle<float> (left, 0.0f, box, h).toNearestInt(), juce::Justification::centred, 1, 0.8f);
        // 0.72 matches the label's alpha of 184 out of 255.
        icon->drawWithin (g, { left + box + 5.0f, h * 0.5f - 6.5f, 13.0f, 13.0f }, juce::RectanglePlacement::centred, selected ? 1.0f : 0.72f);
    }
}
