/*
 * Places the editor's child panels, draws its frame, and keeps column widths, route and window
 * size in the processor's state. resized() runs one pass that cuts rectangles off the window:
 * bars, navigation, right column, bottom strips, then the limiter's own columns. The active
 * route's view gets what is left. Methods that open or close a panel change a flag and call
 * resized(), and the pass then settles what is visible. It also fixes the stacking, because panels
 * are raised as they are placed. The available widths it records are reused when a divider is
 * dragged.
 */
#include "ui/editor/YSRALimiterAudioProcessorEditorV2.h"

#include "ui/bars/BottomBarPanel.h"
#include "ui/bars/TopBarPanel.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/foundation/widgets/ColumnResizeDividerComponent.h"
#include "ui/graphs/GraphInspectorPanel.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/graphs/WindowButtonPanel.h"
#include "ui/limiter/LimiterSlotPanel.h"
#include "ui/limiter/MultibandEditorPanel.h"
#include "ui/limiter/ReservePanel.h"
#include "ui/meters/MeterContainerWithSliders.h"
#include "ui/meters/MeterRowWithSliders.h"
#include "ui/meters/OptimizationPanel.h"
#include "ui/navigation/HelpPanel.h"
#include "ui/navigation/LibraryPanel.h"
#include "ui/navigation/NavigationMasterPanel.h"
#include "ui/theme/ThemeColours.h"
#include "ui/theme/backgrounds/DynamicBackgroundContainer.h"
#include "ui/waveform/WaveformContainer.h"

namespace
{
constexpr int barHeight = 40;
constexpr int gap = 4;
constexpr int dividerWidth = 6;
constexpr int helpHeight = 60;
constexpr int meterRowHeight = 80;
constexpr int meterContainerWidth = 315;
constexpr int meterContainerHeight = 295;
// What a column leaves to the rest of its row: 315 px plus its 6 px divider.
constexpr int columnReserve = 321;

// These names are keys in the saved state, so renaming one loses the value stored under the old
// name. persistLastMainRoute() writes the route with the same text as a literal, and the two must
// stay equal.
const juce::Identifier rightColumnWidthProperty { "ui_editor_right_column_width" };
const juce::Identifier reserveWidthProperty { "ui_editor_limiter_reserve_width" };
const juce::Identifier lastRouteProperty { "ui_editor_last_main_route" };

// Bounds are set before the component is shown, so that it does not appear for a moment at its old
// place. toFront (false) raises it without taking the keyboard focus.
void showAndRaise (juce::Component& c, juce::Rectangle<int> bounds)
{
    c.setBounds (bounds);
    c.setVisible (true);
    c.toFront (false);
}

void hideWithEmptyBounds (juce::Component& c)
{
    c.setVisible (false);
    c.setBounds ({});
}
} // namespace

void YSRALimiterAudioProcessorEditorV2::paint (juce::Graphics& g)
{
    // Four plain rectangles rather than drawRect: a rectangle list spanning the window is
    // turned into an edge table of the window's height on every paint, however small the
    // repainted area (a meter's few pixels) is.
    g.setColour (Theme::Colours::textMuted);
    // Each call shrinks frame before the next, so the sides share no corner pixel: in an 800 by
    // 600 window the top and bottom are 800 by 1, the left and right 1 by 598.
    auto frame = getLocalBounds();
    for (const auto side : { frame.removeFromTop (1), frame.removeFromBottom (1), frame.removeFromLeft (1), frame.removeFromRight (1) })
        if (g.clipRegionIntersects (side))
            g.fillRect (side);
}

void YSRALimiterAudioProcessorEditorV2::resized()
{
    // The layout goes first, as it settles whether the inspector is visible, which
    // syncInspectorParameter() then reports.
    layoutColumns();
    syncInspectorParameter();
}

