#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/editor/EditorSizing.h"
#include "ui/editor/YSRALimiterAudioProcessorEditorV2.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class AuthLandingOverlay;

/** The editor a host receives, in every deliverable: a thin shell that prepares the theme,
    registers itself for the recolouring walk, keeps the window within its limits and its size
    in the processor's state tree, and lays the full editor over its whole area with the
    sign-in overlay hidden above it. Whatever replaces the state while it is open, the state
    keeps holding the open window's size and layout.

    While it exists the processor feeds its display rings. Message thread only.
*/
class MasterEditor : public juce::AudioProcessorEditor,
                     private ProductState::ActionStateListener
{
public:
    explicit MasterEditor (YSRALimiterAudioProcessor& processor);
    ~MasterEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void moved() override;

    /** Starts a sign-in flow on the overlay at a stage (3: the log-in form). */
    void showLandingOverlay (int stage);
    /** Shows the log-in form; after a sign-in the action runs (instead of the account drawer
        opening) and the overlay hides. Leaving the overlay with Escape drops the action. */
    void requestSignIn (std::function<void()> afterSignIn);
    bool hasPendingAfterSignInAction() const noexcept { return pendingAfterSignIn != nullptr; }
    /** Signs the overlay's session out (the token file keeps only the sync mode). */
    void signOut();

    void refreshResizeLimits();
    void applyInitialViewSize();
    /** The stored size, when valid. */
    bool restoreViewSize (int& width, int& height) const;
    void scheduleInitialLayoutSync();
    void schedulePersistCurrentViewSize();
    void persistCurrentViewSize();

    YSRALimiterAudioProcessorEditorV2* getFullEditor() const noexcept { return fullEditor.get(); }
    AuthLandingOverlay* getLandingOverlay() const noexcept { return landingOverlay.get(); }
    bool isInitialLayoutDone() const noexcept { return initialLayoutDone; }

private:
    void runInitialLayoutSync();
    /** After a load, a recalled snapshot or an undo the state may hold another layout than
        the open window shows: the window's is stored again, so the next opening finds it. */
    void productStateActionStateChanged() override;

    YSRALimiterAudioProcessor& audioProcessor;
    std::unique_ptr<YSRALimiterAudioProcessorEditorV2> fullEditor;
    std::unique_ptr<AuthLandingOverlay> landingOverlay;
    std::function<void()> pendingAfterSignIn;
    EditorSizing::SizeSave sizeSave;
    bool layoutSyncPending = false;
    bool initialLayoutDone = false;

    // The displays' rings are fed while the editor is open.
    YSRALimiterAudioProcessor::DisplayConsumer displayConsumer;

    const juce::Component::SafePointer<MasterEditor> weakSelf { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterEditor)
};
