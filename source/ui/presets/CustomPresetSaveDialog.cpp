/*
 * Runs the form that collects a preset's name, type, limiter column and description. The
 * constructor fills the drop-down and leaves Save disabled; show then applies the caller's
 * defaults, and typeChanged enables Save once a real type is selected and shows the column row for
 * the limiter types. save checks the input, translates the shown type to its code and passes the
 * values to onSave through closeWith. The column row's visibility drives the layout, so code that
 * changes it calls resized afterwards.
 */
#include "ui/presets/CustomPresetSaveDialog.h"

#include "ui/foundation/EasingAndContrast.h"
#include "ui/theme/ThemeColours.h"

namespace
{
juce::String text (const char* key) { return LocaleManager::getInstance().getText (key); }

// Takes codes as well as shown texts, because these four read the same in both: selectPresetType
// passes the one and typeChanged the other.
bool isLimiterType (const juce::String& t) { return t == "YSRA_PASS1" || t == "SIMPLE" || t == "STANDARD" || t == "ENHANCED"; }

const juce::Colour placeholderGrey { 0xff808080 };
} // namespace

juce::String presetTypeFromDisplayName (const juce::String& displayName)
{
    // Built once, on the first call. The keys must match the drop-down's item texts letter for
    // letter, since a mismatch is not an error: the text itself would be returned as the type
    // code.
    static const std::map<juce::String, juce::String> codes {
        { "GRAPHS FULL PANEL", "GRAPHS_FULL" },
        { "GRAPHS SPLIT PANEL", "GRAPHS_SPLIT" },
        { "ADAPTIVE INPUT", "ADAPT_IN" },
        { "LIMITER FULL STATE", "FULL_STATE" },
        { "DRIVE X THRESHOLD", "DRIVE_REDUCTION" },
        { "MBE_PROFILE_BLEND", "MBE_HTB" },
        { "MBE_LR_COMBINED", "MBE_LRP" },
        { "GLOBAL", "GLOBAL_COLUMN" },
        { "MULTIBAND", "MULTIBAND_COLUMN" },
        { "SOFT_LEGACY", "SOFT_LEGACY" },
        { "SOFT_MVP2", "SOFT_MVP2" },
        { "HARD_SAFETY", "SAFETY_COLUMN" },
        { "EQ FULL STATE", "EQ_FULL" },
        { "BASE", "HC_BASE" },
        { "MBE_REFERENCE", "MBE_REF" },
        { "MBE_MID_SIDES", "MBE_MS" },
        { "MBE_MS_MIDDLE", "MBE_MSM" },
        { "MBE_MS_SIDES", "MBE_MSS" },
        { "MBE_LEFT_GAIN", "MBE_LRL" },
        { "MBE_RIGHT_GAIN", "MBE_LRR" },
        { "MBE_CORRECTION", "MBE_CR" },
    };
    const auto found = codes.find (displayName);
    return found != codes.end() ? found->second : displayName;
}

