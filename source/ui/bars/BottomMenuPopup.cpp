/*
 * Builds the menu card, lays its entries out as a column and turns a click into one of the
 * editor's actions, followed by onClose. The constructor creates the entries once, then runs
 * refreshTheme() and localeChanged() to give them colours and captions; later theme and language
 * changes go through the same two methods. The audio entry exists only in the stand-alone program,
 * so code that reaches it tests for null. The manual window is made on first use, and closing
 * hides it before it is deleted.
 */
#include "ui/bars/BottomMenuPopup.h"

#include "ui/bars/BottomBarTexts.h"
#include "ui/foundation/EditorActions.h"
#include "ui/foundation/StandaloneServices.h"
#include "ui/foundation/widgets/UpperCaseText.h"
#include "ui/foundation/widgets/WidgetIcons.h"

namespace
{
// Five rows and four gaps take 5 * 30 + 4 * 8 = 182 pixels; the heights in getPreferredHeight()
// rest on both values and must change with them.
constexpr int rowHeight = 30;
constexpr int rowGap = 8;

// The entry starts without a caption, which localeChanged() sets later. It does not toggle on a
// click, so it works as a push button.
std::unique_ptr<HorizontalButtonWToggle> makeEntry (const juce::String& iconSvg)
{
    auto entry = std::make_unique<HorizontalButtonWToggle> (juce::String());
    entry->setClickingTogglesState (false);
    entry->setIconSvg (iconSvg);
    return entry;
}

juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}
} // namespace

BottomMenuPopup::BottomMenuPopup (juce::AudioProcessorValueTreeState& p)
    : RoundedPanelBase (15.0f)
    , parameters (p)
{
    setName ("BottomMenuPopup");
    LocaleManager::getInstance().addListener (this);

    layerOne = std::make_unique<RoundedPanelBase> (15.0f);
    layerTwo = std::make_unique<RoundedPanelBase> (15.0f);
    for (auto* layer : { layerOne.get(), layerTwo.get() })
    {
        // The layers cover the whole card, so they let the mouse through.
        layer->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*layer);
    }

    closeButton = std::make_unique<HorizontalButton> (pickLocalisedText (BottomBarTexts::closeCaption, parameters));
    closeButton->setClickingTogglesState (false);
    closeButton->setAccentTextColour();

    dataEntry = std::make_unique<HorizontalButton> (juce::String());
    dataEntry->setClickingTogglesState (false);
    accountEntry = makeEntry (WidgetIcons::accountCircle());
    settingsEntry = makeEntry (WidgetIcons::settings());
    colorEntry = makeEntry (WidgetIcons::palette());
    // Stays null inside a plug-in host; the layout and the preferred height follow from that.
    if (runsAsStandalone (parameters.processor))
        audioEntry = makeEntry (WidgetIcons::settings());
    manualEntry = makeEntry (WidgetIcons::helpOutline());

    // The list type is spelled out because the entries are of two button classes, from which no
    // common pointer type can be deduced.
    for (auto* button : std::initializer_list<juce::Button*> { closeButton.get(), dataEntry.get(), accountEntry.get(), settingsEntry.get(),
             colorEntry.get(), audioEntry.get(), manualEntry.get() })
    {
        if (button == nullptr)
            continue;
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    setBorderThickness (1.4f);
    // Both calls dereference the entries, so they come after the last one has been made.
    refreshTheme();
    localeChanged();
}

BottomMenuPopup::~BottomMenuPopup()
{
    juce::PopupMenu::dismissAllActiveMenus();
    LocaleManager::getInstance().removeListener (this);
    onClose = nullptr;
    manualWindow.reset();
}

int BottomMenuPopup::getPreferredHeight() const noexcept
{
    // The inset of 8, the close button's 24 and a gap of 6 make 38. Five entries add 182 and the
    // lower inset 8, which gives 228; the audio entry adds one row and one gap, 38 more, which
    // gives 266.
    return audioEntry != nullptr ? 266 : 228;
}

void BottomMenuPopup::resized()
{
    const auto w = getWidth(), h = getHeight();
    layerOne->setBounds (0, 0, w, h);
    layerTwo->setBounds (0, 0, w, h);
    // Each call puts its layer behind all siblings, so layerTwo, sent last, ends up rearmost and
    // both lie behind the entries.
    layerOne->toBack();
    layerTwo->toBack();

    closeButton->setBounds (w - 32, 8, 24, 24);

    auto inner = getLocalBounds().reduced (8);
    inner.removeFromTop (24);
    inner.removeFromTop (6);
    for (auto* entry : std::initializer_list<juce::Component*> { dataEntry.get(), accountEntry.get(), settingsEntry.get(), colorEntry.get(),
             audioEntry.get(), manualEntry.get() })
    {
        // A missing audio entry takes neither row nor gap, so the manual entry moves up into its
        // place.
        if (entry == nullptr)
            continue;
        entry->setBounds (inner.removeFromTop (rowHeight));
        inner.removeFromTop (rowGap);
    }
}

