/*
 * Builds the rows of the general settings and ties their controls to plugin parameters, a property
 * of the state tree and a stored layout setting. The constructor creates the controls, then
 * localeChanged() and refreshTheme() fill in texts and colours; both can run again later. User
 * choices leave through dropDownSelectionChanged(), the combo box attachments, buttonClicked() and
 * the reset menu. Changes from elsewhere come back through the parameter and tree listeners, which
 * post to the message thread before touching a control. The cards only borrow their controls, so
 * the destructor detaches these first.
 */
#include "ui/settings/SettingsGeneralPanel.h"

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/SliderAndComboAttachments.h"
#include "ui/foundation/ViewportScrollBars.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/HorizontalButtonWToggle.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/foundation/widgets/UpperCaseText.h"
#include "ui/graphs/layout/StoredGraphLayouts.h"
#include "ui/settings/MigrationDialog.h"
#include "ui/settings/SettingsGeneralTexts.h"
#include "ui/theme/ThemeColours.h"

namespace T = SettingsGeneralTexts;

namespace
{
const char* const closeIconSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M0 0h24v24H0z" fill="none"/>)"
    R"(<path fill="#ffffff" d="M18.3 5.71 16.89 4.3 12 9.17 7.11 4.3 5.7 5.71 10.59 10.6 5.7 15.49 7.11 16.9 12 12.01 16.89 16.9 18.3 15.49 13.41 10.6z"/></svg>)";
const char* const resetIconSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M0 0h24v24H0z" fill="none"/>)"
    R"(<path fill="#ffffff" d="M17.65 6.35C16.2 4.9 14.21 4 12 4c-4.42 0-7.99 3.58-7.99 8s3.57 8 7.99 8c3.73 0 6.84-2.55 7.73-6h-2.08c-.82 2.33-3.04 4-5.65 4-3.31 0-6-2.69-6-6s2.69-6 6-6c1.66 0 3.14.69 4.22 1.78L13 11h7V4l-2.35 2.35z"/></svg>)";

// Gives null when the tree belongs to another kind of processor, so callers must test the result.
YSRALimiterAudioProcessor* asLimiter (juce::AudioProcessorValueTreeState& tree)
{
    return dynamic_cast<YSRALimiterAudioProcessor*> (&tree.processor);
}

void styleSectionLabel (juce::Label& label)
{
    label.setFont (juce::Font (14.0f, juce::Font::bold));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setMinimumHorizontalScale (0.75f);
    label.setInterceptsMouseClicks (false, false);
}
} // namespace

//==============================================================================
class SettingsGeneralPanel::MenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    MenuLookAndFeel() { applyColours(); }

    // setColour() stores a copy of each colour, so this has to run again after a theme change;
    // refreshTheme() does that. The background below reads the theme each time it is drawn.
    void applyColours()
    {
        setColour (juce::PopupMenu::textColourId, Theme::Colours::textPrimary.get());
        setColour (juce::PopupMenu::highlightedTextColourId, Theme::Colours::textPrimary.get());
        setColour (juce::PopupMenu::highlightedBackgroundColourId, Theme::Colours::accentPrimary.get());
    }

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override
    {
        const auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height);
        g.setColour (Theme::Colours::surfaceBlack.get().withAlpha ((juce::uint8) 242));
        g.fillRoundedRectangle (area, 8.0f);
        g.setGradientFill (juce::ColourGradient (Theme::Colours::accentSecondary.get(), 0.0f, 0.0f,
            Theme::Colours::accentPrimary.get(), (float) width, (float) height, false));
        // The outline is 1.4 px wide and centred on its path, so the path is moved in by half of
        // that, 0.7 px, to keep the stroke inside the menu.
        g.drawRoundedRectangle (area.reduced (0.7f), 8.0f, 1.4f);
    }

    void drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height, const juce::PopupMenu::Options&) override
    {
        // Both ways of asking for a background lead to the same drawing, whichever one the menu
        // uses.
        drawPopupMenuBackground (g, width, height);
    }

    juce::Font getPopupMenuFont() override { return juce::Font (14.0f, juce::Font::bold); }
};

