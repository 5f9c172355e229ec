#pragma once

#include "ui/settings/SettingDescriptionLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** One row of the general settings drawer: a rounded card with a chevron, an upper-case title,
    an optional control (not owned) and a description that a click on the card unfolds.
    Message thread only. */
class SettingCard : public juce::Component
{
public:
    SettingCard();
    ~SettingCard() override;

    /** Run after a click changed the expanded state; the drawer lays itself out again. */
    std::function<void()> onExpandedChanged;

    juce::Label titleLabel;
    SettingDescriptionLabel descriptionLabel;

    /** Width given to the control; the drawer calls resized() after changing it. */
    int controlWidth = 150;
    /** The control sits left of the title instead of at the right end. */
    bool controlOnLeft = false;

    /** Installs the row's control (owned by the drawer) as a visible child; null removes it. */
    void setControl (juce::Component* newControl);
    juce::Component* getControl() const noexcept { return control; }

    bool isExpanded() const noexcept { return expanded; }

    /** The colours of the title (alpha 209) and the description (alpha 158). */
    void applyTextColours (juce::Colour primaryText);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    bool isMouseOverCardButNotControl() const;

    juce::Component* control = nullptr;
    bool expanded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingCard)
};