void BottomMenuPopup::refreshTheme()
{
    closeButton->refreshTheme();
    dataEntry->refreshTheme();
    for (auto* entry : { accountEntry.get(), settingsEntry.get(), colorEntry.get(), audioEntry.get(), manualEntry.get() })
        if (entry != nullptr)
            entry->refreshTheme();
    if (manualWindow != nullptr)
        if (auto* dialog = manualWindow->getDialog())
            dialog->refreshTheme();
    repaint();
}

void BottomMenuPopup::localeChanged()
{
    // Components may only be touched on the message thread, so a call from elsewhere is queued.
    // The safe pointer drops it if the popup is deleted before the message runs.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<BottomMenuPopup> (this)]
            {
                if (auto* popup = safe.getComponent())
                    popup->localeChanged(); });
        return;
    }

    dataEntry->setButtonText (pickLocalisedText (BottomBarTexts::dataCaption, parameters));
    // Both toggle texts get the same caption, so the entry reads the same in either state.
    accountEntry->setToggleTexts (pickLocalisedText (BottomBarTexts::accountCaption, parameters),
        pickLocalisedText (BottomBarTexts::accountCaption, parameters));
    const auto settingsCaption = toDisplayUpperCase (text ("mobile_topbar_settings"));
    settingsEntry->setToggleTexts (settingsCaption, settingsCaption);
    colorEntry->setToggleTexts (pickLocalisedText (BottomBarTexts::colorCaption, parameters),
        pickLocalisedText (BottomBarTexts::colorCaption, parameters));
    if (audioEntry != nullptr)
    {
        const auto audioCaption = toDisplayUpperCase (text ("top_bar_audio_settings_button1"));
        audioEntry->setToggleTexts (audioCaption, audioCaption);
        audioEntry->setTooltip (text ("top_bar_audio_settings_button1"));
    }
    manualEntry->setToggleTexts (pickLocalisedText (BottomBarTexts::manualCaption, parameters),
        pickLocalisedText (BottomBarTexts::manualCaption, parameters));

    dataEntry->setTooltip (getLocalizedTooltip (BottomBarTexts::dataTooltip, parameters));
    accountEntry->setTooltip (getLocalizedTooltip (BottomBarTexts::accountTooltip, parameters));
    settingsEntry->setTooltip (text ("tooltip_mobiletopbar_settings"));
    manualEntry->setTooltip (text ("tooltip_verticaltabbar_manual"));
    repaint();
}

// The action runs first and onClose after it. The close button has no action but still reaches
// onClose, while an unknown or null button returns early. The null test beside audioEntry keeps a
// null button from matching an entry that was not made.
void BottomMenuPopup::buttonClicked (juce::Button* button)
{
    const auto& actions = EditorActionsHolder::findFor (this);

    if (button == dataEntry.get())
        EditorActions::call (actions.toggleOptimizationDataDrawer);
    else if (button == accountEntry.get())
        EditorActions::call (actions.toggleAccountPanelPopup);
    else if (button == settingsEntry.get())
        EditorActions::call (actions.toggleSettingsGeneralDrawer);
    else if (button == colorEntry.get())
        EditorActions::call (actions.toggleColorPanelPopup);
    else if (button != nullptr && button == audioEntry.get())
        EditorActions::call (actions.toggleAudioSettingsDrawer);
    else if (button == manualEntry.get())
        showUserManual();
    else if (button != closeButton.get())
        return;

    // A copy: the owner may close (and so hide) the menu from it.
    if (auto close = onClose)
        close();
}

void BottomMenuPopup::showUserManual()
{
    auto code = LocaleManager::getInstance().getCurrentLanguage();
    if (code.isEmpty())
        code = "en";

    if (manualWindow == nullptr)
    {
        manualWindow = std::make_unique<UserManualWindow>();
        manualWindow->onCloseRequested = [this]
        { closeManualWindowSoon(); };
    }

    // Set on each call, so a window kept from before also takes the current language.
    if (auto* dialog = manualWindow->getDialog())
        dialog->setLanguage (code);

    // This also keeps a window whose deletion is still queued by closeManualWindowSoon(): the
    // queued check finds it visible and leaves it alone.
    manualWindow->setVisible (true);
    manualWindow->toFront (true);
}

// Hides the window at once and deletes it in a later message, provided it is still hidden by then.
void BottomMenuPopup::closeManualWindowSoon()
{
    if (manualWindow != nullptr)
        manualWindow->setVisible (false);

    // Not from inside the window's own close handling.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<BottomMenuPopup> (this)]
        {
            if (auto* popup = safe.getComponent(); popup != nullptr && popup->manualWindow != nullptr && ! popup->manualWindow->isVisible())
                popup->manualWindow.reset(); });
}
