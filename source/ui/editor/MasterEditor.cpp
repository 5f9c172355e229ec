#include "ui/editor/MasterEditor.h"

#include "presets/FactoryPresets.h"
#include "ui/bars/BottomBarPanel.h"
#include "ui/signin/AuthLandingOverlay.h"
#include "ui/theme/ThemeColours.h"
#include "ui/theme/ThemeManager.h"
#include "ui/theme/ThemeSeedStore.h"

MasterEditor::MasterEditor (YSRALimiterAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor)
    , audioProcessor (processor)
    , displayConsumer (processor)
{
    setName ("MasterEditor");

    auto& state = processor.getParameters();
    Theme::loadThemeAtStartup (state.state);
    Theme::ThemeManager::getInstance().registerComponent (this);

    setResizable (true, true);
    refreshResizeLimits();

    fullEditor = std::make_unique<YSRALimiterAudioProcessorEditorV2> (processor, state);
    addAndMakeVisible (*fullEditor);

    refreshResizeLimits();
    applyInitialViewSize();
    fullEditor->setBounds (0, 0, getWidth(), getHeight());

    landingOverlay = std::make_unique<AuthLandingOverlay> (state);
    landingOverlay->onLanguageChanged = [safe = weakSelf]
    {
        if (auto* editor = safe.getComponent(); editor != nullptr && editor->fullEditor != nullptr)
            if (auto* bar = editor->fullEditor->getBottomBar())
                bar->syncLanguageFromParameter (true);
    };
    landingOverlay->onFinished = [safe = weakSelf]
    {
        auto* editor = safe.getComponent();
        if (editor == nullptr)
            return;

        // The overlay goes first in every case, so the action's own windows show above the editor.
        editor->landingOverlay->setVisible (false);
        if (auto action = std::exchange (editor->pendingAfterSignIn, nullptr))
            action();
        else if (editor->fullEditor != nullptr)
            editor->fullEditor->showAccountPanelPopup();
    };
    landingOverlay->onDismissed = [safe = weakSelf]
    {
        if (auto* editor = safe.getComponent())
        {
            editor->pendingAfterSignIn = nullptr;
            editor->landingOverlay->setVisible (false);
        }
    };
    addChildComponent (*landingOverlay);

    // A migration that needs an account asks for a sign-in; once signed in, its card checks again.
    audioProcessor.onSignInRequested = [safe = weakSelf]
    {
        juce::MessageManager::callAsync ([safe]
            {
                if (auto* editor = safe.getComponent())
                    editor->requestSignIn ([&processor = editor->audioProcessor]
                        { processor.migrationChangeBroadcaster.sendChangeMessage(); }); });
    };

    audioProcessor.addProductStateListener (this);
    scheduleInitialLayoutSync();
}

MasterEditor::~MasterEditor()
{
    audioProcessor.removeProductStateListener (this);
    audioProcessor.onSignInRequested = nullptr;
    Theme::ThemeManager::getInstance().unregisterComponent (this);

    if (landingOverlay != nullptr)
        landingOverlay->onFinished = nullptr;

    auto overlay = std::move (landingOverlay);
    overlay.reset();
    auto editor = std::move (fullEditor);
    editor.reset();
}

void MasterEditor::paint (juce::Graphics& g)
{
    g.fillAll (Theme::Colours::backgroundRaised);
}

void MasterEditor::resized()
{
    if (fullEditor != nullptr && fullEditor->isVisible())
        fullEditor->setBounds (0, 0, getWidth(), getHeight());

    if (landingOverlay != nullptr)
    {
        landingOverlay->setBounds (0, 0, getWidth(), getHeight());
        if (landingOverlay->isVisible())
            landingOverlay->toFront (true);
    }

    schedulePersistCurrentViewSize();
}

void MasterEditor::visibilityChanged()
{
    if (isVisible())
        scheduleInitialLayoutSync();
}

void MasterEditor::parentHierarchyChanged()
{
    scheduleInitialLayoutSync();
}

void MasterEditor::moved()
{
    refreshResizeLimits();
    if (! initialLayoutDone)
        scheduleInitialLayoutSync();
}

