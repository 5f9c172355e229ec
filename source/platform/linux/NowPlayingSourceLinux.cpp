#include "platform/NowPlayingSource.h"

namespace
{
/** Linux has no desktop media session the product reads yet: honestly unavailable. */
class UnavailableNowPlayingSource final : public NowPlayingSource
{
public:
    bool connect() override { return false; }
    std::optional<NowPlayingMetadata> readCurrentSession() override { return std::nullopt; }
};
} // namespace

std::unique_ptr<NowPlayingSource> createNowPlayingSource()
{
    return std::make_unique<UnavailableNowPlayingSource>();
}
