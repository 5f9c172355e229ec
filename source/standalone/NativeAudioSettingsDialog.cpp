/*
 * Builds the audio settings card, opens it in a dialog window without blocking the caller, and
 * recolours it when the theme changes. The caller keeps two holders: a pointer that turns null
 * when the window is deleted, and the look-and-feel, made on first use and kept for later dialogs.
 * The mute toggle and StandaloneServices follow each other: a click writes to the services, and a
 * change they report moves the toggle. The look-and-feel has to outlive the components that use
 * it, which fixes the order of deletion.
 */
#include "standalone/NativeAudioSettingsDialog.h"

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/StandaloneServices.h"
#include "ui/foundation/widgets/WidgetColours.h"

namespace
{
/** The selector and the mute toggle in a card with a gradient frame. */
class NativeAudioSettingsContent : public juce::Component,
                                   private MuteInputListener
{
public:
    // The numbers are the minimum and maximum of input and then output channels. The four flags
    // leave out MIDI inputs and the MIDI output, list channels singly instead of in stereo pairs,
    // and show the advanced options without an extra button.
    explicit NativeAudioSettingsContent (juce::AudioDeviceManager& manager)
        : selector (manager, 0, 2, 0, 2, false, false, false, false)
    {
        setName ("NativeAudioSettingsContent");
        selector.setSize (450, 360);
        addAndMakeVisible (selector);

        muteToggle.setButtonText (LocaleManager::getInstance().getText ("mute_audio_input"));
        muteToggle.setName ("MuteInputToggle");
        if (auto* services = StandaloneServices::getInstance())
        {
            muteToggle.setToggleState (services->isInputMuted(), juce::dontSendNotification);
            services->addMuteInputListener (this);
        }
        muteToggle.onClick = [this]
        {
            // The services are looked up again at each click instead of being kept, so a click
            // after they have gone does nothing.
            if (auto* services = StandaloneServices::getInstance())
                services->setInputMuted (muteToggle.getToggleState());
        };
        addAndMakeVisible (muteToggle);
        // Gives 474 by 426. resized() takes 12 off each side, then 30 for the toggle and 12 for
        // the gap, which leaves the selector exactly its 450 by 360.
        setSize (450 + 2 * margin, 360 + 30 + 3 * margin);
    }

    ~NativeAudioSettingsContent() override
    {
        if (auto* services = StandaloneServices::getInstance())
            services->removeMuteInputListener (this);
    }

    void paint (juce::Graphics& g) override
    {
        // The inset of one pixel leaves room for the outer half (0.7) of the 1.4 wide frame, which
        // would otherwise be clipped at the edge.
        const auto r = getLocalBounds().toFloat().reduced (1.0f);
        g.setColour (WidgetColours::darkBase.get());
        g.fillRoundedRectangle (r, 10.0f);
        g.setGradientFill (juce::ColourGradient (WidgetColours::secondaryAccent.get(), r.getX(), r.getY(),
            WidgetColours::primaryAccent.get(), r.getRight(), r.getBottom(), false));
        g.drawRoundedRectangle (r, 10.0f, 1.4f);
    }

    void resized() override
    {
        auto r = getLocalBounds().reduced (margin);
        muteToggle.setBounds (r.removeFromTop (30));
        r.removeFromTop (margin);
        selector.setBounds (r);
    }

    void refreshColours()
    {
        applyDeviceSelectorColours (this);
        muteToggle.setColour (juce::ToggleButton::textColourId, WidgetColours::text.get());
        muteToggle.setColour (juce::ToggleButton::tickColourId, WidgetColours::primaryAccent.get());
        repaint();
    }

private:
    void muteInputStateChanged (bool muted) override
    {
        // Set without notification: this change came from the services and must not be sent back
        // to them.
        muteToggle.setToggleState (muted, juce::dontSendNotification);
    }

    static constexpr int margin = 12;
    juce::AudioDeviceSelectorComponent selector;
    juce::ToggleButton muteToggle;
};
} // namespace

juce::DialogWindow* NativeAudioSettingsDialog::show (juce::Component& parent, juce::AudioDeviceManager& deviceManager,
    DialogHolder& dialog, LookAndFeelHolder& lookAndFeel, juce::AudioProcessorValueTreeState*)
{
    if (auto* open = dialog.getComponent(); open != nullptr && open->isShowing())
    {
        open->toFront (true);
        return open;
    }

    if (lookAndFeel == nullptr)
        lookAndFeel = std::make_unique<NativeAudioLookAndFeel>();
    // Done for a kept look-and-feel too, since the theme may have changed since the last dialog.
    lookAndFeel->applyThemeColours();

    auto content = std::make_unique<NativeAudioSettingsContent> (deviceManager);
    applyLookAndFeelToTree (content.get(), lookAndFeel.get());
    content->refreshColours();

    juce::DialogWindow::LaunchOptions o;
    // Ownership of the content passes to the window here, so everything that needs the typed
    // pointer has to come before.
    o.content.setOwned (content.release());
    o.dialogTitle = LocaleManager::getInstance().getText ("audio_settings_title");
    o.dialogBackgroundColour = WidgetColours::blackBase.get();
    o.componentToCentreAround = parent.getTopLevelComponent();
    o.escapeKeyTriggersCloseButton = true;
    o.useNativeTitleBar = true;
    o.resizable = false;

    // Returns at once; the window is modal and deletes itself when dismissed, which also clears
    // the holder.
    auto* window = o.launchAsync();
    dialog = window;
    return window;
}

void NativeAudioSettingsDialog::deleteLookAndFeelAfterModalCleanup (DialogHolder& dialog, LookAndFeelHolder& lookAndFeel)
{
    // The dialog's components use the look-and-feel: the dialog goes first.
    if (auto* open = dialog.getComponent())
        delete open;
    dialog = nullptr;
    lookAndFeel.reset();
}

void NativeAudioSettingsDialog::refreshDialogColours (DialogHolder& dialog, LookAndFeelHolder& lookAndFeel)
{
    auto* open = dialog.getComponent();
    if (open == nullptr || lookAndFeel == nullptr)
        return;

    lookAndFeel->applyThemeColours();
    // The window knows its content only as a plain Component; the cast gets back the card that can
    // recolour itself.
    if (auto* content = dynamic_cast<NativeAudioSettingsContent*> (open->getContentComponent()))
        content->refreshColours();
    open->setBackgroundColour (WidgetColours::blackBase.get());
}