// Clamps the requested width without storing the result. With 1000 px available the maximum is
// 1000 - 321 = 679, so a request of 600 stands. With 500 px it is 179, which also replaces the 240
// minimum, because juce::jlimit needs a lower limit no greater than the upper. At 321 px or less
// the result is 0 and the column is left out.
int YSRALimiterAudioProcessorEditorV2::rightColumnWidthFor (int available) const
{
    const auto maxWidth = juce::jmin (700, juce::jmax (0, available - columnReserve));
    if (maxWidth <= 0)
        return 0;

    return juce::jlimit (juce::jmin (240, maxWidth), maxWidth, rightColumnWidth);
}

// Works like rightColumnWidthFor(), but with a minimum of 220 and no fixed maximum: in 800 px the
// column may grow to 479.
int YSRALimiterAudioProcessorEditorV2::reserveColumnWidthFor (int available) const
{
    const auto maxWidth = juce::jmax (0, available - columnReserve);
    if (maxWidth <= 0)
        return 0;

    return juce::jlimit (juce::jmin (220, maxWidth), maxWidth, reserveColumnWidth);
}

// The help panel, meter row and meter container along the bottom of an area: the right
// column's, or the content area's when the column is not shown. The container overlays what
// lies above it and takes nothing from the area.
static void layoutStrips (juce::Rectangle<int>& area, HelpPanel* help, bool helpOpen, MeterRowWithSliders* row, bool rowShown,
    MeterContainerWithSliders* container, bool containerWanted)
{
    // The strips are taken from the bottom upwards, so the help panel sits below the meter row.
    // Both together use 4 + 60 + 4 + 80 + 4 = 152 px. The row brings the gap above the help panel,
    // so the help branch adds one only when no row follows.
    if (help != nullptr)
    {
        if (helpOpen)
        {
            area.removeFromBottom (gap);
            help->setBounds (area.removeFromBottom (helpHeight));
            help->setVisible (true);
            if (! rowShown)
                area.removeFromBottom (gap);
        }
        else
        {
            help->setVisible (false);
        }
    }

    if (row != nullptr)
    {
        // The help panel may already have used up the height, in which case the row is hidden
        // although it was asked for.
        if (rowShown && area.getHeight() > 0)
        {
            area.removeFromBottom (gap);
            row->setBounds (area.removeFromBottom (meterRowHeight));
            row->setVisible (true);
            area.removeFromBottom (gap);
        }
        else
        {
            row->setVisible (false);
        }
    }

    if (container != nullptr)
    {
        if (containerWanted && area.getHeight() >= 1 && area.getWidth() >= 1)
        {
            // An area smaller than 315 by 295 shrinks the container, which stays in the
            // bottom-right corner: in a 240 px column it is 240 px wide.
            const auto w = juce::jmin (meterContainerWidth, area.getWidth());
            const auto h = juce::jmin (meterContainerHeight, area.getHeight());
            showAndRaise (*container, { area.getRight() - w, area.getBottom() - h, w, h });
        }
        else
        {
            container->setVisible (false);
        }
    }
}

void YSRALimiterAudioProcessorEditorV2::layoutBottomStrips (juce::Rectangle<int>& content)
{
    // meterRowMode picks one of the two meter views, so at most one of them is asked for.
    const auto rowShown = meterRow != nullptr && metersVisible && meterRowMode;
    layoutStrips (content, helpPanel.get(), helpPanelOpen, meterRow.get(), rowShown, meterContainer.get(), metersVisible && ! meterRowMode);
}

