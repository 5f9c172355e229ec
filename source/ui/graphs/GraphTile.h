#pragma once

#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/graphs/layout/GraphLayout.h"
#include "ui/theme/ThemeRefreshable.h"

#include <functional>
#include <memory>

/** The frame around one hosted graph: a title strip the graph is dragged by, LOCK, OPEN and
    remove buttons, and the graph's container below. The frame takes 12 px of width and 40 of
    height, as the tile solver counts. Message thread only. */
class GraphTile : public RoundedPanelBase,
                  public Theme::ThemeRefreshable
{
public:
    /** Takes over the content (may be null). */
    GraphTile (GraphKind kind, const juce::String& title, std::unique_ptr<juce::Component> content);
    ~GraphTile() override;

    GraphKind getKind() const noexcept { return kind; }
    juce::Component* getContent() const noexcept { return content.get(); }

    /** Shows the lock without calling onLockChanged. */
    void setLocked (bool shouldBeLocked);
    bool isLocked() const noexcept { return locked; }
    bool isDragging() const noexcept { return dragging; }

    /** The title and the buttons' texts and tooltips from the current language. */
    void refreshTexts (const juce::String& title);

    void refreshTheme() override;
    void resized() override;
    void paintContent (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Each may be empty. Positions are in the parent's coordinates. */
    std::function<void()> onOpenInWindow;
    std::function<void()> onRemove;
    std::function<void (bool)> onLockChanged;
    std::function<void()> onDragStarted;
    std::function<void (int, int)> onDragMoved;
    std::function<void (int, int)> onDropped;

    /** The frame the solver counts around a graph, and the header strip's height. */
    static constexpr int frame = 6;
    static constexpr int headerHeight = 24;
    static constexpr int dragThreshold = 4;

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    HorizontalButton& getLockButton() noexcept { return lockButton; }
    HorizontalButton& getOpenButton() noexcept { return openButton; }
    HorizontalButton& getRemoveButton() noexcept { return removeButton; }

private:
    bool isInHeader (juce::Point<int> p) const noexcept;
    juce::Point<int> toParent (const juce::MouseEvent&) const;

    const GraphKind kind;
    juce::Label titleLabel;
    HorizontalButton lockButton { "Lock" };
    HorizontalButton openButton { "Open" };
    HorizontalButton removeButton { "Remove" };
    std::unique_ptr<juce::Component> content;
    bool locked = false, dragArmed = false, dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphTile)
};
