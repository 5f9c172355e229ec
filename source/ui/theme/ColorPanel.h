#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/theme/ThemeFile.h"
#include "ui/theme/ThemeSeeds.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CustomErrorDialog;
class HorizontalButton;
class RoundedDropDownContainer;
class ToggleIconButtonComponent;

/** The colour panel of the editor's colour drawer: the eight theme seeds in eight rows (four
    colours with hex entry and picker, the pastel amount, the panel-backing switch and the two
    backing pastels), the background style, ten factory palettes, four user slots and an undo
    history of 32 steps.

    Every edit applies the theme to the whole editor at once and stores it in the processor's
    state; the theme file is written 400 ms after the last edit, on Save, on a slot save or
    clear and when the panel goes. A save merges with the theme file as it is at that moment,
    so user slots another editor saved meanwhile are kept; a theme file that could not be read
    is set aside, and the panel says where through the error dialog, as it does for a failed
    write. Message thread only (a language change from another thread posts itself).
*/
class ColorPanel : public juce::Component,
                   public LocaleListener,
                   public juce::ChangeListener,
                   private juce::Timer
{
public:
    class ColourRow;
    class PastelRow;
    class BipolarPastelRow;
    class ToggleRow;
    class ColourPickerCallout;
    class PresetCircleButton;
    class UserSlotMenuLookAndFeel;

    /** A plain component that holds the panel's rows in its viewport. */
    class ScrollContent : public juce::Component
    {
    public:
        explicit ScrollContent (ColorPanel& p)
            : panel (p) {}
        ColorPanel& panel;
    };

    /** Outline-only card around a section. */
    class SectionCard : public RoundedPanelBase
    {
    public:
        SectionCard();
    };

    /** Filled card behind a row while hosted in the drawer. */
    class RowCard : public RoundedPanelBase
    {
    public:
        RowCard();
    };

    struct UserSlot
    {
        Theme::ThemeSeeds seeds;
        bool occupied = false;
    };

    static constexpr int maxUndoSteps = 32;
    static constexpr int saveDelayMs = 400;
    static constexpr int numUserSlots = 4;
    static constexpr int numFactoryPresets = 10;

    explicit ColorPanel (juce::AudioProcessorValueTreeState& parameters);
    ~ColorPanel() override;

    /** Set by the drawer that hosts the panel: no frame of its own, cards behind the rows. */
    bool hostedInDrawer = false;

    /** The short form for editors under 700 px; re-lays out and repaints when it changes. */
    void setCompactLayout (bool shouldBeCompact);
    bool isCompactLayout() const noexcept { return compactLayout; }

    /** Run by the close button and Done. */
    std::function<void()> onCloseRequested;

    void paint (juce::Graphics&) override;
    void resized() override;
    void localeChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    //==============================================================================
    // What the panel shows and holds (tests and the drawer read these).
    const Theme::ThemeSeeds& getWorkingSeeds() const noexcept { return workingSeeds; }
    const std::vector<Theme::ThemeSeeds>& getUndoHistory() const noexcept { return undoHistory; }
    const std::array<UserSlot, numUserSlots>& getUserSlots() const noexcept { return userSlots; }
    bool isSavePending() const noexcept { return isTimerRunning(); }

    ColourRow& getColourRow (int index) noexcept;
    PastelRow& getPastelRow() noexcept { return *pastelRow; }
    ToggleRow& getPanelBackingRow() noexcept { return *panelBackingRow; }
    BipolarPastelRow& getBackingPastelRow (int index) noexcept { return index == 0 ? *backingPastel1Row : *backingPastel2Row; }
    PresetCircleButton& getFactoryButton (int index) noexcept { return *factoryPresetButtons[(size_t) index]; }
    PresetCircleButton& getUserSlotButton (int index) noexcept { return *userSlotButtons[(size_t) index]; }
    HorizontalButton& getUndoButton() noexcept { return *undoButton; }
    HorizontalButton& getSaveButton() noexcept { return *saveButton; }
    HorizontalButton& getDoneButton() noexcept { return *doneButton; }
    RoundedDropDownContainer& getBackgroundStyleChooser() noexcept { return *backgroundStyleChooser; }
    ToggleIconButtonComponent& getCloseButton() noexcept { return *closeButton; }
    ColourPickerCallout* getPicker() noexcept { return picker.get(); }
    juce::Viewport& getViewport() noexcept { return viewport; }
    ScrollContent& getContent() noexcept { return content; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    CustomErrorDialog* getErrorDialog() noexcept { return errorDialog.get(); }
    juce::PopupMenu getUserSlotMenu (int slotIndex) const;
    UserSlotMenuLookAndFeel& getUserSlotMenuLookAndFeel() noexcept { return *userSlotMenuLookAndFeel; }

    /** The user slot menu's actions, as its result callback runs them (1 load, 2 save, 3 clear). */
    void handleUserSlotMenuResult (int slotIndex, int result);
    /** Applies factory palette n - 1, as its button does. */
    void applyFactoryPreset (int index);
    /** Steps back one edit, as the Undo button does. */
    void undo();
    /** Writes the theme file now, as Save does. */
    void saveThemeFile();

    /** The 27 background style names in the language shown, in choice order. */
    static juce::StringArray buildBackgroundStyleNames();

    /** Opens the picker for a colour row (replacing any open one); closes it. */
    void showPickerForRow (ColourRow& row);
    void closePicker();

private:
    void timerCallback() override;
    void commitSeeds (bool pushUndo);
    void syncControlsFromSeeds();
    void applyThemeColours();
    void layoutPresetRow (juce::Rectangle<int> area, int first, int size);
    void setUpColourRow (ColourRow& row, juce::Colour Theme::ThemeSeeds::*seed);
    void setUpPresetButton (PresetCircleButton& button, const juce::String& text);
    void handleUserSlotClicked (int slotIndex);
    void loadUserSlots();
    void refreshUserSlotButtons();
    void refreshUndoButton();
    void attachChooser();
    void showError (const juce::String& titleKey, const juce::String& message);
    PresetCircleButton& presetButton (int combinedIndex) noexcept;

    juce::AudioProcessorValueTreeState& parameters;
    bool compactLayout = false;
    bool syncingControls = false;
    bool pickerStepContinues = false;
    bool destroying = false;
    Theme::ThemeSeeds workingSeeds;

    ScrollContent content { *this };
    juce::Viewport viewport;
    std::array<SectionCard, 4> sectionCards;
    std::array<RowCard, 8> rowCards;

    juce::Label systemTitleLabel, titleLabel, subtitleLabel, backgroundSectionLabel;
    std::unique_ptr<RoundedDropDownContainer> backgroundStyleChooser;
    std::unique_ptr<ToggleIconButtonComponent> closeButton;
    std::unique_ptr<ColourRow> backgroundRow, panelTintRow, primaryAccentRow, secondaryAccentRow;
    std::unique_ptr<PastelRow> pastelRow;
    std::unique_ptr<ToggleRow> panelBackingRow;
    std::unique_ptr<BipolarPastelRow> backingPastel1Row, backingPastel2Row;
    juce::Label themePresetsLabel;
    std::array<std::unique_ptr<PresetCircleButton>, numFactoryPresets> factoryPresetButtons;
    std::array<std::unique_ptr<PresetCircleButton>, numUserSlots> userSlotButtons;
    std::unique_ptr<HorizontalButton> undoButton, saveButton, doneButton;
    std::unique_ptr<ColourPickerCallout> picker;
    std::unique_ptr<UserSlotMenuLookAndFeel> userSlotMenuLookAndFeel;
    std::vector<Theme::ThemeSeeds> undoHistory;
    std::array<UserSlot, numUserSlots> userSlots;
    // Slots this panel saved or cleared since it read the file: a save writes these and takes
    // the others from the file as it is then.
    std::array<bool, numUserSlots> slotChangedHere {};
    std::unique_ptr<CustomErrorDialog> errorDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorPanel)
};

