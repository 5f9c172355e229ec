#include "account/AccountServiceSettings.h"
#include "support/LocalHttpServer.h"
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
    // Every editor checks for updates when it opens: no test may reach the real service.
    AccountServiceSettings offline;
    offline.baseAddress = "http://127.0.0.1:" + juce::String (LocalHttpServer::closedPort()) + "/";
    const ScopedAccountServiceSettings noRealService (offline);
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
