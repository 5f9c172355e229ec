/*
 * Lets the user edit the seeds of the colour theme and applies each edit at once. A control writes
 * its value into workingSeeds and calls commitSeeds, which records the manager's present seeds for
 * undo, applies the working copy and starts a delayed save. The other way round,
 * syncControlsFromSeeds shows workingSeeds in the controls while syncingControls blocks commits,
 * so presets, undo and changes from elsewhere do not echo back as new edits. Colours and texts are
 * copied into the child components and have to be set again after a theme or language change.
 */
#include "ui/theme/ColorPanel.h"

#include "ui/foundation/widgets/CustomErrorDialog.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/RoundedDropDownContainer.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/theme/ThemeApplication.h"
#include "ui/theme/ThemeColours.h"
#include "ui/theme/ThemeManager.h"
#include "ui/theme/ThemeSeedStore.h"

namespace
{
const char* const closeIconSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path d=\"M0 0h24v24H0z\" fill=\"none\"/>"
                                 "<path fill=\"#FFFFFF\" d=\"M19 6.41L17.59 5 12 10.59 6.41 5 5 6.41 10.59 12 5 17.59 6.41 19 12 13.41 17.59 19 19 17.59 13.41 12z\"/></svg>";

// The position is the value: the chooser's index is taken straight from the backgroundStyle
// parameter, so the order must follow that parameter's values. Index 0 is "orbs", 11 is "orbs_b"
// and 22 is "crossfeed"; an entry inserted in the middle would shift the names of those after it.
// Each key also completes a text key, as in "colorpanel_background_style_orbs".
const char* const styleKeys[] = { "orbs", "diamonds", "scanlines", "starburst", "aurora", "matrix", "rings", "hexagons", "stripes", "bokeh", "grain",
    "orbs_b", "diamonds_b", "scanlines_b", "starburst_b", "aurora_b", "matrix_b", "rings_b", "hexagons_b", "stripes_b", "bokeh_b", "grain_b",
    "crossfeed", "tessaly", "hero_ripples", "hero_terrain", "hero_vantor_pulse" };

juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}

void setUpPanelLabel (juce::Label& label, float height, bool bold)
{
    label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    // Lets presses through to the component behind, so that a drag begun on a label can still
    // scroll the panel.
    label.setInterceptsMouseClicks (false, false);
}

// One language change at a time across every colour panel: re-reading texts can cause
// notifications that would otherwise come back here.
bool localeChangeRunning = false;
} // namespace

// Pure decoration: it draws only an outline and lets clicks through to what lies behind it.
ColorPanel::SectionCard::SectionCard()
    : RoundedPanelBase (15.0f)
{
    setBorderThickness (1.4f);
    setOutlineOnly (true);
    setInterceptsMouseClicks (false, false);
}

// Takes no clicks either, but unlike SectionCard it is not limited to an outline.
ColorPanel::RowCard::RowCard()
    : RoundedPanelBase (10.0f)
{
    setBorderThickness (1.4f);
    setInterceptsMouseClicks (false, false);
}

