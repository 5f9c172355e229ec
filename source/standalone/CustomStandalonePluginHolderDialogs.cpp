/*
 * Saves and loads the processor's state through file dialogs, and builds the dialog for the audio
 * device settings. Both askUser methods open an asynchronous chooser at the last state file; its
 * callback stores the chosen file, runs saveStateToFile or loadStateFromFile, and passes the text
 * of a failed Result to reportLoadFailure. The settings dialog works directly on the holder's
 * deviceManager and shouldMuteInput, with no copy to apply on closing.
 */
#include "standalone/CustomStandalonePluginHolder.h"

#include "standalone/StandaloneStateFiles.h"

// The suffix may come with or without its dot: "abc" and ".abc" both give "*.abc". An empty suffix
// gives an empty pattern instead of "*.".
juce::String CustomStandalonePluginHolder::makeFilePattern (const juce::String& fileSuffix)
{
    if (fileSuffix.isEmpty())
        return {};
    return fileSuffix.startsWithChar ('.') ? "*" + fileSuffix : "*." + fileSuffix;
}

// Falls back to the documents folder when the window state can't be read, has no such attribute,
// or holds a path that isn't absolute; juce::File expects an absolute path.
juce::File CustomStandalonePluginHolder::getLastStateFile() const
{
    if (auto xml = StandaloneStateFiles::readXmlFile (StandaloneStateFiles::getWindowStateFile()))
        if (xml->hasAttribute ("lastStateFile"))
            if (const auto path = xml->getStringAttribute ("lastStateFile"); juce::File::isAbsolutePath (path))
                return juce::File (path);

    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

void CustomStandalonePluginHolder::setLastStateFile (const juce::File& file)
{
    StandaloneStateFiles::updateWindowState ([&] (juce::XmlElement& xml)
        { xml.setAttribute ("lastStateFile", file.getFullPathName()); });
}

juce::Result CustomStandalonePluginHolder::saveStateToFile (const juce::File& file)
{
    if (processor == nullptr)
        return juce::Result::fail ("There is no state to save.");

    // The state is gathered in memory first, so the file isn't touched until the whole block
    // exists.
    juce::MemoryBlock block;
    processor->getStateInformation (block);

    if (! StandaloneStateFiles::writeStateFile (file, block))
        return juce::Result::fail ("Couldn't write to the specified file!");
    return juce::Result::ok();
}

juce::Result CustomStandalonePluginHolder::loadStateFromFile (const juce::File& file)
{
    if (processor == nullptr)
        return juce::Result::fail ("There is nothing to load the state into.");

    juce::MemoryBlock block;
    // The block is checked in steps, each with its own message: readable, not empty, then
    // recognised by the processor class. The processor is untouched until all three pass.
    if (auto read = StandaloneStateFiles::readStateFile (file, block); read.failed())
        return juce::Result::fail ("Couldn't read from the specified file!\n" + read.getErrorMessage());

    // A file that is not ours would leave the processor half-changed by the load's side effects.
    if (block.isEmpty())
        return juce::Result::fail ("Couldn't read from the specified file!\nThe file is empty.");
    if (! YSRALimiterAudioProcessor::isLoadableStateBlock (block.getData(), (int) block.getSize()))
        return juce::Result::fail ("Couldn't read from the specified file!\nIt does not hold a saved state of this program.");

    // setStateInformation returns nothing, so a refusal could not be reported from here on.
    processor->setStateInformation (block.getData(), (int) block.getSize());
    return juce::Result::ok();
}

void CustomStandalonePluginHolder::askUserToSaveState (const juce::String& fileSuffix)
{
    // The chooser is a member because launchAsync returns at once and the object must live until
    // its callback has run. Opening another dialog replaces it.
    stateFileChooser = std::make_unique<juce::FileChooser> (TRANS ("Save current state"), getLastStateFile(), makeFilePattern (fileSuffix));
    const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::warnAboutOverwriting;

    stateFileChooser->launchAsync (flags, [this] (const juce::FileChooser& chooser)
        {
            const auto file = chooser.getResult();
            // A cancelled dialog yields an empty File; the remembered path then stays as it was.
            if (file == juce::File())
                return;

            // Stored before the save is tried, so the next dialog opens at this choice even if
            // writing fails.
            setLastStateFile (file);
            if (auto result = saveStateToFile (file); result.failed())
                reportLoadFailure (TRANS ("Error whilst saving"), TRANS (result.getErrorMessage())); });
}

void CustomStandalonePluginHolder::askUserToLoadState (const juce::String& fileSuffix)
{
    stateFileChooser = std::make_unique<juce::FileChooser> (TRANS ("Load a saved state"), getLastStateFile(), makeFilePattern (fileSuffix));
    const auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    stateFileChooser->launchAsync (flags, [this] (const juce::FileChooser& chooser)
        {
            const auto file = chooser.getResult();
            if (file == juce::File())
                return;

            setLastStateFile (file);
            if (auto result = loadStateFromFile (file); result.failed())
                reportLoadFailure (TRANS ("Error whilst loading"), TRANS (result.getErrorMessage())); });
}

void CustomStandalonePluginHolder::showAudioSettingsDialog()
{
    // The safe pointer turns null once the dialog is deleted, so a second request raises the open
    // dialog instead of building another.
    if (auto* open = settingsDialog.getComponent())
    {
        open->toFront (true);
        return;
    }

    // Limits come from the default layout of the first bus in each direction, not the current one.
    // A missing bus or processor leaves 0, which offers no channels for that direction.
    int maxInputs = 0, maxOutputs = 0;
    if (processor != nullptr)
    {
        if (auto* bus = processor->getBus (true, 0))
            maxInputs = bus->getDefaultLayout().size();
        if (auto* bus = processor->getBus (false, 0))
            maxOutputs = bus->getDefaultLayout().size();
    }

    auto content = std::make_unique<SettingsComponent> (*this, deviceManager, maxInputs, maxOutputs);
    content->setSize (500, 550);

    juce::DialogWindow::LaunchOptions o;
    // The dialog takes ownership here, so the content is reached through o.content from now on.
    o.content.setOwned (content.release());
    o.dialogTitle = TRANS ("Audio/MIDI Settings");
    o.dialogBackgroundColour = o.content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    o.escapeKeyTriggersCloseButton = true;
    o.useNativeTitleBar = true;
    o.resizable = false;
    settingsDialog = o.launchAsync();
}

//==============================================================================
CustomStandalonePluginHolder::SettingsComponent::SettingsComponent (CustomStandalonePluginHolder& pluginHolder,
    juce::AudioDeviceManager& manager, int maxAudioInputChannels, int maxAudioOutputChannels)
    : owner (pluginHolder)
    , deviceSelector (manager, 0, maxAudioInputChannels, 0, maxAudioOutputChannels, true,
          owner.processor != nullptr && owner.processor->producesMidi(), true, false)
    , shouldMuteLabel ("Feedback Loop:", "Feedback Loop:")
    , shouldMuteButton ("Mute audio input")
{
    setOpaque (true);

    shouldMuteButton.setClickingTogglesState (true);
    // Toggle and setting share one Value: a click writes shouldMuteInput, and a change made
    // elsewhere shows in the button.
    shouldMuteButton.getToggleStateValue().referTo (owner.shouldMuteInput);

    addAndMakeVisible (deviceSelector);

    // Without a possible feedback loop the toggle stays unadded; resized() tests the same flag so
    // that no empty row is left.
    if (owner.processorHasPotentialFeedbackLoop)
    {
        addAndMakeVisible (shouldMuteButton);
        addAndMakeVisible (shouldMuteLabel);
        shouldMuteLabel.attachToComponent (&shouldMuteButton, true);
    }
}

CustomStandalonePluginHolder::SettingsComponent::~SettingsComponent() = default;

void CustomStandalonePluginHolder::SettingsComponent::paint (juce::Graphics& g)
{
    // The component is declared opaque, so it has to fill its whole area itself.
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void CustomStandalonePluginHolder::SettingsComponent::resized()
{
    auto r = getLocalBounds();

    if (owner.processorHasPotentialFeedbackLoop)
    {
        const int itemHeight = deviceSelector.getItemHeight();
        // With a width of 500 and an item height of 24, the toggle sits at x 175, y 12, 300 wide,
        // and its attached label uses the space to the left. The two cuts below take 24 + 12 = 36,
        // exactly the toggle's bottom edge.
        shouldMuteButton.setBounds (juce::Rectangle<int> (proportionOfWidth (0.35f), itemHeight / 2, proportionOfWidth (0.60f), itemHeight));
        r.removeFromTop (juce::jmin (r.getHeight(), itemHeight));
        r.removeFromTop (juce::jmin (r.getHeight(), itemHeight / 2));
    }

    deviceSelector.setBounds (r);
}
