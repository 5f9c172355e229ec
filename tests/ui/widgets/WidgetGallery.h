#pragma once

#include "GalleryPage.h"

#include "ui/foundation/widgets/ArrowButtonComponent.h"
#include "ui/foundation/widgets/ButtonLabelContainer.h"
#include "ui/foundation/widgets/ColumnResizeDividerComponent.h"
#include "ui/foundation/widgets/FrostedGlassCard.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/HorizontalButtonWDualToggle.h"
#include "ui/foundation/widgets/HorizontalButtonWToggle.h"
#include "ui/foundation/widgets/HorizontalLineSliderLookAndFeel.h"
#include "ui/foundation/widgets/LockButtonComponent.h"
#include "ui/foundation/widgets/NavigationCardButton.h"
#include "ui/foundation/widgets/RoundedDropDownContainer.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ToggleButtonContainer.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"

/** Every widget of the first set in its main states, laid out on one editor-like panel with
    the product's look-and-feel installed, as a panel would hold them. */
class WidgetGallery : public GalleryPage
{
public:
    WidgetGallery();
    ~WidgetGallery() override;

    HorizontalLineSliderLookAndFeel lineSliderLook;

    // Widgets tests look at after a theme change.
    HorizontalButton* iconButton = nullptr;
    ToggleIconButtonComponent* standardToggle = nullptr;
    ToggleButtonContainer* toggleRow = nullptr;
    RoundedDropDownContainer* dropDown = nullptr;
    HorizontalButtonWDualToggle* presetBar = nullptr;
    NavigationCardButton* selectedCard = nullptr;
    FrostedGlassCard* frostedCard = nullptr;
    juce::Component* frostedBackdrop = nullptr;

    /** Places the frosted card and captures what lies behind it. */
    void captureFrostedCard();

private:
    void addCards (int y);
    void addButtons (int y);
    void addToggles (int y);
    void addRows (int y);
    void addBars (int y);
    void addNavigation (int y);
    void addDropDownsAndGlass (int y);
    void addSliders (int y);
};