void YSRALimiterAudioProcessorEditorV2::layoutColumns()
{
    const auto W = getWidth(), H = getHeight();
    // A window without area changes nothing, so panels and recorded widths keep their last values
    // until a real size arrives.
    if (W < 1 || H < 1)
        return;

    if (dynamicBackground != nullptr)
    {
        dynamicBackground->setBounds (0, 0, W, H);
        dynamicBackground->toBack();
    }

    juce::Rectangle<int> area (0, 0, W, H);
    if (topBar != nullptr)
        topBar->setBounds (area.removeFromTop (barHeight));
    if (bottomBar != nullptr)
        bottomBar->setBounds (area.removeFromBottom (barHeight));

    if (navigationMasterPanel != nullptr)
    {
        // The strip is 10 px wider than the panel, and margins of 4 and 6 px leave exactly
        // navWidth. In a window narrower than the strip, removeFromLeft gives less, hence the
        // clamp to the column's real width.
        const auto navWidth = navigationMasterPanel->getPreferredWidth();
        navigationMasterPanel->hideWindowButtons();
        auto column = area.removeFromLeft (navWidth + 10);
        column.removeFromLeft (4);
        column.removeFromRight (6);
        column.removeFromTop (4);
        column.removeFromBottom (4);
        navigationMasterPanel->setBounds (column.withWidth (juce::jlimit (0, navWidth, column.getWidth())));
    }

    auto content = area;
    content.removeFromTop (gap);
    content.removeFromBottom (gap);
    content.removeFromRight (gap);

    // The right column: laid out at its clamped width, while the user's request is kept, so
    // that narrowing the window for a moment does not shrink the column for good.
    rightColumnAvailableWidth = 0;
    juce::Rectangle<int> right, rightDivider;
    if (rightColumnOpen && content.getWidth() > 0)
    {
        // Recorded before the column is cut off, because dragRightColumnDivider() must clamp
        // against the same full width. It stays 0 while the column is closed, and the drag then
        // skips the clamp.
        rightColumnAvailableWidth = content.getWidth();
        if (const auto w = rightColumnWidthFor (rightColumnAvailableWidth); w >= 1)
        {
            right = content.removeFromRight (w);
            // The divider comes out of the content, which loses w + 6 px in all. It is cut before
            // the strips are, and so keeps the full height beside them.
            rightDivider = content.removeFromRight (dividerWidth);
        }
    }

    if (rightColumnDivider != nullptr)
    {
        if (rightColumnOpen && ! right.isEmpty() && ! rightDivider.isEmpty())
        {
            rightColumnDivider->setBounds (rightDivider);
            rightColumnDivider->setVisible (true);
        }
        else
        {
            hideWithEmptyBounds (*rightColumnDivider);
        }
    }

    const auto rowShown = meterRow != nullptr && metersVisible && meterRowMode;
    const auto containerWanted = metersVisible && ! meterRowMode;
    // layoutStrips() shortens right, and the inspector later gets the rest. Below this point
    // right.isEmpty() is therefore also true for a column whose height the strips have used up.
    if (right.isEmpty())
        layoutBottomStrips (content);
    else
        layoutStrips (right, helpPanel.get(), helpPanelOpen, meterRow.get(), rowShown, meterContainer.get(), containerWanted);

    if (optimizationPanel != nullptr)
        optimizationPanel->setVisible (false);

    // The test column and the drive panel belong to the limiter view: on another route their flags
    // are kept, but both panels stay hidden.
    const auto limiterLayout = activeRoute == MainRoute::limiter && limiterColumnOpen;
    reserveColumnAvailableWidth = 0;
    juce::Rectangle<int> test, testDivider, drive;
    if (limiterLayout)
    {
        if (reservePanel != nullptr && testColumnOpen)
        {
            // Measured after the right column is gone: of 1000 px beside a 600 px column and its
            // divider, 394 remain, and the test column gets at most 394 - 321 = 73.
            reserveColumnAvailableWidth = content.getWidth();
            if (const auto w = reserveColumnWidthFor (reserveColumnAvailableWidth); w >= 1)
            {
                test = content.removeFromRight (w);
                testDivider = content.removeFromRight (dividerWidth);

                // Room for the meter container in the content area's bottom-right corner.
                if (right.isEmpty() && containerWanted)
                {
                    for (auto* r : { &test, &testDivider })
                    {
                        // Together the two steps take 295 + 4 = 299 px. In a low window this can
                        // leave test empty, and reservePanel is then hidden below.
                        r->removeFromBottom (juce::jmin (meterContainerHeight, r->getHeight()));
                        r->removeFromBottom (juce::jmin (gap, r->getHeight()));
                    }
                }
            }
        }

        if (multibandEditorPanel != nullptr && drivePanelOpen)
        {
            // Keeps 150 px for the limiter and 4 for the gap, then gives the drive panel up to
            // 300. A content height of 600 yields 300 and leaves 296, while 400 yields 246 and
            // leaves 150. At 154 or less there is no drive panel.
            if (const auto h = juce::jmin (300, juce::jmax (0, content.getHeight() - 154)); h > 0)
            {
                content.removeFromBottom (gap);
                drive = content.removeFromBottom (h);
            }
        }
    }

    juce::Component* target = nullptr;
    switch (activeRoute)
    {
        case MainRoute::input:
            target = waveformContainer.get();
            break;
        case MainRoute::limiter:
            target = limiterSlotPanel.get();
            break;
        case MainRoute::graphs:
            target = graphPanel.get();
            break;
        default:
            break;
    }
    // Reached by routes without a case and by routes whose panel does not exist. If neither
    // fallback exists, target stays null and no main view is shown.
    if (target == nullptr)
        target = waveformContainer != nullptr ? static_cast<juce::Component*> (waveformContainer.get()) : graphPanel.get();

    // One main view is visible at a time, so this overrules setVisible() calls that the route
    // methods made before the pass.
    for (auto* candidate : std::initializer_list<juce::Component*> { graphPanel.get(), limiterSlotPanel.get(), waveformContainer.get() })
        if (candidate != nullptr && candidate != target)
            candidate->setVisible (false);

    if (target != nullptr)
    {
        if (content.isEmpty())
        {
            target->setBounds (content);
            target->setVisible (false);
        }
        else
        {
            showAndRaise (*target, content);
        }
    }

    if (multibandEditorPanel != nullptr)
    {
        if (limiterLayout && drivePanelOpen && ! drive.isEmpty())
            showAndRaise (*multibandEditorPanel, drive);
        else
            multibandEditorPanel->setVisible (false);
    }

    if (reservePanel != nullptr)
    {
        const auto testShown = limiterLayout && testColumnOpen && ! test.isEmpty();
        if (testShown)
            showAndRaise (*reservePanel, test);
        else
            reservePanel->setVisible (false);

        if (reserveColumnDivider != nullptr)
        {
            if (testShown && ! testDivider.isEmpty())
                showAndRaise (*reserveColumnDivider, testDivider);
            else
                hideWithEmptyBounds (*reserveColumnDivider);
        }
    }

    if (graphInspectorPanel != nullptr)
    {
        if (rightColumnOpen && ! right.isEmpty())
        {
            graphInspectorPanel->clearActive();
            showAndRaise (*graphInspectorPanel, right);
        }
        else
        {
            graphInspectorPanel->setVisible (false);
        }
    }

    // The views raised above would otherwise cover these, above all the meter container, which
    // overlaps them instead of taking space of its own.
    for (auto* c : std::initializer_list<juce::Component*> { meterRow.get(), meterContainer.get(), helpPanel.get(), rightColumnDivider.get() })
        if (c != nullptr && c->isVisible())
            c->toFront (false);

    // Comes after the strips, so that an open library or drawer lies above them. An open window
    // button popup is then raised above those.
    refreshOverlayPlacement (true);

    if (windowButtonPanel != nullptr && windowButtonPanel->isPopupOpen())
    {
        windowButtonPanel->positionPopup();
        if (auto* popup = windowButtonPanel->getPopup())
            popup->toFront (false);
    }

    if (bottomBar != nullptr)
        bottomBar->refreshMenuPopupPlacement();

    schedulePersistEditorSize();
}