//==============================================================================
SettingsGeneralPanel::SettingsGeneralPanel (juce::AudioProcessorValueTreeState& p)
    : parameterTree (p)
{
    setName ("SettingsGeneralPanel");
    LocaleManager::getInstance().addListener (this);
    setOpaque (false);
    setInterceptsMouseClicks (true, true);

    // refreshTheme() uses this object and closeButton without a null test, so both must exist
    // before the constructor reaches that call.
    menuLookAndFeel = std::make_unique<MenuLookAndFeel>();

    titleLabel.setFont (juce::Font (15.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);

    // The false leaves ownership with the panel: rowsContent is a member, and the viewport must
    // not delete it.
    viewport.setViewedComponent (&rowsContent, false);
    hideViewportScrollBars (viewport);
    rowsContent.onPaint = [this] (juce::Graphics& g)
    { paintDividers (g); };
    addAndMakeVisible (viewport);

    styleSectionLabel (preferencesLabel);
    styleSectionLabel (systemLabel);
    rowsContent.addAndMakeVisible (preferencesLabel);
    rowsContent.addAndMakeVisible (systemLabel);

    for (auto* card : { &volumeSliderCard, &graphLayoutCard, &bufferDefenseCard, &animationCard, &resetCard, &migrationsCard })
        configureCard (*card);
    for (auto* card : { &resetCard, &migrationsCard })
    {
        card->controlOnLeft = true;
        card->controlWidth = 180;
        card->resized();
    }

    setupMigrationsRow();

    closeButton = std::make_unique<ToggleIconButtonComponent>();
    closeButton->setClickingTogglesState (false);
    closeButton->setIconSvg (closeIconSvg);
    closeButton->setIconMode (3);
    closeButton->setTooltip ("X");
    closeButton->onClick = [this]
    {
        if (onCloseRequested)
            onCloseRequested();
    };
    addAndMakeVisible (*closeButton);

    setupPreferenceDropdowns();
    setupGraphLayoutNewInstanceDropdown();
    // The listener is registered on this very ValueTree object, and the destructor takes it off
    // the same one.
    parameterTree.state.addListener (this);
    setupSystemDropdowns();
    setupResetButton();

    // Runs once all controls exist. It sets the texts for the first time and builds the system
    // attachments again with them.
    localeChanged();
    refreshTheme();
}

SettingsGeneralPanel::~SettingsGeneralPanel()
{
    // Migration events are cut off first, so none reaches the panel while it is being taken apart.
    if (auto* limiter = asLimiter (parameterTree))
        limiter->getMigrations().removeListener (migrationListenerId);
    migrationDialog.reset();

    LocaleManager::getInstance().removeListener (this);
    parameterTree.state.removeListener (this);
    // A dropdown that exists shows that setupSystemDropdowns() also registered the parameter
    // listener, so the pointer decides whether there is one to remove.
    if (bufferDefenseDropdown != nullptr)
        parameterTree.removeParameterListener ("buff_defense", this);
    if (animationDropdown != nullptr)
        parameterTree.removeParameterListener ("bgAnimationPaused", this);
    // The attachments refer to the combo boxes inside the dropdowns and must go before those are
    // destroyed.
    bufferDefenseAttachment.reset();
    animationAttachment.reset();

    if (resetButton != nullptr)
    {
        resetButton->removeListener (this);
        resetButton->onSecondaryToggleChanged = nullptr;
    }
    if (migrationsButton != nullptr)
        migrationsButton->onClick = nullptr;
    closeButton->onClick = nullptr;

    for (auto* d : { volumeSliderDropdown.get(), graphLayoutDropdown.get(), bufferDefenseDropdown.get(), animationDropdown.get() })
        if (d != nullptr)
            d->removeListener (this);

    // Each card holds a raw pointer to its control. Clearing it while the controls are alive keeps
    // the card's own destructor from touching one that is already deleted.
    for (auto* card : { &volumeSliderCard, &graphLayoutCard, &bufferDefenseCard, &animationCard, &resetCard, &migrationsCard })
    {
        card->onExpandedChanged = nullptr;
        card->setControl (nullptr);
    }
    rowsContent.onPaint = nullptr;
}

// Queues fn for the message thread and hands it the panel. If the panel is gone by then, the
// pointer reads null and fn is dropped. Even on the message thread fn does not run at once, so the
// caller must not count on its effect yet.
template <typename Fn>
void SettingsGeneralPanel::postToSelf (Fn&& fn)
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<SettingsGeneralPanel> (this), fn = std::forward<Fn> (fn)]
        {
            if (auto* panel = safe.getComponent())
                fn (*panel); });
}

