/*
 * Builds the stand-alone window around one plug-in holder and keeps the editor, the strip above it
 * and the window sizes in step. The constructor makes the holder first, then the content from the
 * holder's processor, and only then works out a position, since that needs the final size. A reset
 * and the destructor go the other way: the editor is deleted before the processor it shows, and
 * the processor before the holder. Size changes run both ways between window and editor, with a
 * flag that stops the loop. Mute changes reach the listeners either from setInputMuted or from the
 * holder's shared value, and lastNotifiedMute keeps one change from being told twice.
 */
#include "standalone/CustomStandaloneFilterWindow.h"

#include "standalone/NativeAudioSettingsDialog.h"
#include "standalone/StandaloneStateFiles.h"
#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/theme/ThemeManager.h"

namespace
{
// Set by the constructor and cleared by the destructor, but only if it still points at the window
// being deleted.
CustomStandaloneFilterWindow* liveWindow = nullptr;

// Marks a coordinate that was not saved. Other negative values stay valid, because a display may
// lie left of or above the main one.
constexpr int unsetPosition = -100;

// Starts at 1 because a popup menu reports 0 when it is dismissed without a choice.
enum MenuItem
{
    audioSettingsItem = 1,
    saveStateItem,
    loadStateItem,
    resetStateItem
};

/** The leading decimal number of an attribute; unset when absent. */
int readPosition (const juce::XmlElement* xml, const char* name)
{
    // No file and no attribute give the same answer, so a first run needs no special case.
    if (xml == nullptr || ! xml->hasAttribute (name))
        return unsetPosition;
    // Text without a leading number reads as 0, which counts as a saved position.
    return xml->getStringAttribute (name).getIntValue();
}
} // namespace

//==============================================================================
/** The options strip and the editor below it. Follows the editor's size, and gives the editor
    the window's size less the strip when the user resizes the window. */
class CustomStandaloneFilterWindow::ContentComponent : public juce::Component,
                                                       private juce::ComponentListener,
                                                       private juce::ChangeListener
{
public:
    // Takes ownership of the editor, which may be null: the content then shows the strip alone.
    ContentComponent (CustomStandaloneFilterWindow& w, std::unique_ptr<juce::AudioProcessorEditor> e)
        : window (w)
        , editor (std::move (e))
    {
        setName ("StandaloneContent");
        // Button and notice are members of the window and only shown here, so they survive when a
        // reset replaces the content. The notice starts hidden until updateDeviceNotice decides.
        addAndMakeVisible (window.optionsButton);
        addChildComponent (window.deviceNotice);

        if (editor != nullptr)
        {
            addAndMakeVisible (editor.get());
            editor->addComponentListener (this);
            // Gives the content its first size, which the window adopts in setContentOwned.
            followEditor();
        }

        // The strip lies outside the editor's theme walk.
        Theme::ThemeManager::getInstance().addChangeListener (this);
    }

    ~ContentComponent() override
    {
        Theme::ThemeManager::getInstance().removeChangeListener (this);
        // Null when deleteEditor has already run, which is the usual way down.
        if (editor != nullptr)
            editor->removeComponentListener (this);
    }

    /** Tells the processor its editor goes, then deletes the editor. */
    void deleteEditor (juce::AudioProcessor* processor)
    {
        // Makes a second call harmless.
        if (editor == nullptr)
            return;
        editor->removeComponentListener (this);
        // The processor must hear of it while the editor still exists. It then forgets its active
        // editor; otherwise createEditorAndSetContent would find one and return early.
        if (processor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
    }

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    void paint (juce::Graphics& g) override
    {
        auto strip = getLocalBounds().removeFromTop (optionsStripHeight);
        g.setColour (WidgetColours::blackBase.get());
        g.fillRect (strip);
        g.setColour (WidgetColours::secondaryAccent.get().withAlpha (0.5f));
        // The strip's lowest row of pixels becomes the dividing line, at y = 27 for a strip of 28.
        g.fillRect (strip.removeFromBottom (1));
    }

    void resized() override
    {
        auto r = getLocalBounds();
        auto strip = r.removeFromTop (optionsStripHeight);
        // The button ends at x = 68 and the notice starts at 76 + 4 = 80, so the two do not touch.
        // With a strip of 28 the button is 22 high.
        window.optionsButton.setBounds (8, 3, 60, juce::jmax (0, optionsStripHeight - 6));
        window.deviceNotice.setBounds (strip.withTrimmedLeft (76).reduced (4, 2));

        // Skipped while followEditor sets the size, or the editor would be resized in answer to
        // its own resize. The editor's constrainer may refuse the offered size; the editor then
        // reports the size it took and the content follows that.
        if (editor != nullptr && ! followingEditor)
            editor->setBoundsConstrained (r);
    }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        window.applyStripColours();
        repaint();
    }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        // Pure moves are ignored: followEditor moves the editor itself.
        if (wasResized)
            followEditor();
    }

    // Fits the content around the editor. An editor of 900 x 600 gives a content of 900 x 628 with
    // the editor at (0, 28). Needs a non-null editor.
    void followEditor()
    {
        const juce::ScopedValueSetter<bool> following (followingEditor, true);
        setSize (editor->getWidth(), editor->getHeight() + optionsStripHeight);
        editor->setTopLeftPosition (0, optionsStripHeight);
    }

    CustomStandaloneFilterWindow& window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    // True only inside followEditor; the scoped setter puts the old value back on the way out.
    bool followingEditor = false;
};

