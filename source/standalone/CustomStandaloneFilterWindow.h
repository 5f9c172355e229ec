#pragma once

#include "standalone/CustomStandalonePluginHolder.h"
#include "ui/foundation/StandaloneServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

class NativeAudioLookAndFeel;

/** The stand-alone program's one main window: it owns the plug-in holder, shows the processor's
    editor below a slim strip with the Options menu (audio settings, save, load, reset), restores
    and saves its position in "window_state.xml", and offers the input mute to the panels.

    Reachable process-wide through getInstance() while it lives (and as StandaloneServices).
    Message thread only, except where said.
*/
class CustomStandaloneFilterWindow : public juce::DocumentWindow,
                                     public juce::Button::Listener,
                                     public StandaloneServices,
                                     private juce::Value::Listener,
                                     private juce::ChangeListener
{
public:
    using MuteInputListener = ::MuteInputListener;

    CustomStandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour,
        const juce::String& preferredDefaultDeviceName = {});
    ~CustomStandaloneFilterWindow() override;

    /** The live window, or null. */
    static CustomStandaloneFilterWindow* getInstance() noexcept;

    CustomStandalonePluginHolder* getPluginHolder() const noexcept { return pluginHolder.get(); }
    YSRALimiterAudioProcessor* getAudioProcessor() const noexcept;
    juce::AudioProcessorEditor* getEditor() const;

    void createEditorAndSetContent();
    juce::Rectangle<int> restoreWindowPosition();
    void saveWindowState();
    void resetToDefaultState();

    /** Where a window of w × h goes: at the saved position pulled into the user area of the
        display it overlaps most, or centred on the main display's user area when unset. */
    static juce::Rectangle<int> placeWindow (std::optional<juce::Point<int>> saved, int w, int h,
        const juce::Array<juce::Rectangle<int>>& userAreas, juce::Rectangle<int> mainUserArea);

    //==============================================================================
    void resized() override;
    void closeButtonPressed() override;
    void buttonClicked (juce::Button*) override;

    juce::PopupMenu createOptionsMenu() const;
    void handleMenuResult (int result);

    /** Asks the application to quit; tests replace it. */
    std::function<void()> onQuitRequested;

    //==============================================================================
    // Input mute
    void addMuteInputListener (MuteInputListener* listener) override;
    void removeMuteInputListener (MuteInputListener* listener) override;
    bool isInputMuted() const override;
    void setInputMuted (bool muted) override;
    void notifyMuteInputListeners (bool muted);

    // The device dialog the editor's top bar falls back on
    void showNativeAudioSettingsDialog (juce::Component& parent, juce::AudioProcessorValueTreeState& parameters) override;
    void refreshNativeAudioSettingsDialogColours() override;
    juce::DialogWindow* getNativeAudioSettingsDialog() const noexcept { return nativeDialog.getComponent(); }

    /** The strip above the editor that holds the Options button (the native title bar has no
        room for it) and says when no audio device is open. */
    static constexpr int optionsStripHeight = 28;

    juce::TextButton optionsButton { "Options" };
    juce::Label deviceNotice;

private:
    class ContentComponent;

    void valueChanged (juce::Value& value) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updateDeviceNotice();
    /** The strip's colours from the theme (the strip lies outside the editor's theme walk). */
    void applyStripColours();
    ContentComponent* getContent() const;

    juce::CriticalSection muteListenersLock;
    juce::Array<MuteInputListener*> muteListeners;
    bool lastNotifiedMute = true;

    std::unique_ptr<CustomStandalonePluginHolder> pluginHolder;

    juce::Component::SafePointer<juce::DialogWindow> nativeDialog;
    std::unique_ptr<NativeAudioLookAndFeel> nativeDialogLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomStandaloneFilterWindow)
};
