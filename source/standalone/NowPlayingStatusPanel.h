#pragma once

#include "processor/YSRALimiterAudioProcessor.h"

/** The now-playing line at the foot of the navigation column. An empty line until it shows
    what the desktop plays. Message thread only. */
class NowPlayingStatusPanel : public juce::Component
{
public:
    explicit NowPlayingStatusPanel (YSRALimiterAudioProcessor& processor);
    ~NowPlayingStatusPanel() override;

private:
    YSRALimiterAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NowPlayingStatusPanel)
};
