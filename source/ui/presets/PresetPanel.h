#pragma once

#include "presets/PresetInfo.h"
#include "presets/PresetOutcomes.h"
#include "presets/PresetScanner.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/ScrollingNameLabel.h"
#include "ui/foundation/widgets/StylizedTableContainer.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/foundation/widgets/ZazEzaLookAndFeel.h"
#include "ui/presets/DialogOverlayLayer.h"
#include "ui/theme/ThemeRefreshable.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class DynamicBackgroundContainer;
class CustomConfirmDialog;
class CustomNoticeDialog;
class CustomPresetDeleteDialog;
class CustomPresetResaveDialog;
class CustomPresetSaveDialog;
class PresetSettingsComponent;

/** The preset browser, the library's preset page: a toolbar (search, FILTER, ALL / FACTORY /
    USER, gear), five tables (categories, subcategories, presets, the two limiter passes) and a
    bottom row (LOAD, SAVE, RESAVE, DELETE, caption, OPEN, CLOSE). Its dialogs live on an overlay
    layer in front of everything. Message thread only; posted work holds a weak reference.
*/
class PresetPanel : public juce::Component,
                    public juce::Button::Listener,
                    public Theme::ThemeRefreshable,
                    public juce::ChangeListener,
                    public LocaleListener
{
public:
    using PresetInfo = ::PresetInfo;

    /** One row of a table. */
    struct TableRow
    {
        enum Kind
        {
            heading = 0,
            group = 1,
            preset = 2,
            factoryDefaults = 3
        };

        int kind = heading;
        juce::String name;
        PresetInfo info;
    };

    /** Hands one table's callbacks back to the browser with that table's row list. */
    class PresetTableModel : public juce::TableListBoxModel
    {
    public:
        PresetTableModel (PresetPanel& owner, std::vector<TableRow>& rows);

        int getNumRows() override;
        void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
        void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
        juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
        void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
        void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;

    private:
        PresetPanel& owner;
        std::vector<TableRow>& rows;
    };

    PresetPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor);
    ~PresetPanel() override;

    /** Which presets the browser lists (and the top bar steps through): 0 all, 1 factory
        only, 2 user only. */
    int sourceFilter = 0;

    /** Asks the owner to close the browser (CLOSE, loads and resets unless OPEN is on). */
    std::function<void()> onCloseRequested;

    void resetToHidden();
    /** Every opening rescans the preset tree. */
    void showAnimated();
    void hideAnimated();
    bool isShown() const noexcept { return shown; }

    void setVisible (bool shouldBeVisible) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void buttonClicked (juce::Button*) override;
    void refreshTheme() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void localeChanged() override;

    // Table contents.
    /** Posts one full refresh (rescan and every table); calls before it runs share it. */
    void scheduleRefresh();
    void rebuildCategoryRows();
    void rebuildSubcategoryRows();
    void rebuildPresetRows();
    void rebuildPass1Rows();
    void rebuildPass2Rows();
    void rebuildCategoryTables();
    /** Stores the text and posts a rebuild of the preset table. */
    void setSearchText (const juce::String& text);
    /** 0, 1 or 2; sets the three toggles without notification. */
    void setSourceFilter (int value);
    /** Category codes the preset and pass tables keep; empty keeps all. */
    void setFilterCategories (const juce::StringArray& codes);
    const juce::StringArray& getFilterCategories() const noexcept { return filterCategories; }
    /** Rescans the preset tree into allPresets, placeholders at the end. */
    void reloadPresets();
    void addPlaceholderPresets();

    // Cells, called by the table models.
    void paintRowBackgroundForTable (juce::Graphics&, int row, int width, int height, bool selected, const std::vector<TableRow>& rows);
    void paintCellForTable (juce::Graphics&, int row, int columnId, int width, int height, bool selected, const std::vector<TableRow>& rows);
    ScrollingNameLabel* refreshNameCellForTable (int row, int columnId, bool selected, juce::Component* existing, const std::vector<TableRow>& rows);
    void cellClickedForTable (int row, int columnId, const juce::MouseEvent&, const std::vector<TableRow>& rows);
    void cellDoubleClickedForTable (int row, int columnId, const juce::MouseEvent&, const std::vector<TableRow>& rows);

    // Filter menu.
    static constexpr int selectAllId = 10000, clearAllId = 10001, limiterTitleId = 99999, graphsTitleId = 99995, colourTitleId = 99994;
    /** The group ids, then GRAPHS_FULL, GRAPHS_SPLIT and COLOR; item i + 1 is entry i. */
    static juce::StringArray filterMenuCategories();
    juce::PopupMenu buildCategoryFilterMenu() const;
    /** What choosing a menu item does (0: the menu was dismissed). */
    void applyFilterChoice (int result, const juce::StringArray& codes);

    /** A category's display name in the current language. */
    juce::String categoryDisplayName (const juce::String& code) const;

    // State the tests and the top bar read.
    const std::vector<PresetInfo>& getAllPresets() const noexcept { return allPresets; }
    const std::vector<TableRow>& getCategoryRows() const noexcept { return tableRows; }
    const std::vector<TableRow>& getSubcategoryRows() const noexcept { return table2Rows; }
    const std::vector<TableRow>& getPresetRows() const noexcept { return table3Rows; }
    const std::vector<TableRow>& getPass1Rows() const noexcept { return table4Rows; }
    const std::vector<TableRow>& getPass2Rows() const noexcept { return table5Rows; }
    const juce::String& getSelectedCategory() const noexcept { return selectedCategory; }
    const juce::String& getSelectedSubcategory() const noexcept { return selectedSubcategory; }
    /** The preset table's chosen row, -1 when none (or the chosen preset has gone). */
    int getSelectedPresetRow() const noexcept { return selectedPresetRow; }
    const juce::String& getSearchText() const noexcept { return searchText; }
    bool isKeptOpen() const noexcept { return keepOpen; }
    int getRefreshCount() const noexcept { return refreshCount; }

    StylizedTableContainer& getCategoryTable() noexcept { return *categoryTable; }
    StylizedTableContainer& getSubcategoryTable() noexcept { return *subcategoryTable; }
    StylizedTableContainer& getPresetTable() noexcept { return *presetTable; }
    StylizedTableContainer& getPass1Table() noexcept { return *pass1Table; }
    StylizedTableContainer& getPass2Table() noexcept { return *pass2Table; }
    HorizontalButton& getCloseButton() noexcept { return *closeButton; }
    HorizontalButton& getOpenButton() noexcept { return *openButton; }
    HorizontalButton& getLoadButton() noexcept { return *loadButton; }
    HorizontalButton& getSaveButton() noexcept { return *saveButton; }
    HorizontalButton& getResaveButton() noexcept { return *resaveButton; }
    HorizontalButton& getDeleteButton() noexcept { return *deleteButton; }
    HorizontalButton& getFilterButton() noexcept { return *filterButton; }
    HorizontalButton& getAllButton() noexcept { return *allButton; }
    HorizontalButton& getFactoryButton() noexcept { return *factoryButton; }
    HorizontalButton& getUserButton() noexcept { return *userButton; }
    ToggleIconButtonComponent& getSettingsButton() noexcept { return *settingsButton; }
    juce::TextEditor& getSearchBox() noexcept { return searchBox; }
    juce::TextButton& getClearSearchButton() noexcept { return *clearSearchButton; }
    juce::Label& getSearchLabel() noexcept { return searchLabel; }
    juce::Label& getCaptionLabel() noexcept { return captionLabel; }
    juce::Label& getTablesTitleLabel() noexcept { return tablesTitleLabel; }
    DialogOverlayLayer& getDialogLayer() noexcept { return dialogLayer; }
    DynamicBackgroundContainer& getBackground() noexcept { return *background; }
    PresetSettingsComponent* getSettingsCard() const noexcept { return settingsCard.get(); }
    /** Opens the settings card when none is open. */
    void openSettingsPanel();
    CustomNoticeDialog* getNoticeDialog() const noexcept { return noticeDialog.get(); }
    CustomConfirmDialog* getConfirmDialog() const noexcept { return confirmDialog.get(); }
    CustomPresetSaveDialog* getSaveDialog() const noexcept { return saveDialog.get(); }
    CustomPresetResaveDialog* getResaveDialog() const noexcept { return resaveDialog.get(); }
    CustomPresetDeleteDialog* getDeleteDialog() const noexcept { return deleteDialog.get(); }

