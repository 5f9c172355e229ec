#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/theme/ThemeRefreshable.h"

#include <functional>
#include <vector>

/** The strip at the top of the graph panel: the graph buttons in centred rows, and when they
    need more than one row a chevron that collapses the bar to the buttons that are on (or its
    title when none is). Shows the buttons but does not own them. Message thread only. */
class GraphSelectorBar : public RoundedPanelBase,
                         public Theme::ThemeRefreshable,
                         public LocaleListener
{
public:
    GraphSelectorBar();
    ~GraphSelectorBar() override;

    /** Called with the new state when the user clicks the chevron. */
    std::function<void (bool)> onCollapsedChanged;

    void setButtons (std::vector<juce::Button*> newButtons);
    /** A button given both texts shows the short one while narrower than the full one needs. */
    void setButtonTexts (juce::Button* button, const juce::String& fullText, const juce::String& shortText);

    /** Does not call onCollapsedChanged. */
    void setCollapsed (bool shouldBeCollapsed);
    bool isCollapsed() const noexcept { return collapsed; }

    int getPreferredHeight (int width) const;

    struct Rows
    {
        int rows = 1;
        int columns = 1;
        bool multiRow = false;
    };
    /** The rows the buttons take in a bar this wide. */
    Rows computeRows (int width) const;

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    ToggleIconButtonComponent& getCollapseToggle() noexcept { return collapseToggle; }

    void refreshTitle();
    void refreshTheme() override;
    void localeChanged() override;
    void resized() override;
    void paintContent (juce::Graphics&) override;

    static constexpr int rowHeight = 30;
    static constexpr int gap = 8;
    static constexpr int minButtonWidth = 54;
    static constexpr int maxButtonWidth = 120;

private:
    struct ButtonTexts
    {
        juce::Button* button = nullptr;
        juce::String fullText, shortText;
        bool applied = false;
        bool usingShort = false;
    };

    void layoutRow (const std::vector<juce::Button*>& row, juce::Rectangle<int> area);
    void fitText (juce::Button& button);
    void updateToggleIcon();

    juce::Label titleLabel;
    std::vector<juce::Button*> buttons;
    std::vector<ButtonTexts> buttonTexts;
    ToggleIconButtonComponent collapseToggle;
    bool collapsed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphSelectorBar)
};
