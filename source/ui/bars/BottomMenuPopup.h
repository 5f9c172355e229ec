#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/HorizontalButtonWToggle.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/settings/UserManualWindow.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** The card the MENU button opens above itself: DATA, ACCOUNT, SETTINGS, COLOR, the audio
    settings entry (stand-alone program only) and MANUAL, and a close button. Each entry opens
    or closes its drawer of the editor above it (found among its parents) and closes the menu.
    It owns the user manual window it opens: one window, brought to the front when asked for
    again, deleted with the menu. Message thread only.
*/
class BottomMenuPopup : public RoundedPanelBase,
                        public Theme::ThemeRefreshable,
                        public juce::Button::Listener,
                        public LocaleListener
{
public:
    explicit BottomMenuPopup (juce::AudioProcessorValueTreeState& parameters);
    ~BottomMenuPopup() override;

    /** Run after every handled entry (and the close button): the MENU button closes the menu. */
    std::function<void()> onClose;

    /** The height the popup needs: 266 with the audio entry, 228 without. */
    int getPreferredHeight() const noexcept;
    bool hasAudioSettingsEntry() const noexcept { return audioEntry != nullptr; }

    HorizontalButton& getCloseButton() noexcept { return *closeButton; }
    HorizontalButton& getDataEntry() noexcept { return *dataEntry; }
    HorizontalButtonWToggle& getAccountEntry() noexcept { return *accountEntry; }
    HorizontalButtonWToggle& getSettingsEntry() noexcept { return *settingsEntry; }
    HorizontalButtonWToggle& getColorEntry() noexcept { return *colorEntry; }
    HorizontalButtonWToggle* getAudioSettingsEntry() noexcept { return audioEntry.get(); }
    HorizontalButtonWToggle& getManualEntry() noexcept { return *manualEntry; }
    UserManualWindow* getManualWindow() const noexcept { return manualWindow.get(); }

    /** Opens the manual in the interface language, or brings the open window to the front. */
    void showUserManual();

    void resized() override;
    void refreshTheme() override;
    void buttonClicked (juce::Button*) override;
    void localeChanged() override;

private:
    void closeManualWindowSoon();

    juce::AudioProcessorValueTreeState& parameters;
    std::unique_ptr<RoundedPanelBase> layerOne, layerTwo;
    std::unique_ptr<HorizontalButton> closeButton;
    std::unique_ptr<HorizontalButton> dataEntry;
    std::unique_ptr<HorizontalButtonWToggle> accountEntry, settingsEntry, colorEntry, audioEntry, manualEntry;
    std::unique_ptr<UserManualWindow> manualWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BottomMenuPopup)
};
