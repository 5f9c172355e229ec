/*
 * Translates between the ways a kind of preset is referred to: a file path, an upper-case code, a
 * panel category and a label on screen. A path becomes a code through its folder names first, and
 * through its file name only when no folder decides. That code can then be looked up for a label
 * in one of seven languages or turned into a group key. The lookup tables are function-local
 * statics, filled on first use and only read afterwards, so no call changes what a later one
 * returns.
 */
#include "presets/PresetCategories.h"

#include "processor/ParameterNameTables.h"

#include <array>
#include <map>

namespace PresetCategories
{
namespace
{
    using Names = std::array<juce::String, 7>;

    // Keys are stored in upper case because displayName upper-cases the code before it searches,
    // and juce::String keys compare case-sensitively. A key added in lower case would not be
    // found.
    const std::map<juce::String, Names>& displayNames()
    {
        // The labels of a row stand in language-index order: English, Russian, Japanese,
        // Portuguese, German, Spanish, French. A row with fewer than seven would still compile and
        // leave the remaining labels empty. Text beyond ASCII goes through CharPointer_UTF8, since
        // a juce::String made from a plain char pointer expects ASCII.
        static const std::map<juce::String, Names> table {
            { "META_PRESET", { "Meta Preset", juce::CharPointer_UTF8 ("Мета-пресет"), juce::CharPointer_UTF8 ("メタプリセット"), "Preset Meta", "Meta-Preset", "Preset Meta", juce::CharPointer_UTF8 ("Preset Méta") } },
            { "FULL_STATE", { "Full State", juce::CharPointer_UTF8 ("Полное состояние"), juce::CharPointer_UTF8 ("フル状態"), "Estado Completo", juce::CharPointer_UTF8 ("Vollständiger Zustand"), "Estado Completo", juce::CharPointer_UTF8 ("État Complet") } },
            { "QUARN_FULL_PRESET", { "Full Preset", juce::CharPointer_UTF8 ("Полный пресет"), juce::CharPointer_UTF8 ("フルプリセット"), "Preset Completo", "Voll-Preset", "Preset Completo", "Preset Complet" } },
            { "MACRO_PRESET", { "Macro Preset", juce::CharPointer_UTF8 ("Макро-пресет"), juce::CharPointer_UTF8 ("マクロプリセット"), "Preset Macro", "Makro-Preset", "Preset Macro", "Preset Macro" } },
            { "MOOD_PRESET", { "Mood Preset", juce::CharPointer_UTF8 ("Пресет настроения"), juce::CharPointer_UTF8 ("ムードプリセット"), "Preset de Humor", "Stimmungs-Preset", juce::CharPointer_UTF8 ("Preset de Ánimo"), "Preset d'Ambiance" } },
            { "CROSSFEED", { "Crossfeed Preset", juce::CharPointer_UTF8 ("Пресет Crossfeed"), juce::CharPointer_UTF8 ("Crossfeedプリセット"), "Preset de Crossfeed", "Crossfeed-Preset", "Preset de Crossfeed", "Preset Crossfeed" } },
            { "POSTDSPEQ", { "PostDSPEQ Preset", "PostDSPEQ Preset", "PostDSPEQ Preset", "PostDSPEQ Preset", "PostDSPEQ Preset", "PostDSPEQ Preset", "PostDSPEQ Preset" } },
            { "GRAPHS_FULL", { juce::CharPointer_UTF8 ("Graphs · Full Panel"), juce::CharPointer_UTF8 ("Графики · Полная панель"), juce::CharPointer_UTF8 ("グラフ · フルパネル"), juce::CharPointer_UTF8 ("Gráficos · Painel completo"), juce::CharPointer_UTF8 ("Graphen · Vollbild-Panel"), juce::CharPointer_UTF8 ("Gráficos · Panel completo"), juce::CharPointer_UTF8 ("Graphes · Panneau complet") } },
            { "GRAPHS_SPLIT", { juce::CharPointer_UTF8 ("Graphs · Split Panel"), juce::CharPointer_UTF8 ("Графики · Панель Split"), juce::CharPointer_UTF8 ("グラフ · スプリットパネル"), juce::CharPointer_UTF8 ("Gráficos · Painel Split"), juce::CharPointer_UTF8 ("Graphen · Split-Panel"), juce::CharPointer_UTF8 ("Gráficos · Panel Split"), juce::CharPointer_UTF8 ("Graphes · Panneau Split") } },
            { "COLOR", { "Colour Theme", juce::CharPointer_UTF8 ("Цветовая тема"), juce::CharPointer_UTF8 ("カラーテーマ"), "Tema de cor", "Farbschema", "Tema de color", juce::CharPointer_UTF8 ("Thème de couleur") } },
            { "YSRA_PASS1_L1", { "YSRA Pass 1", juce::CharPointer_UTF8 ("YSRA Проход 1"), juce::CharPointer_UTF8 ("YSRAパス1"), "YSRA Passo 1", "YSRA Stufe 1", "YSRA Paso 1", "YSRA Passe 1" } },
            { "YSRA_PASS1_L2", { "YSRA Pass 2", juce::CharPointer_UTF8 ("YSRA Проход 2"), juce::CharPointer_UTF8 ("YSRAパス2"), "YSRA Passo 2", "YSRA Stufe 2", "YSRA Paso 2", "YSRA Passe 2" } },
            { "SIMPLE_L1", { "Simple Pass 1", juce::CharPointer_UTF8 ("Простой Проход 1"), juce::CharPointer_UTF8 ("シンプルパス1"), "Simples Passo 1", "Einfach Stufe 1", "Simple Paso 1", "Simple Passe 1" } },
            { "SIMPLE_L2", { "Simple Pass 2", juce::CharPointer_UTF8 ("Простой Проход 2"), juce::CharPointer_UTF8 ("シンプルパス2"), "Simples Passo 2", "Einfach Stufe 2", "Simple Paso 2", "Simple Passe 2" } },
            { "STANDARD_L1", { "Standard Pass 1", juce::CharPointer_UTF8 ("Стандартный Проход 1"), juce::CharPointer_UTF8 ("スタンダードパス1"), juce::CharPointer_UTF8 ("Padrão Passo 1"), "Standard Stufe 1", juce::CharPointer_UTF8 ("Estándar Paso 1"), "Standard Passe 1" } },
            { "STANDARD_L2", { "Standard Pass 2", juce::CharPointer_UTF8 ("Стандартный Проход 2"), juce::CharPointer_UTF8 ("スタンダードパス2"), juce::CharPointer_UTF8 ("Padrão Passo 2"), "Standard Stufe 2", juce::CharPointer_UTF8 ("Estándar Paso 2"), "Standard Passe 2" } },
            { "ENHANCED_L1", { "Enhanced Pass 1", juce::CharPointer_UTF8 ("Улучшенный Проход 1"), juce::CharPointer_UTF8 ("エンハンスドパス1"), juce::CharPointer_UTF8 ("Avançado Passo 1"), "Erweitert Stufe 1", "Mejorado Paso 1", juce::CharPointer_UTF8 ("Amélioré Passe 1") } },
            { "ENHANCED_L2", { "Enhanced Pass 2", juce::CharPointer_UTF8 ("Улучшенный Проход 2"), juce::CharPointer_UTF8 ("エンハンスドパス2"), juce::CharPointer_UTF8 ("Avançado Passo 2"), "Erweitert Stufe 2", "Mejorado Paso 2", juce::CharPointer_UTF8 ("Amélioré Passe 2") } },
            { "GLOBAL_COLUMN", { "Global Column", juce::CharPointer_UTF8 ("Глобальная колонка"), juce::CharPointer_UTF8 ("グローバル列"), "Coluna Global", "Globale Spalte", "Columna Global", "Colonne Globale" } },
            { "MULTIBAND_COLUMN", { "Multiband Column", juce::CharPointer_UTF8 ("Многополосная колонка"), juce::CharPointer_UTF8 ("マルチバンド列"), "Coluna Multibanda", "Multiband Spalte", "Columna Multibanda", "Colonne Multibande" } },
            { "SOFT_COLUMN", { "Soft Safety", juce::CharPointer_UTF8 ("Мягкая Безопасность"), juce::CharPointer_UTF8 ("ソフトセーフティ"), juce::CharPointer_UTF8 ("Segurança Suave"), "Weiche Sicherheit", "Seguridad Suave", juce::CharPointer_UTF8 ("Sécurité Douce") } },
            { "OUTPUT_COLUMN", { "Soft Safety", juce::CharPointer_UTF8 ("Мягкая Безопасность"), juce::CharPointer_UTF8 ("ソフトセーフティ"), juce::CharPointer_UTF8 ("Segurança Suave"), "Weiche Sicherheit", "Seguridad Suave", juce::CharPointer_UTF8 ("Sécurité Douce") } },
            { "SOFT_LEGACY", { "Soft Safety Legacy", juce::CharPointer_UTF8 ("Мягкая Безопасность Legacy"), juce::CharPointer_UTF8 ("ソフトセーフティ レガシー"), juce::CharPointer_UTF8 ("Segurança Suave Legacy"), "Weiche Sicherheit Legacy", "Seguridad Suave Legacy", juce::CharPointer_UTF8 ("Sécurité Douce Legacy") } },
            { "SOFT_MVP2", { "Soft Safety MVP2", juce::CharPointer_UTF8 ("Мягкая Безопасность MVP2"), juce::CharPointer_UTF8 ("ソフトセーフティ MVP2"), juce::CharPointer_UTF8 ("Segurança Suave MVP2"), "Weiche Sicherheit MVP2", "Seguridad Suave MVP2", juce::CharPointer_UTF8 ("Sécurité Douce MVP2") } },
            { "SAFETY_COLUMN", { "Safety Column", juce::CharPointer_UTF8 ("Колонка безопасности"), juce::CharPointer_UTF8 ("セーフティコラム"), juce::CharPointer_UTF8 ("Coluna de Segurança"), "Sicherheit Spalte", "Columna de Seguridad", juce::CharPointer_UTF8 ("Colonne de Sécurité") } },
            { "METER_CONTAINER", { "Meter Container", juce::CharPointer_UTF8 ("Контейнер измерителя"), juce::CharPointer_UTF8 ("メーターコンテナ"), juce::CharPointer_UTF8 ("Contêiner de Medidor"), "Meter Kontrolle", "Contenedor de Medidor", juce::CharPointer_UTF8 ("Conteneur de Mètre") } },
            { "DRIVE_REDUCTION", { "Threshold x Drive Curve", juce::CharPointer_UTF8 ("Кривая Порог x Драйв"), juce::CharPointer_UTF8 ("スレッショルド x ドライブカーブ"), "Curva Limiar x Drive", "Schwellenwert x Drive Kurve", "Curva Umbral x Drive", "Courbe Seuil x Drive" } },
            { "ADAPT_IN", { "Adaptive Input", juce::CharPointer_UTF8 ("Адаптивный вход"), juce::CharPointer_UTF8 ("アダプティブ入力"), "Entrada Adaptativa", "Adaptive Eingabe", "Entrada Adaptativa", juce::CharPointer_UTF8 ("Entrée Adaptative") } },
            { "EQ_FULL", { "EQ Full State", juce::CharPointer_UTF8 ("EQ Полное состояние"), juce::CharPointer_UTF8 ("EQフルステート"), "EQ Estado Completo", "EQ Vollzustand", "EQ Estado Completo", juce::CharPointer_UTF8 ("EQ État Complet") } },
            { "HC_BASE", { "EQ Base", juce::CharPointer_UTF8 ("EQ База"), juce::CharPointer_UTF8 ("EQベース"), "EQ Base", "EQ Basis", "EQ Base", "EQ Base" } },
            { "PROFILE", { "Hearing Profile", juce::CharPointer_UTF8 ("Слуховой профиль"), juce::CharPointer_UTF8 ("聴力プロファイル"), "Perfil Auditivo", juce::CharPointer_UTF8 ("Hörprofil"), "Perfil Auditivo", "Profil Auditif" } },
            { "MBE_REF", { "Reference", juce::CharPointer_UTF8 ("Референс"), juce::CharPointer_UTF8 ("リファレンス"), juce::CharPointer_UTF8 ("Referência"), "Referenz", "Referencia", juce::CharPointer_UTF8 ("Référence") } },
            { "MBE_HTB", { "Profile Blend", juce::CharPointer_UTF8 ("Смешивание профиля"), juce::CharPointer_UTF8 ("プロファイルブレンド"), "Mistura de Perfil", "Profilmischung", "Mezcla de Perfil", juce::CharPointer_UTF8 ("Mélange de Profil") } },
            { "MBE_MSM", { "Middle", juce::CharPointer_UTF8 ("Центр"), juce::CharPointer_UTF8 ("ミドル"), "Centro", "Mitte", "Centro", "Milieu" } },
            { "MBE_MSS", { "Sides", juce::CharPointer_UTF8 ("Стороны"), juce::CharPointer_UTF8 ("サイド"), "Lados", "Seiten", "Lados", juce::CharPointer_UTF8 ("Côtés") } },
            { "MBE_MS", { "Mid/Sides", juce::CharPointer_UTF8 ("Центр/Стороны"), juce::CharPointer_UTF8 ("ミドル/サイド"), "Centro/Lados", "Mitte/Seiten", "Centro/Lados", juce::CharPointer_UTF8 ("Milieu/Côtés") } },
            { "MBE_LRP", { "Left-Right Combined", juce::CharPointer_UTF8 ("Лево-Право объединенные"), juce::CharPointer_UTF8 ("左右結合"), "Esquerda-Direita Combinado", "Links-Rechts Kombiniert", "Izquierda-Derecha Combinado", juce::CharPointer_UTF8 ("Gauche-Droite Combiné") } },
            { "MBE_LRL", { "Left Gain", juce::CharPointer_UTF8 ("Левое усиление"), juce::CharPointer_UTF8 ("左ゲイン"), "Ganho Esquerdo", juce::CharPointer_UTF8 ("Linke Verstärkung"), "Ganancia Izquierda", "Gain Gauche" } },
            { "MBE_LRR", { "Right Gain", juce::CharPointer_UTF8 ("Правое усиление"), juce::CharPointer_UTF8 ("右ゲイン"), "Ganho Direito", juce::CharPointer_UTF8 ("Rechte Verstärkung"), "Ganancia Derecha", "Gain Droite" } },
            { "MBE_CR", { "Correction", juce::CharPointer_UTF8 ("Коррекция"), juce::CharPointer_UTF8 ("補正"), juce::CharPointer_UTF8 ("Correção"), "Korrektur", juce::CharPointer_UTF8 ("Corrección"), "Correction" } },
        };
        return table;
    }

