#pragma once

#include "analysis/DisplayState.h"
#include "analysis/StereoPairFifo.h"
#include "core/MessageThreadPoll.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>

class BackgroundStyleControls;

/** The decorative background behind the editor and its large panels.

    Owns one background style, chosen by the parameter "backgroundStyle", and shows it either
    live (animated) or frozen: a snapshot of the style drawn in its place, while
    "bgAnimationPaused" is on (its default), when that parameter is missing, or for ever when
    built with forceStatic. A frozen container costs one image draw per repaint and takes its
    snapshot again on resize and theme change.

    The parameters may change on any thread. On the message thread a change is posted; on
    another (a host's) it only raises a flag, which a 50 ms poll takes on the message thread, so
    that such a thread never posts, locks or allocates. Everything else happens on the message
    thread.
*/
class DynamicBackgroundContainer : public juce::Component,
                                   public Theme::ThemeRefreshable,
                                   private juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int numStyles = 27;

    DynamicBackgroundContainer (juce::AudioProcessorValueTreeState& parameters, bool forceStatic);
    ~DynamicBackgroundContainer() override;

    /** The style of a choice index; any index outside 0..26 gives "Diamonds". */
    static std::unique_ptr<juce::Component> makeBackgroundStyle (int index, bool forceStatic);

    /** The hub's published display state, which the audio-reactive styles read. */
    void setSourceAndRefresh (DisplayState* primary);
    /** The stereo sample ring the spectrum style reads (as its reader 1). */
    void setSecondarySource (StereoPairFifo* secondary);
    /** Where the ring's sample rate comes from, for the spectrum style's band mapping. */
    void setSampleRateSource (std::function<double()> source);
    /** Rounded corners for containers drawn inside a card. */
    void setCornerStyle (bool rounded, float radius);

    /** Pause or resume the current style, leaving the snapshot alone. */
    void stopAnimation();
    void startAnimation();

    DisplayState* getPrimarySource() const noexcept { return primarySource; }
    StereoPairFifo* getSecondarySource() const noexcept { return secondarySource; }
    bool isForceStatic() const noexcept { return forceStatic; }
    bool isFrozen() const noexcept { return frozen; }
    /** The index last asked for (any thread). */
    int getStyleIndex() const noexcept { return styleIndex.load(); }
    juce::Component* getStyle() const noexcept { return style.get(); }
    const juce::Image& getSnapshot() const noexcept { return snapshot; }
    int getSnapshotCount() const noexcept { return snapshotCount; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;
    void parentHierarchyChanged() override;

private:
    /** The stored index before the constructor has read the parameter. */
    static constexpr int unreadIndex = std::numeric_limits<int>::min();

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    void applyStyleChange();
    /** The stored index as the style it builds (anything outside the table is "Diamonds"). */
    int getWantedIndex() const noexcept;
    void applyPausedChange();
    void takeOffThreadRequests();
    void createBackground (int index);
    void applyCornerStyle();
    void applySource();
    void applySecondarySource();
    void updatePausedState();
    void captureSnapshot();
    bool isPausedByParameter() const;
    BackgroundStyleControls* getControls() const;

    juce::AudioProcessorValueTreeState& parameters;
    std::unique_ptr<juce::Component> style;
    DisplayState* primarySource = nullptr;
    StereoPairFifo* secondarySource = nullptr;
    std::function<double()> sampleRateSource;
    std::atomic<int> styleIndex { 1 };
    int builtIndex = -1;
    const bool forceStatic;
    bool frozen = false;
    bool roundedCorners = false;
    float cornerRadius = 15.0f;
    juce::Image snapshot;
    bool snapshotOpaque = false; // every pixel full: drawn by copying
    int snapshotCount = 0;
    std::atomic<bool> styleChangeRequested { false };
    std::atomic<bool> pauseChangeRequested { false };
    /** Components are built on the message thread; comparing with it takes no lock. */
    const juce::Thread::ThreadID messageThreadId = juce::Thread::getCurrentThreadId();
    MessageThreadPoll offThreadPoll { [this]
        { takeOffThreadRequests(); },
        50 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicBackgroundContainer)
};