ColorPanel::ColorPanel (juce::AudioProcessorValueTreeState& p)
    : parameters (p)
{
    setName ("ColorPanel");
    setWantsKeyboardFocus (true);

    // The false keeps the viewport from deleting content, which is a member of the panel.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false, true, false);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    addAndMakeVisible (viewport);

    LocaleManager::getInstance().addListener (this);

    // Cards go in before the controls, and later children are drawn on top, so the cards form the
    // backdrop.
    for (auto& card : sectionCards)
        content.addAndMakeVisible (card);
    for (auto& card : rowCards)
        content.addAndMakeVisible (card);

    loadUserSlots();

    Theme::ThemeManager::getInstance().addChangeListener (this);
    // Starts from the applied seeds, so that the first edit changes one seed and leaves the others
    // as they are.
    workingSeeds = Theme::ThemeManager::getInstance().getSeeds();

    setUpPanelLabel (titleLabel, 18.0f, true);
    setUpPanelLabel (subtitleLabel, 13.0f, false);
    setUpPanelLabel (backgroundSectionLabel, 16.0f, true);
    content.addAndMakeVisible (titleLabel);
    content.addAndMakeVisible (subtitleLabel);
    content.addAndMakeVisible (backgroundSectionLabel);

    backgroundStyleChooser = std::make_unique<RoundedDropDownContainer>();
    backgroundStyleChooser->getCaptionLabel().setText ({}, juce::dontSendNotification);
    backgroundStyleChooser->setItems (buildBackgroundStyleNames());
    // The parameter stores a value from 0 to 1; converting it back to its own range gives the
    // index. The selection is made before attachChooser links the two. If the parameter does not
    // exist, the chooser gets its items but no selection here.
    if (auto* style = parameters.getParameter ("backgroundStyle"))
        backgroundStyleChooser->setSelectedIndex ((int) style->convertFrom0to1 (style->getValue()));
    backgroundStyleChooser->setTextScale (14.0f);
    backgroundStyleChooser->setTooltip (text ("colorpanel_background_style_tooltip"));
    content.addAndMakeVisible (*backgroundStyleChooser);
    attachChooser();

    setUpPanelLabel (systemTitleLabel, 18.0f, true);
    content.addAndMakeVisible (systemTitleLabel);

    closeButton = std::make_unique<ToggleIconButtonComponent>();
    closeButton->setName ("ColorPanelClose");
    closeButton->setIconSvg (closeIconSvg);
    closeButton->setIconMode (ToggleIconButtonComponent::outline);
    closeButton->setClickingTogglesState (false);
    closeButton->onClick = [this]
    {
        // The panel does not close itself; it asks its owner, and without a callback the click
        // does nothing.
        if (onCloseRequested)
            onCloseRequested();
    };
    // A child of the panel and not of content, so it stays in place while the rest scrolls.
    addAndMakeVisible (*closeButton);

    backgroundRow = std::make_unique<ColourRow>();
    panelTintRow = std::make_unique<ColourRow>();
    primaryAccentRow = std::make_unique<ColourRow>();
    secondaryAccentRow = std::make_unique<ColourRow>();
    setUpColourRow (*backgroundRow, &Theme::ThemeSeeds::backgroundBase);
    setUpColourRow (*panelTintRow, &Theme::ThemeSeeds::panelTint);
    setUpColourRow (*primaryAccentRow, &Theme::ThemeSeeds::accentPrimary);
    setUpColourRow (*secondaryAccentRow, &Theme::ThemeSeeds::accentSecondary);

    pastelRow = std::make_unique<PastelRow>();
    // Every reported change that alters the seeds becomes an undo step of its own here and in the
    // next three rows; only the colour rows can join changes into one step.
    pastelRow->onValueChanged = [this] (float amount)
    {
        workingSeeds.pastelAmount = amount;
        commitSeeds (true);
    };
    panelBackingRow = std::make_unique<ToggleRow>();
    panelBackingRow->onToggled = [this] (bool on)
    {
        workingSeeds.sunlightPanelBacking = on;
        commitSeeds (true);
    };
    backingPastel1Row = std::make_unique<BipolarPastelRow>();
    backingPastel1Row->onValueChanged = [this] (float amount)
    {
        workingSeeds.sunlightBasePastel = amount;
        commitSeeds (true);
    };
    backingPastel2Row = std::make_unique<BipolarPastelRow>();
    backingPastel2Row->onValueChanged = [this] (float amount)
    {
        workingSeeds.sunlightStackedPastel = amount;
        commitSeeds (true);
    };
    content.addAndMakeVisible (*pastelRow);
    content.addAndMakeVisible (*panelBackingRow);
    content.addAndMakeVisible (*backingPastel1Row);
    content.addAndMakeVisible (*backingPastel2Row);

    setUpPanelLabel (themePresetsLabel, 14.0f, true);
    content.addAndMakeVisible (themePresetsLabel);

    // The lambda captures n by value, so each button keeps its own index. Captions count from 1:
    // index 0 shows "1", and the first user slot shows "U1".
    for (int n = 0; n < numFactoryPresets; ++n)
    {
        factoryPresetButtons[(size_t) n] = std::make_unique<PresetCircleButton>();
        setUpPresetButton (*factoryPresetButtons[(size_t) n], juce::String (n + 1));
        factoryPresetButtons[(size_t) n]->onClick = [this, n]
        { applyFactoryPreset (n); };
    }
    for (int n = 0; n < numUserSlots; ++n)
    {
        userSlotButtons[(size_t) n] = std::make_unique<PresetCircleButton>();
        setUpPresetButton (*userSlotButtons[(size_t) n], "U" + juce::String (n + 1));
        userSlotButtons[(size_t) n]->onClick = [this, n]
        { handleUserSlotClicked (n); };
    }

    userSlotMenuLookAndFeel = std::make_unique<UserSlotMenuLookAndFeel>();

    // Created without captions; localeChanged, called at the end of the constructor, fills them
    // in.
    undoButton = std::make_unique<HorizontalButton> (juce::String());
    saveButton = std::make_unique<HorizontalButton> (juce::String());
    doneButton = std::make_unique<HorizontalButton> (juce::String());
    for (auto* button : { undoButton.get(), saveButton.get(), doneButton.get() })
    {
        button->setFontHeight (14.0f);
        button->setClickingTogglesState (false);
        content.addAndMakeVisible (*button);
    }
    undoButton->onClick = [this]
    { undo(); };
    saveButton->onClick = [this]
    { saveThemeFile(); };
    doneButton->onClick = [this]
    {
        if (onCloseRequested)
            onCloseRequested();
    };

    // These calls use the rows, buttons and menu look without null checks, so they must come after
    // everything above has been created. A new control that applyThemeColours or localeChanged
    // touches has to be created before this point too.
    syncControlsFromSeeds();
    localeChanged();
    applyThemeColours();
    refreshUndoButton();
    refreshUserSlotButtons();
    setSize (480, 896);
}

