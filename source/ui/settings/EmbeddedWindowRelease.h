#pragma once

namespace juce
{
class XEmbedComponent;
}

namespace EmbeddedWindow
{
/** Makes `embedder` post no more calls to itself: it lets go of its window (if
    `releaseClient`), stops reading notices about its host window and drops those the display
    sent already. It posts such calls only for its own window, which it takes again only on a
    notice about its host window. Message thread. */
void stopNotices (juce::XEmbedComponent& embedder, bool releaseClient);
} // namespace EmbeddedWindow
