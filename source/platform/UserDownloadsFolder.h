#pragma once

#include <juce_core/juce_core.h>

/** The folder the user's downloads go to: XDG_DOWNLOAD_DIR (from the environment, else from the
    desktop's user-dirs.dirs), else ~/Downloads. Empty when no home folder is known. Not created.
    Any thread. */
juce::File getUserDownloadsFolder();
