#include "standalone/NowPlayingStatusPanel.h"

NowPlayingStatusPanel::NowPlayingStatusPanel (YSRALimiterAudioProcessor& p)
    : processor (p)
{
    setName ("NowPlayingStatusPanel");
}

NowPlayingStatusPanel::~NowPlayingStatusPanel() = default;
