#include "ui/settings/VersionManager.h"

VersionManager::VersionManager() = default;

VersionManager::~VersionManager()
{
    stopTimer();
}

void VersionManager::setOwner (juce::Component* newOwner)
{
    owner = newOwner;
}

// No update service is asked yet: the check only counts itself.
void VersionManager::performVersionCheck()
{
    ++checksStarted;
}

void VersionManager::startDailyChecks (int periodMs)
{
    startTimer (periodMs);
}

void VersionManager::timerCallback()
{
    manualCheck = false;
    performVersionCheck();
}
