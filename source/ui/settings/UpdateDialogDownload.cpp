/*
 * Drives a download from the button press to the closing of the dialog, all on the message thread.
 * startDownload switches the controls over, hands a request to UpdateDownload and starts a 100 ms
 * timer that polls its counters. The result arrives through onDownloadFinished, which records the
 * outcome, and onDownloadComplete then reuses the same timer for the closing delay. The closing
 * flag tells timerCallback which of the two jobs a tick belongs to. Both ways out,
 * closeAfterDownload and dismiss, detach the dialog first and then post the owner's callback.
 */
#include "ui/settings/UpdateDialog.h"

#include "account/AccountServiceSettings.h"
#include "core/SafeFileWrite.h"
#include "platform/ExternalLauncher.h"
#include "platform/UserDownloadsFolder.h"
#include "ui/settings/UpdateDownloadRules.h"

namespace
{
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}

/** Failures a browser may still get past (the user then downloads from the service's own page);
    a file that arrived but was wrong, or a refused address, opens nothing. */
bool offersBrowserFallback (UpdateDownload::Outcome outcome)
{
    using O = UpdateDownload::Outcome;
    return outcome == O::unreachable || outcome == O::badStatus || outcome == O::writeFailed || outcome == O::noHash;
}
} // namespace

void UpdateDialog::startDownload()
{
    // The download object is kept after it ends, so a finished or failed download also blocks a
    // second start; a failed thread start resets it and leaves the button usable.
    if (info.downloadLinux.isEmpty() || downloading.load() || download != nullptr)
        return;

    downloading.exchange (true);
    progress = 0.0;
    lastOutcome.reset();
    closing = false;

    progressBar->setVisible (true);
    statusLabel->setVisible (true);
    statusLabel->setText (text ("update_downloading"), juce::dontSendNotification);
    downloadButton->setEnabled (false);
    // LATER stays usable: during a download it cancels it.
    if (dismissButton != nullptr)
        dismissButton->setButtonText (text ("common_cancel"));
    if (notesToggle != nullptr)
        notesToggle->setVisible (false);
    resized();

    const auto folder = getUserDownloadsFolder();
    UpdateDownload::Request request;
    request.address = info.downloadLinux;
    request.expectedSha256 = info.downloadLinuxSha256;
    request.expectedSize = info.downloadLinuxSize;
    request.folder = folder;
    request.updateBase = getAccountServiceSettings().baseAddress;

    if (folder == juce::File() || ! SafeFileWrite::ensureDirectory (folder))
    {
        // No thread exists yet, so the failure is fed by hand into the path a real result takes:
        // status text, possible browser fallback, delayed close.
        onDownloadFinished ({ UpdateDownload::Outcome::writeFailed, {} });
        return;
    }

    download = std::make_unique<UpdateDownload> (request);
    // Capturing a raw this is enough because the download is a member: destroying it drops a
    // result still waiting in the message queue.
    download->onFinished = [this] (const UpdateDownload::Result& result)
    { onDownloadFinished (result); };

    if (! download->start())
    {
        // No thread, so no result will ever come: the dialog must not stay stuck.
        download.reset();
        downloading.exchange (false);
        restoreButtons();
        statusLabel->setText (text ("update_download_failed"), juce::dontSendNotification);
        return;
    }

    startTimer (100);
}

void UpdateDialog::restoreButtons()
{
    downloadButton->setEnabled (true);
    downloadButton->setButtonText (text ("update_download_button"));
    if (dismissButton != nullptr)
    {
        dismissButton->setEnabled (true);
        dismissButton->setButtonText (text ("update_dismiss_button"));
    }
    progressBar->setVisible (false);
    if (notesToggle != nullptr)
        notesToggle->setVisible (true);
    resized();
}

// Runs inside the download's own onFinished, so download must not be reset here: that would
// destroy the callback while it executes.
void UpdateDialog::onDownloadFinished (const UpdateDownload::Result& result)
{
    lastOutcome = result.outcome;

    if (result.outcome == UpdateDownload::Outcome::saved)
    {
        // Shown, never opened or run.
        ExternalLauncher::showInFileManager (result.savedFile);
    }
    else if (offersBrowserFallback (result.outcome)
             && UpdateDownloadRules::isPermittedAddress (info.downloadLinux, getAccountServiceSettings().baseAddress))
    {
        // The address check in the condition is needed because noHash, and the writeFailed sent by
        // startDownload, arrive before runNow has checked any address.
        ExternalLauncher::openAddress (info.downloadLinux);
    }

    onDownloadComplete (result.outcome == UpdateDownload::Outcome::saved);
}

void UpdateDialog::onDownloadComplete (bool success)
{
    downloading.exchange (false);
    stopTimer();
    if (success)
        progress = 1.0;

    // Relies on lastOutcome being set already; otherwise the progress text would be left standing.
    updateStatusText();
    downloadButton->setButtonText (text (success ? "update_download_complete" : "update_download_failed"));
    downloadButton->setEnabled (false);
    if (dismissButton != nullptr)
        dismissButton->setEnabled (false);

    closing = true;
    startTimer (closeDelayMs);
}

void UpdateDialog::updateStatusText()
{
    if (lastOutcome.has_value())
    {
        const auto saved = *lastOutcome == UpdateDownload::Outcome::saved;
        statusLabel->setText (text (saved ? "update_download_complete" : "update_download_failed"), juce::dontSendNotification);
        return;
    }
    if (! downloading.load())
        return;

    if (download != nullptr)
    {
        const auto total = download->getTotalBytes();
        // With 500 of 2000 bytes this gives 0.25, shown as 25%. An unknown or zero total gives -1,
        // and the line then carries no percentage.
        progress = total > 0 ? juce::jlimit (0.0, 1.0, (double) download->getBytesReceived() / (double) total) : -1.0;
    }

    auto line = text ("update_downloading");
    if (progress >= 0.0)
        line << " " << (int) (100.0 * progress) << "%";
    statusLabel->setText (line, juce::dontSendNotification);
}

void UpdateDialog::timerCallback()
{
    if (closing)
    {
        stopTimer();
        closeAfterDownload();
        return;
    }

    if (statusLabel->isVisible() && downloading.load())
    {
        updateStatusText();
        progressBar->repaint();
    }
}

void UpdateDialog::closeAfterDownload()
{
    closing = false;
    // The callback is moved out and cleared so that it is posted once. It is posted, not called,
    // because the owner deletes the dialog in response, and this method is still running inside
    // it.
    auto callback = std::move (onClose);
    onClose = nullptr;
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    if (callback)
        juce::MessageManager::callAsync (std::move (callback));
}

void UpdateDialog::dismiss()
{
    stopTimer();
    closing = false;
    if (download != nullptr)
    {
        download->cancel();
        // Joins the thread, so the message thread waits here until the transfer has stopped. No
        // result reaches onDownloadFinished afterwards, and lastOutcome stays empty.
        download.reset();
    }
    downloading.exchange (false);

    auto callback = std::move (onDismiss);
    onDismiss = nullptr;
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    if (callback)
        juce::MessageManager::callAsync (std::move (callback));
}