ColorPanel::~ColorPanel()
{
    // Set before closePicker, because closing can still commit a pending colour, and commitSeeds
    // must then pass no window.
    destroying = true;
    closePicker();
    // A running timer means a change that has not been saved yet, so it is saved now. The test
    // comes after closePicker, whose last commit may have started the timer.
    if (isTimerRunning())
    {
        stopTimer();
        saveThemeFile();
    }
    errorDialog.reset();
    Theme::ThemeManager::getInstance().removeChangeListener (this);
    LocaleManager::getInstance().removeListener (this);
}

void ColorPanel::setCompactLayout (bool shouldBeCompact)
{
    if (compactLayout == shouldBeCompact)
        return;

    compactLayout = shouldBeCompact;
    resized();
    repaint();
}

// Indices 1 to 3 pick the other rows; 0 and any value out of range give the background row, so the
// caller gets a valid reference once the constructor has run.
ColorPanel::ColourRow& ColorPanel::getColourRow (int index) noexcept
{
    switch (index)
    {
        case 1:
            return *panelTintRow;
        case 2:
            return *primaryAccentRow;
        case 3:
            return *secondaryAccentRow;
        default:
            return *backgroundRow;
    }
}

// Numbers the factory presets first and the user slots after them: index numFactoryPresets is user
// slot 0. The index is not checked, so it must lie from 0 to below numFactoryPresets +
// numUserSlots.
ColorPanel::PresetCircleButton& ColorPanel::presetButton (int combinedIndex) noexcept
{
    return combinedIndex < numFactoryPresets ? *factoryPresetButtons[(size_t) combinedIndex] : *userSlotButtons[(size_t) (combinedIndex - numFactoryPresets)];
}

// The pointer to member names the seed this row edits, so one handler serves all four colour rows.
void ColorPanel::setUpColourRow (ColourRow& row, juce::Colour Theme::ThemeSeeds::*seed)
{
    // A change that continues a picker drag belongs to the drag's undo step.
    row.onColourChanged = [this, seed] (juce::Colour colour)
    {
        workingSeeds.*seed = colour;
        commitSeeds (! pickerStepContinues);
    };
    content.addAndMakeVisible (row);
}

