#pragma once

#include "ui/bars/BottomMenuPopup.h"
#include "ui/foundation/widgets/ArrowButtonComponent.h"

/** The MENU button at the left end of the bottom bar, with an arrow that is a second handle of
    the same toggle. Opening places the menu popup above the button inside the editor (below it
    when there is no room above); the popup is a child of the editor, owned here.
    Message thread only.
*/
class BottomMenuComponent : public RoundedPanelBase,
                            public Theme::ThemeRefreshable,
                            public juce::Button::Listener,
                            public LocaleListener
{
public:
    explicit BottomMenuComponent (juce::AudioProcessorValueTreeState& parameters);
    ~BottomMenuComponent() override;

    /** Places an open popup above the button, in the editor's coordinates, and raises it;
        nothing while closed. */
    void positionPopup();

    bool isOpen() const noexcept { return open; }
    BottomMenuPopup& getPopup() noexcept { return *popup; }
    HorizontalButton& getMenuButton() noexcept { return *menuButton; }
    ArrowButtonComponent& getArrow() noexcept { return *arrow; }

    void resized() override;
    void refreshTheme() override;
    void buttonClicked (juce::Button*) override;
    void localeChanged() override;

private:
    void updateArrowState();
    void closeMenu();

    juce::AudioProcessorValueTreeState& parameters;
    std::unique_ptr<HorizontalButton> menuButton;
    std::unique_ptr<ArrowButtonComponent> arrow;
    std::unique_ptr<BottomMenuPopup> popup;
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BottomMenuComponent)
};
