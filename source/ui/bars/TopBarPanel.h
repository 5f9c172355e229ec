#pragma once

#include "presets/PresetCategoryLister.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/bars/BarMenuLookAndFeel.h"
#include "ui/bars/MuteIndicatorLabel.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/StandaloneServices.h"
#include "ui/foundation/widgets/HorizontalButtonWDualToggle.h"
#include "ui/foundation/widgets/RoundedDropDownContainer.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/navigation/LibraryPanel.h"
#include "ui/presets/PresetPanel.h"
#include "ui/theme/ThemeRefreshable.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

/** The bar along the editor's top edge: the logo and title, the preset control (the selected
    preset category and preset, its category menu, previous and next arrows, and the product
    state slots A to D with copy, undo and redo), the bypass toggle and, in the stand-alone
    program only, the input-mute indicator and the audio settings button.

    The stand-alone pieces exist when the processor was made by the stand-alone wrapper; the
    mute indicator follows the program's window through StandaloneServices.
    Message thread; the listener operations and setAudioSettingsButtonToggled accept any thread
    and post themselves (dropped when the bar has gone).
*/
class TopBarPanel : public RoundedPanelBase,
                    public juce::Button::Listener,
                    public RoundedDropDownContainer::Listener,
                    public juce::ValueTree::Listener,
                    public Theme::ThemeRefreshable,
                    public ProductState::ActionStateListener,
                    public LocaleListener,
                    public MuteInputListener
{
public:
    /** The category menu: the bars' menu card, glass items and muted section headers. */
    class PresetCategoryMenuLookAndFeel : public BarMenuLookAndFeel
    {
    public:
        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
            bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon,
            const juce::Colour* textColour) override;
        void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& sectionName) override;
    };

    /** Both must be valid for the bar's life. */
    TopBarPanel (juce::AudioProcessorValueTreeState* parameters, YSRALimiterAudioProcessor* processor);
    ~TopBarPanel() override;

    /** Set by the editor: open and close its audio settings drawer; toggle its library's preset
        page. */
    std::function<void()> onAudioSettingsRequested;
    std::function<void()> onAudioSettingsClosed;
    std::function<void()> onPresetButtonClicked;

    /** Set by the editor (not owned). */
    juce::Component::SafePointer<PresetPanel> presetPage;
    juce::Component::SafePointer<LibraryPanel> libraryPanel;

    //==============================================================================
    // Audio settings button and mute indicator (stand-alone only)

    /** Sets the audio settings button without notification (nothing without the button). */
    void setAudioSettingsButtonToggled (bool shouldBeOn);
    bool isAudioSettingsButtonToggled() const noexcept;
    /** The editor's drawer when it asks for it, else the native device dialog. */
    void openAudioSettings();
    void muteInputStateChanged (bool muted) override;

    //==============================================================================
    // Product-state slot bar

    /** A press of the slot bar: 0 to 3 slots A to D, 4 copy, 5 undo, 6 redo; others ignored. */
    void handleProductStateAction (int action);
    /** Pushes copy armed, the active slot and the filled slots to the preset control. */
    void refreshProductStateButtons();
    void productStateActionStateChanged() override;
    bool isCopyArmed() const noexcept { return copyArmed; }

    //==============================================================================
    // Preset categories, text, stepping

    void rebuildPresetCategoryList();
    static juce::String getDefaultPresetCategory() { return "FULL_STATE"; }
    juce::String getSelectedPresetCategory() const;
    /** Selects the category without notification; nothing for an unknown id. */
    void selectPresetCategory (const juce::String& categoryId);
    juce::String getPresetCategoryDisplayName (const juce::String& categoryId) const;
    /** The preset control's text ("<category>:" and the preset's name when it belongs to the
        selected category) and its dimmed state while the preset is modified. */
    void refreshPresetDisplay();

    void showPresetCategoryPopupMenu();
    /** The category menu as shown: section headers and one item per category (ids 1, 2, …),
        the selected one ticked. The category of each item id is kept for the menu's result. */
    juce::PopupMenu buildPresetCategoryMenu();
    const juce::StringArray& getMenuResultIds() const noexcept { return menuResultIds; }
    void presetCategoryMenuItemChosen (int result);
    bool isPresetCategoryMenuShowing() const noexcept { return presetCategoryMenuShowing; }

    /** Loads the previous (-1) or next (+1) preset of the selected category that loads. */
    void stepPreset (int direction);
    std::vector<PresetListEntry> listPresetsInCategory (const juce::String& categoryId);
    bool loadPresetFile (const juce::String& path, const juce::String& categoryId);
    void togglePresetBrowser();
    static juce::String stripPresetIdSuffix (const juce::String& name);

    const juce::StringArray& getCategoryIds() const noexcept { return categoryIds; }
    const juce::StringArray& getCategoryDisplayNames() const noexcept { return categoryDisplayNames; }
    const PresetCategoryLister& getPresetLister() const noexcept { return presetLister; }

    //==============================================================================
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}
    void dropDownSelectionChanged (RoundedDropDownContainer* source, int selectedIndex) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void refreshTheme() override;
    void localeChanged() override;

    //==============================================================================
    // Parts, for the editor's tests
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::DrawableImage& getLogo() noexcept { return logoImage; }
    ToggleIconButtonComponent& getBypassToggle() noexcept { return *bypassToggle; }
    HorizontalButtonWDualToggle& getPresetControl() noexcept { return *presetControl; }
    RoundedDropDownContainer& getPresetCategoryDropDown() noexcept { return *presetCategoryDropDown; }
    ToggleIconButtonComponent* getAudioSettingsButton() noexcept { return audioSettingsButton.get(); }
    MuteIndicatorLabel* getMuteIndicator() noexcept { return muteIndicatorLabel.get(); }
    PresetCategoryMenuLookAndFeel& getMenuLookAndFeel() noexcept { return *menuLookAndFeel; }

    /** The logo drawn in one colour, keeping the source's alpha; null in, null out. */
    static juce::Image tintImageWithColour (const juce::Image& source, juce::Colour colour);