void ColorPanel::setUpPresetButton (PresetCircleButton& button, const juce::String& buttonText)
{
    button.setButtonText (buttonText);
    button.setClickingTogglesState (false);
    content.addAndMakeVisible (button);
}

// Keeps the order of styleKeys, since the chooser works with positions and not with names.
juce::StringArray ColorPanel::buildBackgroundStyleNames()
{
    juce::StringArray names;
    for (const auto* key : styleKeys)
        names.add (LocaleManager::getInstance().getText (juce::String ("colorpanel_background_style_") + key));
    return names;
}

void ColorPanel::attachChooser()
{
    // The cast gives null when the parameter is missing, and the chooser then stays unattached.
    if (auto* style = dynamic_cast<juce::RangedAudioParameter*> (parameters.getParameter ("backgroundStyle")))
        backgroundStyleChooser->attachToParameter (style);
}

//==============================================================================
void ColorPanel::commitSeeds (bool pushUndo)
{
    // The controls are being set from the seeds; committing now would apply a half-updated set and
    // add false undo steps.
    if (syncingControls)
        return;

    // The undo step is what the manager holds now, not the working copy, which already contains
    // the edit. Equal seeds add nothing, so choosing the active preset again leaves no empty step.
    const auto current = Theme::ThemeManager::getInstance().getSeeds();
    if (pushUndo && ! current.equals (workingSeeds))
    {
        undoHistory.push_back (current);
        // One step beyond the limit drops the oldest, so the history never stays longer than
        // maxUndoSteps.
        if ((int) undoHistory.size() > maxUndoSteps)
            undoHistory.erase (undoHistory.begin());
    }

    // While the panel goes, its window may be going too: only the registered editors are walked.
    Theme::applyThemeSeeds (parameters.state, workingSeeds, destroying ? nullptr : getTopLevelComponent());
    // Reads the theme's colours, so it has to follow the call that applies the seeds.
    applyThemeColours();
    repaint();
    refreshUndoButton();
    // Starting a running timer begins its countdown again: a series of quick edits leads to one
    // save, saveDelayMs after the last.
    startTimer (saveDelayMs);
}

void ColorPanel::timerCallback()
{
    // A JUCE timer repeats until stopped. Stopping it also tells the destructor that nothing is
    // left to save.
    stopTimer();
    saveThemeFile();
}

void ColorPanel::applyFactoryPreset (int index)
{
    // All seeds are replaced and shown first, then committed once, so a preset is a single undo
    // step.
    workingSeeds = Theme::makeFactoryThemeSeeds (index);
    syncControlsFromSeeds();
    commitSeeds (true);
}

void ColorPanel::undo()
{
    if (undoHistory.empty())
        return;

    // With edits A to B to C the history is [A, B]: the first undo applies B and leaves [A], the
    // second applies A and leaves it empty.
    workingSeeds = undoHistory.back();
    undoHistory.pop_back();
    syncControlsFromSeeds();
    // Passing true would push the state just undone, and the next undo would bring it back instead
    // of going further.
    commitSeeds (false);
}

void ColorPanel::refreshUndoButton()
{
    undoButton->setEnabled (! undoHistory.empty());
}

void ColorPanel::syncControlsFromSeeds()
{
    // Covers every setter below and is restored on leaving, so a control that reports its new
    // value cannot commit it.
    const juce::ScopedValueSetter<bool> syncing (syncingControls, true);
    backgroundRow->setColour (workingSeeds.backgroundBase, false);
    panelTintRow->setColour (workingSeeds.panelTint, false);
    primaryAccentRow->setColour (workingSeeds.accentPrimary, false);
    secondaryAccentRow->setColour (workingSeeds.accentSecondary, false);
    pastelRow->setAmount (workingSeeds.pastelAmount);
    panelBackingRow->setState (workingSeeds.sunlightPanelBacking);
    backingPastel1Row->setAmount (workingSeeds.sunlightBasePastel);
    backingPastel2Row->setAmount (workingSeeds.sunlightStackedPastel);
    applyThemeColours();
}