//==============================================================================
/** A colour seed: title, description, hex entry and a swatch that opens the picker. */
class ColorPanel::ColourRow : public juce::Component
{
public:
    ColourRow();

    std::function<void (juce::Colour)> onColourChanged;

    using juce::Component::setColour;
    /** Shows the colour (made opaque); notify calls onColourChanged. */
    void setColour (juce::Colour c, bool notify);
    juce::Colour getColour() const noexcept { return colour; }
    /** White or black text over the entry, by the colour's brightness. */
    void updateContrastColours();
    /** Takes valid hex text (#RRGGBB, RRGGBB, an alpha pair ignored); else shows the colour again. */
    void commitHexText();

    juce::Label titleLabel, descriptionLabel;
    juce::TextEditor hexEntry;
    juce::TextButton swatchButton;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Colour colour { 0xff000000 };
};

/** The pastel amount, 0 to 100 %. */
class ColorPanel::PastelRow : public juce::Component
{
public:
    explicit PastelRow (bool bipolar = false);

    std::function<void (float)> onValueChanged;

    /** Shows the amount (slider and text) without notifying. */
    void setAmount (float newAmount);
    float getAmount() const noexcept { return amount; }
    virtual void updateValueText();
    void applyThemeColours();

    juce::Label titleLabel, descriptionLabel, valueLabel;
    juce::Slider slider;

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    float amount = 0.0f;
    const bool bipolar;
};

