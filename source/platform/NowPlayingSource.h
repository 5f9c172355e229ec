#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>

/** What the desktop is playing. The default value means "nothing known". */
struct NowPlayingMetadata
{
    juce::String title;
    juce::String artist;
    juce::String album;
    juce::Image thumbnail; // null when there is no cover
    double durationSeconds = 0.0;
    double positionSeconds = 0.0;
    bool isPlaying = false;
};

/** The desktop's media session, as NowPlayingInfo reads it. A source is used by one reader:
    connect() on its start-up thread, then readCurrentSession() on one poll thread at a time.
*/
class NowPlayingSource
{
public:
    virtual ~NowPlayingSource() = default;

    /** Connects to the system's media session service; may block. False: unavailable for good. */
    virtual bool connect() = 0;

    /** The current session's metadata; nullopt when there is no session or reading it failed. */
    virtual std::optional<NowPlayingMetadata> readCurrentSession() = 0;
};

/** This platform's source. */
std::unique_ptr<NowPlayingSource> createNowPlayingSource();