CustomPresetSaveDialog::CustomPresetSaveDialog (const juce::String& t)
    : title (t)
{
    setName ("CustomPresetSaveDialog");
    LocaleManager::getInstance().addListener (this);
    // addPillButton calls refreshTheme, which already reaches this class's override here; that
    // works because the members are constructed before the constructor body runs.
    addPillButton (saveButton, text ("presetdialog_save_button"), [this]
        { save(); });
    addPillButton (cancelButton, text ("presetdialog_cancel_button"), [this]
        { cancel(); });

    addAndMakeVisible (nameEditor);
    nameEditor.setName ("PresetName");
    nameEditor.setFont (juce::Font (16.0f));
    nameEditor.setTextToShowWhenEmpty (text ("presetdialog_enter_preset_name"), placeholderGrey);
    // The false keeps the editor from sending a change message; show replaces this default with
    // the caller's name.
    nameEditor.setText (text ("presetdialog_default_preset_name"), false);

    addAndMakeVisible (typeDropdown);
    typeDropdown.setLookAndFeel (&typeDropdownLookAndFeel);
    // selectPresetType and typeChanged refer to items by these ids, so a changed id must be
    // changed there too. Ids must be unique and not 0, which a ComboBox uses for no selection.
    // Items 1 and 150 are headings but can still be selected, which typeChanged handles.
    typeDropdown.addItem ("--- LIMITER ---", 1);
    typeDropdown.addSeparator();
    for (const auto& [name, id] : std::initializer_list<std::pair<const char*, int>> { { "LIMITER FULL STATE", 2 }, { "YSRA_PASS1", 4 },
             { "SIMPLE", 5 }, { "STANDARD", 6 }, { "ENHANCED", 7 }, { "GLOBAL", 8 }, { "MULTIBAND", 9 }, { "SOFT_LEGACY", 10 },
             { "SOFT_MVP2", 28 }, { "HARD_SAFETY", 11 }, { "METER_CONTAINER", 12 }, { "DRIVE X THRESHOLD", 13 }, { "ADAPTIVE INPUT", 27 } })
        typeDropdown.addItem (name, id);
    typeDropdown.addSeparator();
    typeDropdown.addItem ("--- GRAPHS ---", 150);
    typeDropdown.addSeparator();
    typeDropdown.addItem ("GRAPHS FULL PANEL", 151);
    typeDropdown.addItem ("GRAPHS SPLIT PANEL", 152);

    sourceColumnLabel.setText (text ("presetdialog_source_column"), juce::dontSendNotification);
    sourceColumnLabel.setFont (juce::Font (14.0f, juce::Font::bold));
    // addChildComponent leaves the label and the toggle hidden until a limiter type is chosen.
    addChildComponent (sourceColumnLabel);
    addChildComponent (limiterColumnToggle);
    setColumnToggle (true);
    // The toggle has already flipped when onClick runs; writing the same state back is harmless
    // and swaps the caption to match.
    limiterColumnToggle.onClick = [this]
    { setColumnToggle (limiterColumnToggle.getToggleState()); };
    typeDropdown.onChange = [this]
    { typeChanged(); };
    // No type is selected yet; typeChanged enables the button when a selection arrives.
    saveButton.setEnabled (false);

    addAndMakeVisible (descriptionEditor);
    descriptionEditor.setName ("PresetDescription");
    descriptionEditor.setFont (juce::Font (14.0f));
    descriptionEditor.setTextToShowWhenEmpty (text ("presetdialog_enter_description"), placeholderGrey);
    descriptionEditor.setMultiLine (true, true);
    descriptionEditor.setReturnKeyStartsNewLine (true);

    for (auto [label, key] : { std::pair { &nameLabel, "presetdialog_name_label" }, std::pair { &typeLabel, "presetdialog_type_label" },
             std::pair { &descriptionLabel, "presetdialog_description_label" } })
    {
        label->setText (text (key), juce::dontSendNotification);
        label->setFont (juce::Font (14.0f, juce::Font::bold));
        addAndMakeVisible (*label);
    }
    refreshTheme();
    setSize (500, 400);
}

CustomPresetSaveDialog::~CustomPresetSaveDialog()
{
    LocaleManager::getInstance().removeListener (this);
    // The look-and-feel member is declared after the drop-down and so is destroyed before it; the
    // drop-down has to let go of it first.
    typeDropdown.setLookAndFeel (nullptr);
}

std::unique_ptr<CustomPresetSaveDialog> CustomPresetSaveDialog::show (juce::Component& parent, const juce::String& title,
    const juce::String& defaultName, const juce::String& presetGroupId, const juce::String& description, SaveCallback onSave,
    std::function<void()> onCancel)
{
    auto dialog = std::make_unique<CustomPresetSaveDialog> (title);
    dialog->nameEditor.setText (defaultName, false);
    dialog->nameEditor.selectAll();
    // The selection notifies asynchronously, so typeChanged, and with it the enabling of Save,
    // runs after show has returned.
    dialog->selectPresetType (presetGroupId);
    dialog->descriptionEditor.setText (description, false);
    dialog->onSave = std::move (onSave);
    dialog->onCancel = std::move (onCancel);
    showOn (parent, *dialog);
    // Must follow showOn, which asks for the focus for the dialog itself, and a component can take
    // it only once it is on screen. The name is already selected, so the first key typed replaces
    // it.
    dialog->nameEditor.grabKeyboardFocus();
    return dialog;
}

