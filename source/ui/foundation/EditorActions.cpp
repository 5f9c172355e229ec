/*
 * Climbs the parents to the nearest holder; the shared empty set spares callers a null check on
 * the result.
 */
#include "ui/foundation/EditorActions.h"

const EditorActions& EditorActionsHolder::findFor (const juce::Component* component)
{
    static const EditorActions none;

    for (auto* c = component != nullptr ? component->getParentComponent() : nullptr; c != nullptr; c = c->getParentComponent())
        if (auto* holder = dynamic_cast<const EditorActionsHolder*> (c))
            return holder->editorActions;

    return none;
}
