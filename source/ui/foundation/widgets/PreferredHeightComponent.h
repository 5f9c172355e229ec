#pragma once

/** A component that can tell how tall it needs to be at a given width, so that its owner can
    lay out text of any length. Message thread. */
class PreferredHeightComponent
{
public:
    virtual ~PreferredHeightComponent() = default;

    /** The height in pixels the content needs when laid out this wide. */
    virtual int getPreferredHeight (int width) = 0;
};