// Keeps state and caption in step: true shows the limiter 1 text, false the limiter 2 text.
// Without dontSendNotification the change would call onClick, which leads back here.
void CustomPresetSaveDialog::setColumnToggle (bool limiterOne)
{
    limiterColumnToggle.setToggleState (limiterOne, juce::dontSendNotification);
    limiterColumnToggle.setButtonText (text (limiterOne ? "presetdialog_limiter1" : "presetdialog_limiter2"));
}

// Strips a column suffix, finds the item for the base code and updates the controls. "STANDARD_L2"
// becomes "STANDARD", selects item 6, sets the toggle to limiter 2 and shows the column row; an id
// without "_L2" gets limiter 1. An id whose base is not in the table returns early and leaves the
// controls as they were.
void CustomPresetSaveDialog::selectPresetType (const juce::String& presetGroupId)
{
    auto base = presetGroupId;
    // Testing for the full suffix first keeps a plain code such as "MBE_LRP" whole, although it
    // contains "_L".
    if (base.contains ("_L1") || base.contains ("_L2"))
        base = base.upToFirstOccurrenceOf ("_L", false, false);
    static const std::map<juce::String, int> items {
        { "GRAPHS_FULL", 151 },
        { "GRAPHS_SPLIT", 152 },
        { "ADAPT_IN", 27 },
        { "FULL_STATE", 2 },
        { "YSRA_PASS1", 4 },
        { "SIMPLE", 5 },
        { "STANDARD", 6 },
        { "ENHANCED", 7 },
        { "GLOBAL_COLUMN", 8 },
        { "MULTIBAND_COLUMN", 9 },
        { "SAFETY_COLUMN", 11 },
        { "METER_CONTAINER", 12 },
        { "DRIVE_REDUCTION", 13 },
        { "EQ_FULL", 15 },
        { "HC_BASE", 16 },
        { "PROFILE", 17 },
        { "MBE_REF", 18 },
        { "MBE_HTB", 19 },
        { "MBE_MSM", 20 },
        { "MBE_MSS", 21 },
        { "MBE_LRP", 22 },
        { "MBE_LRL", 23 },
        { "MBE_LRR", 24 },
        { "MBE_CR", 25 },
    };
    const auto found = items.find (base);
    if (found == items.end())
        return;
    typeDropdown.setSelectedId (found->second, juce::sendNotificationAsync);
    setColumnToggle (! presetGroupId.contains ("_L2"));
    // Shown at once rather than when the notification arrives; typeChanged then repeats the same
    // test on the selected text.
    sourceColumnLabel.setVisible (isLimiterType (base));
    limiterColumnToggle.setVisible (isLimiterType (base));
    resized();
}

void CustomPresetSaveDialog::typeChanged()
{
    const auto shown = typeDropdown.getText();
    if (PresetTypeDropdownLookAndFeel::isHeading (shown))
    {
        // A heading is never a type: it snaps to the first type below it.
        const auto id = typeDropdown.getSelectedId();
        // The new selection notifies again, so this method runs a second time with a real type and
        // only then reaches the lines below. Picking 150 ends on 151, "GRAPHS FULL PANEL".
        if (id == 150)
            typeDropdown.setSelectedId (151, juce::sendNotificationAsync);
        else if (id == 1)
            typeDropdown.setSelectedId (2, juce::sendNotificationAsync);
        return;
    }
    saveButton.setEnabled (shown.isNotEmpty());
    sourceColumnLabel.setVisible (isLimiterType (shown));
    limiterColumnToggle.setVisible (isLimiterType (shown));
    // Showing or hiding the row moves the controls below it, and setVisible on a child does not
    // lay out its parent.
    resized();
}

