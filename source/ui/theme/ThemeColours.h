#pragma once

#include "ui/theme/ColourSlot.h"

#include <vector>

/*  The program-wide colour table. Painting code reads the slots at paint time, so a theme
    change shows at the next repaint; the theme manager rewrites them in place. Each slot
    holds its default (the value under the default theme) from start-up on.

    A name ending in A and a number carries that alpha as a percentage; a trailing V and a
    number tells apart slots whose rules differ but whose names would otherwise be equal.

    Message thread only: code on other threads takes copies on the message thread first.
*/
namespace Theme
{
namespace Colours
{
    // Read by painting code.
    extern ColourSlot textPrimary;
    extern ColourSlot accentPrimary;
    extern ColourSlot accentSecondary;
    extern ColourSlot accentViolet;
    extern ColourSlot surfaceBlack;
    extern ColourSlot primaryPurple;
    extern ColourSlot textSecondary;
    extern ColourSlot secondaryLilacA52;
    extern ColourSlot secondaryIndigoA96;
    extern ColourSlot fixedGrey86A60;
    extern ColourSlot fixedGrey45A70;
    extern ColourSlot backgroundDeep;
    extern ColourSlot surfaceBlackV2;
    extern ColourSlot accentVioletA0;
    extern ColourSlot accentVioletA19;
    extern ColourSlot surfaceDeepIndigo;
    extern ColourSlot backgroundDeepV2;
    extern ColourSlot surfaceDeepIndigoV2;
    extern ColourSlot primaryPurpleV2;
    extern ColourSlot panelTintA34;
    extern ColourSlot tintDeepVioletA48;
    extern ColourSlot textMuted;
    extern ColourSlot secondaryViolet;
    extern ColourSlot secondaryIndigo;
    extern ColourSlot secondaryIndigoV2;
    extern ColourSlot secondaryPurple;
    extern ColourSlot fixedGrey60;
    extern ColourSlot secondaryVioletV2;
    extern ColourSlot secondaryVioletV3;
    extern ColourSlot textSoft;
    extern ColourSlot secondaryIndigoV3;
    extern ColourSlot accentPrimaryBrightA75;
    extern ColourSlot accentPrimaryA85;
    extern ColourSlot secondaryVioletV4;
    extern ColourSlot textPrimaryA70;
    extern ColourSlot surfaceGrey33;
    extern ColourSlot textPrimaryA67;
    extern ColourSlot secondaryPurpleV2;
    extern ColourSlot secondaryPurpleV3;
    extern ColourSlot fixedGrey33;
    extern ColourSlot secondaryDeepPurple;
    extern ColourSlot accentIndigo;
    extern ColourSlot primaryPurpleV3;
    extern ColourSlot textPrimaryA95;
    extern ColourSlot secondaryPurpleV4;
    extern ColourSlot textOnOverlay;
    extern ColourSlot accentPrimaryA75;
    extern ColourSlot secondaryGreen;
    extern ColourSlot accentFuchsia;
    extern ColourSlot backgroundRaisedA35;
    extern ColourSlot accentIndigoA85;
    extern ColourSlot surfaceBlackA65;
    extern ColourSlot accentPrimaryV2;
    extern ColourSlot transparent;
    extern ColourSlot accentPrimaryA70;
    extern ColourSlot textPrimaryA12;
    extern ColourSlot textPrimaryA40;
    extern ColourSlot whiteA4;
    extern ColourSlot accentSecondaryA26;
    extern ColourSlot fixedRed;
    extern ColourSlot fixedGrey33V2;
    extern ColourSlot fixedYellow;
    extern ColourSlot background;
    extern ColourSlot tintDeepViolet;
    extern ColourSlot accentPurple;
    extern ColourSlot secondaryVioletV5;
    extern ColourSlot fixedRedV2;
    extern ColourSlot fixedOrange;
    extern ColourSlot backgroundDeepV3;
    extern ColourSlot textPrimaryA85;
    extern ColourSlot secondaryVioletV6;
    extern ColourSlot secondaryIndigoV4;
    extern ColourSlot backgroundRaised;
    extern ColourSlot fixedOrangeV2;
    extern ColourSlot accentMagenta;
    extern ColourSlot textPrimaryA18;
    extern ColourSlot primaryOrange;
    extern ColourSlot secondaryTeal;
    extern ColourSlot textPrimaryA93;
    extern ColourSlot accentPrimaryBrightA65;
    extern ColourSlot accentPrimaryA50;
    extern ColourSlot accentPrimaryBrightA40;
    extern ColourSlot accentPurpleA50;
    extern ColourSlot accentPrimaryA75V2;
    extern ColourSlot fixedGrey60A30;
    extern ColourSlot accentFuchsiaA50;
    extern ColourSlot textPrimaryA10;
    extern ColourSlot tintDeepVioletA80;
    extern ColourSlot textPrimaryA4;
    extern ColourSlot textPrimaryA72;
    extern ColourSlot secondaryIndigoV5;
    extern ColourSlot secondaryBlue;
    extern ColourSlot primaryPurpleV4;
    extern ColourSlot surfaceDeepIndigoV3;
    extern ColourSlot accentSecondaryV2;
    extern ColourSlot accentIndigoV2;
    extern ColourSlot secondaryBlueV2;
    extern ColourSlot primaryAmber;
    extern ColourSlot secondaryGreenV2;
    extern ColourSlot textOnOverlayV2;
    extern ColourSlot fixedOrangeV3;
    extern ColourSlot statusGreen;
    extern ColourSlot primaryPurpleV5;
    extern ColourSlot accentPrimaryBright;
    extern ColourSlot blackA27;
    extern ColourSlot accentMagentaV2;
    extern ColourSlot primaryPurpleV6;
    extern ColourSlot textPrimaryA8;
    extern ColourSlot whiteA12;
    extern ColourSlot primaryPurpleV7;
    extern ColourSlot primaryViolet;
    extern ColourSlot accentPrimaryA85V2;
    extern ColourSlot secondaryIndigoV6;
    extern ColourSlot backgroundRaisedV2;
    extern ColourSlot surfaceDeepIndigoA55;
    extern ColourSlot blackA20;
    extern ColourSlot transparentV2;
    extern ColourSlot surfaceDeepIndigoV4;
    extern ColourSlot whiteA40;
    extern ColourSlot secondaryVioletV7;
    extern ColourSlot primaryPurpleV8;
    extern ColourSlot panelOverlay;
    extern ColourSlot textPrimaryA5;
    extern ColourSlot panelOverlayV2;
    extern ColourSlot tintDeepVioletV2;
    extern ColourSlot fixedGrey60V2;
    extern ColourSlot surfaceDeepIndigoA25;
    extern ColourSlot transparentV3;
    extern ColourSlot secondaryBlueV3;
    extern ColourSlot whiteA7;
    extern ColourSlot secondaryBlueV4;
    extern ColourSlot primaryPurpleV9;
    extern ColourSlot surfaceBlackV3;
    extern ColourSlot secondaryBlueV5;
    extern ColourSlot accentFuchsiaV2;
    extern ColourSlot panelTintDeep;
    extern ColourSlot accentSecondaryBright;
    extern ColourSlot whiteA4V2;
    extern ColourSlot whiteA62;
    extern ColourSlot primaryRed;
    extern ColourSlot whiteA45;
    extern ColourSlot accentSecondaryA26V2;
    extern ColourSlot accentPurpleV2;
    extern ColourSlot textPrimaryA45;
    extern ColourSlot accentPrimaryA80;
    extern ColourSlot secondaryPurpleV5;
    extern ColourSlot secondaryVioletV8;
    extern ColourSlot surfaceDeepIndigoA85;
    extern ColourSlot stackedBackingPanelTintA34;
    extern ColourSlot backingPanelTintA34;
    extern ColourSlot backingTintDeepVioletA48;
    extern ColourSlot stackedBackingTintDeepVioletA48;
    extern ColourSlot accentPrimaryBrightA75V2;
    extern ColourSlot tintDeepVioletV3;
    extern ColourSlot transparentV4;
    extern ColourSlot textPrimaryA30;
    extern ColourSlot tintDeepVioletA40;
    extern ColourSlot accentIndigoA55;
    extern ColourSlot fixedBlackA0;
    extern ColourSlot fixedRoseA90;
    extern ColourSlot fixedGrey50;
    extern ColourSlot tintDeepVioletV4;
    extern ColourSlot surfaceDeepIndigoV5;
    extern ColourSlot textPrimaryA50;
    extern ColourSlot panelTintA34V2;
    extern ColourSlot textPrimaryA15;
    extern ColourSlot tintDeepVioletA48V2;
    extern ColourSlot panelTint;

