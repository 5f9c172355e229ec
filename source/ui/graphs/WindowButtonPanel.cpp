/*
 * Opens and closes the popup of graph window buttons, and brings the window parameters in line
 * with the windows themselves. The graphs button's toggle state leads: a click on it or on the
 * arrow ends in the same part of buttonClicked, which sets popupOpen, then the arrow, the popup's
 * parent, its bounds and its visibility. hidePopup goes back to the closed state without sending a
 * click. The popup lives in the top-level component but is owned here, so the panel's destructor
 * takes it down.
 */
#include "ui/graphs/WindowButtonPanel.h"

#include "ui/foundation/LanguageSelection.h"
#include "ui/windows/GraphWindows.h"

namespace
{
const LocalisedTextTable graphLabel = { "GRAPH", "ГРАФИК", "グラフ", "GRÁFICO", "GRAPH", "GRÁFICO", "GRAPHIQUE" };
} // namespace

void syncGraphWindowButtonParameters (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor)
{
    using P = YSRALimiterAudioProcessor;
    struct Row
    {
        P::GraphWindowKind kind;
        const char* parameterId;
    };
    const Row rows[] = {
        { P::vectorscopeWindow, "lissajousButton" },
        { P::polarSampleWindow, "polarSampleButton" },
        { P::polarLevelWindow, "polarLevelButton" },
        { P::fftWindow, "spectrumButton" },
        { P::spectrogramWindow, "spectrogramButton" },
        { P::waveformWindow, "waveformGraphButton" },
        { P::meteringWindow, "meteringWindowButton" },
        { P::loudnessWindow, "loudnessWindowButton" },
    };

    for (const auto& row : rows)
    {
        auto* parameter = parameters.getParameter (row.parameterId);
        // An id the state does not know is passed over, and the remaining rows are still handled.
        if (parameter == nullptr)
            continue;
        // Each write may open or close a window through the popup: look the window up afresh.
        auto* window = processor.getGraphWindow (row.kind);
        const float target = window != nullptr && window->isVisible() ? 1.0f : 0.0f;
        // Only a real difference reaches the host: a visible window with its parameter at 1 gives
        // 0 and no write, while a hidden one with it at 1 gives 1 and is set to 0.
        if (std::abs (parameter->getValue() - target) > 0.01f)
            parameter->setValueNotifyingHost (target);
    }
}

WindowButtonPanel::WindowButtonPanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , processor (proc)
{
    setName ("WindowButtonPanel");
    LocaleManager::getInstance().addListener (this);

    graphsButton = std::make_unique<HorizontalButton> ("GRAPHS");
    graphsButton->setToggleTexts ("GRAPHS", "GRAPHS");
    graphsButton->setClickingTogglesState (true);
    graphsButton->addListener (this);
    addAndMakeVisible (*graphsButton);

    arrow = std::make_unique<ArrowButtonComponent>();
    setArrowExpanded (false);
    arrow->getToggleButton().addListener (this);
    addAndMakeVisible (*arrow);

    popup = std::make_unique<GraphButtonPopup> (parameters, processor);
    popup->setVisible (false);
    // The callback may outlive the panel's use of it, so it holds a pointer that turns null once
    // the panel is deleted.
    const juce::Component::SafePointer<WindowButtonPanel> self (this);
    popup->onClose = [self]
    {
        if (self != nullptr)
            self->hidePopup();
    };

    setBorderThickness (1.4f);
    lookAndFeel = std::make_unique<ZazEzaLookAndFeel>();
    setLookAndFeel (lookAndFeel.get());
    // Needs the button, the arrow and the popup, so it comes after all three are made.
    refreshTheme();
}

WindowButtonPanel::~WindowButtonPanel()
{
    // While the popup's bindings still exist: each write opens or closes its window.
    syncGraphWindowButtonParameters (parameters, processor);
    LocaleManager::getInstance().removeListener (this);
    // The look and feel has to be let go before it is deleted, or the component would be left
    // pointing at it.
    setLookAndFeel (nullptr);
    lookAndFeel.reset();
    popup.reset();
    arrow->getToggleButton().removeListener (this);
    arrow.reset();
    graphsButton->removeListener (this);
    graphsButton.reset();
}