// A blank or all-space name keeps the dialog open and puts the cursor back in the name field.
// Without a type the call also ends early, with onSave still in place, so the user can try again.
void CustomPresetSaveDialog::save()
{
    const auto name = nameEditor.getText().trim();
    if (name.isEmpty())
    {
        nameEditor.grabKeyboardFocus();
        return;
    }
    const auto shown = typeDropdown.getText().trim();
    if (shown.isEmpty())
        return;

    // The callback and the values are copied out before closing, because the posted lambda runs
    // later, when the dialog and its editors may be gone. An empty onSave still closes the dialog.
    auto callback = std::exchange (onSave, nullptr);
    const auto type = presetTypeFromDisplayName (shown);
    const auto description = descriptionEditor.getText();
    const bool limiterOne = limiterColumnToggle.getToggleState();
    closeWith (callback ? std::function<void()> ([callback, name, type, description, limiterOne]
                   { callback (name, type, description, limiterOne); })
                        : std::function<void()>());
}

void CustomPresetSaveDialog::cancel()
{
    // Releases the save callback and what it captured, since this answer rules it out.
    onSave = nullptr;
    closeWith (std::exchange (onCancel, nullptr));
}

// Lays the form out from the top, with the buttons against a 20 px bottom margin. At 500 by 400
// without the column row, 65 px are left below the description, so the buttons get their full 40
// px at y 340. The column row uses up exactly those 65 px, and the else branch then takes height
// from the description.
void CustomPresetSaveDialog::resized()
{
    auto area = getLocalBounds().reduced (20);
    // Keeps a strip free for the title that paint draws.
    area.removeFromTop (40);
    area.removeFromTop (10);
    nameLabel.setBounds (area.removeFromTop (20));
    area.removeFromTop (5);
    nameEditor.setBounds (area.removeFromTop (30));
    area.removeFromTop (15);
    typeLabel.setBounds (area.removeFromTop (20));
    area.removeFromTop (5);
    typeDropdown.setBounds (area.removeFromTop (30));
    area.removeFromTop (15);
    if (sourceColumnLabel.isVisible())
    {
        sourceColumnLabel.setBounds (area.removeFromTop (20));
        area.removeFromTop (5);
        limiterColumnToggle.setBounds (area.removeFromTop (25));
        area.removeFromTop (15);
    }
    descriptionLabel.setBounds (area.removeFromTop (20));
    area.removeFromTop (5);
    auto description = area.removeFromTop (60);
    area.removeFromTop (20);

    const int content = getHeight() - 20;
    juce::Rectangle<int> buttons;
    if (area.getHeight() >= 40)
    {
        buttons = juce::Rectangle<int> (area.getX(), content - 40, area.getWidth(), 40);
    }
    else
    {
        // With the column row shown at 500 by 400 nothing is left over, so the description becomes
        // max (30, 60 + 0 - 40) = 30 px high and ends at y 330. The buttons then start at 350 and
        // get min (40, 380 - 350) = 30 px.
        description.setHeight (juce::jmax (30, description.getHeight() + area.getHeight() - 40));
        const int top = description.getBottom() + 20;
        const int regionHeight = juce::jmax (0, content - top);
        const int h = juce::jmin (40, regionHeight);
        buttons = juce::Rectangle<int> (area.getX(), content - h, area.getWidth(), h);
    }
    descriptionEditor.setBounds (description);
    // Cancel is cut off first and so sits at the far right, with Save 10 px to its left: x 400 and
    // x 310 at width 500.
    cancelButton.setBounds (buttons.removeFromRight (80));
    buttons.removeFromRight (10);
    saveButton.setBounds (buttons.removeFromRight (80));
}

void CustomPresetSaveDialog::paint (juce::Graphics& g)
{
    // paintSurface wants a fraction of the height, so the glow's 60 percent is cut to whole pixels
    // and divided back: a height of 401 gives 240 / 401. The jmax avoids dividing by zero at
    // height 0. The base paint is not called, as the fields take the place of its message.
    paintSurface (g, (float) (int) (0.6f * (float) getHeight()) / juce::jmax (1.0f, (float) getHeight()));
    g.setColour (textColour (1.0f));
    g.setFont (juce::Font (24.0f, juce::Font::bold));
    g.drawText (title, 20, 15, juce::jmax (0, getWidth() - 40), 35, juce::Justification::centredTop, true);
}

