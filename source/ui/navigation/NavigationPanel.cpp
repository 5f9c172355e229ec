/*
 * Turns card clicks into editor actions and parameter writes, and parameter changes back into card
 * states. A card's main toggle is bound to its parameter and reaches buttonClicked(), which calls
 * the editor. A side toggle writes its parameter through onToggleChanged; changes to that
 * parameter come back through parameterChanged(), either directly on the message thread or as a
 * bit in an atomic mask that a poll empties. The Card value indexes the info table, the cards and
 * the attachments alike, so their orders must agree.
 */
#include "ui/navigation/NavigationPanel.h"

#include "ui/foundation/ParameterAttachments.h"
#include "ui/theme/ThemeColours.h"

namespace
{
using Card = NavigationPanel::Card;

// Fixed facts about one card. hasEyebrow and hasStatus decide whether those texts are looked up at
// all; showsSideToggle is handed to the card's configuration.
struct CardInfo
{
    const char* componentName;
    const char* parameterId;
    const char* textKey; // "navigationpanel_<key>_title" and its siblings
    bool hasEyebrow, hasStatus, showsSideToggle;
};

// In the order of the Card enum.
constexpr CardInfo cardInfo[] = {
    { "Graphs Column", "nav1_button", "graphs", true, false, false },
    { "Limiter Column", "nav2_button", "limiter", true, true, true },
    { "Drive Panel", "nav3_button", "drive", true, false, false },
    { "Auto Input Column", "nav5_button", "adaptive_drive", true, true, true },
    { "Test Column", "nav6_button", "test", true, false, false },
    { "Help Column", "nav7_button", "help", true, true, true },
    { "Meter Column", "nav8_button", "meters", true, false, false },
    { "Inspector Column", "right_column_open", "split", false, false, false },
};

// The enum value is the row number, so a new card needs its row at the same position. There is no
// range check: the -1 that cardOf() can return must not reach this.
const CardInfo& infoOf (Card card)
{
    return cardInfo[(size_t) card];
}

// Card::adaptiveDrive with "status" looks up "navigationpanel_adaptive_drive_status".
juce::String cardText (Card card, const char* part)
{
    return LocaleManager::getInstance().getText (juce::String ("navigationpanel_") + infoOf (card).textKey + "_" + part);
}

struct CardTexts
{
    juce::String title, description, eyebrow, status;
};

// A text the card does not have stays an empty string and its key is never asked for; the split
// card, with both flags false, looks up only title and description.
CardTexts textsOf (Card card)
{
    const auto& info = infoOf (card);
    return { cardText (card, "title"), cardText (card, "description"), info.hasEyebrow ? cardText (card, "eyebrow") : juce::String(),
        info.hasStatus ? cardText (card, "status") : juce::String() };
}

constexpr const char* metersIcon = "M10 20h4V4h-4v16zm-6 0h4v-8H4v8zM16 9v11h4V9h-4z";
constexpr const char* splitIcon = "M3 15h8v-2H3v2zm0 4h8v-2H3v2zm0-8h8V9H3v2zm0-6v2h8V5H3zm10 0h8v14h-8V5z";

// The ids whose changes move a side toggle (and, for leveling, the readout).
constexpr const char* sideToggleParameters[] = { "inputLevelingEnabled", "tooltip_enabled", "limiter_bypass" };
} // namespace

const char* NavigationPanel::parameterIdFor (Card card)
{
    return infoOf (card).parameterId;
}

