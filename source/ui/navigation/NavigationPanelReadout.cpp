/*
 * Runs the adaptive drive readout: a caption with the current offset, a commit button, and the
 * pulse on the adaptive drive card while an evaluation is busy. A timer polls the processor, and
 * each tick refreshes the texts, advances the pulse and then picks the timer's next rate. The
 * parts are shown only while leveling is on, and a change of that state triggers a new panel
 * layout. setupAdaptiveDriveReadout() has to run before the first layout or refresh, because both
 * use commitButton without a null check.
 */
#include "ui/navigation/NavigationPanel.h"

#include "ui/foundation/widgets/AnalysisPulse.h"
#include "ui/foundation/widgets/IconHelpers.h"
#include "ui/theme/ThemeColours.h"

#include <cmath>

namespace
{
// Circular arrows around a check mark.
constexpr const char* commitIcon = "M17.66,9.53l-7.07,7.07l-4.24-4.24l1.41-1.41l2.83,2.83l5.66-5.66L17.66,9.53z M4,12c0-2.33,1.02-4.42,2.62-5.88L9,8.5v-6H3 "
                                   "l2.2,2.2C3.24,6.52,2,9.11,2,12c0,5.19,3.95,9.45,9,9.95v-2.02C7.06,19.44,4,16.07,4,12z M22,12c0-5.19-3.95-9.45-9-9.95v2.02 "
                                   "c3.94,0.49,7,3.86,7,7.93c0,2.33-1.02,4.42-2.62,5.88L15,15.5v6h6l-2.2-2.2C20.76,17.48,22,14.89,22,12z";


void styleLabel (juce::Label& label, float fontHeight, juce::Justification justification)
{
    label.setFont (juce::Font (fontHeight, juce::Font::bold));
    label.setJustificationType (justification);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    // No border, so the text can use the whole of the small label bounds, which are as low as 13
    // pixels.
    label.setBorderSize ({});
    // Clicks pass through the labels to whatever lies beneath.
    label.setInterceptsMouseClicks (false, false);
}
} // namespace

void NavigationPanel::setupAdaptiveDriveReadout()
{
    auto& locale = LocaleManager::getInstance();

    adaptiveDriveCaption.setText (locale.getText ("metercontainer_adapt_drive"), juce::dontSendNotification);
    styleLabel (adaptiveDriveCaption, 9.0f, juce::Justification::centred);
    // Added hidden, like the other parts; refreshAdaptiveDriveReadout() shows them once leveling
    // is on.
    addChildComponent (adaptiveDriveCaption);

    adaptiveDriveValue.setText ("0.0 dB", juce::dontSendNotification);
    styleLabel (adaptiveDriveValue, 14.0f, juce::Justification::centred);
    addChildComponent (adaptiveDriveValue);

    commitButton = std::make_unique<ToggleIconButtonComponent>();
    commitButton->setName ("Commit Adaptive Drive");
    commitButton->setIconSvg (makeIconSvg (commitIcon));
    commitButton->setIconPadding (6.0f);
    commitButton->setTooltip ("Commit");
    // The button triggers an action and holds no on/off state.
    commitButton->setClickingTogglesState (false);
    commitButton->onClick = [safe = SafePanel (this)]
    {
        // A click that arrives after the panel was deleted or taken out of its parent is dropped.
        if (auto* panel = safe.getComponent(); panel != nullptr && panel->getParentComponent() != nullptr)
            panel->commitAdaptiveDrive();
    };
    addChildComponent (*commitButton);

    commitCaption.setText (locale.getText ("navigationpanel_adaptive_drive_commit"), juce::dontSendNotification);
    styleLabel (commitCaption, 9.0f, juce::Justification::centredLeft);
    addChildComponent (commitCaption);
}

void NavigationPanel::refreshAdaptiveDriveReadout()
{
    const auto show = levelingOn();
    auto changed = false;

    for (juce::Component* c : { static_cast<juce::Component*> (&adaptiveDriveCaption), static_cast<juce::Component*> (&adaptiveDriveValue),
             static_cast<juce::Component*> (&commitCaption), static_cast<juce::Component*> (commitButton.get()) })
    {
        // Has to be read before setVisible() overwrites the old state.
        changed = changed || c->isVisible() != show;
        c->setVisible (show);
    }

    if (show)
    {
        // Written only when it differs: each tick of the readout's timer comes here.
        const auto caption = LocaleManager::getInstance().getText ("metercontainer_adapt_drive");
        if (adaptiveDriveCaption.getText() != caption)
            adaptiveDriveCaption.setText (caption, juce::dontSendNotification);

        // Relaxed order is enough: the value is only displayed and no other data is read on the
        // strength of it.
        const auto offset = processor.adaptiveDriveOffsetDb.load (std::memory_order_relaxed);
        // One decimal is shown, so 1.26 reads "1.3 dB"; NaN and infinity read "0.0 dB".
        const auto value = juce::String (std::isfinite (offset) ? offset : 0.0f, 1) + " dB";
        if (adaptiveDriveValue.getText() != value)
            adaptiveDriveValue.setText (value, juce::dontSendNotification);
    }

    // The readout takes height away from the cards below it, so showing or hiding it calls for a
    // new layout.
    if (changed)
        resized();
}

