#include "ui/foundation/widgets/ProductTypeface.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/WindowManagerAtoms.h"

// Parameter trees, timers and components need the framework's message manager.
int main (int argc, char** argv)
{
    WindowManagerAtoms atoms;
    juce::ScopedJuceInitialiser_GUI juceInit;
    useProductTypeface(); // text metrics the same on every machine
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
