#pragma once

#include "ui/theme/backgrounds/HeroBackground.h"
#include "ui/theme/backgrounds/HueClusters.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace HeroBackground
{
/** The process-wide store of recoloured hero pictures, one entry per picture holding the
    last picture built for it and the style it was built for.

    Builds run on one worker thread of the cache, one picture at a time; a request arriving
    while its picture is being built makes the build run again with the newest style, and
    every waiting callback is then called once, in order, on the message thread. The worker is
    owned by the cache: deleting the cache (at the framework's shutdown, which a plug-in's
    unloading runs) cancels the build under way and joins the thread.
*/
class WaveLayerCache : public juce::DeletedAtShutdown
{
public:
    JUCE_DECLARE_SINGLETON (WaveLayerCache, false)

    WaveLayerCache();
    ~WaveLayerCache() override;

    /** The picture for a style: the decoded one for an unthemed style, else the entry's
        picture when it was built for an equal style, else null. Any thread. */
    juce::Image find (const Style& style);

    /** Calls back at once when `find` has the picture; otherwise asks the worker to build it
        and calls back (on the message thread) when no newer request is waiting. */
    void buildThemedWaveAsync (const Style& style, std::function<void()> callback);

    /** Builds the picture on the calling thread (the decoded one for an unthemed style). */
    juce::Image buildThemedWave (const Style& style);

    /** Stores a picture built elsewhere as the entry's picture for the style. */
    void store (const Style& style, const juce::Image& picture);

    /** The decoded picture, decoded once per process. Any thread. */
    juce::Image getDecoded (const WaveArt& art);

    /** The picture's hue clusters, remembered for the last picture asked about. Any thread. */
    HueClusters getAnalysis (const void* key, const juce::Image& decoded);

    /** Pictures built by the worker so far, and whether a build is waiting or running. */
    int getBuildCount() const;
    bool isBusy() const;

private:
    class Worker;
    struct Entry
    {
        juce::Image image;
        Style builtStyle;
        bool built = false;
        Style requestedStyle;
        bool pending = false;
        bool running = false;
        std::vector<std::function<void()>> callbacks;
    };

    void runPendingBuilds();

    mutable juce::CriticalSection lock;
    std::map<const void*, Entry> entries;
    std::map<const void*, juce::Image> decodedPictures;
    const void* analysisKey = nullptr;
    HueClusters analysis;
    int buildCount = 0;
    std::atomic<bool> cancelBuilds { false };
    std::unique_ptr<Worker> worker;

    JUCE_DECLARE_NON_COPYABLE (WaveLayerCache)
};
} // namespace HeroBackground