// Taking the array by reference with its size means a table without exactly seven entries does not
// compile.
juce::String SettingsGeneralPanel::text (const char* const (&table)[7])
{
    return pickLocalisedText (table, parameterTree);
}

//==============================================================================
void SettingsGeneralPanel::configureCard (SettingCard& card)
{
    rowsContent.addAndMakeVisible (card);
    // Unfolding changes the room a card needs, so the whole panel is laid out again, not just the
    // card.
    card.onExpandedChanged = [safe = juce::Component::SafePointer<SettingsGeneralPanel> (this)]
    {
        if (auto* panel = safe.getComponent())
            panel->resized();
    };
}

// The card keeps a raw pointer while the caller gets the ownership. Moving the unique_ptr does not
// move the dropdown itself, so the card's pointer stays valid until the caller resets or destroys
// it.
std::unique_ptr<RoundedDropDownContainer> SettingsGeneralPanel::createCardDropdown (SettingCard& card)
{
    auto dropdown = std::make_unique<RoundedDropDownContainer>();
    dropdown->setTextScale (13.0f);
    card.setControl (dropdown.get());
    dropdown->addListener (this);
    return dropdown;
}

void SettingsGeneralPanel::setupPreferenceDropdowns()
{
    volumeSliderDropdown = createCardDropdown (volumeSliderCard);
    refreshVolumeSliderDropdownTexts();
}

void SettingsGeneralPanel::refreshVolumeSliderDropdownTexts()
{
    if (volumeSliderDropdown == nullptr)
        return;
    volumeSliderDropdown->setItems ({ text (T::volumeSliderOn), text (T::volumeSliderOff) });
    volumeSliderDropdown->setTooltip (text (T::volumeSliderTooltip));
    // Selected after the items are replaced, so that the index refers to the new list.
    syncVolumeSliderDropdown();
}

void SettingsGeneralPanel::syncVolumeSliderDropdown()
{
    if (volumeSliderDropdown == nullptr)
        return;
    // A state without the property reads as false, which selects index 1, the "off" entry.
    const bool forced = (bool) parameterTree.state.getProperty ("force_volume_slider", false);
    volumeSliderDropdown->setSelectedIndex (forced ? 0 : 1);
}

void SettingsGeneralPanel::setupGraphLayoutNewInstanceDropdown()
{
    graphLayoutDropdown = createCardDropdown (graphLayoutCard);
    refreshGraphLayoutDropdown();
}

void SettingsGeneralPanel::refreshGraphLayoutDropdown()
{
    if (graphLayoutDropdown == nullptr)
        return;
    graphLayoutDropdown->setItems ({ text (T::graphLayoutLastUsed), text (T::graphLayoutEmpty) });
    graphLayoutDropdown->setTooltip (text (T::graphLayoutTooltip));
    // Index 1 is the empty layout and index 0 the last used one; dropDownSelectionChanged() writes
    // by the same mapping.
    graphLayoutDropdown->setSelectedIndex (readNewInstanceLayoutSetting() ? 1 : 0);
}

