#pragma once

#include <juce_core/juce_core.h>

/** "token_data.json" in the "data" folder of the product data folder: the signed-in session
    shared by every deliverable and instance. Creates nothing; an empty file object when there
    is no data folder. Any thread. */
juce::File getTokenDataFile();

/** Whether "token_data.json" holds a non-empty access token that has not expired yet. Reads
    the file on every call; any problem with it reads as signed out. Any thread. */
bool hasUnexpiredStoredToken();
