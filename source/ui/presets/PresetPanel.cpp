/*
 * Builds the preset browser's toolbar, tables and button row, then lays them out, colours them and
 * handles showing and hiding. Construction follows the dependencies: widgets, models bound to the
 * row lists, tables over those models, a first scan, then the size that triggers the first layout.
 * The row lists drive the layout, because resized reads them to decide which tables get space, so
 * it must run again when they change. Showing picks a starting category if none is set and posts a
 * refresh, as does a change message from the processor's broadcaster.
 */
#include "ui/presets/PresetPanel.h"

#include "presets/PresetFolders.h"
#include "ui/foundation/widgets/WidgetIcons.h"
#include "ui/presets/CustomConfirmDialog.h"
#include "ui/presets/CustomNoticeDialog.h"
#include "ui/presets/CustomPresetDeleteDialog.h"
#include "ui/presets/CustomPresetResaveDialog.h"
#include "ui/presets/CustomPresetSaveDialog.h"
#include "ui/presets/PresetSettingsComponent.h"
#include "ui/theme/FieldColours.h"
#include "ui/theme/ThemeColours.h"
#include "ui/theme/backgrounds/DynamicBackgroundContainer.h"

PresetPanel::PresetPanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc)
    : parameters (p)
    , processor (proc)
{
    setName ("PresetPanel");
    LocaleManager::getInstance().addListener (this);

    background = std::make_unique<DynamicBackgroundContainer> (parameters, true);
    background->setCornerStyle (true, 15.0f);
    addAndMakeVisible (*background);

    settingsButton = std::make_unique<ToggleIconButtonComponent>();
    settingsButton->setName ("PresetSettingsButton");
    settingsButton->setIconSvg (WidgetIcons::settings());
    settingsButton->setIconPadding (6.0f);
    settingsButton->setClickingTogglesState (false);
    // The weak pointer turns the click into a no-op once the panel has gone.
    settingsButton->onClick = [weak = juce::Component::SafePointer<PresetPanel> (this)]
    {
        if (auto* panel = weak.getComponent())
            panel->toggleSettingsCard();
    };
    addAndMakeVisible (*settingsButton);

    PresetFolders::createMissingFolders();

    setupComponents();
    // Each model keeps a reference to one row vector of this panel, so the vectors have to be
    // refilled in place. The models must exist before buildTables hands them to the list boxes.
    categoryModel = std::make_unique<PresetTableModel> (*this, tableRows);
    subcategoryModel = std::make_unique<PresetTableModel> (*this, table2Rows);
    presetModel = std::make_unique<PresetTableModel> (*this, table3Rows);
    pass1Model = std::make_unique<PresetTableModel> (*this, table4Rows);
    pass2Model = std::make_unique<PresetTableModel> (*this, table5Rows);
    buildTables();
    applyLabelColours();

    // The scan comes before the rebuilds, which turn allPresets into table rows.
    reloadPresets();
    rebuildCategoryTables();
    rebuildPass1Rows();
    rebuildPass2Rows();

    // setSize calls resized at once, and that dereferences the background, buttons and tables
    // without null checks. It also reads the pass rows, so both the widgets and the first rebuilds
    // have to come before it.
    setSize (942, 600);
    setLookAndFeel (&browserLookAndFeel);
    addAndMakeVisible (dialogLayer);

    applyTexts();
    setSearchText ({});
    processor.presetBroadcaster.addChangeListener (this);
}

PresetPanel::~PresetPanel()
{
    // The broadcaster holds a plain pointer to its listener, so the panel has to unregister before
    // it is destroyed.
    processor.presetBroadcaster.removeChangeListener (this);
    shuttingDown = true;
    LocaleManager::getInstance().removeListener (this);
    settingsCard.reset();
    saveDialog.reset();
    confirmDialog.reset();
    deleteDialog.reset();
    noticeDialog.reset();
    resaveDialog.reset();
    // The look is a member and is destroyed before the Component base, so the component must let
    // go of it here.
    setLookAndFeel (nullptr);
    // The models are declared after the tables and so are destroyed before them. Detaching them
    // first keeps a list box from holding a pointer to a dead model.
    for (auto* table : { categoryTable.get(), subcategoryTable.get(), presetTable.get(), pass1Table.get(), pass2Table.get() })
        if (table != nullptr && table->getTable() != nullptr)
            table->getTable()->setModel (nullptr);
}