// Copies the current theme colours into the children. They do not follow the theme by themselves,
// so this runs after every commit and every outside change.
void ColorPanel::applyThemeColours()
{
    namespace C = Theme::Colours;
    for (auto* label : { &systemTitleLabel, &titleLabel, &backgroundSectionLabel, &themePresetsLabel })
        label->setColour (juce::Label::textColourId, C::textPrimary);
    subtitleLabel.setColour (juce::Label::textColourId, C::textSecondary);

    closeButton->refreshTheme();
    for (auto* row : { backgroundRow.get(), panelTintRow.get(), primaryAccentRow.get(), secondaryAccentRow.get() })
        row->updateContrastColours();
    pastelRow->applyThemeColours();
    panelBackingRow->applyThemeColours();
    backingPastel1Row->applyThemeColours();
    backingPastel2Row->applyThemeColours();
    backgroundStyleChooser->repaint();
    userSlotMenuLookAndFeel->applyThemeColours();

    // The combined index reaches factory and user buttons in one loop.
    for (int i = 0; i < numFactoryPresets + numUserSlots; ++i)
    {
        auto& button = presetButton (i);
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0x0AFFFFFF));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x1AFFFFFF));
        button.setColour (juce::TextButton::textColourOffId, C::textPrimary);
        button.setColour (juce::TextButton::textColourOnId, C::textPrimary);
    }

    auto& bar = viewport.getVerticalScrollBar();
    bar.setColour (juce::ScrollBar::thumbColourId, C::accentPrimary);
    bar.setColour (juce::ScrollBar::trackColourId, C::textPrimaryA8);
    bar.setColour (juce::ScrollBar::backgroundColourId, C::transparentV4);
    bar.repaint();
}

void ColorPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &Theme::ThemeManager::getInstance() || syncingControls)
        return;

    // Seeds changed elsewhere (another editor's panel): show them.
    workingSeeds = Theme::ThemeManager::getInstance().getSeeds();
    syncControlsFromSeeds();
    applyThemeColours();
    refreshUndoButton();
    repaint();
}

//==============================================================================
void ColorPanel::showPickerForRow (ColourRow& row)
{
    // Closing first commits the old picker's pending colour to its own row before the new picker
    // opens.
    closePicker();
    picker = std::make_unique<ColourPickerCallout> (row.getColour(),
        [this, safeRow = juce::Component::SafePointer<ColourRow> (&row)] (juce::Colour colour, bool continuesStep)
        {
            if (auto* r = safeRow.getComponent())
            {
                // The flag holds only while setColour runs. A drag reporting red (false), orange
                // (true) and yellow (true) pushes one step, at red, so one undo returns to the
                // colour before the drag.
                const juce::ScopedValueSetter<bool> continuing (pickerStepContinues, continuesStep);
                r->setColour (colour, true);
            }
        });
    picker->onCloseRequested = [this]
    { closePicker(); };
    addAndMakeVisible (*picker);
    // Keeps a margin of 8 px on each side in a small panel: 480 wide gives 280, 200 wide gives
    // 184.
    picker->setSize (juce::jmin (getWidth() - 16, 280), juce::jmin (getHeight() - 16, 350));
    picker->setCentrePosition (getLocalBounds().getCentre());
    picker->toFront (true);
}

void ColorPanel::closePicker()
{
    // Callers need not know whether a picker is open; the destructor and showPickerForRow call
    // this regardless.
    if (picker == nullptr)
        return;

    // A change made within the last frame has not been applied yet: it belongs to the edit.
    picker->applyPendingChange();
    picker->onCloseRequested = nullptr;
    removeChildComponent (picker.get());
    picker.reset();
}

