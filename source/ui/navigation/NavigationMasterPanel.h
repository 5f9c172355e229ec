#pragma once

#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/theme/ThemeRefreshable.h"

class NavigationPanel;
class WindowButtonPanel;

/** The navigation column's card: the navigation panel above, a footer (the now-playing line)
    along the bottom. It also holds the graph-window button panel, which it keeps hidden.
    It owns none of them. Message thread only.
*/
class NavigationMasterPanel : public RoundedPanelBase,
                              public Theme::ThemeRefreshable
{
public:
    NavigationMasterPanel();
    ~NavigationMasterPanel() override;

    /** Stores both; adds the navigation panel as a visible child, closes the window buttons'
        popup and hides that panel without adding it. Either may be null. */
    void setContent (NavigationPanel* navigationPanel, WindowButtonPanel* windowButtonPanel);
    /** Stores the footer, adds it as a visible child and lays out again. */
    void setFooterComponent (juce::Component* footer);

    NavigationPanel* getNavigationPanel() const noexcept { return navigationPanel; }
    WindowButtonPanel* getWindowButtonPanel() const noexcept { return windowButtonPanel; }
    juce::Component* getFooterComponent() const noexcept { return footer; }

    /** The width the editor gives the column: 180 px, or 0 without a navigation panel. */
    int getPreferredWidth() const;

    /** Closes the window buttons' popup, hides that panel and lays out again. */
    void hideWindowButtons();

    void resized() override;
    void refreshTheme() override;

    static constexpr int columnWidth = 180;
    static constexpr int footerHeight = 46;
    static constexpr int footerGap = 4;

private:
    NavigationPanel* navigationPanel = nullptr;
    WindowButtonPanel* windowButtonPanel = nullptr;
    juce::Component* footer = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavigationMasterPanel)
};
