/*
 * Declares a scrolling column of setting cards, where each row pairs a SettingCard with a dropdown
 * or button that the panel owns beside it. Whether a control exists decides whether its row is
 * laid out, and the migrations row also needs migrations to be pending. layoutRows() works out the
 * positions and leaves two divider heights for paintDividers(), all in rowsContent coordinates.
 * The processor behind the parameter tree supplies the pending count. closeButton has to exist
 * before the first resized(), which uses it without a null check.
 */
#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/widgets/RoundedDropDownContainer.h"
#include "ui/settings/SettingCard.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Forward declarations are enough for the pointers and references below. The unique_ptr members
// need the complete types where the destructor is compiled, which is why the destructor is
// declared here and defined in a source file.
class HorizontalButton;
class HorizontalButtonWToggle;
class MigrationDialog;
class ToggleIconButtonComponent;

/** The general settings drawer: preferences (desktop volume slider, new-instance graph layout)
    and system rows (buffer defense, animation, engine reset with its depth, pending migrations).

    Lives on the message thread; parameter, state-tree, locale and registry notifications from
    other threads are posted here and dropped when the drawer is gone.
*/
class SettingsGeneralPanel : public juce::Component,
                             public Theme::ThemeRefreshable,
                             public juce::Button::Listener,
                             public juce::AudioProcessorValueTreeState::Listener,
                             public juce::ValueTree::Listener,
                             public LocaleListener,
                             private RoundedDropDownContainer::Listener
{
public:
    explicit SettingsGeneralPanel (juce::AudioProcessorValueTreeState& parameters);
    ~SettingsGeneralPanel() override;

    /** Run by the close button; the editor slides the drawer out. */
    std::function<void()> onCloseRequested;

    void visibilityChanged() override;
    // Left empty because the dividers are drawn by rowsContent, so that they scroll together with
    // the rows.
    void paint (juce::Graphics&) override {}
    void resized() override;
    void refreshTheme() override;
    void buttonClicked (juce::Button*) override;
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void localeChanged() override;

    /** Opens the reset-depth menu under the reset button (asynchronous). */
    void showResetLevelPopupMenu();
    /** The menu it shows: NONE, MIN, MED, FULL (ids 1 to 4), the current depth ticked. */
    juce::PopupMenu makeResetLevelMenu();
    /** A menu result: id n sets "reset_level" to (n - 1) / 3 (host told); 0 (dismissed) nothing. */
    void applyResetLevelChoice (int result);

    // Parts, for tests and the editor.
    SettingCard& getVolumeSliderCard() noexcept { return volumeSliderCard; }
    SettingCard& getGraphLayoutCard() noexcept { return graphLayoutCard; }
    SettingCard& getBufferDefenseCard() noexcept { return bufferDefenseCard; }
    SettingCard& getAnimationCard() noexcept { return animationCard; }
    SettingCard& getResetCard() noexcept { return resetCard; }
    SettingCard& getMigrationsCard() noexcept { return migrationsCard; }
    // The panel keeps ownership of what these pointer getters return, and the result is null until
    // the matching control has been made.
    RoundedDropDownContainer* getVolumeSliderDropdown() const noexcept { return volumeSliderDropdown.get(); }
    RoundedDropDownContainer* getGraphLayoutDropdown() const noexcept { return graphLayoutDropdown.get(); }
    RoundedDropDownContainer* getBufferDefenseDropdown() const noexcept { return bufferDefenseDropdown.get(); }
    RoundedDropDownContainer* getAnimationDropdown() const noexcept { return animationDropdown.get(); }
    HorizontalButtonWToggle* getResetButton() const noexcept { return resetButton.get(); }
    HorizontalButton* getMigrationsButton() const noexcept { return migrationsButton.get(); }
    ToggleIconButtonComponent& getCloseButton() noexcept { return *closeButton; }
    // Null unless a dialog is held. The pointer dangles once that dialog closes or
    // openMigrationDialog() replaces it, so fetch it afresh instead of storing it.
    MigrationDialog* getMigrationDialog() const noexcept { return migrationDialog.get(); }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getRowsContent() noexcept { return rowsContent; }
    const juce::Label& getTitleLabel() const noexcept { return titleLabel; }
    const juce::Label& getPreferencesLabel() const noexcept { return preferencesLabel; }
    const juce::Label& getSystemLabel() const noexcept { return systemLabel; }
    // Measured from the top of rowsContent, not of the drawer; -1 before the first layout.
    int getSystemDividerY() const noexcept { return systemDividerY; }
    // Reports the flag kept by refreshMigrationsRow(), not the card's own visible state.
    bool isMigrationsRowVisible() const noexcept { return migrationsRowVisible; }

private:
    class MenuLookAndFeel;
    // Hands its painting to a callback, so the panel can draw on the scrolled content without a
    // component class that knows about the panel.
    struct RowsContent : public juce::Component
    {
        std::function<void (juce::Graphics&)> onPaint;
        void paint (juce::Graphics& g) override
        {
            if (onPaint)
                onPaint (g);
        }
    };

    // The listener base is private, so only code inside this class can register the panel with a
    // dropdown.
    void dropDownSelectionChanged (RoundedDropDownContainer* container, int selectedIndex) override;

    void configureCard (SettingCard& card);
    std::unique_ptr<RoundedDropDownContainer> createCardDropdown (SettingCard& card);
    void setupPreferenceDropdowns();
    void refreshVolumeSliderDropdownTexts();
    void syncVolumeSliderDropdown();
    void setupGraphLayoutNewInstanceDropdown();
    void refreshGraphLayoutDropdown();
    void setupSystemDropdowns();
    void rebuildSystemDropdowns();
    void syncSystemDropdowns();
    void setupResetButton();
    void setupMigrationsRow();
    void refreshMigrationsRow();
    void openMigrationDialog();
    // With apply false it only measures; with apply true it also moves the components. Both passes
    // return the same height for the same width and card state.
    int layoutRows (int width, bool apply);
    void paintDividers (juce::Graphics&);
    // Takes the table by reference to an array of exactly seven entries, so a table of another
    // length does not compile.
    juce::String text (const char* const (&table)[7]);
    template <typename Fn>
    void postToSelf (Fn&& fn);

    // Held by reference, so the tree and its processor must outlive the panel.
    juce::AudioProcessorValueTreeState& parameterTree;
    // Declared ahead of the controls, so as a member it is destroyed after them.
    std::unique_ptr<MenuLookAndFeel> menuLookAndFeel;
    juce::Label titleLabel;
    std::unique_ptr<ToggleIconButtonComponent> closeButton;
    juce::Viewport viewport;
    // A plain member, so the viewport must not be given ownership of it.
    RowsContent rowsContent;
    juce::Label preferencesLabel, systemLabel;
    SettingCard volumeSliderCard;
    // Each control follows its card in the declarations, so it is destroyed before the card that
    // shows it.
    std::unique_ptr<RoundedDropDownContainer> volumeSliderDropdown;
    SettingCard graphLayoutCard;
    std::unique_ptr<RoundedDropDownContainer> graphLayoutDropdown;
    SettingCard bufferDefenseCard;
    std::unique_ptr<RoundedDropDownContainer> bufferDefenseDropdown;
    SettingCard animationCard;
    std::unique_ptr<RoundedDropDownContainer> animationDropdown;
    SettingCard resetCard;
    std::unique_ptr<HorizontalButtonWToggle> resetButton;
    SettingCard migrationsCard;
    std::unique_ptr<HorizontalButton> migrationsButton;
    std::unique_ptr<MigrationDialog> migrationDialog;
    // Stays -1 when the processor is not a YSRALimiterAudioProcessor, as no listener is registered
    // then.
    int migrationListenerId = -1;
    bool migrationsRowVisible = false;
    // Declared after the dropdowns, so the bindings are destroyed before them.
    std::unique_ptr<ParameterBinding> bufferDefenseAttachment, animationAttachment;
    // -1 means no divider; paintDividers() skips it.
    int preferencesDividerY = -1, systemDividerY = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsGeneralPanel)
};