    // A case-sensitive substring test. For folders, callers put a slash on both sides so that only
    // a whole folder name matches: "/EQ/" is not found in "/POSTDSPEQ/". For file names they pass
    // bare words, which match anywhere in the name.
    bool has (const juce::String& text, const char* part) { return text.contains (part); }
} // namespace

// The tests run in a fixed order and the first match returns, so moving a block can change the
// result. A "/FULL/" folder, for example, gives QUARN_FULL_PRESET below "YsraOne", GRAPHS_FULL
// below "Graphs" and EQ_FULL below "EQ".
juce::String categoryFromPresetPath (const juce::String& rawPath)
{
    // One separator lets each folder test use one spelling: "C:\Presets\EQ\BASE\a.xml" becomes
    // "C:/Presets/EQ/BASE/a.xml" and gives HC_BASE.
    const auto path = rawPath.replaceCharacter ('\\', '/');

    // A path below this folder that has none of the four subfolders does not return here but goes
    // on to the tests that follow.
    if (has (path, "/YsraOne/"))
    {
        if (has (path, "/META/"))
            return "META_PRESET";
        if (has (path, "/FULL/"))
            return "QUARN_FULL_PRESET";
        if (has (path, "/MACRO/"))
            return "MACRO_PRESET";
        // Folder name and code differ here: the MOBILE folder holds the mood presets, the category
        // that PresetDeletion::checkDeletable refuses to delete.
        if (has (path, "/MOBILE/"))
            return "MOOD_PRESET";
    }

    // Both spellings must occur as separate folders in the path. With only one of them the path
    // goes on, and the file name can still give CROSSFEED through its keyword below.
    if (has (path, "/Crossfeed/") && has (path, "/CROSSFEED/"))
        return "CROSSFEED";
    // Either spelling is enough here, unlike the Crossfeed test above.
    if (has (path, "/Color/") || has (path, "/COLOR/"))
        return "COLOR";
    // The panel mode comes from a subfolder. A path with both subfolders gives GRAPHS_SPLIT
    // because that test comes first; with neither, the search continues below.
    if (has (path, "/Graphs/") || has (path, "/GRAPHS/"))
    {
        if (has (path, "/SPLIT/"))
            return "GRAPHS_SPLIT";
        if (has (path, "/FULL/"))
            return "GRAPHS_FULL";
    }
    if (has (path, "/CorrectiveEq/") && has (path, "/POSTDSPEQ/"))
        return "POSTDSPEQ";

    // These folders carry the code itself as their name. When a path contains two of them, the
    // order of this list decides and not their depth: "/FULL_STATE/old/SIMPLE_L1/a.xml" gives
    // FULL_STATE.
    for (const auto* group : { "FULL_STATE", "YSRA_PASS1_L1", "YSRA_PASS1_L2", "SIMPLE_L1", "SIMPLE_L2", "STANDARD_L1", "STANDARD_L2", "ENHANCED_L1", "ENHANCED_L2", "GLOBAL_COLUMN", "MULTIBAND_COLUMN", "SOFT_COLUMN", "SOFT_LEGACY", "SOFT_MVP2", "SAFETY_COLUMN", "METER_CONTAINER", "DRIVE_REDUCTION", "ADAPT_IN" })
        if (path.contains ("/" + juce::String (group) + "/"))
            return group;

    // "/CorrectiveEq/" does not match here, because the slash must stand directly before "Eq".
    if (has (path, "/EQ/") || has (path, "/Eq/"))
    {
        if (has (path, "/FULL/"))
            return "EQ_FULL";
        if (has (path, "/BASE/"))
            return "HC_BASE";
        if (has (path, "/PROFILE/"))
            return "PROFILE";
        // The slashes around the code keep similar names apart whatever their order in the list:
        // "/MBE_MS/" does not occur in "/MBE_MSM/".
        for (const auto* code : { "MBE_REF", "MBE_HTB", "MBE_MSM", "MBE_MSS", "MBE_MS", "MBE_LRP", "MBE_LRL", "MBE_LRR", "MBE_CR" })
            if (path.contains ("/" + juce::String (code) + "/"))
                return code;
    }

    // The file name without folder and extension.
    auto name = path.fromLastOccurrenceOf ("/", false, false);
    // An index of -1 means no dot and 0 means that the only dot leads the name; both leave the
    // name whole. Just the last extension is cut, so "soft.v2.xml" becomes "soft.v2".
    if (name.lastIndexOfChar ('.') > 0)
        name = name.upToLastOccurrenceOf (".", false, false);
    // The words compared below are in lower case, so the file name is matched regardless of case,
    // unlike the folders above.
    name = name.toLowerCase();

    // A type word decides only together with "l1" or "l2". "Simple Drive.xml" has neither, so it
    // passes through this loop and the keyword "drive" gives DRIVE_REDUCTION.
    for (const auto* type : { "ysra", "simple", "standard", "enhanced" })
    {
        if (! has (name, type))
            continue;
        // The code for "ysra" has a stem of its own, while the other words are their stem once
        // upper-cased: "Enhanced warm L2.xml" becomes "enhanced warm l2" and gives "ENHANCED" +
        // "_L2".
        const auto prefix = juce::String (juce::String (type) == "ysra" ? "YSRA_PASS1" : type).toUpperCase();
        // "l1" is looked for before "l2", so a name with both, such as "simple l1 to l2", gives
        // SIMPLE_L1.
        if (has (name, "l1"))
            return prefix + "_L1";
        if (has (name, "l2"))
            return prefix + "_L2";
    }

    // The order ranks names that contain several words: "Soft Safety" matches both "soft" and
    // "safety" and gives SOFT_COLUMN because "soft" stands earlier. "output" leads to the same
    // code as "soft".
    const std::pair<const char*, const char*> keywords[] = {
        { "global", "GLOBAL_COLUMN" }, { "multiband", "MULTIBAND_COLUMN" }, { "soft", "SOFT_COLUMN" }, { "output", "SOFT_COLUMN" }, { "safety", "SAFETY_COLUMN" }, { "meter", "METER_CONTAINER" }, { "drive", "DRIVE_REDUCTION" }, { "adapt", "ADAPT_IN" }, { "crossfeed", "CROSSFEED" }, { "postdspeq", "POSTDSPEQ" }
    };
    for (const auto& [keyword, code] : keywords)
        if (has (name, keyword))
            return code;

    // An empty path ends here too, since it matches no folder and leaves an empty name.
    return "FULL_STATE";
}

bool isLimiterTypeCategory (const juce::String& code)
{
    static const juce::StringArray codes { "YSRA_PASS1_L1", "YSRA_PASS1_L2", "SIMPLE_L1", "SIMPLE_L2", "STANDARD_L1", "STANDARD_L2", "ENHANCED_L1", "ENHANCED_L2" };
    // StringArray::contains compares case-sensitively by default, so the upper-casing is what lets
    // "simple_l1", the form groupKeyForCategory returns, count as a limiter type.
    return codes.contains (code.toUpperCase());
}

juce::String displayName (const juce::String& code, int languageIndex)
{
    const auto upper = code.toUpperCase();
    const auto& table = displayNames();
    // An index outside 0 to 6 is replaced by 0 before the array is read, so -1 or 7 gives the
    // English label instead of reading past the seven entries.
    if (const auto it = table.find (upper); it != table.end())
        return it->second[(size_t) (juce::isPositiveAndBelow (languageIndex, 7) ? languageIndex : 0)];

    // The language index plays no part in this fallback: a group has a single name, whatever
    // language was asked for.
    const auto group = ParameterNameTables::getPresetGroup (upper.toStdString());
    if (! group.name.empty())
        return juce::String (group.name);
    // The blanks go into the code as it was passed, not into the upper-cased copy, so "my_code"
    // becomes "my code".
    return code.replace ("_", " ");
}

juce::String subcategoryForPanelCategory (const juce::String& panelCategory)
{
    // The key is compared as given, without upper-casing, so "limiter" finds nothing and gives an
    // empty string.
    static const std::map<juce::String, juce::String> rule {
        { "LIMITER", "FULL_STATE" }, { "GRAPHS", "GRAPHS_FULL" }, { "COLOR", "COLOR" }, { "META", "META_PRESET" }, { "FULL", "QUARN_FULL_PRESET" }, { "MACRO", "MACRO_PRESET" }, { "CROSSFEED", "CROSSFEED" }, { "POSTDSPEQ", "POSTDSPEQ" }, { "EQ", "EQ_FULL" }
    };
    const auto it = rule.find (panelCategory);
    return it != rule.end() ? it->second : juce::String();
}

juce::String groupKeyForCategory (const juce::String& category)
{
    const auto upper = category.toUpperCase();
    // Upper-casing first makes the result independent of the input's case: "Simple_L1" gives
    // "simple_l1" and "color" gives "COLOR".
    return isLimiterTypeCategory (upper) ? upper.toLowerCase() : upper;
}
} // namespace PresetCategories