void YSRALimiterAudioProcessorEditorV2::syncInspectorParameter()
{
    // Writing only on a difference keeps repeated layouts from sending the host a change each
    // time.
    const auto visible = graphInspectorPanel != nullptr && graphInspectorPanel->isVisible();
    if (auto* parameter = apvts.getParameter ("graph_inspector_active"))
        if ((parameter->getValue() > 0.5f) != visible)
            parameter->setValueNotifyingHost (visible ? 1.0f : 0.0f);
}

// The order of the calls gives the stacking: the library, the top bar above it, then the visible
// hosts above both. With replace false the overlays keep their bounds and are only raised.
void YSRALimiterAudioProcessorEditorV2::refreshOverlayPlacement (bool replace)
{
    if (libraryPanel != nullptr && libraryPanel->isVisible())
    {
        if (replace)
            libraryPanel->updateSlidePosition();
        libraryPanel->toFront (false);
        if (topBar != nullptr)
            topBar->toFront (false);
    }

    for (auto* host : { accountPanelHost.get(), colorPanelHost.get(), audioSettingsHost.get(), settingsGeneralHost.get(),
             optimizationDataHost.get() })
    {
        if (host != nullptr && host->isVisible())
        {
            if (replace)
                host->updateBoundsInParent();
            host->toFront (false);
        }
    }
}

