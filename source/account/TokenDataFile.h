#pragma once

#include <juce_core/juce_core.h>

/** "token_data.json" in the "data" folder of the product data folder: the signed-in session
    shared by every deliverable and instance. Creates nothing; an empty file object when there
    is no data folder. Any thread. */
juce::File getTokenDataFile();
