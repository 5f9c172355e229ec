/*
 * Supplies the wording of the bottom bar and its menu. Each table holds one string per language in
 * the fixed order en, ru, jp, pt, de, es, fr, and BottomMenuComponent takes its caption from one
 * with pickLocalisedText. languageLabelFor works differently: it looks a language code up by
 * value, and BottomBarPanel calls it once per code to fill the language menu.
 */
#include "ui/bars/BottomBarTexts.h"

#include "ui/foundation/widgets/UpperCaseText.h"

namespace BottomBarTexts
{
// Position alone ties a string to its language: the fifth entry, "MENÜ", is the German one. Adding
// or moving a language means changing every table here in the same way.
LocalisedTextTable menuCaption = { "MENU", "МЕНЮ", "メニュー", "MENU", "MENÜ", "MENÚ", "MENU" };
// The same in each language, yet still seven entries so that it can be picked like the other
// captions.
LocalisedTextTable closeCaption = { "X", "X", "X", "X", "X", "X", "X" };
LocalisedTextTable dataCaption = { "DATA", "ДАННЫЕ", "データ", "DADOS", "DATEN", "DATOS", "DONNÉES" };
LocalisedTextTable accountCaption = { "ACCOUNT", "АККАУНТ", "アカウント", "CONTA", "KONTO", "CUENTA", "COMPTE" };
LocalisedTextTable colorCaption = { "COLOR", "ЦВЕТ", "カラー", "COR", "FARBE", "COLOR", "COULEUR" };
LocalisedTextTable manualCaption = { "MANUAL", "РУКОВОДСТВО", "マニュアル", "MANUAL", "HANDBUCH", "MANUAL", "MANUEL" };

// The hyphens of the English and German texts are non-breaking (U+2011).
LocalisedTextTable dataTooltip = {
    "Toggle real\u2011time performance metrics. Monitor CPU usage, buffer statistics, and related system information.",
    "Переключить метрики производительности в реальном времени. Мониторинг загрузки CPU, статистики буферов и связанной системной информации.",
    "リアルタイムのパフォーマンス指標を切り替えます。CPU 使用率、バッファ統計、および関連システム情報を監視します。",
    "Alternar métricas de desempenho em tempo real. Monitorar uso de CPU, estatísticas de buffer e informações de sistema relacionadas.",
    "Echtzeit\u2011Leistungsmetriken umschalten. CPU\u2011Auslastung, Pufferstatistiken und Systeminformationen überwachen.",
    "Conmutar métricas de rendimiento en tiempo real. Supervisar uso de CPU, estadísticas de búfer e información del sistema relacionada.",
    "Basculer les métriques de performance en temps réel. Surveiller l’utilisation CPU, les statistiques de tampon et les informations système associées.",
};

LocalisedTextTable accountTooltip = {
    "Open account management: sign in, see your account and check for updates.",
    "Открыть управление аккаунтом: вход, данные аккаунта и проверка обновлений.",
    "アカウント管理を開きます。サインイン、アカウントの確認、アップデートの確認ができます。",
    "Abrir a gestão da conta: iniciar sessão, ver a sua conta e procurar atualizações.",
    "Kontoverwaltung öffnen: anmelden, Konto ansehen und nach Updates suchen.",
    "Abrir la gestión de la cuenta: iniciar sesión, ver su cuenta y buscar actualizaciones.",
    "Ouvrir la gestion du compte : se connecter, voir son compte et rechercher des mises à jour.",
};

LocalisedTextTable languageTooltip = {
    "Select interface language. Changes text and tooltips throughout the plugin in real time.",
    "Выбрать язык интерфейса. Меняет тексты и подсказки по всему плагину в реальном времени.",
    "インターフェイス言語を選択します。プラグイン全体のテキストとツールチップがリアルタイムに切り替わります。",
    "Selecionar o idioma da interface. Altera textos e tooltips em todo o plugin em tempo real.",
    "Sprache der Oberfläche auswählen. Ändert Text und Tooltips im gesamten Plugin in Echtzeit.",
    "Seleccionar el idioma de la interfaz. Cambia textos y tooltips en todo el plugin en tiempo real.",
    "Sélectionner la langue de l’interface. Modifie les textes et tooltips dans tout le plugin en temps réel.",
};

// Compares the whole code, case included: "de" gives "DEUTSCH (DE)", while "DE" matches no row and
// takes the fallback.
juce::String languageLabelFor (const juce::String& code)
{
    static const std::pair<const char*, const char*> labels[] = {
        { "en", "ENGLISH (EN)" },
        { "ru", "РУССКИЙ (RU)" },
        { "jp", "日本語 (JP)" },
        { "pt", "PORTUGUÊS (PT)" },
        { "de", "DEUTSCH (DE)" },
        { "es", "ESPAÑOL (ES)" },
        { "fr", "FRANÇAIS (FR)" },
    };

    // The labels contain non-ASCII characters, so they go through fromUTF8; juce::String's plain
    // const char* constructor expects ASCII.
    for (const auto& [knownCode, label] : labels)
        if (code == knownCode)
            return juce::String::fromUTF8 (label);

    // An unlisted code still yields a label, which keeps the panel's labels and codes the same
    // length; a menu id built from one indexes the other.
    return toDisplayUpperCase (code);
}
} // namespace BottomBarTexts
