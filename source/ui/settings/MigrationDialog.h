#pragma once

#include "settings/MigrationRegistry.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The card over the editor that lists the pending data migrations and what ran this session.

    Until its cards with item choices and runs exist it lists each pending definition (its
    title, item count and whether something blocks it) and the runs since start-up, and closes.
    Its opener adds it to the editor's top-level component, sizes it and owns it.
    Message thread only.
*/
class MigrationDialog : public juce::Component,
                        public Theme::ThemeRefreshable
{
public:
    /** Empty filters show every definition and every item group. */
    MigrationDialog (Migration::Registry& registry, juce::String definitionFilter, juce::String groupFilter);
    ~MigrationDialog() override;

    /** Set by the opener; run on the message thread (posted) when the user closes the dialog. */
    std::function<void()> onClose;

    /** The lines shown, top to bottom (tests). */
    juce::StringArray getLines() const { return lines; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;

private:
    void rebuild();
    void close();

    Migration::Registry& registry;
    const juce::String definitionFilter, groupFilter;
    int listenerId = -1;
    juce::StringArray lines;
    HorizontalButton closeButton { "close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MigrationDialog)
};
