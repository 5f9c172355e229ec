#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/FrostedGlassCard.h"
#include "ui/settings/UpdateDownload.h"
#include "ui/settings/VersionCheckService.h"
#include "ui/settings/VerticalOnlyViewport.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

/** The card laid over the editor when a newer version exists: title, version and date, the
    release notes behind a fold-out row, DOWNLOAD and (unless the update is forced) LATER.

    The download runs on a thread this dialog owns (UpdateDownload): a progress bar and a status
    line show it; LATER cancels it; the dialog closes itself 1500 ms after it ends. Deleting the
    dialog cancels and joins the download. Owned by the version manager, which deletes it when
    onClose or onDismiss arrives. Message thread only.
*/
class UpdateDialog : public juce::Component,
                     public Theme::ThemeRefreshable,
                     public LocaleListener,
                     public juce::ChangeListener,
                     private juce::Timer
{
public:
    static constexpr int collapsedHeight = 220;
    static constexpr int expandedHeight = 480;
    static constexpr int closeDelayMs = 1500;

    /** The "What's new" row. */
    class AccordionToggle : public juce::Component
    {
    public:
        std::function<void()> onClick;
        void setState (bool isExpanded, const juce::String& newText);
        bool isExpanded() const noexcept { return expanded; }
        const juce::String& getText() const noexcept { return text; }

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        bool expanded = false;
        juce::String text;
    };

    UpdateDialog (const VersionCheckService::VersionInfo& info, bool expandNotes);
    ~UpdateDialog() override;

    /** Posted when the dialog closes itself after a download. */
    std::function<void()> onClose;
    /** Posted when the user dismisses the dialog. */
    std::function<void()> onDismiss;

    /** Places the dialog in this area of the parent (asking the provider again on each placement
        when it is set) instead of at the parent's lower left. */
    void setPlacementArea (juce::Rectangle<int> area, std::function<juce::Rectangle<int>()> provider);
    void positionInParent();
    void scheduleBackgroundCapture();

    void setNotesExpanded (bool shouldBeExpanded);
    bool areNotesExpanded() const noexcept { return notesExpanded; }
    int getTargetHeight() const noexcept;
    bool isCompact() const noexcept { return getWidth() < 380; }

    /** DOWNLOAD: fetches the reply's installer for this platform. */
    void startDownload();
    /** LATER: cancels a running download, leaves the parent and posts onDismiss. */
    void dismiss();

    bool isDownloading() const noexcept { return downloading.load(); }
    double getProgress() const noexcept { return progress; }
    /** The last download's outcome, once it has ended. */
    std::optional<UpdateDownload::Outcome> getLastOutcome() const noexcept { return lastOutcome; }
    const VersionCheckService::VersionInfo& getInfo() const noexcept { return info; }

    juce::Label& getTitleLabel() noexcept { return *titleLabel; }
    juce::Label& getVersionLabel() noexcept { return *versionLabel; }
    juce::Label& getStatusLabel() noexcept { return *statusLabel; }
    juce::Label* getNotesLabel() noexcept { return notesLabel.get(); }
    VerticalOnlyViewport* getNotesViewport() noexcept { return notesViewport.get(); }
    AccordionToggle* getNotesToggle() noexcept { return notesToggle.get(); }
    juce::TextButton& getDownloadButton() noexcept { return *downloadButton; }
    juce::TextButton* getDismissButton() noexcept { return dismissButton.get(); }
    juce::ProgressBar& getProgressBar() noexcept { return *progressBar; }
    const FrostedGlassCard& getCard() const noexcept { return card; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void moved() override;
    void refreshTheme() override;
    void localeChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void timerCallback() override;
    void applyColours();
    void layoutCard();
    void updateCardBackground();
    void updateNotesToggle();
    void refreshTexts();
    juce::String versionText() const;
    int measureNotesHeight (int width) const;
    void onDownloadFinished (const UpdateDownload::Result& result);
    void onDownloadComplete (bool success);
    void restoreButtons();
    void closeAfterDownload();
    void updateStatusText();

    VersionCheckService::VersionInfo info;
    FrostedGlassCard card;
    bool capturingBackground = false;
    std::unique_ptr<juce::Label> titleLabel, versionLabel, notesLabel;
    std::unique_ptr<VerticalOnlyViewport> notesViewport;
    std::unique_ptr<AccordionToggle> notesToggle;
    std::unique_ptr<juce::TextButton> downloadButton, dismissButton;
    bool notesExpanded = false;
    bool hasPlacementArea = false;
    juce::Rectangle<int> placementArea;
    std::function<juce::Rectangle<int>()> placementAreaProvider;
    double progress = 0.0;
    std::unique_ptr<juce::ProgressBar> progressBar;
    std::unique_ptr<juce::Label> statusLabel;
    std::atomic<bool> downloading { false };
    bool backgroundCapturePending = false;
    bool closing = false;
    std::unique_ptr<UpdateDownload> download;
    std::optional<UpdateDownload::Outcome> lastOutcome;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateDialog)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateDialog)
};
