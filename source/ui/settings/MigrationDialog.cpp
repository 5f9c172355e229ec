#include "ui/settings/MigrationDialog.h"

#include "ui/foundation/LocaleManager.h"
#include "ui/theme/ThemeColours.h"

namespace
{
constexpr int lineHeight = 20;
constexpr int padding = 16;

juce::String text (const char* key)
{
    return key != nullptr ? LocaleManager::getInstance().getText (key) : juce::String();
}
} // namespace

MigrationDialog::MigrationDialog (Migration::Registry& r, juce::String filter, juce::String group)
    : registry (r)
    , definitionFilter (std::move (filter))
    , groupFilter (std::move (group))
{
    setName ("MigrationDialog");
    setWantsKeyboardFocus (true);

    closeButton.setClickingTogglesState (false);
    closeButton.onClick = [this]
    { close(); };
    addAndMakeVisible (closeButton);

    listenerId = registry.addListener ([safe = juce::Component::SafePointer<MigrationDialog> (this)]
        {
            if (auto* dialog = safe.getComponent())
                dialog->rebuild(); });

    rebuild();
}

MigrationDialog::~MigrationDialog()
{
    registry.removeListener (listenerId);
}

void MigrationDialog::rebuild()
{
    lines.clear();
    lines.add (text ("migration_dialog_title"));

    for (const auto& entry : registry.pending())
    {
        if (entry.definition == nullptr || (definitionFilter.isNotEmpty() && definitionFilter != juce::String (entry.definition->id)))
            continue;

        auto line = text (entry.definition->titleKey) + " (" + juce::String (entry.count) + ")";
        if (entry.isBlocked())
            line << " - " << text (entry.unmet.front()->messageKey);
        lines.add (line);
    }

    if (lines.size() == 1)
        lines.add (text ("migration_dialog_none"));

    bool headed = false;
    for (const auto& run : registry.completedRuns())
    {
        if (definitionFilter.isNotEmpty() && definitionFilter != juce::String (run.id))
            continue;
        if (! headed)
            lines.add (text ("migration_dialog_completed"));
        headed = true;

        const auto* definition = registry.find (run.id);
        const auto title = definition != nullptr && definition->titleKey != nullptr ? text (definition->titleKey) : juce::String (run.id);
        lines.add (title + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 ")) + juce::String (run.result.migrated) + " / "
                   + juce::String (run.result.skipped) + " / " + juce::String (run.result.failed));
    }

    closeButton.setButtonText (text ("migration_dialog_close"));
    setSize (520, padding * 2 + lines.size() * lineHeight + 12 + 30);
    repaint();
}

void MigrationDialog::close()
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MigrationDialog> (this)]
        {
            if (auto* dialog = safe.getComponent(); dialog != nullptr && dialog->onClose)
                dialog->onClose(); });
}

void MigrationDialog::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (Theme::Colours::backgroundDeep.withAlpha ((juce::uint8) 0xF2));
    g.fillRoundedRectangle (area, 12.0f);
    g.setColour (Theme::Colours::accentPrimary);
    g.drawRoundedRectangle (area.reduced (0.7f), 12.0f, 1.4f);

    g.setColour (Theme::Colours::textPrimary);
    for (int i = 0; i < lines.size(); ++i)
    {
        g.setFont (juce::Font (i == 0 ? 15.0f : 13.0f, i == 0 ? juce::Font::bold : juce::Font::plain));
        g.drawFittedText (lines[i], padding, padding + i * lineHeight, getWidth() - 2 * padding, lineHeight, juce::Justification::centredLeft, 1);
    }
}

void MigrationDialog::resized()
{
    closeButton.setBounds (getWidth() - padding - 100, getHeight() - padding - 30, 100, 30);
}

void MigrationDialog::refreshTheme()
{
    closeButton.refreshTheme();
    repaint();
}
