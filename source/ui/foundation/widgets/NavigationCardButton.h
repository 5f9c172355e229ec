#pragma once

#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A card of the navigation rail: a button with an upper-case title, an optional description,
    icon and side toggle, painted by a child surface with a selection highlight, a hover wash,
    an activity pulse and, in the rail form, a status dot. Full cards expand while the mouse
    rests on them and collapse when it leaves; the card only changes state and tells its owner,
    which lays the column out again. Message thread only.
*/
class NavigationCardButton : public juce::Button,
                             public Theme::ThemeRefreshable,
                             public juce::Timer
{
public:
    /** The forms of a card. */
    enum Form
    {
        full = 0,
        condensed = 1,
        compactTile = 3,
        railIcon = 4
    };

    /** What the surface draws: a copy of the card's content, pushed on every change. */
    struct Content
    {
        juce::String eyebrow, title, description, status;
        bool showToggle = true, hovered = false, iconPresent = false, expandedDisplay = false, sideToggleOn = false;
        int mode = full;
        float pulse = 0.0f;
        juce::Rectangle<int> railDot;
    };

    /** The painted layer of a card: a rounded card with the content drawn over it. */
    class CardSurface : public RoundedPanelBase,
                        public Theme::ThemeRefreshable
    {
    public:
        explicit CardSurface (NavigationCardButton& owner);

        void setContent (const Content& newContent);
        const Content& getContent() const noexcept { return content; }
        const juce::String& getUpperTitle() const noexcept { return upperTitle; }

        void paintContent (juce::Graphics&) override;
        void refreshTheme() override;

    private:
        void paintGlowAndHover (juce::Graphics&, juce::Rectangle<float> r, float corner) const;
        void paintTitleAndDescription (juce::Graphics&, bool withDescription) const;
        void paintCompactTile (juce::Graphics&) const;
        void paintRailDot (juce::Graphics&) const;

        NavigationCardButton& owner;
        Content content;
        juce::String upperTitle, titleForUpper;
        juce::Font titleFont { 14.0f, juce::Font::bold };
        juce::Font descriptionFont { 12.0f };
        juce::Font compactFont { 12.0f, juce::Font::bold };
    };

    explicit NavigationCardButton (const juce::String& name);
    ~NavigationCardButton() override;

    /** Told the side toggle's new state when the user clicks it, or by setSideToggleState with a
        notification. */
    std::function<void (bool)> onToggleChanged;
    /** Told when the card expands or collapses. */
    std::function<void (bool)> onExpandedChanged;

    /** Written by the owner, which calls updateLayout after changing the pulse (0..1). */
    float activityPulse = 0.0f;
    /** The heights the owner lays the card out with, collapsed and expanded. */
    int collapsedHeight = 62, expandedHeight = 96;
    /** The side toggle's state words in the rail tooltip; the owner localises them. */
    juce::String toggleOnText { "On" }, toggleOffText { "Off" };
    /** Extra text appended to the rail tooltip (the owner calls updateSubtitle after changing it). */
    juce::String railStatusText;

    void setTexts (const juce::String& title, const juce::String& description, const juce::String& eyebrow, const juce::String& status);
    /** Whether the card offers its side toggle. */
    void setActive (bool shouldShowToggle);
    /** Sets the side toggle (not the selection) when it differs; tells onToggleChanged unless told not to. */
    void setSideToggleState (bool on, juce::NotificationType notification);
    void setMode (int newMode);
    /** Icon path data (24 by 24 units) of forms 0 to 3 and of the rail form. */
    void setCardIconSvg (const juce::String& pathData);
    void setIconSvg (const juce::String& pathData);

    /** Pushes the content to the surface and repaints it. */
    void updateLayout();
    /** Rebuilds the rail tooltip: title, toggle word and status joined by " · ". */
    void updateSubtitle();

    int getMode() const noexcept { return mode; }
    bool isExpanded() const noexcept { return expanded; }
    bool isHovered() const noexcept { return hovered; }
    bool isAutoExpand() const noexcept { return autoExpand; }
    bool isPendingCollapse() const noexcept { return pendingCollapse; }
    bool showsToggle() const noexcept { return showToggle; }
    bool hasIcon() const noexcept { return iconPresent; }
    /** The height the owner should give the card now. */
    int getPreferredHeight() const noexcept { return autoExpand && expanded ? expandedHeight : collapsedHeight; }

    juce::Rectangle<int> getToggleBounds() const;
    CardSurface& getSurface() noexcept { return *surface; }
    ToggleIconButtonComponent& getSideToggle() noexcept { return *sideToggle; }
    ToggleIconButtonComponent* getIcon() noexcept { return icon.get(); }

    static constexpr int expandDelayMs = 560;
    static constexpr int collapseDelayMs = 150;
    static constexpr int hoverPollMs = 33;

    void refreshTheme() override;
    void timerCallback() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void resized() override;

protected:
    void paintButton (juce::Graphics&, bool, bool) override {}

private:
    juce::Rectangle<int> getRailContentArea() const;
    bool hitTestRail (int x, int y) const;
    bool isMouseOverCard() const;
    void setHovered (bool shouldBeHovered);
    void setExpanded (bool shouldBeExpanded);
    void updateSideToggle();
    void updateIcon();
    void updateTooltip();
    void sideToggleStateChanged();

    std::unique_ptr<CardSurface> surface;
    std::unique_ptr<ToggleIconButtonComponent> sideToggle;
    std::unique_ptr<ToggleIconButtonComponent> icon;

    juce::String eyebrow, title, description, status;
    int mode = full;
    bool showToggle = true;
    bool iconPresent = false;
    bool lastSideToggleState = false;
    juce::String cardIconPath, railIconPath;
    bool autoExpand = true;
    bool expanded = false;
    bool pendingCollapse = false;
    bool hovered = false;
    juce::uint32 enterTime = 0, collapseStart = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavigationCardButton)
};