//==============================================================================
CustomStandaloneFilterWindow::CustomStandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour,
    const juce::String& preferredDefaultDeviceName)
    : juce::DocumentWindow (title, backgroundColour, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
{
    onQuitRequested = []
    { juce::JUCEApplicationBase::quit(); };

    // Published before the holder and editor are built, so code that runs meanwhile can find the
    // window. Until the holder exists, isInputMuted answers false and setInputMuted does nothing.
    liveWindow = this;
    StandaloneServices::setInstance (this);

    pluginHolder = std::make_unique<CustomStandalonePluginHolder> (preferredDefaultDeviceName, nullptr, false);
    // The holder may just have loaded the mute from its file, and the value's notice for that
    // arrives later. It then equals this field and valueChanged drops it.
    lastNotifiedMute = (bool) pluginHolder->shouldMuteInput.getValue();
    pluginHolder->shouldMuteInput.addListener (this);
    pluginHolder->deviceManager.addChangeListener (this);

    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    optionsButton.addListener (this);
    optionsButton.setTriggeredOnMouseDown (true);
    optionsButton.setName ("Options");
    deviceNotice.setName ("DeviceNotice");
    deviceNotice.setJustificationType (juce::Justification::centredLeft);
    deviceNotice.setFont (juce::Font (13.0f));
    deviceNotice.setInterceptsMouseClicks (false, false);

    // The native title bar before the content: the window then takes the content's size, and
    // the position is worked out for the size it keeps.
    setUsingNativeTitleBar (true);

    createEditorAndSetContent();
    applyStripColours();
    // The holder opened the device in its constructor, before this window listened, so the first
    // state is read directly.
    updateDeviceNotice();

    // Needs the content in place, since the position is worked out from the window's current width
    // and height. The four false flags tell the constrainer that no edge is being dragged.
    const auto bounds = restoreWindowPosition();
    if (auto* c = getConstrainer())
        c->setBoundsForComponent (this, bounds, false, false, false, false);
    else
        setBounds (bounds);

    if (auto* processor = getAudioProcessor())
    {
        const juce::ScopedLock sl (processor->getCallbackLock());
        // Finds nothing when the generic editor is in use, as that one is built directly and never
        // registered as the processor's active editor.
        if (auto* editor = processor->getActiveEditor())
            setResizable (editor->isResizable(), false);
    }

    setVisible (true);
}

CustomStandaloneFilterWindow::~CustomStandaloneFilterWindow()
{
    // Comes first, while the window still has its bounds; the plug-in state follows while the
    // processor still exists.
    saveWindowState();

    if (pluginHolder != nullptr)
    {
        pluginHolder->savePluginState();
        pluginHolder->stopPlaying();
    }

    // The dialog was given the holder's device manager, so it is dealt with before the holder
    // goes.
    NativeAudioSettingsDialog::deleteLookAndFeelAfterModalCleanup (nativeDialog, nativeDialogLookAndFeel);

    // The editor refers to the processor, so it must go before the holder deletes that.
    if (auto* content = getContent())
        content->deleteEditor (getAudioProcessor());
    clearContentComponent();

    if (pluginHolder != nullptr)
    {
        // Both broadcasters are members of the holder, so the window leaves them before the reset
        // below.
        pluginHolder->deviceManager.removeChangeListener (this);
        pluginHolder->shouldMuteInput.removeListener (this);
    }
    pluginHolder.reset();

    // Cleared this late so that code run by the teardown above can still reach the window. The
    // test leaves a newer instance registered.
    if (StandaloneServices::getInstance() == this)
        StandaloneServices::setInstance (nullptr);
    if (liveWindow == this)
        liveWindow = nullptr;

    optionsButton.removeListener (this);
}

CustomStandaloneFilterWindow* CustomStandaloneFilterWindow::getInstance() noexcept
{
    return liveWindow;
}

// Null without a holder, and during a reset between deletePlugin and createPlugin. A reset
// replaces the processor, so the pointer must not be kept.
YSRALimiterAudioProcessor* CustomStandaloneFilterWindow::getAudioProcessor() const noexcept
{
    return pluginHolder != nullptr ? pluginHolder->processor.get() : nullptr;
}

CustomStandaloneFilterWindow::ContentComponent* CustomStandaloneFilterWindow::getContent() const
{
    return dynamic_cast<ContentComponent*> (getContentComponent());
}

juce::AudioProcessorEditor* CustomStandaloneFilterWindow::getEditor() const
{
    auto* content = getContent();
    return content != nullptr ? content->getEditor() : nullptr;
}

//==============================================================================
void CustomStandaloneFilterWindow::createEditorAndSetContent()
{
    auto* processor = getAudioProcessor();
    if (processor == nullptr)
        return;

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    if (processor->hasEditor())
    {
        const juce::ScopedLock sl (processor->getCallbackLock());
        // A processor has one active editor at a time, and createEditorIfNeeded would hand back
        // the existing one. Two owners would then delete it, so the present content is left as it
        // is.
        if (processor->getActiveEditor() != nullptr)
            return;
        editor.reset (processor->createEditorIfNeeded());
    }
    else
    {
        editor = std::make_unique<juce::GenericAudioProcessorEditor> (*processor);
    }

    // The window owns the content and, through the true, resizes itself whenever the content
    // changes size.
    setContentOwned (new ContentComponent (*this, std::move (editor)), true);
}

// Works on its arguments alone. Example: 800 x 600 saved at (1800, 100), areas (0, 0, 1920, 1040)
// and (1920, 0, 1280, 984). The overlaps are 120 x 600 and 680 x 600, so the second area wins; x
// is pulled from 1800 to 1920, y stays 100.
juce::Rectangle<int> CustomStandaloneFilterWindow::placeWindow (std::optional<juce::Point<int>> saved, int w, int h,
    const juce::Array<juce::Rectangle<int>>& userAreas, juce::Rectangle<int> mainUserArea)
{
    if (saved.has_value() && ! userAreas.isEmpty())
    {
        const juce::Rectangle<int> wanted (saved->x, saved->y, w, h);

        // The display it overlaps most; with no overlap at all, the nearest one.
        auto best = userAreas.getFirst();
        // Below any real overlap, so the first area is taken even when it does not touch the
        // window.
        juce::int64 bestOverlap = -1;
        int bestDistance = std::numeric_limits<int>::max();
        for (auto& area : userAreas)
        {
            const auto overlap = area.getIntersection (wanted);
            const auto overlapArea = (juce::int64) overlap.getWidth() * overlap.getHeight();
            // How far the window's centre lies outside the area; 0 when it is inside.
            const auto distance = area.getConstrainedPoint (wanted.getCentre()).getDistanceFrom (wanted.getCentre());
            // Distance counts only while no area overlaps. Equal overlaps above zero keep the
            // earlier area.
            if (overlapArea > bestOverlap || (overlapArea == 0 && bestOverlap == 0 && distance < bestDistance))
            {
                best = area;
                bestOverlap = overlapArea;
                bestDistance = distance;
            }
        }

        // The inner jmax keeps the upper limit from falling below the lower one. A window 1400
        // wide on an area 1280 wide at x = 0 gets the range 0 to 0 and overhangs on the right, so
        // its top left corner stays visible.
        const int x = juce::jlimit (best.getX(), juce::jmax (best.getX(), best.getRight() - w), saved->x);
        const int y = juce::jlimit (best.getY(), juce::jmax (best.getY(), best.getBottom() - h), saved->y);
        return { x, y, w, h };
    }

    // In an area of 1920 x 1040 at the origin, a window of 800 x 600 lands at (560, 220).
    return { mainUserArea.getX() + mainUserArea.getWidth() / 2 - w / 2,
        mainUserArea.getY() + mainUserArea.getHeight() / 2 - h / 2, w, h };
}

juce::Rectangle<int> CustomStandaloneFilterWindow::restoreWindowPosition()
{
    const int w = getWidth(), h = getHeight();
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (displays.displays.isEmpty())
        return { 0, 0, w, h };

    const auto xml = StandaloneStateFiles::readXmlFile (StandaloneStateFiles::getWindowStateFile());
    const int x = readPosition (xml.get(), "windowX");
    const int y = readPosition (xml.get(), "windowY");

    juce::Array<juce::Rectangle<int>> areas;
    for (auto& d : displays.displays)
        areas.add (d.userArea);

    const auto* main = displays.getPrimaryDisplay();
    // The first area is there to fall back on, as an empty display list returned above.
    const auto mainArea = main != nullptr ? main->userArea : areas.getFirst();

    std::optional<juce::Point<int>> saved;
    // Both coordinates are needed; with one missing the window is centred.
    if (x != unsetPosition && y != unsetPosition)
        saved = juce::Point<int> (x, y);
    return placeWindow (saved, w, h, areas, mainArea);
}

void CustomStandaloneFilterWindow::saveWindowState()
{
    // Only the position is stored, under the names restoreWindowPosition reads. The size comes
    // from the editor at the next start.
    const auto x = getX(), y = getY();
    StandaloneStateFiles::updateWindowState ([&] (juce::XmlElement& xml)
        {
            xml.setAttribute ("windowX", x);
            xml.setAttribute ("windowY", y); });
}

void CustomStandaloneFilterWindow::resetToDefaultState()
{
    if (pluginHolder == nullptr)
        return;

    // The audio device keeps running through the whole reset; unprepared, the holder's callback
    // gives silence.
    pluginHolder->stopPlaying();

    if (auto* content = getContent())
        content->deleteEditor (getAudioProcessor());
    clearContentComponent();

    pluginHolder->deletePlugin();

    // Without this, a run that ends before the next save would bring the old state back.
    if (const auto file = StandaloneStateFiles::getPluginStateFile(); file.existsAsFile())
        file.deleteFile();

    // The new processor starts from its defaults, because reloadPluginState is not called here.
    pluginHolder->createPlugin();
    createEditorAndSetContent();
    applyStripColours();
    updateDeviceNotice();
    // The new processor is unprepared until this call, so the output stays silent up to here.
    pluginHolder->startPlaying();
}

//==============================================================================
void CustomStandaloneFilterWindow::resized()
{
    juce::DocumentWindow::resized();
}

// Does not delete the window. Quitting ends the message loop, and the application's shutdown then
// deletes the window, whose destructor saves again.
void CustomStandaloneFilterWindow::closeButtonPressed()
{
    if (pluginHolder != nullptr)
        pluginHolder->savePluginState();
    if (onQuitRequested)
        onQuitRequested();
}

juce::PopupMenu CustomStandaloneFilterWindow::createOptionsMenu() const
{
    juce::PopupMenu m;
    m.addItem (audioSettingsItem, TRANS ("Audio/MIDI Settings..."));
    m.addSeparator();
    m.addItem (saveStateItem, TRANS ("Save current state..."));
    m.addItem (loadStateItem, TRANS ("Load a saved state..."));
    m.addSeparator();
    m.addItem (resetStateItem, TRANS ("Reset to default state"));
    return m;
}

void CustomStandaloneFilterWindow::buttonClicked (juce::Button*)
{
    // Returns at once, and the choice arrives later. The safe pointer covers a window deleted
    // while its menu is open.
    createOptionsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton),
        [safe = juce::Component::SafePointer<CustomStandaloneFilterWindow> (this)] (int result)
        {
            if (auto* w = safe.getComponent())
                w->handleMenuResult (result); });
}