void PresetPanel::setupComponents()
{
    captionLabel.setFont (juce::Font (24.0f, juce::Font::bold));
    captionLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (captionLabel);

    // Creates a button, makes this panel its listener, so clicks arrive in buttonClicked, and
    // returns ownership to the caller. With toggleable false, a click leaves the toggle state as
    // it was.
    auto makeButton = [this] (const char* name, bool toggleable)
    {
        auto button = std::make_unique<HorizontalButton> (name);
        button->setClickingTogglesState (toggleable);
        button->addListener (this);
        addAndMakeVisible (*button);
        return button;
    };
    closeButton = makeButton ("CLOSE", false);
    openButton = makeButton ("OPEN", true);
    loadButton = makeButton ("LOAD", false);
    saveButton = makeButton ("SAVE", false);
    resaveButton = makeButton ("RESAVE", false);
    deleteButton = makeButton ("DELETE", false);

    searchLabel.setFont (juce::Font (14.0f, juce::Font::bold));
    searchLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (searchLabel);

    searchBox.setName ("PresetSearch");
    styleSearchBox();
    searchBox.onTextChange = [this]
    {
        searchText = searchBox.getText();
        setSearchText (searchText);
        // The layout decides whether the clear button shows, so it has to follow the change of
        // searchText.
        resized();
    };
    addAndMakeVisible (searchBox);

    for (auto* label : { &tablesTitleLabel, &pass1TitleLabel, &pass2TitleLabel })
    {
        label->setFont (juce::Font (18.0f, juce::Font::bold));
        label->setJustificationType (juce::Justification::centred);
        addChildComponent (*label);
    }
    tablesTitleLabel.setVisible (true);

    clearSearchButton = std::make_unique<juce::TextButton> ("X");
    clearSearchButton->setButtonText ("X");
    clearSearchButton->onClick = [this]
    {
        // The editor posts its change message instead of calling onTextChange at once, so the next
        // two lines clear the search and hide the button without waiting. The handler then runs
        // again with empty text, which gives the same result.
        searchBox.setText ({}, true);
        setSearchText ({});
        clearSearchButton->setVisible (false);
    };
    addChildComponent (*clearSearchButton);

    filterButton = makeButton ("FILTER", false);
    allButton = makeButton ("ALL", true);
    // Matches the initial sourceFilter of 0, which lists presets from both sources.
    allButton->setSelected (true);
    factoryButton = makeButton ("FACTORY", true);
    userButton = makeButton ("USER", true);
}

void PresetPanel::buildTables()
{
    struct Column
    {
        int id, width, minimum, maximum;
    };
    // Builds one list box over a model and wraps it in a container that takes ownership of it. A
    // column such as { 1, 260, 100, 600 } has id 1, starts 260 px wide and may range from 100 to
    // 600 px as the header stretches to fit. verticalOnly switches off the horizontal scroll bar.
    auto make = [this] (const char* name, PresetTableModel& model, std::initializer_list<Column> columns, int rowHeight, bool verticalOnly)
    {
        auto container = std::make_unique<StylizedTableContainer>();
        auto list = std::make_unique<juce::TableListBox> (name, &model);
        for (const auto& c : columns)
            list->getHeader().addColumn ({}, c.id, c.width, c.minimum, c.maximum);
        list->getHeader().setStretchToFitActive (true);
        list->setRowHeight (rowHeight);
        list->setMultipleSelectionEnabled (false);
        if (verticalOnly)
            list->getViewport()->setScrollBarsShown (true, false, false, false);
        container->setTable (std::move (list));
        addAndMakeVisible (*container);
        return container;
    };
    categoryTable = make ("MasterCategories", *categoryModel, { { 1, 160, 80, 300 } }, 38, true);
    subcategoryTable = make ("Subcategories", *subcategoryModel, { { 1, 200, 80, 400 } }, 34, false);
    presetTable = make ("Presets", *presetModel, { { 1, 260, 100, 600 }, { 2, 130, 50, 200 } }, 34, true);
    pass1Table = make ("L1Presets", *pass1Model, { { 1, 150, 50, 200 }, { 2, 100, 50, 300 } }, 32, false);
    pass2Table = make ("L2Presets", *pass2Model, { { 1, 150, 50, 200 }, { 2, 100, 50, 300 } }, 32, false);
    // Needs all five tables in place, because it dereferences them without checking.
    applyTableBorderGradients();
}

