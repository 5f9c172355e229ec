#include "ui/navigation/NavigationPanel.h"

namespace
{
constexpr const char* cardNames[] = { "Graphs Column", "Limiter Column", "Drive Panel", "Auto Input Column", "Test Column",
    "Help Column", "Meter Column", "Inspector Column" };
constexpr const char* cardParameters[] = { "nav1_button", "nav2_button", "nav3_button", "nav5_button", "nav6_button",
    "nav7_button", "nav8_button", "right_column_open" };
} // namespace

const char* NavigationPanel::parameterIdFor (Card card)
{
    return cardParameters[(size_t) card];
}

NavigationPanel::NavigationPanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc, EditorActions a)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , processor (proc)
    , actions (std::move (a))
{
    setName ("NavigationPanel");
    setCardCached (true);

    for (size_t i = 0; i < cards.size(); ++i)
    {
        auto& card = cards[i];
        card.setName (cardNames[i]);
        card.setClickingTogglesState (true);
        card.addListener (this);
        addChildComponent (card);

        if (auto* parameter = parameters.getParameter (cardParameters[i]))
            attachments[i] = std::make_unique<juce::ButtonParameterAttachment> (*parameter, card);
    }

    setBorderThickness (1.4f);
    setLayerEffectEnabled (true);
}

NavigationPanel::~NavigationPanel()
{
    for (auto it = attachments.rbegin(); it != attachments.rend(); ++it)
        it->reset();

    for (auto& card : cards)
        card.removeListener (this);
}

void NavigationPanel::setCardState (Card card, bool on)
{
    cards[(size_t) card].setToggleState (on, juce::dontSendNotification);
}

bool NavigationPanel::getCardState (Card card) const
{
    return cards[(size_t) card].getToggleState();
}

juce::Button& NavigationPanel::getCard (Card card)
{
    return cards[(size_t) card];
}

NavigationPanel::Card NavigationPanel::cardOf (const juce::Button* button) const
{
    for (size_t i = 0; i < cards.size(); ++i)
        if (&cards[i] == button)
            return (Card) i;

    jassertfalse;
    return Card::graphs;
}

void NavigationPanel::writeParameter (const char* id, bool on)
{
    if (auto* parameter = parameters.getParameter (id))
        parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

// Graphs, limiter and adaptive drive choose the main view together: the rail turns the other
// two off (and writes their parameters) before the editor switches.
void NavigationPanel::buttonClicked (juce::Button* button)
{
    const auto card = cardOf (button);
    const auto on = button->getToggleState();

    switch (card)
    {
        case Card::limiter:
            if (! on)
            {
                EditorActions::call (actions.setLimiterColumnOpen, false);
                return;
            }
            setCardState (Card::adaptiveDrive, false);
            writeParameter ("nav5_button", false);
            writeParameter ("nav2_button", true);
            EditorActions::call (actions.setInputRouteOpen, false);
            EditorActions::call (actions.setLimiterColumnOpen, true);
            return;

        case Card::adaptiveDrive:
            if (! on)
            {
                EditorActions::call (actions.setInputRouteOpen, false);
                return;
            }
            setCardState (Card::limiter, false);
            writeParameter ("nav2_button", false);
            writeParameter ("nav5_button", true);
            EditorActions::call (actions.setLimiterColumnOpen, false);
            EditorActions::call (actions.showInputRoute);
            return;

        case Card::graphs:
            if (on)
            {
                setCardState (Card::limiter, false);
                writeParameter ("nav2_button", false);
                setCardState (Card::adaptiveDrive, false);
                writeParameter ("nav5_button", false);
            }
            EditorActions::call (actions.setGraphPanelVisible, on);
            return;

        case Card::split:
            EditorActions::call (actions.setRightColumnOpen, on);
            return;
        case Card::drive:
            EditorActions::call (actions.setDrivePanelOpen, on);
            return;
        case Card::test:
            EditorActions::call (actions.setTestColumnOpen, on);
            return;
        case Card::help:
            EditorActions::call (actions.setHelpPanelOpen, on);
            return;
        case Card::meters:
            EditorActions::call (actions.setMeterPanelVisible, on);
            return;
    }
}