void CustomStandaloneFilterWindow::handleMenuResult (int result)
{
    if (pluginHolder == nullptr)
        return;

    switch (result)
    {
        case audioSettingsItem:
            pluginHolder->showAudioSettingsDialog();
            break;
        case saveStateItem:
            pluginHolder->askUserToSaveState();
            break;
        case loadStateItem:
            pluginHolder->askUserToLoadState();
            break;
        case resetStateItem:
            resetToDefaultState();
            break;
        // Reached with 0 when the menu was dismissed.
        default:
            break;
    }
}

//==============================================================================
void CustomStandaloneFilterWindow::addMuteInputListener (MuteInputListener* listener)
{
    // The listener is not owned and must remove itself before it is deleted. Null and repeated
    // additions are ignored.
    const juce::ScopedLock sl (muteListenersLock);
    if (listener != nullptr)
        muteListeners.addIfNotAlreadyThere (listener);
}

void CustomStandaloneFilterWindow::removeMuteInputListener (MuteInputListener* listener)
{
    const juce::ScopedLock sl (muteListenersLock);
    muteListeners.removeFirstMatchingValue (listener);
}

bool CustomStandaloneFilterWindow::isInputMuted() const
{
    return pluginHolder != nullptr && (bool) pluginHolder->shouldMuteInput.getValue();
}