// Handles the two dropdowns that have no attachment. The system dropdowns report here too but
// match neither branch, because their attachments write the parameters.
void SettingsGeneralPanel::dropDownSelectionChanged (RoundedDropDownContainer* container, int index)
{
    if (container == volumeSliderDropdown.get())
    {
        // Any other index, such as -1 for no selection, leaves the property alone. The null undo
        // manager keeps the change out of the undo history. Writing the same bool again sends no
        // tree notification, so the sync that follows a change does not go round in circles.
        if (index == 0 || index == 1)
            parameterTree.state.setProperty ("force_volume_slider", index == 0, nullptr);
    }
    else if (container == graphLayoutDropdown.get())
    {
        if (index >= 0 && ! writeNewInstanceLayoutSetting (index == 1))
            refreshGraphLayoutDropdown(); // another instance holds the file: show what it holds
    }
}

//==============================================================================
void SettingsGeneralPanel::setupSystemDropdowns()
{
    // Without the parameter the dropdown stays null, and the later methods skip it by testing that
    // pointer.
    if (parameterTree.getParameter ("buff_defense") != nullptr)
    {
        bufferDefenseDropdown = createCardDropdown (bufferDefenseCard);
        parameterTree.addParameterListener ("buff_defense", this);
    }
    if (parameterTree.getParameter ("bgAnimationPaused") != nullptr)
    {
        animationDropdown = createCardDropdown (animationCard);
        parameterTree.addParameterListener ("bgAnimationPaused", this);
    }
    rebuildSystemDropdowns();
}

// The order matters: drop the attachment, replace the items, select the current entry, attach
// again. With the old attachment still in place, a selection change caused by the new items could
// be written to the parameter as if the user had made it.
void SettingsGeneralPanel::rebuildSystemDropdowns()
{
    if (bufferDefenseDropdown != nullptr)
    {
        bufferDefenseAttachment.reset();
        bufferDefenseDropdown->setItems ({ text (T::bufferDefenseOff), text (T::bufferDefenseOn) });
        bufferDefenseDropdown->setTooltip (getLocalizedTooltip (T::bufferDefenseTooltip, parameterTree));
    }
    if (animationDropdown != nullptr)
    {
        animationAttachment.reset();
        animationDropdown->setItems ({ text (T::animationPlaying), text (T::animationPaused) });
        animationDropdown->setTooltip (getLocalizedTooltip (T::animationTooltip, parameterTree));
    }
    syncSystemDropdowns();
    if (bufferDefenseDropdown != nullptr)
        bufferDefenseAttachment = makeComboBoxAttachment (parameterTree, "buff_defense", bufferDefenseDropdown->getComboBox());
    if (animationDropdown != nullptr)
        animationAttachment = makeComboBoxAttachment (parameterTree, "bgAnimationPaused", animationDropdown->getComboBox());
}

void SettingsGeneralPanel::syncSystemDropdowns()
{
    const auto isOn = [this] (const char* id)
    {
        auto* parameter = parameterTree.getParameter (id);
        // getValue() is normalised to 0..1, so anything above the middle counts as on: 1.0 selects
        // index 1, while exactly 0.5 selects index 0.
        return parameter != nullptr && parameter->getValue() > 0.5f;
    };
    if (bufferDefenseDropdown != nullptr)
        bufferDefenseDropdown->setSelectedIndex (isOn ("buff_defense") ? 1 : 0);
    if (animationDropdown != nullptr)
        animationDropdown->setSelectedIndex (isOn ("bgAnimationPaused") ? 1 : 0);
}

// This can be called on whatever thread changes the parameter, the audio thread included, so the
// dropdowns are not touched here. The passed value is ignored: the posted sync reads the current
// one, and several queued calls all end on the latest state.
void SettingsGeneralPanel::parameterChanged (const juce::String& parameterId, float)
{
    if (parameterId == "buff_defense" || parameterId == "bgAnimationPaused")
        postToSelf ([] (SettingsGeneralPanel& panel)
            { panel.syncSystemDropdowns(); });
}

void SettingsGeneralPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A listener on the root also hears changes in its child trees. The comparison lets only the
    // root's own property through.
    if (tree == parameterTree.state && property.toString() == "force_volume_slider")
        postToSelf ([] (SettingsGeneralPanel& panel)
            { panel.syncVolumeSliderDropdown(); });
}

//==============================================================================
void SettingsGeneralPanel::setupResetButton()
{
    resetButton = std::make_unique<HorizontalButtonWToggle> (text (T::resetButton));
    // A click is then a plain action that buttonClicked() handles, and the button does not stay
    // pressed in.
    resetButton->setClickingTogglesState (false);
    resetButton->addListener (this);
    resetButton->setIconSvg (resetIconSvg);
    resetButton->useSecondaryToggle();
    resetButton->onSecondaryToggleChanged = [safe = juce::Component::SafePointer<SettingsGeneralPanel> (this)] (bool on)
    {
        auto* panel = safe.getComponent();
        // Only switching on opens the menu; a call with false has nothing to do.
        if (panel == nullptr || ! on)
            return;
        panel->showResetLevelPopupMenu();
        // Every press on the arrow opens the menu: the arrow never stays latched.
        panel->resetButton->setSecondaryToggleOn (false, juce::dontSendNotification);
        panel->resetButton->repaint();
    };
    resetCard.setControl (resetButton.get());
}

void SettingsGeneralPanel::buttonClicked (juce::Button* button)
{
    if (button != resetButton.get())
        return;
    // 1.0 is the top of the normalised range, and the host is told of the change. The level picked
    // in the menu is a separate parameter, so choosing one does not touch this one.
    if (auto* parameter = parameterTree.getParameter ("force_reset"))
        parameter->setValueNotifyingHost (1.0f);
}

juce::PopupMenu SettingsGeneralPanel::makeResetLevelMenu()
{
    auto* parameter = parameterTree.getParameter ("reset_level");
    // Turns the normalised value into an index from 0 to 3, rounding by adding a half: 0.333 gives
    // 1.5 and so 1, 0.667 gives 2.5 and so 2. Without the parameter the last entry is ticked.
    const int current = parameter != nullptr ? (int) (parameter->getValue() * 3.0f + 0.5f) : 3;

    juce::PopupMenu menu;
    menu.setLookAndFeel (menuLookAndFeel.get());
    const char* const(*items[])[7] = { &T::resetNone, &T::resetMin, &T::resetMed, &T::resetFull };
    // The ids start at 1 because a menu that is dismissed returns 0.
    for (int i = 0; i < 4; ++i)
        menu.addItem (i + 1, text (*items[i]), true, current == i);
    return menu;
}

// The reverse of the index calculation in makeResetLevelMenu(): id 3 is index 2 and is written as
// 2/3, about 0.667. A dismissed menu arrives as 0 and changes nothing.
void SettingsGeneralPanel::applyResetLevelChoice (int result)
{
    if (result < 1 || result > 4)
        return;
    if (auto* level = parameterTree.getParameter ("reset_level"))
        level->setValueNotifyingHost ((float) (result - 1) / 3.0f);
}

void SettingsGeneralPanel::showResetLevelPopupMenu()
{
    if (resetButton == nullptr)
        return;

    const auto below = resetButton->getScreenBounds();
    // The target is a strip 1 px high along the button's lower edge, so the menu opens below the
    // button and does not cover it. With the top-level component as parent, the menu is drawn
    // inside that window and not as a desktop window of its own.
    auto options = juce::PopupMenu::Options()
                       .withTargetScreenArea ({ below.getX(), below.getBottom(), below.getWidth(), 1 })
                       .withParentComponent (getTopLevelComponent())
                       .withMinimumWidth (110)
                       .withMaximumNumColumns (1)
                       .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);

    // The call returns at once and the choice comes later, when the panel may already be deleted;
    // the pointer then reads null.
    makeResetLevelMenu().showMenuAsync (options, [safe = juce::Component::SafePointer<SettingsGeneralPanel> (this)] (int result)
        {
            if (auto* panel = safe.getComponent())
                panel->applyResetLevelChoice (result); });
}