//==============================================================================
void ColorPanel::localeChanged()
{
    // Components may be changed only on the message thread. From another thread the call posts
    // itself and returns; the posted call passes this test, unless the panel has gone by then.
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<ColorPanel> (this)]
            {
                if (auto* panel = safe.getComponent())
                    panel->localeChanged(); });
        return;
    }
    if (localeChangeRunning)
        return;
    const juce::ScopedValueSetter<bool> running (localeChangeRunning, true);

    titleLabel.setText (text ("colorpanel_title"), juce::dontSendNotification);
    systemTitleLabel.setText (text ("colorpanel_system_title"), juce::dontSendNotification);
    subtitleLabel.setText (text ("colorpanel_subtitle"), juce::dontSendNotification);
    backgroundSectionLabel.setText (text ("colorpanel_background_section"), juce::dontSendNotification);

    // New names for the same choice: the selection stays and the parameter is not touched.
    const auto selected = backgroundStyleChooser->getSelectedIndex();
    // The index read above is put back once the list has been replaced, and only then is the
    // chooser attached again.
    backgroundStyleChooser->setItems (buildBackgroundStyleNames());
    backgroundStyleChooser->setSelectedIndex (selected);
    attachChooser();
    backgroundStyleChooser->setTooltip (text ("colorpanel_background_style_tooltip"));

    // Ties a row's two labels to one key; the description uses the same key with "_description"
    // added, as in "colorpanel_pastel_row_description". A new row needs an entry here to get its
    // texts.
    struct RowTexts
    {
        juce::Label* title;
        juce::Label* description;
        const char* key;
    };
    const RowTexts rows[] = {
        { &backgroundRow->titleLabel, &backgroundRow->descriptionLabel, "colorpanel_background_row" },
        { &panelTintRow->titleLabel, &panelTintRow->descriptionLabel, "colorpanel_panel_tint_row" },
        { &primaryAccentRow->titleLabel, &primaryAccentRow->descriptionLabel, "colorpanel_primary_accent_row" },
        { &secondaryAccentRow->titleLabel, &secondaryAccentRow->descriptionLabel, "colorpanel_secondary_accent_row" },
        { &pastelRow->titleLabel, &pastelRow->descriptionLabel, "colorpanel_pastel_row" },
        { &panelBackingRow->titleLabel, &panelBackingRow->descriptionLabel, "colorpanel_panel_backing_row" },
        { &backingPastel1Row->titleLabel, &backingPastel1Row->descriptionLabel, "colorpanel_backing_pastel_1_row" },
        { &backingPastel2Row->titleLabel, &backingPastel2Row->descriptionLabel, "colorpanel_backing_pastel_2_row" },
    };
    for (const auto& row : rows)
    {
        row.title->setText (text (row.key), juce::dontSendNotification);
        row.description->setText (LocaleManager::getInstance().getText (juce::String (row.key) + "_description"), juce::dontSendNotification);
    }
    panelBackingRow->updateToggleText();

    themePresetsLabel.setText (text ("colorpanel_theme_presets"), juce::dontSendNotification);
    // Adds the same number from 1 that the button shows, so the tooltip and the caption agree.
    for (int n = 0; n < numFactoryPresets; ++n)
        factoryPresetButtons[(size_t) n]->setTooltip (text ("colorpanel_factory_preset_tooltip") + " " + juce::String (n + 1));
    // Both states get the same text, as these buttons do not toggle.
    undoButton->setToggleTexts (text ("colorpanel_undo"), text ("colorpanel_undo"));
    saveButton->setToggleTexts (text ("colorpanel_save"), text ("colorpanel_save"));
    doneButton->setToggleTexts (text ("colorpanel_done"), text ("colorpanel_done"));

    resized();
    repaint();
}

//==============================================================================
void ColorPanel::showError (const juce::String& titleKey, const juce::String& message)
{
    auto* parent = getTopLevelComponent();
    if (parent == nullptr)
        parent = this;

    // The title is a text key, whereas the message is shown as passed. The new dialog replaces the
    // one held in errorDialog, so the panel keeps one at most.
    errorDialog = CustomErrorDialog::show (*parent, LocaleManager::getInstance().getText (titleKey), message);
}