void CustomStandaloneFilterWindow::setInputMuted (bool muted)
{
    if (pluginHolder == nullptr)
        return;

    const bool previous = isInputMuted();
    // The holder hears this through its own listener on the value and passes it to the audio
    // thread.
    pluginHolder->shouldMuteInput = muted;

    if (muted != previous)
    {
        // Set before the value's delayed notice arrives, so valueChanged sees no difference and
        // listeners are told once.
        lastNotifiedMute = muted;
        notifyMuteInputListeners (muted);
    }
}

void CustomStandaloneFilterWindow::notifyMuteInputListeners (bool muted)
{
    juce::Array<MuteInputListener*> copy;
    {
        const juce::ScopedLock sl (muteListenersLock);
        // Listeners are called from a copy with the lock released, so one may remove itself inside
        // its callback.
        copy = muteListeners;
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        for (auto* l : copy)
            l->muteInputStateChanged (muted);
        return;
    }

    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<CustomStandaloneFilterWindow> (this), copy, muted]
        {
            auto* w = safe.getComponent();
            if (w == nullptr)
                return;
            for (auto* l : copy)
            {
                // Time has passed since the copy was made, so a listener that has unregistered
                // meanwhile must not be called. The pointer is only compared until it is found in
                // the list.
                bool stillThere = false;
                {
                    const juce::ScopedLock sl (w->muteListenersLock);
                    stillThere = w->muteListeners.contains (l);
                }
                if (stillThere)
                    l->muteInputStateChanged (muted);
            } });
}

