/*
 * Files UI components under string ids and finds them again by exact id. The register methods
 * build a Target through makeTarget, add their own fields and end in setTarget, the single place
 * that stores. ScopedRegistration ties the removal of an id to an object's lifetime.
 */
#include "ui/foundation/TargetRegistry.h"

TargetRegistry::ScopedRegistration::ScopedRegistration (TargetRegistry* r, juce::String i)
    : registry (r)
    , id (std::move (i))
{
}

// Erases by id alone. A null registry makes this a no-op; any other has to outlive the object.
TargetRegistry::ScopedRegistration::~ScopedRegistration()
{
    if (registry != nullptr)
        registry->unregisterTarget (id);
}

// Fields not set here keep their defaults: empty callbacks and bounds, no parameter id, binding
// code 4.
TargetRegistry::Target TargetRegistry::makeTarget (juce::Component* component, const juce::String& kind, const juce::String& description)
{
    Target t;
    t.component = component;
    t.kind = kind;
    t.description = description;
    return t;
}

void TargetRegistry::registerPanel (const juce::String& id, juce::Component* component, const juce::String& description)
{
    if (component != nullptr)
        setTarget (id, makeTarget (component, "panel", description));
}

void TargetRegistry::registerButton (const juce::String& id, juce::Component* component, std::function<void()> action, const juce::String& description)
{
    if (component == nullptr)
        return; // the action goes with this frame

    auto t = makeTarget (component, "button", description);
    t.action = std::move (action);
    setTarget (id, std::move (t));
}

void TargetRegistry::registerTarget (const juce::String& id, juce::Component* component, const juce::String& parameterId,
    const juce::String& description, const juce::String& kind)
{
    // No null check here: a null component gives an entry with an empty reference, which
    // findTarget still returns.
    auto t = makeTarget (component, kind, description);
    t.parameterId = parameterId;
    t.bindingCode = 0;
    setTarget (id, std::move (t));
}

void TargetRegistry::registerValueTarget (const juce::String& id, juce::Component* component, std::function<juce::var()> getValue,
    std::function<void (const juce::var&)> setValue, const juce::String& description, const juce::String& kind)
{
    if (component == nullptr)
        return;

    auto t = makeTarget (component, kind, description);
    t.getValue = std::move (getValue);
    t.setValue = std::move (setValue);
    setTarget (id, std::move (t));
}

void TargetRegistry::registerSemanticTarget (const juce::String& id, juce::Component* component, const juce::String& description)
{
    if (component != nullptr && id.isNotEmpty())
        setTarget (id, makeTarget (component, "semantic", description));
}

void TargetRegistry::setTarget (const juce::String& id, Target target)
{
    // operator[] creates a missing entry; an existing one is overwritten whole, so no callback of
    // the old target survives.
    targets[id] = std::move (target);
}

void TargetRegistry::unregisterTarget (const juce::String& id)
{
    targets.erase (id);
}

const TargetRegistry::Target* TargetRegistry::findTarget (const juce::String& id) const
{
    // The pointer goes into the map: it stays good when other ids are added, and ends when this id
    // is erased.
    if (auto it = targets.find (id); it != targets.end())
        return &it->second;

    return nullptr;
}
