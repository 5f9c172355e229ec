#pragma once

namespace Theme
{
/** A component that copied theme colours and must re-read them after a theme change.

        The theme application finds implementers by walking the registered component trees,
        so they do not register anywhere. Called on the message thread.
    */
class ThemeRefreshable
{
public:
    virtual ~ThemeRefreshable() = default;

    /** Re-read the theme's colours into the component and repaint. */
    virtual void refreshTheme() = 0;
};
} // namespace Theme