//==============================================================================
void SettingsGeneralPanel::visibilityChanged()
{
    if (! isVisible())
        return;
    // The selections are read again each time the panel is shown, so it opens with the current
    // values.
    syncVolumeSliderDropdown();
    syncSystemDropdowns();
}

void SettingsGeneralPanel::localeChanged()
{
    // Everything below touches components, so a call from another thread is posted and starts over
    // on the message thread.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        postToSelf ([] (SettingsGeneralPanel& panel)
            { panel.localeChanged(); });
        return;
    }

    titleLabel.setText (toDisplayUpperCase (LocaleManager::getInstance().getText ("mobile_topbar_settings")), juce::dontSendNotification);
    preferencesLabel.setText (toDisplayUpperCase (text (T::preferencesHeading)), juce::dontSendNotification);
    systemLabel.setText (toDisplayUpperCase (text (T::systemHeading)), juce::dontSendNotification);

    const auto applyCardTexts = [this] (SettingCard& card, const char* const(&title)[7], const char* const(&description)[7])
    {
        card.titleLabel.setText (toDisplayUpperCase (text (title)), juce::dontSendNotification);
        card.descriptionLabel.setText (text (description), juce::dontSendNotification);
        // New text leaves the card's size unchanged, so the layout has to be run by hand.
        card.resized();
    };
    applyCardTexts (volumeSliderCard, T::volumeSliderTitle, T::volumeSliderDescription);
    applyCardTexts (graphLayoutCard, T::graphLayoutTitle, T::graphLayoutDescription);
    applyCardTexts (bufferDefenseCard, T::bufferDefenseTitle, T::bufferDefenseDescription);
    applyCardTexts (animationCard, T::animationTitle, T::animationDescription);
    closeButton->setTooltip (text (T::closeTooltip));

    // These calls also restore each dropdown's selection from its stored value, so a change of
    // language does not lose it.
    refreshVolumeSliderDropdownTexts();
    refreshGraphLayoutDropdown();
    rebuildSystemDropdowns();

    if (resetButton != nullptr)
    {
        // Both toggle states get the same text, so the caption does not depend on the state.
        resetButton->setToggleTexts (text (T::resetButton), text (T::resetButton));
        resetButton->setTooltip (getLocalizedTooltip (T::resetTooltip, parameterTree));
    }
    resetCard.descriptionLabel.setText (text (T::resetDescription), juce::dontSendNotification);
    resetCard.resized();

    if (migrationsButton != nullptr)
    {
        const auto label = LocaleManager::getInstance().getText ("migration_settings_button");
        migrationsButton->setToggleTexts (label, label);
    }
    refreshMigrationsRow();
    // Comes after all the texts are set, because descriptions in another language may wrap to a
    // different number of lines.
    resized();
    repaint();
}

// Labels and controls hold copies of the theme's colours, so a new theme shows only after they are
// handed out again here.
void SettingsGeneralPanel::refreshTheme()
{
    const auto primary = Theme::Colours::textPrimary.get();
    titleLabel.setColour (juce::Label::textColourId, primary);
    preferencesLabel.setColour (juce::Label::textColourId, primary.withAlpha ((juce::uint8) 242));
    systemLabel.setColour (juce::Label::textColourId, primary.withAlpha ((juce::uint8) 242));
    for (auto* card : { &volumeSliderCard, &graphLayoutCard, &bufferDefenseCard, &animationCard, &resetCard, &migrationsCard })
        card->applyTextColours (primary);

    menuLookAndFeel->applyColours();
    closeButton->refreshTheme();
    for (auto* d : { volumeSliderDropdown.get(), graphLayoutDropdown.get(), bufferDefenseDropdown.get(), animationDropdown.get() })
        if (d != nullptr)
            d->refreshTheme();
    if (resetButton != nullptr)
        resetButton->refreshTheme();
    // The dividers are painted by rowsContent through onPaint, so it gets a repaint of its own.
    rowsContent.repaint();
    repaint();
}