void CustomPresetSaveDialog::refreshTheme()
{
    // Recolours the pill buttons, which only the base class keeps a list of.
    PresetDialogBase::refreshTheme();
    const auto t = textColour (1.0f);
    for (auto* label : { &nameLabel, &typeLabel, &descriptionLabel, &sourceColumnLabel })
        label->setColour (juce::Label::textColourId, t);
    for (auto* editor : { &nameEditor, &descriptionEditor })
    {
        editor->setColour (juce::TextEditor::backgroundColourId, Theme::Colours::backgroundRaised);
        editor->setColour (juce::TextEditor::textColourId, t);
        editor->setColour (juce::TextEditor::outlineColourId, Theme::Colours::accentSecondary);
        editor->setColour (juce::TextEditor::focusedOutlineColourId, Theme::Colours::primaryPurple);
        editor->setColour (juce::CaretComponent::caretColourId, t);
        // textColourId applies to text entered from now on; text already in the editor keeps its
        // old colour until this call.
        editor->applyColourToAllText (t);
    }
    limiterColumnToggle.setColour (juce::ToggleButton::textColourId, t);
    limiterColumnToggle.setColour (juce::ToggleButton::tickColourId, Theme::Colours::accentSecondary);
    limiterColumnToggle.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (Theme::Colours::surfaceDeepIndigo).brighter (0.15f));

    auto& look = typeDropdownLookAndFeel;
    // The opened list is drawn through the look-and-feel, so its colours are set there; alpha 0xd9
    // is about 85 percent opaque.
    look.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (Theme::Colours::surfaceDeepIndigo).withAlpha ((juce::uint8) 0xd9));
    look.setColour (juce::PopupMenu::textColourId, t);
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, Theme::Colours::accentPrimary);
    look.setColour (juce::PopupMenu::highlightedTextColourId, Theme::Colours::textPrimary);
    look.setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xff8b8b8b));
    look.setColour (juce::ComboBox::backgroundColourId, Theme::Colours::backgroundRaised);
    look.setColour (juce::ComboBox::textColourId, t);
    look.setColour (juce::ComboBox::outlineColourId, Theme::Colours::accentSecondary);
    look.setColour (juce::ComboBox::arrowColourId, t);
    look.setColour (juce::ComboBox::focusedOutlineColourId, Theme::Colours::primaryPurple);
    // A colour set on the component wins over the look-and-feel's, so text and arrow colours have
    // to be updated in both places.
    typeDropdown.setColour (juce::ComboBox::textColourId, t);
    typeDropdown.setColour (juce::ComboBox::arrowColourId, t);
    typeDropdown.repaint();
    repaint();
}

void CustomPresetSaveDialog::localeChanged()
{
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<CustomPresetSaveDialog> (this)]
            {
                if (auto* d = safe.getComponent())
                    d->localeChanged(); });
        return;
    }
    title = text ("presetdialog_save_title");
    saveButton.setButtonText (text ("presetdialog_save_button"));
    cancelButton.setButtonText (text ("presetdialog_cancel_button"));
    nameLabel.setText (text ("presetdialog_name_label"), juce::dontSendNotification);
    typeLabel.setText (text ("presetdialog_type_label"), juce::dontSendNotification);
    descriptionLabel.setText (text ("presetdialog_description_label"), juce::dontSendNotification);
    sourceColumnLabel.setText (text ("presetdialog_column_label"), juce::dontSendNotification);
    // Only the placeholders change; what the user typed stays. The drop-down's items are fixed
    // texts and must not be translated, as presetTypeFromDisplayName uses them as keys.
    nameEditor.setTextToShowWhenEmpty (text ("presetdialog_enter_preset_name"), placeholderGrey);
    descriptionEditor.setTextToShowWhenEmpty (text ("presetdialog_enter_description"), placeholderGrey);
    // Writes the present state back unchanged, just to fetch the limiter caption again.
    setColumnToggle (limiterColumnToggle.getToggleState());
    repaint();
}
