/*
 * Runs the processor against the audio device and keeps its state and the device choice in files.
 * The constructor creates the processor, opens the device with the channel counts that processor
 * needs, restores the saved state and then prepares it to play. One lock guards the processor
 * pointer and the prepared fields, which the message thread changes while the device's callback
 * uses them. Playing means only that the processor is prepared: stopPlaying leaves the device
 * running, and its callback then writes silence. The mute lives in a shared value for the
 * interface and in an atomic copy for the audio thread.
 */
#include "standalone/CustomStandalonePluginHolder.h"

#include "core/DamagedFile.h"
#include "standalone/StandaloneStateFiles.h"

namespace
{
/** The root of a device file written when no device was ever chosen: it keeps the input mute
    but leaves the device to the default, as on a first run. */
const char* const defaultDeviceSetupTag = "DEFAULTDEVICESETUP";

void showWarningBox (const juce::String& title, const juce::String& message)
{
    // Returns at once, so a warning does not hold up its caller.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
}
} // namespace

CustomStandalonePluginHolder::CustomStandalonePluginHolder (const juce::String& preferredDefaultDeviceName,
    const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
    bool shouldAutoOpenMidiDevices)
    : showWarning (showWarningBox)
    , autoOpenMidiDevices (shouldAutoOpenMidiDevices)
{
    StandaloneStateFiles::getStateFolder();

    shouldMuteInput.addListener (this);
    // Muted until setupAudioDevices reads the saved choice; with no file it stays so.
    shouldMuteInput = true;

    // Must precede setupAudioDevices, which asks the processor for its channel counts.
    createPlugin();

    if (preferredSetupOptions != nullptr)
        options = std::make_unique<juce::AudioDeviceManager::AudioDeviceSetup> (*preferredSetupOptions);

    const bool enableInput = processor != nullptr && processor->getMainBusNumInputChannels() > 0;

    // Registered before the device opens, so audioDeviceAboutToStart prepares the processor as
    // soon as it starts.
    deviceManager.addAudioCallback (this);
    // An empty identifier stands for whichever MIDI inputs are enabled.
    deviceManager.addMidiInputDeviceCallback ({}, &player);

    setupAudioDevices (enableInput, preferredDefaultDeviceName, options.get());
    reloadPluginState();
    // The device's start may have prepared the processor with default settings; this prepares it
    // afresh with the restored state in place.
    startPlaying();

    if (autoOpenMidiDevices)
        startTimer (500);
}

// The token goes false first, so a load failure message still waiting in the queue does not touch
// the deleted holder.
CustomStandalonePluginHolder::~CustomStandalonePluginHolder()
{
    *aliveToken = false;
    stopTimer();
    delete settingsDialog.getComponent();
    stopPlaying();
    // The callback may still be running; it finds no processor and leaves the output silent.
    deletePlugin();
    shutDownAudioDevices();

    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    // The callback uses the lock, the buffers and the MIDI collector, so it is taken off while
    // these members still exist.
    deviceManager.removeAudioCallback (this);
    shouldMuteInput.removeListener (this);
    stateFileChooser.reset();
}

//==============================================================================
void CustomStandalonePluginHolder::createPlugin()
{
    // The processor's constructor reads this type. It is set back afterwards so that processors
    // made later are not marked as stand-alone.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto made = std::make_unique<YSRALimiterAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    made->disableNonMainBuses();
    // Provisional values until prepareForDevice knows the real rate and block size.
    made->setRateAndBufferSizeDetails (44100.0, 512);

    processorHasPotentialFeedbackLoop = made->getMainBusNumInputChannels() > 0 && made->getMainBusNumOutputChannels() > 0;

    // The slow construction happens outside the lock, so the audio callback waits only for the
    // pointer move. Call deletePlugin first, or the old processor would be deleted under the lock.
    const juce::ScopedLock sl (lock);
    processor = std::move (made);
}

void CustomStandalonePluginHolder::deletePlugin()
{
    stopPlaying();

    std::unique_ptr<YSRALimiterAudioProcessor> old;
    {
        const juce::ScopedLock sl (lock);
        // From here the callback sees a null processor and returns early.
        old = std::move (processor);
    }
    // Deleted outside the lock: its threads may take a while to stop.
    old.reset();
}

