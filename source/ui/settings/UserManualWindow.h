#pragma once

#include "ui/settings/UserManualDialog.h"

#include <functional>

/** The desktop window of the user manual, 1000 × 700 in the middle of the screen, holding a
    UserManualDialog. Its owner decides what closing does (onCloseRequested); without one the
    window only hides. Message thread only.
*/
class UserManualWindow : public juce::DocumentWindow
{
public:
    UserManualWindow();
    ~UserManualWindow() override;

    /** Run by the title bar's close button and the dialog's close button. */
    std::function<void()> onCloseRequested;

    /** The content, or null if it was replaced by something else. */
    UserManualDialog* getDialog() const;

    void closeButtonPressed() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserManualWindow)
};