void PresetPanel::applyLabelColours()
{
    for (auto* label : { &captionLabel, &searchLabel, &tablesTitleLabel, &pass1TitleLabel, &pass2TitleLabel })
        label->setColour (juce::Label::textColourId, Theme::Colours::textPrimary);
}

void PresetPanel::styleSearchBox()
{
    // Passes the current hint text back in, so only its colour changes.
    searchBox.setTextToShowWhenEmpty (searchBox.getTextToShowWhenEmpty(), Theme::Colours::textMuted);
    searchBox.setColour (juce::TextEditor::backgroundColourId, Theme::Colours::fixedFieldBackground);
    searchBox.setColour (juce::TextEditor::textColourId, Theme::Colours::textPrimary);
    searchBox.setColour (juce::TextEditor::highlightColourId, juce::Colour (Theme::Colours::accentPrimary).withAlpha ((juce::uint8) 0x40));
    searchBox.setColour (juce::TextEditor::highlightedTextColourId, Theme::Colours::textPrimary);
    searchBox.setColour (juce::TextEditor::outlineColourId, Theme::Colours::fixedDeepLilac);
    searchBox.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (Theme::Colours::accentPrimary).withAlpha ((juce::uint8) 0xb2));
    // Setting textColourId affects text inserted later; what is already typed has to be recoloured
    // separately.
    searchBox.applyColourToAllText (Theme::Colours::textPrimary);
    searchBox.repaint();
}

void PresetPanel::applyTableBorderGradients()
{
    juce::ColourGradient gradient (Theme::Colours::secondaryLilacA52, 0.0f, 0.0f, Theme::Colours::secondaryIndigoA96, 100.0f, 100.0f, false);
    gradient.addColour (0.08, Theme::Colours::fixedGrey86A60);
    gradient.addColour (0.87, Theme::Colours::fixedGrey45A70);
    for (auto* table : { categoryTable.get(), subcategoryTable.get(), presetTable.get(), pass1Table.get(), pass2Table.get() })
    {
        table->setBorderGradient (gradient);
        table->repaint();
    }
}

// Labels, tables and the search box store copies of their colours, so a repaint alone would keep
// the old theme; each has to be given the new values first.
void PresetPanel::refreshTheme()
{
    applyLabelColours();
    applyTableBorderGradients();
    styleSearchBox();
    for (auto* table : { categoryTable.get(), subcategoryTable.get(), presetTable.get(), pass1Table.get(), pass2Table.get() })
        table->refreshTheme();
    if (settingsCard != nullptr)
        settingsCard->refreshTheme();
    repaint();
}

void PresetPanel::toggleSettingsCard()
{
    // The gear is outside the card, so the card can be destroyed directly here, unlike when its
    // own close button is clicked.
    if (settingsCard != nullptr)
        settingsCard.reset();
    else
        openSettingsPanel();
}

void PresetPanel::openSettingsPanel()
{
    if (settingsCard != nullptr)
        return;
    settingsCard = std::make_unique<PresetSettingsComponent> (parameters);
    settingsCard->setSize (440, 268);
    // Never deleted inside its own click: the close runs after the current event.
    settingsCard->onClose = [weak = juce::Component::SafePointer<PresetPanel> (this)]
    {
        juce::MessageManager::callAsync ([weak]
            {
                // The panel may be destroyed between the post and this call, so the pointer is
                // checked again.
                if (auto* panel = weak.getComponent())
                    panel->settingsCard.reset(); });
    };
    dialogLayer.addAndMakeVisible (*settingsCard);
    if (dialogLayer.getWidth() > 0 && dialogLayer.getHeight() > 0)
        settingsCard->setCentrePosition (dialogLayer.getWidth() / 2, dialogLayer.getHeight() / 2);
    // Uses the card's final bounds, so it has to follow the sizing and centring above.
    settingsCard->captureBackdrop (settingsCard->getBounds());
    dialogLayer.toFront (false);
}