void YSRALimiterAudioProcessorEditorV2::hideWindowButtonPanel()
{
    if (navigationMasterPanel != nullptr)
        navigationMasterPanel->hideWindowButtons();
    else if (windowButtonPanel != nullptr)
        windowButtonPanel->setVisible (true);

    resized();
}

//==============================================================================
void YSRALimiterAudioProcessorEditorV2::restoreLayoutFromState()
{
    const auto& state = apvts.state;
    // Clamped on reading: a stored 900 gives 700. The reserve width has just a lower limit, since
    // the pass fits it to the window anyway.
    rightColumnWidth = juce::jlimit (240, 700, EditorSizing::readIntProperty (state, rightColumnWidthProperty, 600));
    reserveColumnWidth = juce::jmax (220, EditorSizing::readIntProperty (state, reserveWidthProperty, reserveColumnWidth));
    restoredRouteValid = parseRouteName (state.getProperty (lastRouteProperty).toString(), restoredRoute);
}

void YSRALimiterAudioProcessorEditorV2::persistColumnWidths()
{
    // The null undo manager keeps layout changes out of the undo history.
    apvts.state.setProperty (rightColumnWidthProperty, rightColumnWidth, nullptr);
    apvts.state.setProperty (reserveWidthProperty, reserveColumnWidth, nullptr);
}

void YSRALimiterAudioProcessorEditorV2::keepLayoutInState()
{
    // Compared as restoreLayoutFromState would read them, so that an equivalent stored value
    // (text, or beyond a clamp) is left as it is.
    const auto& state = apvts.state;
    const auto storedRight = juce::jlimit (240, 700, EditorSizing::readIntProperty (state, rightColumnWidthProperty, 600));
    // The fallback must not be the current width: with nothing stored, that would be compared with
    // itself and a dragged column would go unnoticed here.
    const auto storedReserve = juce::jmax (220, EditorSizing::readIntProperty (state, reserveWidthProperty, initialReserveColumnWidth));
    if (storedRight != rightColumnWidth || storedReserve != reserveColumnWidth)
        persistColumnWidths();

    if (routePersistenceEnabled && state.getProperty (lastRouteProperty).toString() != routeName (activeRoute))
        persistLastMainRoute();
}

void YSRALimiterAudioProcessorEditorV2::dragRightColumnDivider (int offset)
{
    // offset counts from the start of the drag, not from the last call. The column lies to the
    // right of its divider, so moving left widens it: 600 with an offset of -50 gives 650. Unlike
    // a window resize, a drag stores the clamped width as the new request.
    rightColumnWidth = rightColumnWidthAtDragStart - offset;
    if (rightColumnAvailableWidth > 0)
        rightColumnWidth = rightColumnWidthFor (rightColumnAvailableWidth);

    resized();
    repaint();
}