// Must run on the message thread: messageThreadId records the constructing thread, and
// parameterChanged() compares against it to choose between applying a change and deferring it.
NavigationPanel::NavigationPanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc, EditorActions a)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , processor (proc)
    , actions (std::move (a))
{
    setName ("NavigationPanel");
    setCardCached (true);
    LocaleManager::getInstance().addListener (this);

    setupAdaptiveDriveReadout();

    // The seven cards of the list, in order; the split card is a tile of its own below.
    for (auto card : { Card::graphs, Card::limiter, Card::drive, Card::adaptiveDrive, Card::test, Card::help, Card::meters })
    {
        const auto texts = textsOf (card);
        // Stored by enum index, so the split slot stays null until its own block below. Loops over
        // the whole array, such as those around the attachments, have to come after that block.
        auto& button = *(cards[(size_t) card] = std::make_unique<NavigationCardButton> (texts.title));
        configureNavigationCard (button, texts.title, texts.description, texts.eyebrow, texts.status, infoOf (card).showsSideToggle);
    }

    for (auto card : { Card::graphs, Card::limiter, Card::drive, Card::adaptiveDrive, Card::test, Card::help, Card::meters })
    {
        auto& button = getCard (card);
        addAndMakeVisible (button);
        // The button flips its own state before it notifies, which is why buttonClicked() can read
        // the new state from getToggleState().
        button.setClickingTogglesState (true);
        button.addListener (this);
        button.setName (infoOf (card).componentName);

        if (card == Card::help)
        {
            button.setSideToggleState (readParameter ("tooltip_enabled", false), juce::dontSendNotification);
            installSideToggle (Card::help, "tooltip_enabled", false);
        }
    }

    getCard (Card::help).setMode (NavigationCardButton::compactTile);
    getCard (Card::meters).setMode (NavigationCardButton::compactTile);
    getCard (Card::meters).setCardIconSvg (metersIcon);

    {
        const auto texts = textsOf (Card::split);
        auto& split = *(cards[(size_t) Card::split] = std::make_unique<NavigationCardButton> (texts.title));
        split.setMode (NavigationCardButton::compactTile);
        split.setActive (false);
        split.setTexts (texts.title, texts.description, {}, {});
        split.setCardIconSvg (splitIcon);
        split.setClickingTogglesState (true);
        addAndMakeVisible (split);
        split.addListener (this);
        split.setName (infoOf (Card::split).componentName);
    }

    // A card that takes its parameter's state announces a click; the panel is not told, or
    // choosing a route would write the other cards' parameters while the editor is still
    // being built. The editor restores the route itself.
    for (auto& card : cards)
        card->removeListener (this);
    // Binds all eight cards, split included, so it can run only once each slot is filled.
    for (auto card : { Card::graphs, Card::limiter, Card::drive, Card::adaptiveDrive, Card::test, Card::help, Card::meters, Card::split })
        attachments[(size_t) card] = makeButtonAttachment (parameters, infoOf (card).parameterId, getCard (card));
    for (auto& card : cards)
        card->addListener (this);

    // The initial side states are set before the callbacks exist: construction writes nothing.
    getCard (Card::adaptiveDrive).setActive (true);
    getCard (Card::adaptiveDrive).setSideToggleState (readParameter ("inputLevelingEnabled", false), juce::dontSendNotification);
    installSideToggle (Card::adaptiveDrive, "inputLevelingEnabled", false);
    getCard (Card::limiter).setActive (true);
    // The side toggle means "limiter on" while the parameter means "bypassed", so a stored 1 shows
    // as off. The true passed to installSideToggle() applies the same inversion to clicks.
    getCard (Card::limiter).setSideToggleState (! readParameter ("limiter_bypass", false), juce::dontSendNotification);
    installSideToggle (Card::limiter, "limiter_bypass", true);

    for (auto* id : sideToggleParameters)
        parameters.addParameterListener (id, this);

    setBorderThickness (1.4f);
    setLayerEffectEnabled (true);
    setLookAndFeel (&lookAndFeel);
    refreshColours();

    // The timer's rate depends on whether the pulse is running, so the pulse is updated before the
    // timer.
    refreshAdaptiveDriveReadout();
    updateAdaptiveDrivePulse();
    updateReadoutTimer();
}

// Cuts the sources of callbacks first (timers, locale, parameters), then releases the bindings
// while the cards still exist, and last clears the callbacks the cards hold.
NavigationPanel::~NavigationPanel()
{
    stopTimer();
    // A timer separate from the panel's own Timer base, so the stopTimer() above does not reach
    // it.
    pendingPoll.stopTimer();
    LocaleManager::getInstance().removeListener (this);
    for (auto* id : sideToggleParameters)
        parameters.removeParameterListener (id, this);

    // The look-and-feel is a member of this panel; the component must let go of it before it is
    // destroyed.
    setLookAndFeel (nullptr);

    // The split card's attachment first, then the others from the last card to the first.
    attachments[(size_t) Card::split].reset();
    for (auto card : { Card::meters, Card::help, Card::test, Card::adaptiveDrive, Card::drive, Card::limiter, Card::graphs })
        attachments[(size_t) card].reset();

    for (auto& card : cards)
    {
        card->removeListener (this);
        card->onToggleChanged = nullptr;
        card->onExpandedChanged = nullptr;
    }

    if (commitButton != nullptr)
        commitButton->onClick = nullptr;
}

//==============================================================================
void NavigationPanel::installSideToggle (Card card, const char* parameterId, bool inverted)
{
    // The safe pointer makes a late call do nothing once the panel is gone. parameterId is
    // captured as a bare pointer, so pass a string literal or something that lives as long. With
    // inverted set, switching the limiter's side toggle on writes 0 to "limiter_bypass".
    getCard (card).onToggleChanged = [safe = SafePanel (this), parameterId, inverted] (bool on)
    {
        if (auto* panel = safe.getComponent())
            panel->writeParameter (parameterId, inverted ? ! on : on);
    };
}

