/*
 * Keeps the graph layout text of both panel modes in the plug-in state and in the shared settings
 * file. Loading tries the state first and then the file, and takes the first text that parses.
 * Presets are parsed and written out again before they reach either home. Writers of the file take
 * the lock before opening it, while readers open it without the lock.
 */
#include "ui/graphs/layout/StoredGraphLayouts.h"

#include "core/DataFolders.h"

const char* graphLayoutKeyFor (GraphLayout::PanelMode mode)
{
    return mode == GraphLayout::PanelMode::split ? "graph_layout_split" : "graph_layout_full";
}

void storeGraphLayoutInState (juce::AudioProcessorValueTreeState& state, GraphLayout::PanelMode mode, const juce::String& text)
{
    // The null undo manager keeps layout changes out of the undo history.
    state.state.setProperty (graphLayoutKeyFor (mode), text, nullptr);
}

void storeGraphLayoutInSettingsFile (GraphLayout::PanelMode mode, const juce::String& text)
{
    // Every instance of the user shares the file: read, change and save it as one step.
    const auto lock = lockGraphLayoutSettings();
    if (lock == nullptr)
        return;
    // Declared after the lock, the settings object is destroyed before it, so the file is finished
    // with while the lock is still held.
    auto settings = openGraphLayoutSettings();
    if (settings == nullptr)
        return;

    // A missing key reads as empty text, so containsKey is needed to store an empty layout the
    // first time. An unchanged value causes no write.
    if (settings->getValue (graphLayoutKeyFor (mode)) != text || ! settings->containsKey (graphLayoutKeyFor (mode)))
    {
        settings->setValue (graphLayoutKeyFor (mode), text);
        settings->saveIfNeeded();
    }
}

bool readNewInstanceLayoutSetting()
{
    auto settings = openGraphLayoutSettings();
    // A missing key or any number but 1 counts as off.
    return settings != nullptr && settings->getIntValue ("new_instance_layout", 0) == 1;
}

bool writeNewInstanceLayoutSetting (bool emptyPanel)
{
    const auto lock = lockGraphLayoutSettings();
    if (lock == nullptr)
        return false;
    auto settings = openGraphLayoutSettings();
    if (settings == nullptr)
        return false;

    const int value = emptyPanel ? 1 : 0;
    // An absent key is written even for 0, which makes the choice explicit. When the value is
    // already there, nothing is saved and the result is true.
    if (! settings->containsKey ("new_instance_layout") || settings->getIntValue ("new_instance_layout", -1) != value)
    {
        settings->setValue ("new_instance_layout", value);
        return settings->saveIfNeeded();
    }
    return true;
}

bool loadInitialGraphLayout (const juce::AudioProcessorValueTreeState& state, GraphLayout::PanelMode mode, GraphLayout& target)
{
    // The order is the priority. Unreadable text in the state does not end the search: the
    // settings file's text is still tried.
    juce::StringArray candidates { readStoredGraphLayout (state, mode) };
    if (! readNewInstanceLayoutSetting())
        if (auto settings = openGraphLayoutSettings(); settings != nullptr)
            candidates.add (settings->getValue (graphLayoutKeyFor (mode)));

    for (const auto& text : candidates)
    {
        if (text.isEmpty())
            continue;
        // A new object for each text keeps a failed parse from touching the caller's layout.
        GraphLayout layout;
        if (graphLayoutFromXml (text, layout))
        {
            // The key decides the mode, whatever mode the text itself carries.
            layout.mode = mode;
            target = std::move (layout);
            return true;
        }
    }
    return false;
}

juce::String readStoredGraphLayout (const juce::AudioProcessorValueTreeState& state, GraphLayout::PanelMode mode)
{
    return state.state.getProperty (graphLayoutKeyFor (mode)).toString();
}

bool parseGraphsPanelMode (const juce::String& groupKey, GraphLayout::PanelMode& mode)
{
    if (groupKey == "GRAPHS_FULL")
        mode = GraphLayout::PanelMode::full;
    else if (groupKey == "GRAPHS_SPLIT")
        mode = GraphLayout::PanelMode::split;
    else
        return false;
    return true;
}

bool applyGraphLayoutPreset (juce::AudioProcessorValueTreeState& state, GraphLayout::PanelMode mode, const juce::XmlElement* element)
{
    if (element == nullptr)
        return false;
    if (element->getTagName() != "GraphLayout")
    {
        element = element->getChildByName ("GraphLayout");
        if (element == nullptr)
            return false;
    }

    GraphLayout layout;
    if (! graphLayoutFromXml (element->toString(), layout))
        return false;

    // Set before writing, so a layout saved in one mode can be applied to the other and its text
    // agrees with the key it is stored under.
    layout.mode = mode;
    const auto text = graphLayoutToXml (layout);
    storeGraphLayoutInState (state, mode, text);
    storeGraphLayoutInSettingsFile (mode, text);
    return true;
}