void WindowButtonPanel::setArrowExpanded (bool expanded)
{
    arrowExpanded = expanded;
    // Expanded points up, towards the popup above the panel.
    arrow->setArrowDirection (expanded ? 0 : 1);
    arrow->repaint();
}

void WindowButtonPanel::hidePopup()
{
    popupOpen = false;
    // Sent without notification, as a click here would run buttonClicked for a state that is being
    // set by hand.
    graphsButton->setSelected (false, juce::dontSendNotification);
    setArrowExpanded (false);
    popup->setVisible (false);
}

void WindowButtonPanel::positionPopup()
{
    auto* parent = popup->getParentComponent();
    if (! popupOpen || parent == nullptr)
        return;

    // The panel and the popup have different parents, so the panel's area is converted first. In a
    // parent 1000 wide, a panel ending at x 850 with its top at 300 asks for x 854; 854 + 200
    // passes the edge, so x becomes 800, and y is 300 - 242 = 58. A top at 100 would give y 0.
    const auto r = parent->getLocalArea (this, getLocalBounds());
    int x = r.getRight() + 4;
    const int y = juce::jmax (0, r.getY() - (popupHeight + 4));
    if (x + popupWidth > parent->getWidth())
        x = juce::jmax (0, parent->getWidth() - popupWidth);
    popup->setBounds (x, y, popupWidth, popupHeight);
}

void WindowButtonPanel::resized()
{
    // At 110 x 50, aw is 100, ah 40 and y0 5: the button takes (5, 10, 100, 30) and the arrow (81,
    // 15, 20, 20), centred on the button's height and 4 px inside its right edge.
    const int aw = juce::jmax (0, getWidth() - 10), ah = juce::jmax (0, getHeight() - 10);
    const int y0 = juce::jmax (0, (ah - 30) / 2);
    graphsButton->setBounds (5, y0 + 5, aw, 30);
    arrow->setBounds (aw - 19, y0 + 10, 20, 20);
    // The arrow lies over the button and has to be in front to be seen and clicked.
    arrow->toFront (false);
}

void WindowButtonPanel::refreshTheme()
{
    graphsButton->refreshTheme();
    popup->refreshTheme();
    arrow->repaint();
    repaint();
}

void WindowButtonPanel::buttonClicked (juce::Button* button)
{
    if (button == &arrow->getToggleButton())
    {
        // Goes round through the graphs button's own click.
        graphsButton->setSelected (! graphsButton->getToggleState(), juce::sendNotificationSync);
        return;
    }
    if (button != graphsButton.get())
        return;

    // The button toggles itself before it tells its listeners, so this is already the new state.
    popupOpen = graphsButton->getToggleState();
    setArrowExpanded (popupOpen);
    if (! popupOpen)
    {
        popup->setVisible (false);
        return;
    }

    // The popup is added on opening, since the panel has no parent yet while it is being made. A
    // panel that is itself the top level does not take the popup in.
    auto* top = static_cast<juce::Component*> (this);
    while (top->getParentComponent() != nullptr)
        top = top->getParentComponent();
    if (popup->getParentComponent() != top && top != this)
        top->addAndMakeVisible (*popup);

    // Works only with popupOpen set and a parent given, so it follows both.
    positionPopup();
    popup->setVisible (true);
    popup->toFront (true);
}

void WindowButtonPanel::localeChanged()
{
    // Components may be touched on the message thread only: a call from elsewhere posts itself
    // there and does nothing if the panel has gone by then.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        const juce::Component::SafePointer<WindowButtonPanel> self (this);
        juce::MessageManager::callAsync ([self]
            {
            if (self != nullptr)
                self->localeChanged(); });
        return;
    }

    // Only the shown text: the toggle texts ("GRAPHS") come back with setSelected.
    graphsButton->setButtonText (pickLocalisedText (graphLabel, parameters));
    setArrowExpanded (popupOpen);
    repaint();
}