void YSRALimiterAudioProcessorEditorV2::dragReserveColumnDivider (int offset)
{
    reserveColumnWidth = reserveColumnWidthAtDragStart - offset;
    if (reserveColumnAvailableWidth > 0)
        reserveColumnWidth = reserveColumnWidthFor (reserveColumnAvailableWidth);

    resized();
}

int YSRALimiterAudioProcessorEditorV2::computeMinimumWidth() const
{
    const auto nav = navigationMasterPanel != nullptr ? navigationMasterPanel->getPreferredWidth() : 0;
    const auto extra = limiterSlotPanel != nullptr && limiterColumnOpen ? limiterSlotPanel->getControlPanelWidth() : 0;
    const auto rowShown = meterRow != nullptr && metersVisible && meterRowMode;
    // The first match wins, and the row's 940 and the container's 315 are never counted together.
    // An open drive panel with the container, but without navigation or limiter column, needs 360
    // + 315 = 675.
    const auto base = rowShown ? 940 : drivePanelOpen             ? 360
                                   : waveformContainer != nullptr ? 200
                                                                  : 240;
    const auto container = meterContainer != nullptr && metersVisible && ! meterRowMode ? meterContainerWidth : 0;
    return base + container + extra + nav;
}

int YSRALimiterAudioProcessorEditorV2::computeMinimumHeight() const
{
    // With the help panel, the meter row and both bars the sum is 150 + 60 + 80 + 40 + 40 = 370,
    // or 670 with the drive panel open.
    auto height = drivePanelOpen ? 450 : 150;
    if (helpPanelOpen)
        height += helpHeight;
    if (meterRow != nullptr && metersVisible && meterRowMode)
        height += meterRowHeight;
    if (topBar != nullptr)
        height += barHeight;
    if (bottomBar != nullptr)
        height += barHeight;
    return height;
}

//==============================================================================
void YSRALimiterAudioProcessorEditorV2::schedulePersistEditorSize()
{
    if (! sizeSave.beginSchedule())
        return;

    // The editor may be closed before the delay ends, hence the weak pointer. persistEditorSize()
    // reads the size when it runs, so later resizes within the delay are included.
    juce::Timer::callAfterDelay (EditorSizing::saveDelayMs, [safe = weakSelf]
        {
            if (auto* editor = safe.getComponent())
                editor->persistEditorSize(); });
}

void YSRALimiterAudioProcessorEditorV2::persistEditorSize()
{
    sizeSave.persist (apvts.state, getWidth(), getHeight());
}

void YSRALimiterAudioProcessorEditorV2::syncMeterActivity()
{
    // Both views are told on every call, so a change of mode stops one as it starts the other.
    if (meterContainer != nullptr)
        meterContainer->setMetersActive (metersVisible && ! meterRowMode);
    if (meterRow != nullptr)
        meterRow->setMetersActive (metersVisible && meterRowMode);
}

void YSRALimiterAudioProcessorEditorV2::timerCallback()
{
    takePendingTooltipChange();
    syncMeterActivity();

    if (meterContainer != nullptr && meterContainer->areMetersActive())
    {
        // Values come before the repaint, so that the sections are drawn with this tick's
        // readings.
        meterContainer->refreshMeterValues();
        meterContainer->repaintMeterSections();
    }

    if (meterRow != nullptr && meterRow->isVisible())
        meterRow->refreshSections();
}

void YSRALimiterAudioProcessorEditorV2::localeChanged()
{
    // By the time the posted call runs, the editor may be gone or out of its window, and nothing
    // is repainted then.
    juce::MessageManager::callAsync ([safe = weakSelf]
        {
            if (auto* editor = safe.getComponent(); editor != nullptr && (editor->getParentComponent() != nullptr || editor->isOnDesktop()))
                editor->repaint(); });
}
