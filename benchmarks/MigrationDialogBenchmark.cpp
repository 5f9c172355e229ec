#include "ui/settings/MigrationDialog.h"

#include <benchmark/benchmark.h>

// A migration dialog over a definition listing 500 items in 25 groups: each pass tells the
// registry's listeners, which rebuild the dialog's card, rows and layout. Under 20 ms.
static void migrationDialogRebuild500Items (benchmark::State& state)
{
    Migration::Registry registry;
    int pending = 500;
    Migration::Definition definition;
    definition.id = "2026-01-bench-v1";
    definition.titleKey = "migration_soft_column_title";
    definition.descriptionKey = "migration_soft_column_description";
    definition.countPending = [&pending]
    { return pending; };
    definition.listItems = []
    {
        std::vector<Migration::Item> items;
        for (int i = 0; i < 500; ++i)
        {
            Migration::Item item;
            item.id = "item-" + std::to_string (i);
            item.label = "Preset " + std::to_string (i);
            item.groupKey = "group-" + std::to_string (i / 20);
            item.groupLabel = "Group " + std::to_string (i / 20);
            item.defaultSelected = i % 3 != 0;
            item.copyable = i % 2 == 0;
            item.noteKey = i % 5 == 0 ? "migration_ready" : nullptr;
            items.push_back (std::move (item));
        }
        return items;
    };
    registry.add (std::move (definition));
    registry.refresh();

    juce::Component root;
    root.setSize (960, 780);
    auto dialog = MigrationDialog::showOver (root, registry, {}, {});

    for (auto _ : state)
    {
        // A changed count tells the listeners: one full rebuild.
        pending = pending == 500 ? 499 : 500;
        registry.refresh();
        benchmark::DoNotOptimize (dialog->getNumCards());
    }
}
BENCHMARK (migrationDialogRebuild500Items)->Unit (benchmark::kMillisecond);