// buttonClicked() clears the competing cards through this, so their own click branches do not run;
// it writes their parameters separately.
void NavigationPanel::setCardState (Card card, bool on)
{
    getCard (card).setToggleState (on, juce::dontSendNotification);
}

bool NavigationPanel::getCardState (Card card) const
{
    return cards[(size_t) card]->getToggleState();
}

NavigationCardButton& NavigationPanel::getCard (Card card)
{
    return *cards[(size_t) card];
}

// Finds the card by address. The -1 for an unknown button matches no case in buttonClicked(),
// which then does nothing.
NavigationPanel::Card NavigationPanel::cardOf (const juce::Button* button) const
{
    for (size_t i = 0; i < cards.size(); ++i)
        if (cards[i].get() == button)
            return (Card) i;

    return (Card) -1;
}

// One action stands for the whole set: if setGraphPanelVisible is empty, the panel counts as
// having no editor.
bool NavigationPanel::hasEditor() const
{
    return static_cast<bool> (actions.setGraphPanelVisible);
}

// Compares at 0.5 on the normalised value: asking for true when the parameter is at 1.0 sends
// nothing. An unknown id is ignored.
void NavigationPanel::writeParameter (const char* id, bool on)
{
    // The host hears of a change only: restoring the cards on opening repeats values.
    if (auto* parameter = parameters.getParameter (id); parameter != nullptr && (parameter->getValue() >= 0.5f) != on)
        parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

// The fallback is used only when no parameter has this id; a parameter that exists decides by its
// own value, with 0.5 counting as on.
bool NavigationPanel::readParameter (const char* id, bool fallback) const
{
    if (auto* raw = parameters.getRawParameterValue (id))
        return raw->load() >= 0.5f;
    return fallback;
}

// Strictly above 0.5, the same test parameterChanged() applies to an incoming value.
bool NavigationPanel::levelingOn() const
{
    if (auto* raw = parameters.getRawParameterValue ("inputLevelingEnabled"))
        return raw->load() > 0.5f;
    return false;
}

//==============================================================================
// Graphs, limiter and adaptive drive choose the main view together: the list turns the other
// two off (and writes their parameters) before the editor switches.
void NavigationPanel::buttonClicked (juce::Button* button)
{
    // Without an editor the click stops here, so the competing cards are not cleared and their
    // parameters are not written.
    if (! hasEditor())
        return;

    const auto card = cardOf (button);
    const auto on = button->getToggleState();

    switch (card)
    {
        case Card::limiter:
            // Switching off only closes this column; no other card is switched on in its place.
            if (! on)
            {
                EditorActions::call (actions.setLimiterColumnOpen, false);
                return;
            }
            // With adaptive drive open, a click on limiter clears that card silently, takes
            // "nav5_button" to 0 and "nav2_button" to 1 (no write if it is there already), then
            // closes the input route before opening the limiter column. This branch leaves the
            // graphs card and "nav1_button" alone.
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
            // The mirror of the limiter branch: the other card and its parameter go off first,
            // then the limiter column closes before the input route is shown.
            setCardState (Card::limiter, false);
            writeParameter ("nav2_button", false);
            writeParameter ("nav5_button", true);
            EditorActions::call (actions.setLimiterColumnOpen, false);
            EditorActions::call (actions.showInputRoute);
            return;

        case Card::graphs:
            // Switching graphs on clears both competing cards and their parameters but calls no
            // close action for them; the editor gets just the graph panel call. "nav1_button" is
            // left to the card's binding.
            if (on)
            {
                setCardState (Card::limiter, false);
                writeParameter ("nav2_button", false);
                setCardState (Card::adaptiveDrive, false);
                writeParameter ("nav5_button", false);
            }
            EditorActions::call (actions.setGraphPanelVisible, on);
            return;

        // From here on the cards are independent: each passes its state to one action and touches
        // no other card.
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

// Any thread. Host automation on the audio thread only raises the parameter's bit: a posted
// message would allocate and lock there. The poll then applies the value the parameter has.
void NavigationPanel::parameterChanged (const juce::String& parameterId, float newValue)
{
    // The bit is the id's index in the array: "limiter_bypass" at index 2 sets the value 4. No
    // parameter value is kept, so several changes between two polls collapse into one bit.
    for (int i = 0; i < (int) std::size (sideToggleParameters); ++i)
    {
        if (parameterId != sideToggleParameters[i])
            continue;

        if (juce::Thread::getCurrentThreadId() == messageThreadId)
            applySideToggleChange (parameterId, newValue > 0.5f);
        else
            pendingSideToggles.fetch_or (1 << i);
        return;
    }
}

void NavigationPanel::takePendingSideToggleChanges()
{
    // Reading and clearing in one atomic step means a change that arrives during the loop sets its
    // bit for the next poll and is not lost. A mask of 5 applies index 0, "inputLevelingEnabled",
    // then index 2, "limiter_bypass".
    const auto pending = pendingSideToggles.exchange (0);
    for (int i = 0; i < (int) std::size (sideToggleParameters); ++i)
        if ((pending & (1 << i)) != 0)
            if (auto* raw = parameters.getRawParameterValue (sideToggleParameters[i]))
                applySideToggleChange (sideToggleParameters[i], raw->load() > 0.5f);
}

// The poll runs while the panel shows; what arrived while it did not is taken as it shows again.
void NavigationPanel::updatePendingPoll()
{
    // isShowing() is also false when a parent is hidden. Bits raised while the timer is stopped
    // stay in the mask.
    if (! isShowing())
    {
        pendingPoll.stopTimer();
        return;
    }

    takePendingSideToggleChanges();
    // Starting a timer that already runs would restart its countdown, so repeated calls leave it
    // alone.
    if (! pendingPoll.isTimerRunning())
        pendingPoll.startTimer (pollIntervalMs);
}

// Touches components, so it must be called on the message thread; parameterChanged() and the poll
// both keep to that.
void NavigationPanel::applySideToggleChange (const juce::String& parameterId, bool on)
{
    if (parameterId == "limiter_bypass")
    {
        syncSideToggle (Card::limiter, ! on);
    }
    else if (parameterId == "tooltip_enabled")
    {
        syncSideToggle (Card::help, on);
    }
    else if (parameterId == "inputLevelingEnabled")
    {
        // Leveling also decides whether the readout shows and how fast its timer runs, so those
        // follow the toggle.
        syncSideToggle (Card::adaptiveDrive, on);
        refreshAdaptiveDriveReadout();
        updateAdaptiveDrivePulse();
        updateReadoutTimer();
    }
}

// A click on a side toggle writes the parameter, whose change comes back here. The equality test
// ends that round trip, and setting the state without notification keeps it from starting another.
void NavigationPanel::syncSideToggle (Card card, bool on)
{
    auto& button = getCard (card);
    auto& toggle = button.getSideToggle();
    if (toggle.getToggleState() == on)
        return;

    toggle.setToggleState (on, juce::dontSendNotification);
    button.updateLayout();
}

//==============================================================================
void NavigationPanel::localeChanged()
{
    // Labels and cards may be changed only on the message thread, so a call from elsewhere posts
    // itself there. By the time it runs the panel may be deleted, which the safe pointer catches;
    // a panel without a parent skips the posted update.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([safe = SafePanel (this)]
            {
                if (auto* panel = safe.getComponent(); panel != nullptr && panel->getParentComponent() != nullptr)
                    panel->localeChanged(); });
        return;
    }

    auto& locale = LocaleManager::getInstance();
    adaptiveDriveCaption.setText (locale.getText ("metercontainer_adapt_drive"), juce::dontSendNotification);
    commitCaption.setText (locale.getText ("navigationpanel_adaptive_drive_commit"), juce::dontSendNotification);

    // Counts through the enum by number, so numCards must match the number of Card values. The
    // split card is included, with empty eyebrow and status.
    for (int i = 0; i < numCards; ++i)
    {
        const auto texts = textsOf ((Card) i);
        cards[(size_t) i]->setTexts (texts.title, texts.description, texts.eyebrow, texts.status);
    }

    refreshAdaptiveDriveReadout();
    repaint();
}

void NavigationPanel::refreshTheme()
{
    refreshColours();
    repaint();
}

// Labels keep the colour they were given, so a theme change shows in them only after it is set
// again here.
void NavigationPanel::refreshColours()
{
    adaptiveDriveCaption.setColour (juce::Label::textColourId, Theme::Colours::textSecondary);
    adaptiveDriveValue.setColour (juce::Label::textColourId, Theme::Colours::textPrimary);
    // 0xb8 is 184 of 255, so the caption is drawn at about 72 % opacity.
    commitCaption.setColour (juce::Label::textColourId, Theme::Colours::textPrimary.get().withAlpha ((juce::uint8) 0xb8));

    // The commit button may still be null here, but the cards are used unchecked: the constructor
    // calls this only after all eight exist.
    if (commitButton != nullptr)
        commitButton->refreshTheme();

    for (auto& card : cards)
        card->refreshTheme();
}