void MasterEditor::showLandingOverlay (int stage)
{
    if (landingOverlay == nullptr)
        return;

    landingOverlay->setBounds (0, 0, getWidth(), getHeight());
    landingOverlay->setVisible (true);
    landingOverlay->toFront (true);
    landingOverlay->setStage (stage);
}

void MasterEditor::requestSignIn (std::function<void()> afterSignIn)
{
    pendingAfterSignIn = std::move (afterSignIn);
    showLandingOverlay (AuthLandingOverlay::LogInForm);
}

void MasterEditor::signOut()
{
    if (landingOverlay != nullptr)
        landingOverlay->signOutAndResetTokenFile();
}

//==============================================================================
void MasterEditor::refreshResizeLimits()
{
    auto maxWidth = EditorSizing::maximumWidth, maxHeight = EditorSizing::maximumHeight;
    clampSizeToDisplay (*this, maxWidth, maxHeight, EditorSizing::minimumWidth, EditorSizing::minimumHeight);

    // Setting limits replaces the framework's corner resizer, which ends a drag of it; a host
    // that keeps the editor centred moves it on every step of that drag. Only a change is set.
    if (const auto* limits = getConstrainer(); limits != nullptr && limits->getMinimumWidth() == EditorSizing::minimumWidth
                                               && limits->getMinimumHeight() == EditorSizing::minimumHeight
                                               && limits->getMaximumWidth() == maxWidth && limits->getMaximumHeight() == maxHeight)
        return;

    setResizeLimits (EditorSizing::minimumWidth, EditorSizing::minimumHeight, maxWidth, maxHeight);
}

bool MasterEditor::restoreViewSize (int& width, int& height) const
{
    return EditorSizing::readStoredSize (audioProcessor.getParameters().state, width, height);
}

void MasterEditor::applyInitialViewSize()
{
    auto width = EditorSizing::defaultWidth, height = EditorSizing::defaultHeight;
    restoreViewSize (width, height);
    clampSizeToDisplay (*this, width, height, EditorSizing::minimumWidth, EditorSizing::minimumHeight);

    if (width != getWidth() || height != getHeight())
        setBounds (getX(), getY(), width, height);
}

void MasterEditor::scheduleInitialLayoutSync()
{
    if (initialLayoutDone || layoutSyncPending)
        return;

    layoutSyncPending = true;
    juce::MessageManager::callAsync ([safe = weakSelf]
        {
            if (auto* editor = safe.getComponent())
                editor->runInitialLayoutSync(); });
}

// Once the editor is on screen the display it is on is known: its limits and size are
// decided again for that display.
void MasterEditor::runInitialLayoutSync()
{
    layoutSyncPending = false;
    if (initialLayoutDone)
        return;

    const auto onScreen = getPeer() != nullptr || isShowing();
    if (! onScreen || getWidth() <= 0 || getHeight() <= 0)
        return;

    refreshResizeLimits();
    applyInitialViewSize();
    resized();
    initialLayoutDone = true;
}

void MasterEditor::schedulePersistCurrentViewSize()
{
    if (! sizeSave.beginSchedule())
        return;

    juce::Timer::callAfterDelay (EditorSizing::saveDelayMs, [safe = weakSelf]
        {
            if (auto* editor = safe.getComponent())
                editor->persistCurrentViewSize(); });
}

void MasterEditor::persistCurrentViewSize()
{
    sizeSave.persist (audioProcessor.getParameters().state, getWidth(), getHeight());
}

void MasterEditor::productStateActionStateChanged()
{
    EditorSizing::SizeSave::write (audioProcessor.getParameters().state, getWidth(), getHeight());
    if (fullEditor != nullptr)
        fullEditor->keepLayoutInState();
}

// Defined with the editor, so that the processor's own files need no editor header.
juce::AudioProcessorEditor* YSRALimiterAudioProcessor::createEditor()
{
    // A state the host loaded on its own thread goes live first, so the editor opens on it.
    applyPendingStateLoad();
    // The first editor of a session puts the product's own presets where the browser and the
    // top bar list them; files already there are kept as they are.
    FactoryPresets::installMissingOnce (getParameters());
    return new MasterEditor (*this);
}