void NavigationPanel::updateAdaptiveDrivePulse()
{
    auto& card = getCard (Card::adaptiveDrive);

    if (! processor.isAdaptiveEvaluationBusy())
    {
        // Runs once after an evaluation ends: the phase is reset for the next one and the card
        // goes back to rest.
        if (pulseActive)
        {
            pulseActive = false;
            pulsePhase = 0.0f;
            if (std::abs (card.activityPulse) >= 0.001f)
            {
                card.activityPulse = 0.0f;
                card.updateLayout();
            }
        }
        return;
    }

    float level;
    if (pulseActive)
    {
        level = AnalysisPulse::advance (pulsePhase);
    }
    else
    {
        pulseActive = true;
        pulsePhase = 0.0f;
        level = AnalysisPulse::startLevel;
    }

    // The floor of 0.001 keeps the pulse at or above the threshold tested when the evaluation
    // ends, so the card is then reset for certain.
    level = juce::jlimit (0.001f, 1.0f, level);
    // Smaller steps are skipped to save a layout of the card.
    if (std::abs (card.activityPulse - level) >= 0.001f)
    {
        card.activityPulse = level;
        card.updateLayout();
    }
}

void NavigationPanel::updateReadoutTimer()
{
    // pulseActive holds the fast rate until a tick has cleared the pulse, also when the evaluation
    // ended while the panel was hidden. 30 Hz gives a period of 33 ms, 10 Hz one of 100 ms.
    const auto rate = processor.isAdaptiveEvaluationBusy() || pulseActive ? 30 : levelingOn() ? 10
                                                                                              : 0;
    readoutTimerHz = rate;

    // The readout only needs its timer while someone can see it.
    if (rate == 0 || ! isShowing())
    {
        stopTimer();
        return;
    }

    const auto period = 1000 / rate;
    // Starting a running timer again would restart its countdown, so it is left alone while the
    // period stays the same.
    if (! isTimerRunning() || getTimerInterval() != period)
        startTimer (period);
}

void NavigationPanel::timerCallback()
{
    refreshAdaptiveDriveReadout();
    updateAdaptiveDrivePulse();
    // Comes last because the rate depends on pulseActive, which the pulse update may just have
    // changed.
    updateReadoutTimer();
}

void NavigationPanel::visibilityChanged()
{
    updatePendingPoll();
    updateReadoutTimer();
}

// isShowing() also depends on the parents, so joining or leaving a hierarchy can start or stop the
// timer.
void NavigationPanel::parentHierarchyChanged()
{
    updatePendingPoll();
    updateReadoutTimer();
}

void NavigationPanel::commitAdaptiveDrive()
{
    // When the processor refuses, nothing on screen changes. After a success the readout is
    // updated at once, not at the next tick.
    if (! processor.commitAdaptiveDrive())
        return;

    refreshAdaptiveDriveReadout();
    updateAdaptiveDrivePulse();
    updateReadoutTimer();
}

// Splits the slot into caption and value on the left and a block of up to 71 pixels for the commit
// button and its caption on the right. With w = 190 the inner width is 186, which leaves 115 for
// the left part. In a narrow slot the right block is served first and the left part may shrink to
// nothing.
void NavigationPanel::layoutAdaptiveDriveReadout (juce::Rectangle<int> slot)
{
    commitCaption.setBounds ({});
    commitButton->setBounds ({});

    const auto x = slot.getX(), y = slot.getY(), w = slot.getWidth(), h = slot.getHeight();
    const auto inner = w >= 5 ? w - 4 : 0;
    auto right = juce::jmin (inner, 71);
    const auto left = inner - right;
    const auto hh = juce::jmax (0, h);

    if (right > 0 && h > 0)
    {
        const auto column = juce::jmin (right, 25);
        right -= column;
        const auto rx = x + 2 + left;
        // The button stays square and is centred in its column, limited by the slot height.
        const auto side = juce::jmin (hh, column, 25);
        commitButton->setBounds (rx + column / 2 - side / 2, y + hh / 2 - side / 2, side, side);

        const auto gap = juce::jmin (right, 4);
        commitCaption.setBounds (rx + column + gap, y, right - gap, hh);
    }

    const auto ch = juce::jmin (hh, 13);
    adaptiveDriveCaption.setBounds (x + 2, y, left, ch);

    // The value starts one pixel below the caption: a slot 33 high gives 13 for the caption and 33
    // - 13 - 1 = 19 for the value. A slot of 13 or less leaves the value no height.
    if (hh > ch)
        adaptiveDriveValue.setBounds (x + 2, y + ch + 1, left, juce::jmin (hh - ch - 1, 19));
    else
        adaptiveDriveValue.setBounds (x + 2, y + hh, left, 0);
}