// Takes effect once per panel; hiddenOnce makes later calls return without hiding anything.
void PresetPanel::resetToHidden()
{
    if (hiddenOnce)
        return;
    hiddenOnce = true;
    shown = false;
    juce::Component::setVisible (false);
    resized();
    repaint();
}

void PresetPanel::showAnimated()
{
    if (shown)
        return;
    shown = true;
    // Texts are reapplied only if the language has changed since they were last set.
    if (appliedLanguage != currentTextLanguage())
        applyTexts();
    setVisible (true);
    toFront (false);
    resized();
    repaint();
    scheduleRefresh();
}

// Clears the flag so that the next showAnimated runs in full; it does not change the component's
// visibility.
void PresetPanel::hideAnimated()
{
    shown = false;
}

// Making the panel visible with no category chosen selects LIMITER and FULL_STATE and rebuilds the
// category tables, so the browser has a starting selection. Hiding leaves the selection alone.
void PresetPanel::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);
    if (! shouldBeVisible)
        return;
    if (selectedCategory.isEmpty())
    {
        selectedCategory = "LIMITER";
        selectedSubcategory = "FULL_STATE";
        rebuildCategoryTables();
    }
    // Keyboard focus is requested only when the panel is really on screen, since a component that
    // is not showing cannot take it.
    toFront (isShowing());
}

void PresetPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &processor.presetBroadcaster)
        scheduleRefresh();
}

void PresetPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    background->setBounds (2, 2, juce::jmax (0, W - 4), juce::jmax (0, H - 4));

    juce::Rectangle<int> content (12, 8, juce::jmax (0, W - 24), juce::jmax (0, H - 16));
    auto toolbar = content.removeFromTop (30);
    toolbar.removeFromRight (8);
    const auto gear = toolbar.removeFromRight (30);
    settingsButton->setBounds (juce::Rectangle<int> (30, 30).withCentre ({ gear.getCentreX(), toolbar.getCentreY() }));

    searchLabel.setBounds (toolbar.removeFromLeft (60));
    toolbar.removeFromLeft (10);
    const int left = toolbar.getWidth();
    // 366 is the width of the gaps and four buttons to the right of the box (10 + 90 + 10 + 80 + 8
    // + 80 + 8 + 80). The box takes the rest, from 90 up to 220 px: 810 px left gives 220, 500
    // gives 134, and below 456 it stays at 90 while the buttons are cut short.
    searchBox.setBounds (toolbar.removeFromLeft (left < 456 ? 90 : juce::jmin (left - 366, 220)));
    toolbar.removeFromLeft (10);
    filterButton->setBounds (toolbar.removeFromLeft (90));
    toolbar.removeFromLeft (10);
    allButton->setBounds (toolbar.removeFromLeft (80));
    toolbar.removeFromLeft (8);
    factoryButton->setBounds (toolbar.removeFromLeft (80));
    toolbar.removeFromLeft (8);
    userButton->setBounds (toolbar.removeFromLeft (80));

    const auto box = searchBox.getBounds();
    clearSearchButton->setBounds (box.getRight() - 26, box.getY() + 4, 22, juce::jmax (0, box.getHeight() - 8));
    clearSearchButton->setVisible (searchText.isNotEmpty() && box.getWidth() > 43);
    clearSearchButton->toFront (false);

    content.removeFromTop (15);
    auto row = content.removeFromBottom (30);
    content.removeFromBottom (10);
    auto area = content;

    // Placed before the buttons are cut from the row, because it needs the full width. The row
    // starts at x = 12, so a 200 px label at half the width less 88 is centred on the panel: for
    // 942 px, 459 - 88 = 371, with its centre at 471.
    captionLabel.setBounds (row.getWidth() / 2 - 88, row.getY(), 200, 30);
    closeButton->setBounds (row.removeFromRight (80));
    row.removeFromRight (10);
    openButton->setBounds (row.removeFromRight (80));
    row.removeFromRight (10);
    loadButton->setBounds (row.removeFromLeft (80));
    row.removeFromLeft (10);
    saveButton->setBounds (row.removeFromLeft (80));
    row.removeFromLeft (10);
    resaveButton->setBounds (row.removeFromLeft (80));
    row.removeFromLeft (10);
    deleteButton->setBounds (row.removeFromLeft (80));

    area.removeFromTop (5);
    // The pass tables need the LIMITER category, at least one row between them and 875 px of
    // width, which means a panel at least 899 px wide.
    const bool passShown = selectedCategory == "LIMITER" && (! table4Rows.empty() || ! table5Rows.empty()) && area.getWidth() >= 875;
    pass1Table->setVisible (passShown && ! table4Rows.empty());
    pass2Table->setVisible (passShown && ! table5Rows.empty());
    auto browse = area;
    if (passShown)
    {
        // With 918 px available, browsing gets 100 + 481 = 581 px and the pass column 322 px after
        // the 15 px gap. The 20 px taken off the top matches the title strip in
        // layoutBrowseTables, so both sides start at the same height.
        browse = area.removeFromLeft (juce::jmin (area.getWidth(), 100 + (int) (0.524f * (float) area.getWidth())));
        area.removeFromLeft (15);
        area.removeFromTop (20);
        if (! table4Rows.empty() && ! table5Rows.empty())
        {
            // Splits the column with a 15 px gap, 7 px from the upper half and 8 px from the
            // lower: a height of 474 gives 230 and 229.
            const int half = juce::jmax (0, area.getHeight() / 2);
            pass1Table->setBounds (area.getX(), area.getY(), area.getWidth(), half - juce::jmin (half, 7));
            area.removeFromTop (half);
            area.removeFromTop (8);
            pass2Table->setBounds (area);
        }
        else
        {
            // Just one list has rows here, so its table takes the whole column.
            pass1Table->setBounds (table4Rows.empty() ? juce::Rectangle<int>() : area);
            pass2Table->setBounds (table4Rows.empty() ? area : juce::Rectangle<int>());
        }
    }
    else
    {
        pass1Table->setBounds ({});
        pass2Table->setBounds ({});
    }
    layoutBrowseTables (browse);
    pass1TitleLabel.setBounds ({});
    pass2TitleLabel.setBounds ({});
    pass1TitleLabel.setVisible (false);
    pass2TitleLabel.setVisible (false);

    dialogLayer.setBounds (getLocalBounds());
    // The clear button was brought to the front above, so the overlay has to be raised after it to
    // stay over the whole panel.
    dialogLayer.toFront (false);
}

void PresetPanel::layoutBrowseTables (juce::Rectangle<int> area)
{
    // The widths come from the whole tables area, as the pass tables' presence must not
    // change the browse columns.
    const int tablesWidth = juce::jmax (0, getWidth() - 24);
    // For a 942 px panel, tablesWidth is 918, m is 481 - 10 = 471, the category column 30 + 84 =
    // 114 px and the subcategory column 150 px. From a 581 px area that leaves the presets 307 px.
    const int m = juce::jmax (0, (int) std::floor (0.524f * (float) tablesWidth) - 10);
    const int cw = 30 + (int) (0.18f * (float) m);
    const int sw = (int) (0.32f * (float) m);

    tablesTitleLabel.setVisible (true);
    tablesTitleLabel.setBounds (area.removeFromTop (20));
    const int widthBefore = area.getWidth();
    categoryTable->setBounds (area.removeFromLeft (juce::jmin (cw, widthBefore)));
    area.removeFromLeft (5);
    // A single subcategory offers no choice, so with one row or none the table collapses and the
    // preset table takes its space.
    if (table2Rows.size() > 1)
    {
        // Limited to what remains after the category column and its 5 px gap, and never negative
        // on a narrow panel.
        subcategoryTable->setBounds (area.removeFromLeft (juce::jmin (sw, juce::jmax (0, widthBefore - juce::jmin (cw, widthBefore) - 5))));
        area.removeFromLeft (5);
    }
    else
    {
        subcategoryTable->setBounds ({});
    }
    presetTable->setBounds (area);
}