void CustomStandaloneFilterWindow::valueChanged (juce::Value& value)
{
    // A change made elsewhere (the Options dialog's toggle is bound to the value itself).
    const bool muted = (bool) value.getValue();
    // Drops the echo of setInputMuted and of the value loaded at start.
    if (muted == lastNotifiedMute)
        return;

    lastNotifiedMute = muted;
    notifyMuteInputListeners (muted);
}

//==============================================================================
void CustomStandaloneFilterWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateDeviceNotice();
}

void CustomStandaloneFilterWindow::updateDeviceNotice()
{
    const bool noDevice = pluginHolder == nullptr || ! pluginHolder->hasOpenDevice();
    deviceNotice.setText (noDevice ? TRANS ("No audio device is open. Choose one under Options > Audio/MIDI Settings.") : juce::String(),
        juce::dontSendNotification);
    deviceNotice.setVisible (noDevice);
}

// The components store the colours they are given, so this runs again after a theme change and
// after a reset.
void CustomStandaloneFilterWindow::applyStripColours()
{
    deviceNotice.setColour (juce::Label::textColourId, WidgetColours::text.get().withAlpha (0.8f));
    optionsButton.setColour (juce::TextButton::buttonColourId, WidgetColours::buttonBase.get());
    optionsButton.setColour (juce::TextButton::textColourOffId, WidgetColours::buttonText.get());
    optionsButton.setColour (juce::TextButton::textColourOnId, WidgetColours::buttonText.get());
    // JUCE's current default look draws a text button's outline in the combo box outline colour.
    optionsButton.setColour (juce::ComboBox::outlineColourId, WidgetColours::secondaryAccent.get());
}

//==============================================================================
void CustomStandaloneFilterWindow::showNativeAudioSettingsDialog (juce::Component& parent, juce::AudioProcessorValueTreeState& parameters)
{
    if (pluginHolder == nullptr)
        return;
    // The dialog pointer and look-and-feel live in this window, so the colour refresh and the
    // destructor work on the same dialog.
    NativeAudioSettingsDialog::show (parent, pluginHolder->deviceManager, nativeDialog, nativeDialogLookAndFeel, &parameters);
}

void CustomStandaloneFilterWindow::refreshNativeAudioSettingsDialogColours()
{
    NativeAudioSettingsDialog::refreshDialogColours (nativeDialog, nativeDialogLookAndFeel);
}
