/*
 * Holds the timeline's fixed wording in seven languages and maps numeric codes to it. Each table
 * lists the same text as English, Russian, Japanese, Portuguese, German, Spanish and French, in
 * that order, and the language is picked outside by position. Hold reasons, decisions and tooltips
 * are private to this source and reached through holdReason, decision and tooltip; the remaining
 * tables are used directly. AdaptTimelineModel asks for a reason or decision when the matching
 * event arises and stores the chosen text in it. What is returned refers to static tables, so
 * callers neither free nor copy them.
 */
#include "ui/waveform/AdaptTimelineTexts.h"

#include <iterator>

namespace AdaptTimelineTexts
{
namespace
{
// Reason code 1. The chosen text becomes the label of a hold event, whose box is at most 120 wide,
// hence the abbreviations. A translation must not be empty or just "-", because
// AdaptTimelineModel::eventLabel takes both for a missing reason and shows the general hold text
// instead.
LocalisedTextTable velocityFloorReason { "Vel Floor", "Мин скорость", "速度下限", "Piso vel.", "Vel-Floor", "Piso vel.", "Plancher vél." };
// Reason code 2. The wording is separate from the longer tooltip on the bend threshold, so
// renaming the term means changing both places in seven languages.
LocalisedTextTable accelBendReason { "Accel Bend", "Изгиб ускор.", "加速ベンド", "Curva acel.", "Accel-Bend", "Curva acel.", "Courbe accel." };
// Reason code 3. "Drive" stays untranslated in all seven entries, as it does in the tooltips,
// whereas drivePrefix below translates it.
LocalisedTextTable maxDriveReason { "Max Drive", "Макс drive", "最大Drive", "Drive máx.", "Max Drive", "Drive máx.", "Drive max" };

// Decision code 1. Written in mixed case because it follows the shadow prefix inside an event
// label; analysingSummary is the capitals version that stands on a line of its own.
LocalisedTextTable analysingDecision { "Analyzing", "Анализ", "解析中", "Analisando", "Analyse", "Analizando", "Analyse" };
// Decision code 2. With German selected the event stores "Bereit", and eventLabel puts the cached
// shadow prefix in front of it when drawing.
LocalisedTextTable readyDecision { "Ready", "Готово", "準備完了", "Pronto", "Bereit", "Listo", "Prêt" };
// Decision code 3, the highest one with a text of its own; a further code needs both a table here
// and a case in decision().
LocalisedTextTable switchedDecision { "Switched", "Переключено", "切替済み", "Alternado", "Gewechselt", "Cambiado", "Basculé" };
// Has no code of its own: decision() returns it for whatever is not 1, 2 or 3, so it also has to
// read sensibly for 0.
LocalisedTextTable disabledDecision { "Disabled", "Отключено", "無効", "Desativado", "Deaktiviert", "Desactivado", "Désactivé" };

// Indexed by the Tip value, so the order of the entries is part of the contract: an entry moved
// without its enumerator puts the text on the wrong control, and nothing at compile time notices.
// Within an entry, a missing comma joins two neighbouring strings, shifts the later languages by
// one and leaves the last pointer null, which also compiles. Ranges such as 1 to 60 s are plain
// text and do not follow the parameters, so a changed range has to be edited in all seven
// languages. Names such as RAMP, HOLD and Lane A stay in English throughout.
LocalisedTextTable tips[] = {
    { "Adaptive timeline. Shows drive, shadow-analysis traces, acceleration, phase changes, and adaptive controls for input leveling.",
        "Адаптивная шкала времени. Показывает drive, трассы теневого анализа, ускорение, смены фаз и адаптивные элементы управления выравниванием входа.",
        "アダプティブタイムライン。Drive、シャドウ解析トレース、加速度、フェーズ変化、入力レベリングのアダプティブ操作を表示します。",
        "Linha do tempo adaptativa. Mostra drive, traços da análise sombra, aceleração, mudanças de fase e controles adaptativos do nivelamento de entrada.",
        "Adaptive Zeitleiste. Zeigt Drive, Schattenanalyse-Spuren, Beschleunigung, Phasenwechsel und adaptive Regler für die Eingangsnivellierung.",
        "Línea de tiempo adaptativa. Muestra drive, trazas del análisis sombra, aceleración, cambios de fase y controles adaptativos de la nivelación de entrada.",
        "Chronologie adaptative. Affiche le drive, les traces d'analyse fantôme, l'accélération, les changements de phase et les réglages adaptatifs du nivellement d'entrée." },
    { "Enable or disable adaptive input leveling. When off, the shadow analysis and adaptive drive system stop updating. In a DAW/host, automatic re-analysis follows your system 'Now Playing' audio (not the host timeline) and can vary during offline bounces — reset manually if needed.",
        "Включает или выключает адаптивное выравнивание входа. В выключенном состоянии теневой анализ и адаптивный drive не обновляются. В DAW автоматический повторный анализ следует системному 'Now Playing' (не таймлайну хоста) и может меняться при офлайн-рендере — при необходимости сбросьте вручную.",
        "アダプティブ入力レベリングのオン/オフ。オフの間はシャドウ解析とアダプティブDriveは更新されません。DAW/ホストでは自動再解析はシステムの「再生中」オーディオに従い（ホストのタイムラインではありません）、オフラインバウンス中は変わることがあります。必要なら手動でリセットしてください。",
        "Liga ou desliga o nivelamento adaptativo de entrada. Desligado, a análise sombra e o drive adaptativo param de atualizar. Numa DAW/host, a reanálise automática segue o áudio 'Em reprodução' do sistema (não a linha do tempo do host) e pode variar em bounces offline — reinicie manualmente se preciso.",
        "Schaltet die adaptive Eingangsnivellierung ein oder aus. Aus: Schattenanalyse und adaptiver Drive werden nicht aktualisiert. In einer DAW/einem Host folgt die automatische Neuanalyse dem System-'Now Playing'-Audio (nicht der Host-Zeitleiste) und kann bei Offline-Bounces abweichen — bei Bedarf manuell zurücksetzen.",
        "Activa o desactiva la nivelación adaptativa de entrada. Desactivada, el análisis sombra y el drive adaptativo dejan de actualizarse. En un DAW/host, el reanálisis automático sigue el audio 'En reproducción' del sistema (no la línea de tiempo del host) y puede variar en bounces offline: reinicia manualmente si hace falta.",
        "Active ou désactive le nivellement adaptatif d'entrée. Désactivé, l'analyse fantôme et le drive adaptatif ne sont plus mis à jour. Dans un DAW/hôte, la réanalyse automatique suit l'audio « En lecture » du système (pas la timeline de l'hôte) et peut varier lors des bounces hors ligne — réinitialisez manuellement si besoin." },
    { "Current adaptive state and drive value. After final analysis, the marker shows the last selected drive level.",
        "Текущее адаптивное состояние и значение drive. После финального анализа маркер показывает последний выбранный уровень drive.",
        "現在のアダプティブ状態とDrive値。最終解析の後、マーカーは最後に選ばれたDriveレベルを示します。",
        "Estado adaptativo atual e valor de drive. Após a análise final, o marcador mostra o último nível de drive escolhido.",
        "Aktueller adaptiver Zustand und Drive-Wert. Nach der finalen Analyse zeigt die Markierung den zuletzt gewählten Drive-Pegel.",
        "Estado adaptativo actual y valor de drive. Tras el análisis final, el marcador muestra el último nivel de drive elegido.",
        "État adaptatif actuel et valeur de drive. Après l'analyse finale, le repère montre le dernier niveau de drive choisi." },
    { "Reset the adaptive gain system and restart the ramp analysis from scratch.",
        "Сбросить адаптивное усиление и начать анализ рампы заново.",
        "アダプティブゲインをリセットし、ランプ解析を最初からやり直します。",
        "Reinicia o ganho adaptativo e recomeça a análise de rampa do zero.",
        "Setzt die adaptive Verstärkung zurück und startet die Rampenanalyse neu.",
        "Reinicia la ganancia adaptativa y vuelve a empezar el análisis de rampa.",
        "Réinitialise le gain adaptatif et relance l'analyse de rampe depuis le début." },
    { "Show or hide advanced adaptive controls: baseline timing, shadow analysis mode, GR threshold, peak threshold, ramp rate, evaluation interval, velocity floor, and slow-mode pass weights.",
        "Показать или скрыть расширенные настройки: время базовой линии, режим теневого анализа, порог GR, порог пиков, скорость рампы, интервал оценки, минимальная скорость и веса проходов slow-mode.",
        "詳細なアダプティブ操作の表示/非表示：ベースライン時間、シャドウ解析モード、GRしきい値、ピークしきい値、ランプ速度、評価間隔、速度下限、slow-modeの重み。",
        "Mostra ou oculta os controles adaptativos avançados: tempo de linha de base, modo de análise sombra, limiar de GR, limiar de pico, taxa de rampa, intervalo de avaliação, piso de velocidade e pesos do slow-mode.",
        "Erweiterte adaptive Regler ein- oder ausblenden: Baseline-Zeit, Schattenanalyse-Modus, GR-Schwelle, Peak-Schwelle, Rampenrate, Auswertungsintervall, Geschwindigkeitsuntergrenze und Slow-Mode-Gewichte.",
        "Muestra u oculta los controles adaptativos avanzados: tiempo de línea base, modo de análisis sombra, umbral de GR, umbral de pico, velocidad de rampa, intervalo de evaluación, piso de velocidad y pesos del slow-mode.",
        "Affiche ou masque les réglages adaptatifs avancés : durée de référence, mode d'analyse fantôme, seuil de GR, seuil de crête, vitesse de rampe, intervalle d'évaluation, plancher de vitesse et poids du slow-mode." },
    { "Expand or collapse the adaptive timeline graph. The bottom control row stays available when the graph is collapsed.",
        "Развернуть или свернуть график адаптивной шкалы. Нижний ряд управления остаётся доступным, когда график свёрнут.",
        "アダプティブタイムラインのグラフを展開/折りたたみます。折りたたんでも下の操作列は使えます。",
        "Expande ou recolhe o gráfico da linha do tempo adaptativa. A fila de controles inferior continua disponível com o gráfico recolhido.",
        "Klappt die Grafik der adaptiven Zeitleiste auf oder zu. Die untere Reglerzeile bleibt verfügbar, wenn die Grafik eingeklappt ist.",
        "Expande o contrae el gráfico de la línea de tiempo adaptativa. La fila de controles inferior sigue disponible con el gráfico contraído.",
        "Déplie ou replie le graphique de la chronologie adaptative. La rangée de réglages du bas reste disponible quand le graphique est replié." },
    { "Toggle the adaptive evidence view showing the lane analysis strips used by the slow-mode decision.",
        "Показать или скрыть evidence view с полосами анализа lane, используемыми решением slow-mode.",
        "slow-mode 判定で使われる lane 解析ストリップを表示する evidence view を切り替えます。",
        "Alterna a evidence view adaptativa com as faixas de análise das lanes usadas pela decisão slow-mode.",
        "Schaltet die adaptive Evidence-Ansicht mit den Lane-Analyse-Streifen für die Slow-Mode-Entscheidung um.",
        "Alterna la evidence view adaptativa con las tiras de análisis de lanes usadas por la decisión slow-mode.",
        "Affiche ou masque l'evidence view adaptative avec les bandes d'analyse de lanes utilisées par la décision slow-mode." },
    { "Peak gate mode. Off uses pure acceleration bend tracking; on clamps drive when hot peaks appear while analysis continues.",
        "Режим пикового гейта. Выкл — только отслеживание изгиба ускорения; вкл — ограничивает drive при горячих пиках, пока идёт анализ.",
        "ピークゲートモード。オフは加速ベンドのみを追跡し、オンは解析中に強いピークが現れるとDriveを抑えます。",
        "Modo peak gate. Desligado usa apenas o rastreio da curva de aceleração; ligado limita o drive quando surgem picos quentes durante a análise.",
        "Peak-Gate-Modus. Aus: reine Verfolgung der Beschleunigungskurve; an: begrenzt den Drive bei heißen Spitzen, während die Analyse weiterläuft.",
        "Modo peak gate. Apagado usa solo el seguimiento de la curva de aceleración; encendido limita el drive cuando aparecen picos altos durante el análisis.",
        "Mode peak gate. Désactivé : suivi de la courbe d'accélération seul ; activé : limite le drive quand des crêtes fortes apparaissent pendant l'analyse." },
    { "Target percentage (%). Sets the loudness target as a proportion of the computed ceiling. Higher values push louder toward the ceiling; lower values leave more headroom.",
        "Целевой процент (%). Задаёт цель громкости как долю вычисленного потолка. Большие значения громче и ближе к потолку, меньшие оставляют больше запаса.",
        "ターゲット（%）。計算された上限に対する割合でラウドネス目標を決めます。大きいほど上限に近く大きく、小さいほどヘッドルームが残ります。",
        "Percentual alvo (%). Define o alvo de loudness como proporção do teto calculado. Valores maiores soam mais alto perto do teto; menores deixam mais headroom.",
        "Zielprozentsatz (%). Legt das Lautheitsziel als Anteil der berechneten Decke fest. Höhere Werte drücken lauter an die Decke, niedrigere lassen mehr Headroom.",
        "Porcentaje objetivo (%). Fija el objetivo de sonoridad como proporción del techo calculado. Valores altos suenan más fuerte hacia el techo; bajos dejan más margen.",
        "Pourcentage cible (%). Fixe la cible de sonie en proportion du plafond calculé. Plus haut pousse plus fort vers le plafond ; plus bas laisse plus de marge." },
    { "Acceleration bend threshold. Higher values require a stronger bend before the adaptive ramp holds.",
        "Порог изгиба ускорения. Большие значения требуют более сильного изгиба, прежде чем рампа остановится.",
        "加速ベンドしきい値。大きいほど、ランプが止まるまでに強いベンドが必要です。",
        "Limiar da curva de aceleração. Valores maiores exigem uma curva mais forte antes de a rampa parar.",
        "Schwelle der Beschleunigungskurve. Höhere Werte verlangen eine stärkere Krümmung, bevor die Rampe hält.",
        "Umbral de la curva de aceleración. Valores altos exigen una curva más fuerte antes de que la rampa se detenga.",
        "Seuil de courbe d'accélération. Plus haut exige une courbe plus forte avant que la rampe ne s'arrête." },
    { "Number of consecutive evaluation frames that must exceed the GR threshold before the adaptive bend tracker is considered engaged.",
        "Число подряд идущих кадров оценки выше порога GR, после которого отслеживание изгиба считается включённым.",
        "ベンド追跡が作動したとみなされるまでに、GRしきい値を連続で超える必要がある評価フレーム数。",
        "Número de quadros de avaliação seguidos acima do limiar de GR antes de o rastreio de curva ser considerado ativo.",
        "Anzahl aufeinanderfolgender Auswertungsframes über der GR-Schwelle, bevor die Kurvenverfolgung als aktiv gilt.",
        "Número de tramas de evaluación seguidas por encima del umbral de GR antes de considerar activo el seguimiento de curva.",
        "Nombre de trames d'évaluation consécutives au-dessus du seuil de GR avant que le suivi de courbe soit considéré actif." },
    { "Maximum drive (dB). Upper ceiling for the adaptive drive level. The engine will never push drive above this value.",
        "Максимальный drive (дБ). Верхняя граница адаптивного drive; движок никогда не поднимет drive выше.",
        "最大Drive（dB）。アダプティブDriveの上限で、エンジンはこれを超えてDriveを上げません。",
        "Drive máximo (dB). Teto do drive adaptativo; o motor nunca eleva o drive acima deste valor.",
        "Maximaler Drive (dB). Obergrenze des adaptiven Drive; die Engine hebt den Drive nie darüber.",
        "Drive máximo (dB). Techo del drive adaptativo; el motor nunca sube el drive por encima de este valor.",
        "Drive maximal (dB). Plafond du drive adaptatif ; le moteur ne dépasse jamais cette valeur." },
    { "Gain reduction threshold in dB required for an evaluation frame to count toward GR engagement.",
        "Порог подавления усиления в дБ, при котором кадр оценки засчитывается в включение GR.",
        "評価フレームがGR作動としてカウントされるのに必要なゲインリダクションしきい値（dB）。",
        "Limiar de redução de ganho em dB para que um quadro de avaliação conte para o engajamento de GR.",
        "Gain-Reduction-Schwelle in dB, ab der ein Auswertungsframe zur GR-Aktivierung zählt.",
        "Umbral de reducción de ganancia en dB para que una trama de evaluación cuente para la activación de GR.",
        "Seuil de réduction de gain en dB pour qu'une trame d'évaluation compte pour l'engagement de GR." },
    { "Peak input threshold that pauses adaptive ramping when near-full-scale peaks are detected.",
        "Порог входных пиков, при котором адаптивная рампа приостанавливается у пиков около полной шкалы.",
        "フルスケール近くのピークを検出したときにランプを一時停止する入力ピークしきい値。",
        "Limiar de pico de entrada que pausa a rampa adaptativa quando surgem picos perto da escala total.",
        "Eingangs-Spitzenschwelle, die die adaptive Rampe bei Spitzen nahe Vollaussteuerung anhält.",
        "Umbral de pico de entrada que pausa la rampa adaptativa ante picos cercanos a escala completa.",
        "Seuil de crête d'entrée qui suspend la rampe adaptative près de la pleine échelle." },
    { "Ramp rate (dB/s). Maximum speed at which drive can increase during the RAMP phase.",
        "Скорость рампы (дБ/с). Наибольшая скорость роста drive в фазе RAMP.",
        "ランプ速度（dB/s）。RAMPフェーズでDriveが上がる最大速度。",
        "Taxa de rampa (dB/s). Velocidade máxima de subida do drive na fase RAMP.",
        "Rampenrate (dB/s). Höchste Geschwindigkeit, mit der der Drive in der RAMP-Phase steigt.",
        "Velocidad de rampa (dB/s). Velocidad máxima de subida del drive en la fase RAMP.",
        "Vitesse de rampe (dB/s). Vitesse maximale de montée du drive en phase RAMP." },
    { "Evaluation interval (ms). How often the adaptive engine re-evaluates loudness and adjusts drive.",
        "Интервал оценки (мс). Как часто адаптивный движок переоценивает громкость и корректирует drive.",
        "評価間隔（ms）。アダプティブエンジンがラウドネスを再評価してDriveを調整する頻度。",
        "Intervalo de avaliação (ms). Com que frequência o motor reavalia o loudness e ajusta o drive.",
        "Auswertungsintervall (ms). Wie oft die adaptive Engine die Lautheit neu bewertet und den Drive anpasst.",
        "Intervalo de evaluación (ms). Cada cuánto el motor reevalúa la sonoridad y ajusta el drive.",
        "Intervalle d'évaluation (ms). Fréquence à laquelle le moteur réévalue la sonie et ajuste le drive." },
    { "Velocity floor. Minimum velocity threshold below which the ramp phase terminates and transitions to HOLD.",
        "Минимальная скорость. Порог, ниже которого фаза рампы завершается и переходит в HOLD.",
        "速度下限。これを下回るとランプが終わりHOLDに移る最小速度。",
        "Piso de velocidade. Limiar mínimo abaixo do qual a rampa termina e passa para HOLD.",
        "Geschwindigkeitsuntergrenze. Darunter endet die Rampe und wechselt zu HOLD.",
        "Piso de velocidad. Umbral mínimo por debajo del cual la rampa termina y pasa a HOLD.",
        "Plancher de vitesse. Seuil sous lequel la rampe se termine et passe en HOLD." },
    { "Weight for Lane A first-pass momentary bend in the slow-mode final average.",
        "Вес momentary-изгиба первого прохода Lane A в итоговом среднем slow-mode.",
        "slow-mode 最終平均における Lane A 第1パスの momentary ベンドの重み。",
        "Peso da curva momentânea da primeira passagem da Lane A na média final do slow-mode.",
        "Gewicht der Momentary-Krümmung von Lane A (erster Durchgang) im Slow-Mode-Mittel.",
        "Peso de la curva momentánea de la primera pasada de Lane A en la media final del slow-mode.",
        "Poids de la courbe momentanée du premier passage de Lane A dans la moyenne finale du slow-mode." },
    { "Weight for Lane B RMS bend in the slow-mode final average.",
        "Вес RMS-изгиба Lane B в итоговом среднем slow-mode.",
        "slow-mode 最終平均における Lane B RMS ベンドの重み。",
        "Peso da curva RMS da Lane B na média final do slow-mode.",
        "Gewicht der RMS-Krümmung von Lane B im Slow-Mode-Mittel.",
        "Peso de la curva RMS de Lane B en la media final del slow-mode.",
        "Poids de la courbe RMS de Lane B dans la moyenne finale du slow-mode." },
    { "Weight for Lane B momentary bend in the slow-mode final average.",
        "Вес momentary-изгиба Lane B в итоговом среднем slow-mode.",
        "slow-mode 最終平均における Lane B momentary ベンドの重み。",
        "Peso da curva momentânea da Lane B na média final do slow-mode.",
        "Gewicht der Momentary-Krümmung von Lane B im Slow-Mode-Mittel.",
        "Peso de la curva momentánea de Lane B en la media final del slow-mode.",
        "Poids de la courbe momentanée de Lane B dans la moyenne finale du slow-mode." },
    { "Weight for Lane C RMS bend in the slow-mode final average.",
        "Вес RMS-изгиба Lane C в итоговом среднем slow-mode.",
        "slow-mode 最終平均における Lane C RMS ベンドの重み。",
        "Peso da curva RMS da Lane C na média final do slow-mode.",
        "Gewicht der RMS-Krümmung von Lane C im Slow-Mode-Mittel.",
        "Peso de la curva RMS de Lane C en la media final del slow-mode.",
        "Poids de la courbe RMS de Lane C dans la moyenne finale du slow-mode." },
    { "Weight for Lane C momentary bend in the slow-mode final average.",
        "Вес momentary-изгиба Lane C в итоговом среднем slow-mode.",
        "slow-mode 最終平均における Lane C momentary ベンドの重み。",
        "Peso da curva momentânea da Lane C na média final do slow-mode.",
        "Gewicht der Momentary-Krümmung von Lane C im Slow-Mode-Mittel.",
        "Peso de la curva momentánea de Lane C en la media final del slow-mode.",
        "Poids de la courbe momentanée de Lane C dans la moyenne finale du slow-mode." },
    // The baseline row picks the length of the window the leveling first listens to.
    { "Baseline window (1 to 60 s). How long the adaptive leveling listens before it starts to ramp the drive.",
        "Окно базовой линии (от 1 до 60 с). Сколько адаптивное выравнивание слушает, прежде чем начать поднимать drive.",
        "ベースライン窓（1〜60秒）。アダプティブレベリングがDriveのランプを始める前に聴く長さ。",
        "Janela de linha de base (1 a 60 s). Quanto tempo o nivelamento adaptativo escuta antes de começar a subir o drive.",
        "Baseline-Fenster (1 bis 60 s). Wie lange die adaptive Nivellierung zuhört, bevor sie den Drive hochfährt.",
        "Ventana de línea base (1 a 60 s). Cuánto escucha la nivelación adaptativa antes de empezar a subir el drive.",
        "Fenêtre de référence (1 à 60 s). Durée d'écoute du nivellement adaptatif avant qu'il commence à monter le drive." },
    { "Shadow analysis mode. Slow is the default two-lane pathway; fast uses the original Lane A-only pathway.",
        "Режим теневого анализа. Slow — путь по умолчанию с двумя lane; fast — исходный путь только с Lane A.",
        "シャドウ解析モード。slow は既定の2レーン経路、fast は従来の Lane A のみの経路です。",
        "Modo de análise sombra. Slow é o caminho padrão de duas lanes; fast usa o caminho original só com a Lane A.",
        "Schattenanalyse-Modus. Slow ist der standardmäßige Zwei-Lane-Weg; fast nutzt den ursprünglichen Weg nur mit Lane A.",
        "Modo de análisis sombra. Slow es la vía predeterminada de dos lanes; fast usa la vía original solo con Lane A.",
        "Mode d'analyse fantôme. Slow est la voie par défaut à deux lanes ; fast utilise la voie d'origine avec Lane A seule." },
};
} // namespace

// First line of AdaptTimelineModel::getSummaryText during an analysis; the drive value follows on
// the second line, so the text must contain no line break of its own.
LocalisedTextTable analysingSummary { "ANALYZING", "АНАЛИЗ", "解析中", "ANALISANDO", "ANALYSE", "ANALIZANDO", "ANALYSE" };
// The colon and the trailing space are part of each string, so a value can be appended directly.
// French has a space before the colon as well, which is why the separator is kept in the
// translation and not added by code.
LocalisedTextTable phasePrefix { "PHASE: ", "ФАЗА: ", "フェーズ: ", "FASE: ", "PHASE: ", "FASE: ", "PHASE : " };
// Carries its own separator like phasePrefix. The word itself is translated here, for instance
// "ANTRIEB" in German and "GAIN" in French, so a search for "drive" does not find all the places
// where the term is shown.
LocalisedTextTable drivePrefix { "DRIVE: ", "УСИЛЕНИЕ: ", "ドライブ: ", "GANHO: ", "ANTRIEB: ", "IMPULSO: ", "GAIN : " };
// A complete word without a separator, unlike the two prefixes above. The entries run from four
// letters in English to seven in French, and Russian is cut to "ОЖИД", so a new translation should
// stay about as short.
LocalisedTextTable laneBWait { "WAIT", "ОЖИД", "待機", "ESPERA", "WARTEN", "ESPERA", "ATTENTE" };

// Returns a pointer because having no reason is a normal result: the caller must test for null
// before choosing a language. AdaptTimelineModel::takeRecord does so and leaves the event label
// empty in that case, which eventLabel later replaces by the general hold text. It asks only when
// the phase changes to 1, so a reason that changes during a hold does not reach the event.
LocalisedTextTable* holdReason (int reason)
{
    // Reason 2 with French selected leads to accelBendReason and its last entry, "Courbe accel.",
    // while reason 0 or 7 leads to null.
    switch (reason)
    {
        case 1: return &velocityFloorReason;
        case 2: return &accelBendReason;
        case 3: return &maxDriveReason;
        // Codes without a table, 0 and negative ones included, must end here and not at one of the
        // texts, as a wrong reason would mislead more than the general hold label.
        default: return nullptr;
    }
}

// Returns a reference, so unlike holdReason there is always a table, and takeRecord passes the
// result straight on to localText without a test. The model asks when a decision appears in the
// records; a code that changes while the decision stays present brings no second event, so the
// text shown is that of the first record.
LocalisedTextTable& decision (int d)
{
    // Decision 3 with Spanish selected gives switchedDecision and its sixth entry, "Cambiado";
    // decisions 0 and 9 both give disabledDecision.
    switch (d)
    {
        case 1: return analysingDecision;
        case 2: return readyDecision;
        case 3: return switchedDecision;
        // Also catches codes added elsewhere but not here: they would show as disabled until they
        // get a case of their own.
        default: return disabledDecision;
    }
}

// The value is used as an index without a range check, so `tip` must be one of the enumerators; a
// number cast to Tip from beyond the last one would read past the table. The caller gets all seven
// languages and picks one itself, which lets it choose again after a language change without
// asking for another table.
LocalisedTextTable& tooltip (Tip tip)
{
    // There are 24 entries, so shadowMode must have the value 23 and stay the last enumerator.
    // Adding a control without its text, or a text without its control, stops the build here. Only
    // the number is compared, not the order, and an enumerator added after shadowMode would escape
    // the check.
    static_assert (std::size (tips) == (size_t) Tip::shadowMode + 1, "one tooltip per control");
    // Tip::shadowMode, for example, gives index 23, the entry on the slow and fast pathways.
    return tips[(size_t) tip];
}
} // namespace AdaptTimelineTexts