private:
    using SafeBar = juce::Component::SafePointer<TopBarPanel>;

    template <typename Call>
    bool postedToMessageThread (Call&& call)
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            return false;

        juce::MessageManager::callAsync ([safe = SafeBar (this), call]
            {
                if (auto* bar = safe.getComponent())
                    call (*bar); });
        return true;
    }

    void buildPresetControl();
    void buildStandalonePieces();
    void refreshLogoImage();
    void syncTitleColour();
    void applyMuteState (bool muted);
    void closeAudioSettingsFromButton();
    void setPresetTooltips();
    juce::String readStateText (const char* property) const;
    int getSourceFilter() const;

    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;
    const bool standalone;

    juce::Label titleLabel;
    juce::DrawableImage logoImage;
    juce::Image logoSource, logoTinted;
    juce::Colour logoColour;
    std::unique_ptr<ToggleIconButtonComponent> bypassToggle;
    std::unique_ptr<RoundedDropDownContainer> presetCategoryDropDown;
    std::unique_ptr<HorizontalButtonWDualToggle> presetControl;
    std::unique_ptr<ParameterBinding> bypassAttachment;
    std::unique_ptr<ToggleIconButtonComponent> audioSettingsButton;
    std::unique_ptr<MuteIndicatorLabel> muteIndicatorLabel;
    StandaloneServices* muteSource = nullptr;

    bool copyArmed = false;
    bool lastCopyArmed = false;
    int lastActiveSlot = -2;
    std::array<bool, 4> lastFilled {};
    bool slotBarRefreshed = false;

    juce::StringArray categoryIds, categoryDisplayNames;
    juce::StringArray menuResultIds;
    bool presetCategoryMenuShowing = false;
    PresetCategoryLister presetLister;

    std::unique_ptr<PresetCategoryMenuLookAndFeel> menuLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBarPanel)
};
