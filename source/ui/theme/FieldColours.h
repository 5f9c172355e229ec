#pragma once

#include "ui/theme/ColourSlot.h"

namespace Theme
{
namespace Colours
{
    /** The faint fill of search fields; fixed, like the table colours beside it. */
    extern ColourSlot fixedFieldBackground;
} // namespace Colours
} // namespace Theme