/** A backing pastel, -100 to +100 % ("+" before positive values). */
class ColorPanel::BipolarPastelRow : public ColorPanel::PastelRow
{
public:
    BipolarPastelRow();
    void updateValueText() override;
};

/** The panel-backing switch. */
class ColorPanel::ToggleRow : public juce::Component
{
public:
    ToggleRow();

    std::function<void (bool)> onToggled;

    /** Shows the state without notifying. */
    void setState (bool on);
    bool getState() const noexcept { return state; }
    void updateToggleText();
    void applyThemeColours();

    juce::Label titleLabel, descriptionLabel;
    juce::TextButton button;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    bool state = false;
};

/** The colour picker laid over the panel; every change is one edit. */
class ColorPanel::ColourPickerCallout : public juce::Component,
                                        public juce::ChangeListener,
                                        private juce::Timer
{
public:
    /** `onColourChanged` gets each applied colour and whether it continues the edit step of
        the drag under way (true for every change after the first while the mouse is held). */
    ColourPickerCallout (juce::Colour initial, std::function<void (juce::Colour, bool continuesStep)> onColourChanged);
    ~ColourPickerCallout() override;

    std::function<void()> onCloseRequested;
    /** Whether a mouse button is held (a drag under way); the real mouse unless replaced. */
    std::function<bool()> isMouseHeld;

    static constexpr int frameIntervalMs = 16;

    juce::ColourSelector selector;
    juce::TextButton closeButton;

    void paint (juce::Graphics&) override;
    void resized() override;
    /** The selector changed: applied at once, or at the next frame when one was applied
        within this frame. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    /** One frame: applies the latest change, or ends the step once the mouse is up. */
    void timerCallback() override;
    /** Applies a change still waiting for its frame (the picker is closing). */
    void applyPendingChange();

private:
    void apply (juce::Colour colour);

    std::function<void (juce::Colour, bool)> onColourChanged;
    juce::Colour pending, applied;
    bool hasPending = false;
    bool stepOpen = false;
};

/** A round preset button with its number (factory) or slot name (user). */
class ColorPanel::PresetCircleButton : public juce::TextButton
{
public:
    PresetCircleButton();
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

/** The look of the user slot menus. */
class ColorPanel::UserSlotMenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    UserSlotMenuLookAndFeel();

    void applyThemeColours();
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
        bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon,
        const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& sectionName) override;
    /** The menu's rounded background leaves its corners (and, translucent, all of it) to
        what lies behind, so a menu inside a window is never opaque. */
    void preparePopupMenuWindow (juce::Component& menuWindow) override;
};