    // Read by no painting code: their old and new values only feed the recolouring walk
    // that updates colours components copied earlier.
    extern ColourSlot surfaceGrey13;
    extern ColourSlot surfaceGrey16;
    extern ColourSlot surfaceGrey20;
    extern ColourSlot primaryRose;
    extern ColourSlot panelTintV2;
    extern ColourSlot secondaryLilac;
    extern ColourSlot secondaryIndigoV7;
    extern ColourSlot backgroundRaisedV4;
    extern ColourSlot backgroundRaisedV3;
    extern ColourSlot backgroundV2;
    extern ColourSlot accentPrimaryA90;
    extern ColourSlot primaryPurpleA90;
    extern ColourSlot accentPrimaryA40;
    extern ColourSlot primaryPurpleA40;
    extern ColourSlot backgroundDeepA80;
    extern ColourSlot textPrimaryA65;
    extern ColourSlot textPrimaryA12V2;
    extern ColourSlot textPrimaryA38;
    extern ColourSlot textPrimaryA50V2;
    extern ColourSlot textPrimaryA19V3;
    extern ColourSlot blackA45;
    extern ColourSlot fixedDeepBlue;
    extern ColourSlot secondaryCyanV2;
    extern ColourSlot accentFuchsiaV3;
    extern ColourSlot secondaryGreenV4;
    extern ColourSlot primaryCoral;
    extern ColourSlot secondaryCyan;
    extern ColourSlot secondaryVioletV9;
    extern ColourSlot surfaceSky;
    extern ColourSlot primaryAmberV2;
    extern ColourSlot secondaryGreenV3;
    extern ColourSlot primaryCoralV2;
    extern ColourSlot textPrimaryA19V2;
    extern ColourSlot surfaceDeepIndigoA40;
    extern ColourSlot textPrimaryA22;
    extern ColourSlot textPrimaryA20;
    extern ColourSlot surfaceDeepIndigoV7;
    extern ColourSlot surfaceDeepIndigoV6;
    extern ColourSlot surfaceDeepViolet;
    extern ColourSlot tintDeepVioletA80V2;
    extern ColourSlot textPrimaryA30V2;
    extern ColourSlot surfaceDeepVioletV2;
    extern ColourSlot accentVioletV2;
    extern ColourSlot secondaryDeepBlue;
    extern ColourSlot surfaceDeepIndigoA50;
    extern ColourSlot surfaceDeepIndigoV8;
    extern ColourSlot surfaceDeepIndigoA55V2;
    extern ColourSlot backgroundDeepA95;
    extern ColourSlot surfaceDeepIndigoA25V2;
    extern ColourSlot surfaceDeepIndigoA85V2;
    extern ColourSlot textPrimaryA70V2;
    extern ColourSlot textPrimaryA60V2;
    extern ColourSlot textPrimaryA50V3;
    extern ColourSlot textPrimaryA45V2;
    extern ColourSlot textPrimaryA40V2;
    extern ColourSlot textPrimaryA30V3;
    extern ColourSlot textPrimaryA10V2;
    extern ColourSlot textPrimaryA8V2;
    extern ColourSlot textPrimaryA19V4;
    extern ColourSlot blackA18V2;
    extern ColourSlot textPrimaryA12V3;
    extern ColourSlot textPrimaryA6;
    extern ColourSlot textPrimaryA18V2;
    extern ColourSlot whiteA30;
    extern ColourSlot textPrimaryA52;
    extern ColourSlot textPrimaryA74;
    extern ColourSlot whiteA5;
    extern ColourSlot blackA18;
    extern ColourSlot accentPrimaryA7;
    extern ColourSlot accentVioletV3;
    extern ColourSlot accentIndigoV3;
    extern ColourSlot textPrimaryA60;
    extern ColourSlot textPrimaryA25;
    extern ColourSlot textPrimaryA19;
    extern ColourSlot textPrimaryA13;
    extern ColourSlot accentPrimaryA60;
    extern ColourSlot accentPrimaryA70V2;
    extern ColourSlot accentPrimaryA80V2;
    extern ColourSlot textPrimaryCopy;
    extern ColourSlot textPrimaryA90;
    extern ColourSlot textPrimaryA85V2;
    extern ColourSlot textPrimaryA80;
    extern ColourSlot textPrimaryA70V3;
    extern ColourSlot textPrimaryA60V3;
    extern ColourSlot textPrimaryA50V4;
    extern ColourSlot textPrimaryA30V4;
    extern ColourSlot accentPrimaryA85Copy;
    extern ColourSlot accentPrimaryBrightA75Copy;
    extern ColourSlot textPrimaryA5V2;
    extern ColourSlot textPrimaryA8V3;
    extern ColourSlot textPrimaryA12V4;
    extern ColourSlot textPrimaryA15V2;
    extern ColourSlot textPrimaryA19V5;
    extern ColourSlot textPrimaryA25V2;
    extern ColourSlot textPrimaryA37;
    extern ColourSlot accentPrimaryA50V2;
    extern ColourSlot backingDeepOrBlack;
    extern ColourSlot accentSecondaryCopy;
    extern ColourSlot accentVioletCopy;
    extern ColourSlot primaryPurpleCopy;
    extern ColourSlot textPrimaryA33;
    extern ColourSlot backgroundRaisedCopy;
    extern ColourSlot textPrimaryA10V3;
    extern ColourSlot textPrimaryA6V2;
    extern ColourSlot textPrimaryA2;
    extern ColourSlot textPrimaryA18V3;
    extern ColourSlot textSecondaryA80;
    extern ColourSlot surfaceDeepIndigoCopy;
    extern ColourSlot textPrimaryA67V2;
    extern ColourSlot textPrimaryA40V3;
    extern ColourSlot surfaceGrey12;
    extern ColourSlot tintViolet;
    extern ColourSlot accentPrimaryA75V3;
    extern ColourSlot accentSecondaryA20V2;
    extern ColourSlot transparentV5;
    extern ColourSlot whiteA4V6;
    extern ColourSlot backgroundDeepV4;
    extern ColourSlot surfaceDeepIndigoA60;
    extern ColourSlot secondaryPurpleV6;
    extern ColourSlot accentSecondaryA26V3;
    extern ColourSlot whiteA4V4;
    extern ColourSlot accentSecondaryA20;
    extern ColourSlot whiteA4V3;
    extern ColourSlot tintDeepIndigo;
    extern ColourSlot accentPrimaryA85V4;
    extern ColourSlot whiteA4V5;
    extern ColourSlot accentPrimaryA85V3;

