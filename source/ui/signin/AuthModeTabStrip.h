#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The pill-shaped tab strip that switches the modes of the sign-in dialog. A tab is picked on
    mouse release inside the strip; setting selectedIndex from code does not call onTabSelected.
    Reads its colours from the colour table at paint time. Message thread only.
*/
class AuthModeTabStrip : public juce::Component
{
public:
    AuthModeTabStrip();
    ~AuthModeTabStrip() override;

    /** Called with the new index when the user picks another tab. */
    std::function<void (int)> onTabSelected;
    /** One label per tab. */
    juce::StringArray labels;
    /** Optional icon per tab; missing or null draws no icon. */
    juce::OwnedArray<juce::Drawable> icons;
    int selectedIndex = 0;
    int hoveredIndex = -1;

    /** The QR-code glyph, white on a 24-unit box; the phone button shares it. */
    static const char* qrGlyph() noexcept;

    /** Installs the QR-code glyph as the icon of tab 1. */
    void loadIcons();

    /** The tab under an x position, clamped to the tabs; -1 without tabs or width. */
    int tabIndexAt (int x) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AuthModeTabStrip)
};
