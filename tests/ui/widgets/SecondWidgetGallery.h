#pragma once

#include "GalleryPage.h"

#include "ui/foundation/widgets/CustomErrorDialog.h"
#include "ui/foundation/widgets/InnerColumnComponent.h"
#include "ui/foundation/widgets/LabelComponent.h"
#include "ui/foundation/widgets/RotaryKnobContainer.h"
#include "ui/foundation/widgets/ScrollingNameLabel.h"
#include "ui/foundation/widgets/StylizedTableContainer.h"

/** Every widget of the second set in its main states on one editor-like page: knobs, columns
    of parameter rows, themed labels and scrolling names, popup items, pill buttons, error
    dialogs and a table. */
class SecondWidgetGallery : public GalleryPage
{
public:
    SecondWidgetGallery();
    ~SecondWidgetGallery() override;

    // Widgets tests look at after a theme change.
    RotaryKnobContainer* thresholdKnob = nullptr;
    InnerColumnComponent* column = nullptr;
    LabelComponent* greyLabel = nullptr;
    ScrollingNameLabel* scrollingName = nullptr;
    CustomErrorDialog* dialog = nullptr;
    StylizedTableContainer* table = nullptr;

private:
    void addKnobs (int y);
    void addColumns (int y);
    void addLabels (int x, int y);
    void addNames (int x, int y);
    void addPopupItemsAndPills (int x, int y);
    void addDialogsAndTable (int y);

    // Rows a column shows but does not own.
    std::vector<std::unique_ptr<juce::Component>> columnRows;
    std::unique_ptr<juce::TableListBoxModel> tableModel;
};
