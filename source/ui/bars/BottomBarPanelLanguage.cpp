#include "ui/bars/BottomBarPanel.h"

#include "ui/bars/BottomBarTexts.h"
#include "ui/foundation/LanguageSelection.h"

void BottomBarPanel::rebuildLanguageTables()
{
    auto& locale = LocaleManager::getInstance();
    if (locale.getCurrentLanguage().isEmpty())
        locale.setLanguage ("en");

    languageCodes = LocaleManager::getAvailableLanguageCodes();
    if (languageCodes.isEmpty())
        languageCodes = { "en", "ru", "jp", "pt", "de", "es", "fr" };

    languageLabels.clear();
    for (const auto& code : languageCodes)
        languageLabels.add (BottomBarTexts::languageLabelFor (code));

    syncLanguageFromParameter (true);
}

void BottomBarPanel::syncLanguageFromParameter (bool apply)
{
    if (languageCodes.isEmpty())
        return;

    auto index = getCurrentLanguageIndex (parameters);
    if (! juce::isPositiveAndBelow (index, languageCodes.size()))
        index = 0;
    currentLanguageIndex = index;

    // The processor's own follower usually loaded it already: then nothing loads twice.
    auto& locale = LocaleManager::getInstance();
    if (apply && locale.getCurrentLanguage() != languageCodes[index])
        locale.loadEmbeddedLanguage (languageCodes[index]);
}

juce::PopupMenu BottomBarPanel::buildLanguageMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (languageMenuLook.get());
    for (int i = 0; i < languageLabels.size(); ++i)
        menu.addItem (i + 1, languageLabels[i], true, i == currentLanguageIndex);
    return menu;
}

void BottomBarPanel::showLanguagePopupMenu()
{
    if (languageCodes.isEmpty() || languageLabels.isEmpty())
        rebuildLanguageTables();

    // The menu opens on the language the parameter holds, whoever changed it last.
    syncLanguageFromParameter (true);

    if (languageCodes.isEmpty() || languageLabels.isEmpty() || languageButton == nullptr)
        return;

    // The whole button as the target: with no room below it at the editor's bottom edge, the
    // menu opens above the button instead of over it.
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea (languageButton->getScreenBounds())
                             .withParentComponent (getTopLevelComponent())
                             .withMinimumWidth (170)
                             .withMaximumNumColumns (1);

    buildLanguageMenu().showMenuAsync (options, [safe = SafeBar (this)] (int result)
        {
            if (auto* bar = safe.getComponent())
                bar->languageMenuItemChosen (result); });
}

void BottomBarPanel::languageMenuItemChosen (int result)
{
    if (result <= 0)
        return;

    const auto index = result - 1;
    if (index >= languageCodes.size())
        return;

    currentLanguageIndex = index;
    setCurrentLanguageIndex (parameters, index);
    LocaleManager::getInstance().loadEmbeddedLanguage (languageCodes[index]);
}
