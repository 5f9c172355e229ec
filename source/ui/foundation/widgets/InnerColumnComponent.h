#pragma once

#include "ui/foundation/widgets/ButtonLabelContainer.h"
#include "ui/foundation/widgets/RotaryKnobContainer.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ToggleButtonContainer.h"
#include "ui/theme/ThemeRefreshable.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

/** A rounded card that stacks a panel's parameter rows by id, from the bottom edge upwards:
    knob rows and toggle rows it owns, and other rows (button rows, labels, spacers) that stay
    the owner's. With an order list the rows follow it (one column, or two side by side with a
    second list); without one, knobs, then toggles, then other rows stand from the top in the
    order added. Ids without a row take no space. Message thread only.
*/
class InnerColumnComponent : public RoundedPanelBase,
                             public Theme::ThemeRefreshable
{
public:
    InnerColumnComponent();
    ~InnerColumnComponent() override;

    /** The id after which the column leaves a double gap. */
    static constexpr const char* globalLabelId = "global_label";

    /** Null rows are ignored. */
    void addKnobRow (std::unique_ptr<RotaryKnobContainer> knob, const juce::String& id);
    void addToggleRow (std::unique_ptr<ToggleButtonContainer> toggle, const juce::String& id);
    /** A row the owner keeps alive while the column uses it; null rows are ignored. */
    void addRow (juce::Component* row, const juce::String& id, int height);
    /** A row as high as a toggle row (40). */
    void addRow (juce::Component* row, const juce::String& id);
    /** A button row: 80 x 60. */
    void addRow (ButtonLabelContainer* row, const juce::String& id);

    /** One column in this order, bottom row first. */
    void setRowIds (const juce::StringArray& ids);
    /** Two columns side by side when the second list is not empty. */
    void setRowIds (const juce::StringArray& ids, const juce::StringArray& secondIds);

    RotaryKnobContainer* findKnobRow (const juce::String& id) const;
    ToggleButtonContainer* findToggleRow (const juce::String& id) const;

    int getKnobRowHeight() const noexcept { return knobRowHeight; }
    int getColumnCount() const noexcept { return columnCount; }

    /** The height the rows need, never below minimumHeight. */
    int preferredHeight() const;

    /** Deletes the knob and toggle rows and forgets the others (they stay children). */
    void clearRows();

    /** Rows stand from the top edge downwards instead. */
    void setStackFromTop (bool shouldStackFromTop);

    /** The owner's floor for preferredHeight. */
    int minimumHeight = 0;

    void resized() override;
    void refreshTheme() override { repaint(); }

private:
    struct RowRef
    {
        enum class Kind
        {
            knob,
            toggle,
            component
        };

        Kind kind;
        size_t index;
    };

    /** A row of the stack, or an id whose row does not exist (it takes no space). */
    using StackEntry = std::pair<std::optional<RowRef>, juce::String>;

    std::optional<RowRef> findRow (const juce::String& id) const;
    int heightOf (RowRef row) const;
    std::vector<StackEntry> entriesFor (const juce::StringArray& ids) const;
    void placeRow (RowRef row, int x, int y, int width, int height);
    void stackRows (const std::vector<StackEntry>& entries, int x, int width, int top, int height, bool doubleGapAfterGlobalLabel);

    std::vector<std::unique_ptr<RotaryKnobContainer>> knobRows;
    std::vector<std::unique_ptr<ToggleButtonContainer>> toggleRows;
    std::vector<juce::Component*> componentRows;
    juce::StringArray knobRowIds, toggleRowIds, componentRowIds;
    std::vector<int> componentRowHeights;
    juce::StringArray rowOrder, secondColumnOrder;

    int innerMargin = 5;
    int rowGap = 6;
    int knobRowHeight = 100;
    int toggleRowHeight = 40;
    int componentRowHeight = 25;
    int columnCount = 1;
    int columnGap = 1;
    bool stackFromTop = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InnerColumnComponent)
};
