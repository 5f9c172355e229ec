#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/EditorActions.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"

#include <array>
#include <memory>

/** The navigation rail: one card per region of the editor, each bound to its navigation
    parameter, so that a click, the host or a preset opens and closes the region.

    The cards are the rail's toggles and attachments with its click handling; their drawing
    comes with the rail's layout, so for now the card keeps its place empty. The editor sets a
    card's state without notification through setCardState. Message thread only.
*/
class NavigationPanel : public RoundedPanelBase,
                        private juce::Button::Listener
{
public:
    enum class Card
    {
        graphs,
        limiter,
        drive,
        adaptiveDrive,
        test,
        help,
        meters,
        split
    };
    static constexpr int numCards = 8;

    /** The card's parameter: "nav1_button", "nav2_button", "nav3_button", "nav5_button",
        "nav6_button", "nav7_button", "nav8_button", "right_column_open". */
    static const char* parameterIdFor (Card card);

    NavigationPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor, EditorActions actions);
    ~NavigationPanel() override;

    /** Sets a card's toggle without notification (no parameter is written, no action runs). */
    void setCardState (Card card, bool on);
    bool getCardState (Card card) const;
    juce::Button& getCard (Card card);

    /** Whether the rail shows its wide cards (the navigation column's width follows). */
    bool isExpanded() const noexcept { return expanded; }

private:
    void buttonClicked (juce::Button*) override;
    void writeParameter (const char* id, bool on);
    Card cardOf (const juce::Button* button) const;

    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;
    EditorActions actions;
    bool expanded = true;

    std::array<juce::ToggleButton, numCards> cards;
    std::array<std::unique_ptr<juce::ButtonParameterAttachment>, numCards> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavigationPanel)
};