    // Fixed colours that several areas share; they never follow the theme.
    extern ColourSlot fixedBlack; // opaque black that icon recolouring replaces
    extern ColourSlot fixedBlackA85; // strong frosted-card fallback fill
    extern ColourSlot fixedBlackA40; // frosted-card tint
    extern ColourSlot fixedDeepLilac; // outline of search fields and table cells
    extern ColourSlot fixedLilac; // selected table row
    extern ColourSlot fixedDeepPlum; // odd table rows and group rows
    extern ColourSlot fixedDeepPlumV2; // even table rows
    extern ColourSlot fixedLavender; // group-row text and factory tags
    extern ColourSlot fixedPaleLavender; // preset-name text
    extern ColourSlot fixedMint; // user tags
    extern ColourSlot fixedGreen; // status line of an enabled option
    extern ColourSlot fixedBlue; // accent of the manual's fallback page

    /** Copy of the seed sunlightPanelBacking, written by every rebuild: whether cards
            draw their stronger backing layer. */
    extern bool panelBackingFlag;
} // namespace Colours

/** How a slot gets its value. */
enum class SlotKind
{
    theme, // rewritten from the seeds on every theme change
    ramp, // an alpha form of another slot, rewritten after each pass
    fixed // keeps its default for the life of the process
};

struct ColourSlotInfo
{
    const char* name;
    ColourSlot* slot;
    juce::uint32 defaultArgb;
    SlotKind kind;
    bool readByPainting;
};

/** Every slot of the table with its name and default, in a fixed order. Any thread
        (the list itself never changes; reading a slot's value is still message-thread only). */
const std::vector<ColourSlotInfo>& getColourTable();

/** The slot of that name, or nullptr. */
const ColourSlotInfo* findColourSlot (const juce::String& name);
} // namespace Theme
