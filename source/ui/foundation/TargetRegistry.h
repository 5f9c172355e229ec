#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <unordered_map>

/** The walkthrough target registry: components filed under UI element ids (UiElementIds.h)
    with a kind, a help text and callbacks a guided tour can use. Message thread only. */
class TargetRegistry
{
public:
    /** One walkthrough target. */
    struct Target
    {
        juce::WeakReference<juce::Component> component; ///< empty once the component is gone
        std::function<juce::Rectangle<int>()> bounds;
        juce::String parameterId;
        int bindingCode = 4; ///< 0 for targets registered with a parameter id
        std::function<void()> action;
        std::function<juce::var()> getValue;
        std::function<void (const juce::var&)> setValue;
        juce::String description;
        juce::String kind; ///< "panel", "button", "toggle", "slider", "comboBox", "choice" or "semantic"
    };

    /** The ids of one audio-settings view, so that one routine registers every place that
        shows the audio settings. */
    struct DemoTargetIds
    {
        juce::String dialogId;
        juce::String viewportId;
        juce::String deviceSelectorId;
        juce::String muteInputId;
        juce::String outputDeviceId;
        juce::String inputDeviceId;
        juce::String sampleRateId;
        juce::String bufferSizeId;
    };

    /** Removes its id from the registry when it goes. */
    class ScopedRegistration
    {
    public:
        ScopedRegistration (TargetRegistry* registry, juce::String id);
        ~ScopedRegistration();

    private:
        TargetRegistry* registry;
        juce::String id;

        JUCE_DECLARE_NON_COPYABLE (ScopedRegistration)
    };

    // Each registration stores nothing, and drops its callbacks, for a null component
    // (registerTarget excepted); an entry under the same id is replaced whole.
    void registerPanel (const juce::String& id, juce::Component* component, const juce::String& description);
    void registerButton (const juce::String& id, juce::Component* component, std::function<void()> action, const juce::String& description);
    /** Stores even for a null component (with an empty reference); binding code 0. */
    void registerTarget (const juce::String& id, juce::Component* component, const juce::String& parameterId,
        const juce::String& description, const juce::String& kind);
    void registerValueTarget (const juce::String& id, juce::Component* component, std::function<juce::var()> getValue,
        std::function<void (const juce::var&)> setValue, const juce::String& description, const juce::String& kind);
    /** Also stores nothing for an empty id. */
    void registerSemanticTarget (const juce::String& id, juce::Component* component, const juce::String& description);

    void setTarget (const juce::String& id, Target target);
    void unregisterTarget (const juce::String& id);

    /** The entry under an id, or null. Ids compare exactly. */
    const Target* findTarget (const juce::String& id) const;
    size_t size() const noexcept { return targets.size(); }

private:
    static Target makeTarget (juce::Component* component, const juce::String& kind, const juce::String& description);

    std::unordered_map<juce::String, Target> targets;
};