private:
    friend class PresetTableModel;

    void setupComponents();
    void buildTables();
    void applyLabelColours();
    void applyTableBorderGradients();
    void styleSearchBox();
    void applyTexts();
    /** The interface language and the text-table index the texts are in. */
    juce::String currentTextLanguage() const;
    void layoutBrowseTables (juce::Rectangle<int> area);
    void tableContentChanged (StylizedTableContainer&);

    void hideAndClose();
    void toggleSettingsCard();
    void runLoad();
    void loadRow (const TableRow& row, bool doubleClick);
    void showFactoryResetConfirmation();
    void performFactoryReset();
    void showSavePresetDialog();
    void performSavePreset (const juce::String& name, const juce::String& type, const juce::String& description, bool limiterOne);
    void requestResave();
    void performResave (const PresetInfo&);
    void requestDelete();
    void performDeletePreset (const PresetInfo&);
    void showCategoryFilterMenu();
    /** A notice from an outcome's keys (nothing for a silent one). */
    void showOutcome (const PresetOperationOutcome&, bool withVersion = false);
    static juce::String messageFor (const PresetOperationOutcome&, bool withVersion);
    void showNotice (const juce::String& title, const juce::String& message);
    /** Posted dialogs open only on a browser still attached, shown and not closing. */
    bool canShowPostedDialog() const;
    const TableRow* chosenPresetRow() const;
    void scheduleFocus();
    /** The chosen preset's index in table3Rows after a rebuild, -1 when it has gone. */
    void resolveSelectedPresetRow();
    bool passesCategoryFilter (const PresetInfo&) const;
    /** Names carried by more than one preset row of a list, counted once per rebuild. */
    void noteDuplicateNames (const std::vector<TableRow>& rows);

    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;
    bool shown = false;
    bool hiddenOnce = false;
    std::atomic<bool> shuttingDown { false };
    bool refreshPending = false;
    bool searchRebuildPending = false;
    int refreshCount = 0;
    juce::String appliedLanguage;

    juce::Font nameCellFont { 14.0f, juce::Font::plain };
    std::unique_ptr<DynamicBackgroundContainer> background;
    std::unique_ptr<ToggleIconButtonComponent> settingsButton;
    juce::Label captionLabel;
    std::unique_ptr<HorizontalButton> closeButton, openButton, loadButton, saveButton, resaveButton, deleteButton;
    std::unique_ptr<StylizedTableContainer> categoryTable, subcategoryTable, presetTable, pass1Table, pass2Table;
    juce::TextEditor searchBox;
    juce::Label searchLabel;
    std::unique_ptr<HorizontalButton> filterButton, allButton, factoryButton, userButton;
    std::unique_ptr<juce::TextButton> clearSearchButton;
    juce::Label tablesTitleLabel, pass1TitleLabel, pass2TitleLabel;

    PresetScanner scanner;
    std::vector<PresetInfo> allPresets;
    std::vector<TableRow> tableRows, table2Rows, table3Rows, table4Rows, table5Rows;
    int selectedPresetRow = -1;
    /** What the chosen row is, so that a rebuild keeps it: its file, or the defaults row. */
    juce::String selectedPresetKey;
    juce::String selectedCategory, selectedSubcategory;
    juce::String searchText;
    juce::StringArray filterCategories;
    std::map<const std::vector<TableRow>*, std::set<juce::String>> duplicateNames;
    std::unique_ptr<PresetTableModel> categoryModel, subcategoryModel, presetModel, pass1Model, pass2Model;

    ZazEzaLookAndFeel browserLookAndFeel;
    DialogOverlayLayer dialogLayer;
    std::unique_ptr<PresetSettingsComponent> settingsCard;
    std::unique_ptr<CustomPresetSaveDialog> saveDialog;
    std::unique_ptr<CustomConfirmDialog> confirmDialog;
    std::unique_ptr<CustomPresetDeleteDialog> deleteDialog;
    std::unique_ptr<CustomNoticeDialog> noticeDialog;
    std::unique_ptr<CustomPresetResaveDialog> resaveDialog;
    bool keepOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPanel)
};