//==============================================================================
void CustomStandalonePluginHolder::savePluginState()
{
    if (processor == nullptr)
        return;

    juce::MemoryBlock block;
    processor->getStateInformation (block);
    StandaloneStateFiles::writeStateFile (StandaloneStateFiles::getPluginStateFile(), block);
}

void CustomStandalonePluginHolder::reloadPluginState()
{
    const auto file = StandaloneStateFiles::getPluginStateFile();
    if (processor == nullptr || file == juce::File() || ! file.existsAsFile())
        return;

    juce::MemoryBlock block;
    auto result = StandaloneStateFiles::readStateFile (file, block);
    // An empty file holds nothing to restore: the defaults stay and no warning is given.
    if (result.wasOk() && block.isEmpty())
        return;
    // Checked before the processor sees the data, so a foreign file leaves its state untouched and
    // is reported below.
    if (result.wasOk() && ! YSRALimiterAudioProcessor::isLoadableStateBlock (block.getData(), (int) block.getSize()))
        result = juce::Result::fail ("\"" + file.getFileName() + "\" does not hold a saved state of this program.");

    if (result.wasOk())
    {
        processor->setStateInformation (block.getData(), (int) block.getSize());
        return;
    }

    // The next save would replace the file: keep the user's copy aside first.
    juce::File copy;
    auto message = "The last session could not be restored: " + result.getErrorMessage();
    if (setDamagedFileAside (file, copy).wasOk())
        message << "\nThe file was kept as \"" << copy.getFileName() << "\".";
    juce::Logger::writeToLog ("Korvane Limiter: " + message);

    // Said once the program is up (this runs while the window is being built).
    juce::MessageManager::callAsync ([this, token = aliveToken, message]
        {
            // The token is shared and outlives the holder, so it can be read even when the
            // captured this no longer can.
            if (*token)
                reportLoadFailure ("Error whilst loading", message); });
}

void CustomStandalonePluginHolder::reportLoadFailure (const juce::String& title, const juce::String& message)
{
    if (showWarning)
        showWarning (title, message);
}

//==============================================================================
void CustomStandalonePluginHolder::releaseLocked()
{
    // The caller must hold the lock. Resources are released only if prepared, so repeated calls,
    // as from stopPlaying and then deletePlugin, do no harm.
    if (processor != nullptr && prepared)
        processor->releaseResources();

    prepared = false;
    preparedRate = 0.0;
    preparedBlockSize = 0;
}

void CustomStandalonePluginHolder::stopPlaying()
{
    const juce::ScopedLock sl (lock);
    releaseLocked();
}

void CustomStandalonePluginHolder::startPlaying()
{
    const juce::ScopedLock sl (lock);
    releaseLocked();
    // With no open device this does nothing, and audioDeviceAboutToStart prepares the processor
    // later.
    prepareForDevice (deviceManager.getCurrentAudioDevice());
}

bool CustomStandalonePluginHolder::isPrepared() const
{
    // The device's start and stop callbacks change these fields too, so the getters read them
    // under the lock.
    const juce::ScopedLock sl (lock);
    return prepared;
}

double CustomStandalonePluginHolder::getPreparedSampleRate() const
{
    const juce::ScopedLock sl (lock);
    return preparedRate;
}

int CustomStandalonePluginHolder::getPreparedBlockSize() const
{
    const juce::ScopedLock sl (lock);
    return preparedBlockSize;
}

