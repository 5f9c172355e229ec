/*
 * Carries parameter changes to a widget through a setter callback, and widget edits back to the
 * parameter as host gestures. Incoming values are stored in lastValue, then applied at once where
 * widgets may be touched, or else by an asynchronous update. A drag calls beginGesture,
 * setValueAsPartOfGesture as needed, then endGesture.
 */
#include "ui/foundation/ParameterLink.h"

namespace
{
/** True on the message thread, and on a thread that holds the message-manager lock. */
bool mayTouchWidgets()
{
    return juce::MessageManager::existsAndIsLockedByCurrentThread();
}
} // namespace

ParameterLink::ParameterLink (juce::RangedAudioParameter& parameterToFollow, std::function<void (float)> setter,
    juce::UndoManager* um)
    : parameter (parameterToFollow)
    , undoManager (um)
    , setWidget (std::move (setter))
{
    lastValue = parameter.getValue();
    parameter.addListener (this);
}

ParameterLink::~ParameterLink()
{
    // Unregister first: a change arriving after the cancel could otherwise queue a new update.
    parameter.removeListener (this);
    cancelPendingUpdate();
}

void ParameterLink::sendInitialUpdate()
{
    parameterValueChanged (parameter.getParameterIndex(), parameter.getValue());
}

void ParameterLink::parameterValueChanged (int, float newValue)
{
    lastValue = newValue;

    if (mayTouchWidgets())
    {
        // Drops an older queued update, which would only repeat this call.
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
    else
    {
        // Changes arriving before the update runs merge into one setter call with the newest
        // value.
        triggerAsyncUpdate();
    }
}

void ParameterLink::handleAsyncUpdate()
{
    if (setWidget != nullptr)
        setWidget (parameter.convertFrom0to1 (lastValue.load()));
}

bool ParameterLink::applyPendingUpdate()
{
    if (! isUpdatePending())
        return false;

    cancelPendingUpdate();
    handleAsyncUpdate();
    return true;
}

template <typename Write>
void ParameterLink::writeIfChanged (float plainValue, Write&& write)
{
    const auto normalised = parameter.convertTo0to1 (plainValue);

    // An unchanged value writes nothing, so setValueAsCompleteGesture then opens no gesture or
    // undo transaction either.
    if (parameter.getValue() != normalised)
        write (normalised);
}

void ParameterLink::setValueAsCompleteGesture (float plainValue)
{
    writeIfChanged (plainValue, [this] (float normalised)
        {
            beginGesture();
            parameter.setValueNotifyingHost (normalised);
            endGesture(); });
}

void ParameterLink::beginGesture()
{
    // Starts a new undo step before the gesture, keeping its changes apart from earlier ones.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    parameter.beginChangeGesture();
}

void ParameterLink::setValueAsPartOfGesture (float plainValue)
{
    writeIfChanged (plainValue, [this] (float normalised)
        { parameter.setValueNotifyingHost (normalised); });
}

void ParameterLink::endGesture()
{
    parameter.endChangeGesture();
}