//==============================================================================
void CustomStandalonePluginHolder::setupAudioDevices (bool enableAudioInput, const juce::String& preferredDefaultDeviceName,
    const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions)
{
    auto savedState = StandaloneStateFiles::readXmlFile (StandaloneStateFiles::getAudioDeviceStateFile());

    if (savedState != nullptr)
    {
        // A file without the attribute counts as muted.
        const bool mute = savedState->getBoolAttribute ("shouldMuteInput", true);
        shouldMuteInput = mute;
        // The value's listener runs later, on the message thread; the first blocks must obey it too.
        muteInput.store (mute);
    }

    int inputs = 0, outputs = 0;
    if (processor != nullptr)
    {
        if (auto* bus = processor->getBus (true, 0))
            inputs = bus->getNumberOfChannels();
        if (auto* bus = processor->getBus (false, 0))
            outputs = bus->getNumberOfChannels();
        // A MIDI effect has no audio channels, yet it needs a running device to be called, so it
        // asks for one output.
        if (inputs == 0 && outputs == 0)
            outputs = processor->isMidiEffect() ? 1 : 0;
    }
    if (! enableAudioInput)
        inputs = 0;

    juce::AudioDeviceManager::AudioDeviceSetup defaults;
    // At least 512: a preferred 256 becomes 512, while 1024 stays.
    defaults.bufferSize = juce::jmax (512, preferredSetupOptions != nullptr ? preferredSetupOptions->bufferSize : 0);

    // A file with the default tag supplied the mute above but no device, so the manager chooses
    // one itself.
    const auto* setupElement = (savedState != nullptr && savedState->hasTagName ("DEVICESETUP")) ? savedState.get() : nullptr;
    deviceError = deviceManager.initialise (inputs, outputs, setupElement, true, preferredDefaultDeviceName, &defaults);

    if (deviceManager.getCurrentAudioDevice() == nullptr)
    {
        // The manager can end up without a device and without an error text, so one is supplied.
        if (deviceError.isEmpty())
            deviceError = "No audio device could be opened.";
        juce::Logger::writeToLog ("Korvane Limiter: " + deviceError);
    }
}

void CustomStandalonePluginHolder::shutDownAudioDevices()
{
    // Null when no device settings were ever chosen explicitly.
    auto xml = deviceManager.createStateXml();

    // Without a chosen device set-up the file still keeps the mute, leaving the device to the default.
    if (xml == nullptr)
        xml = std::make_unique<juce::XmlElement> (defaultDeviceSetupTag);

    xml->setAttribute ("shouldMuteInput", (bool) shouldMuteInput.getValue() ? "1" : "0");
    StandaloneStateFiles::writeXmlFile (StandaloneStateFiles::getAudioDeviceStateFile(), *xml);
}

// Never below 2: a mono processor is also run with two channels, and prepareForDevice and the
// callback rely on the same count.
int CustomStandalonePluginHolder::getNumInputChannels() const
{
    if (processor == nullptr)
        return 2;
    const int n = processor->getBus (true, 0) != nullptr ? processor->getMainBusNumInputChannels() : processor->getTotalNumInputChannels();
    return juce::jmax (2, n);
}

int CustomStandalonePluginHolder::getNumOutputChannels() const
{
    if (processor == nullptr)
        return 2;
    const int n = processor->getBus (false, 0) != nullptr ? processor->getMainBusNumOutputChannels() : processor->getTotalNumOutputChannels();
    return juce::jmax (2, n);
}

//==============================================================================
void CustomStandalonePluginHolder::prepareForDevice (juce::AudioIODevice* device)
{
    // Callers hold the lock.
    if (device == nullptr)
        return;

    const double rate = device->getCurrentSampleRate();
    const int blockSize = device->getCurrentBufferSizeSamples();

    // Sized for the larger side, because the processor works in place. The last flag keeps the
    // memory when a later block is smaller, so the callback need not allocate.
    workBuffer.setSize (juce::jmax (getNumInputChannels(), getNumOutputChannels()), blockSize, false, false, true);
    workBuffer.clear();
    incomingMidi.ensureSize (4096);
    player.reset (rate > 0.0 ? rate : 44100.0);

    // Prepared at 48000 and 512, a device returning with 256 forces a new preparation; a rate of
    // 48000.4 does not, being within 1 Hz.
    if (processor != nullptr && prepared && (blockSize != preparedBlockSize || std::abs (rate - preparedRate) > 1.0))
    {
        processor->releaseResources();
        prepared = false;
    }

    if (processor == nullptr || prepared || rate <= 0.0 || blockSize <= 0)
        return;

    // Rate, block size and channel layout are set first, so the processor can rely on them inside
    // prepareToPlay.
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->setPlayConfigDetails (getNumInputChannels(), getNumOutputChannels(), rate, blockSize);
    processor->prepareToPlay (rate, blockSize);
    prepared = true;
    preparedRate = rate;
    preparedBlockSize = blockSize;
}

void CustomStandalonePluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    const juce::ScopedLock sl (lock);
    prepareForDevice (device);
}

void CustomStandalonePluginHolder::audioDeviceStopped()
{
    const juce::ScopedLock sl (lock);
    releaseLocked();
    // prepareForDevice gives the buffer its size again at the next start.
    workBuffer.setSize (0, 0);
}

void CustomStandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
    float* const* outputChannelData, int numOutputChannels, int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    // Cleared before anything else, so the early returns below leave silence rather than old
    // samples.
    for (int ch = 0; ch < numOutputChannels; ++ch)
        if (outputChannelData != nullptr && outputChannelData[ch] != nullptr)
            juce::FloatVectorOperations::clear (outputChannelData[ch], juce::jmax (0, numSamples));

    const juce::ScopedLock sl (lock);

    if (processor == nullptr || ! prepared || numOutputChannels <= 0 || numSamples <= 0 || outputChannelData == nullptr)
        return;

    player.removeNextBlockOfMessages (incomingMidi, numSamples);

    const int ins = getNumInputChannels();
    const int channels = juce::jmax (ins, getNumOutputChannels());
    // A device may deliver a block of another length than the one announced.
    if (workBuffer.getNumChannels() != channels || workBuffer.getNumSamples() != numSamples)
        workBuffer.setSize (channels, numSamples, false, false, true);
    workBuffer.clear();

    // When muted, the processor still runs, on a silent buffer.
    if (! muteInput.load() && numInputChannels > 0 && inputChannelData != nullptr)
    {
        int target = 0;
        // Null channels are skipped and the rest packed together: with inputs null, A, B and two
        // channels wanted, A goes to 0 and B to 1.
        for (int ch = 0; ch < numInputChannels && target < ins; ++ch)
            if (inputChannelData[ch] != nullptr)
                workBuffer.copyFrom (target++, 0, inputChannelData[ch], numSamples);

        // A mono device feeds both sides.
        if (numInputChannels == 1 && ins >= 2 && inputChannelData[0] != nullptr)
            workBuffer.copyFrom (1, 0, inputChannelData[0], numSamples);
    }

    {
        const juce::ScopedLock processorLock (processor->getCallbackLock());

        // A suspended processor is not run: silence.
        if (processor->isSuspended())
        {
            // Drops these messages, or they would be played late in the next block that runs.
            incomingMidi.clear();
            return;
        }

        processor->processBlock (workBuffer, incomingMidi);
    }

    // Surplus device outputs keep the silence written at the top: two channels into eight outputs
    // fill only the first two.
    const int toCopy = juce::jmin (channels, numOutputChannels);
    for (int ch = 0; ch < toCopy; ++ch)
        if (outputChannelData[ch] != nullptr)
            juce::FloatVectorOperations::copy (outputChannelData[ch], workBuffer.getReadPointer (ch), numSamples);

    // After processBlock the buffer holds what the processor sends out, not what came in.
    if (! incomingMidi.isEmpty())
        if (auto* midiOut = deviceManager.getDefaultMidiOutput())
            midiOut->sendBlockOfMessagesNow (incomingMidi);

    incomingMidi.clear();
}

//==============================================================================
void CustomStandalonePluginHolder::valueChanged (juce::Value& value)
{
    // The audio thread reads only this atomic, since a juce::Value is not made for use across
    // threads.
    muteInput.exchange ((bool) value.getValue());
}

void CustomStandalonePluginHolder::timerCallback()
{
    const auto available = juce::MidiInput::getAvailableDevices();
    if (available == lastMidiDevices)
        return;

    // Compares the old list with the new one both ways. Going from A, B to B, C switches A off and
    // C on and leaves B alone. While the old list is still empty, the inputs present are all
    // switched on.
    for (auto& old : lastMidiDevices)
        if (! available.contains (old))
            deviceManager.setMidiInputDeviceEnabled (old.identifier, false);

    for (auto& now : available)
        if (! lastMidiDevices.contains (now))
            deviceManager.setMidiInputDeviceEnabled (now.identifier, true);

    lastMidiDevices = available;
}
