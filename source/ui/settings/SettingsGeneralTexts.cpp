/*
 * Holds the drawer's wording as one table per text, each with seven entries in the order English,
 * Russian, Japanese, Portuguese, German, Spanish, French. A text is picked by table name and
 * language index, so an entry in the wrong position shows up as the wrong language and not as an
 * error. The non-ASCII letters stand directly in the literals, which makes the file's encoding
 * part of the data. The texts of the migrations row are not here; the panel asks LocaleManager for
 * those by key. The header is included first because its extern declarations give the tables
 * external linkage even where their type is const.
 */
#include "ui/settings/SettingsGeneralTexts.h"

namespace SettingsGeneralTexts
{
// clang-format off
LocalisedTextTable volumeSliderTitle { "Always Show Volume Slider", "Всегда показывать регулятор громкости", "音量スライダーを常に表示", "Sempre mostrar controle de volume", "Lautstärkeregler immer anzeigen", "Mostrar siempre el control de volumen", "Toujours afficher le curseur de volume" };
// Index 4 is German in each table, so with that language chosen the title reads "Lautstärkeregler
// immer anzeigen" and this choice "An".
LocalisedTextTable volumeSliderOn { "On", "Вкл", "オン", "Ativado", "An", "Activado", "Activé" };
// Not interchangeable with bufferDefenseOff: apart from the capitals, the words differ in
// Portuguese, Spanish and French, for example "Désactivé" here and "ARRÊT" there.
LocalisedTextTable volumeSliderOff { "Off", "Выкл", "オフ", "Desativado", "Aus", "Desactivado", "Désactivé" };
// Each entry is one complete sentence without placeholders, so it can be shown as it stands. The
// card grows with the text: layoutRows() measures the description at the card's width less 20
// pixels, so a longer translation costs height and needs no change to the layout.
LocalisedTextTable volumeSliderDescription {
    "Keeps the system volume slider visible even when the output device does not report software volume control.",
    "Оставляет системный регулятор громкости видимым, даже если устройство вывода не сообщает о программной регулировке громкости.",
    "出力デバイスがソフトウェア音量制御を報告しない場合でも、システム音量スライダーを表示し続けます。",
    "Mantém o controle de volume do sistema visível mesmo quando o dispositivo de saída não informa controle de volume por software.",
    "Hält den System-Lautstärkeregler sichtbar, auch wenn das Ausgabegerät keine Software-Lautstärkeregelung meldet.",
    "Mantiene visible el control de volumen del sistema aunque el dispositivo de salida no informe de control de volumen por software.",
    "Garde le curseur de volume système visible même si le périphérique de sortie n'annonce pas de contrôle logiciel du volume." };
// States the same rule as the description in other words. A change to when the slider stays
// visible has to be made in both tables, in seven languages each.
LocalisedTextTable volumeSliderTooltip {
    "Force the system volume slider to stay visible even when the output device does not advertise software volume control.",
    "Принудительно отображать ползунок системной громкости, даже если устройство вывода не сообщает о поддержке программного управления громкостью.",
    "出力デバイスがソフトウェアボリューム制御を通知しない場合でも、システムボリュームスライダーを強制的に表示します。",
    "Forçar a exibição do controlo deslizante de volume do sistema mesmo quando o dispositivo de saída não anuncia controlo de volume por software.",
    "Systemlautstärke-Schieberegler immer anzeigen, auch wenn das Ausgabegerät keine Software-Lautstärkeregelung meldet.",
    "Forzar que el control deslizante de volumen del sistema permanezca visible aunque el dispositivo de salida no anuncie control de volumen por software.",
    "Forcer l'affichage du curseur de volume système même lorsque le périphérique de sortie n'annonce pas de contrôle logiciel du volume." };

// The two preference titles are in mixed case, while the titles of the system rows are in
// capitals; the case is written into the literals.
LocalisedTextTable graphLayoutTitle { "New Instance Graph Layout", "Раскладка графиков новых экземпляров", "新規インスタンスのグラフレイアウト", "Layout de gráficos em novas instâncias", "Graph-Layout neuer Instanzen", "Diseño de gráficos en nuevas instancias", "Disposition des graphes des nouvelles instances" };
// One of the two choices that graphLayoutDescription spells out, so renaming it means rewording
// that sentence as well.
LocalisedTextTable graphLayoutLastUsed { "Last Used Layout", "Последняя раскладка", "最後に使用したレイアウト", "Último layout usado", "Zuletzt verwendetes Layout", "Último diseño usado", "Dernière disposition utilisée" };
// The counterpart of graphLayoutLastUsed: the new instance opens with nothing in the panel.
LocalisedTextTable graphLayoutEmpty { "Empty", "Пусто", "空", "Vazio", "Leer", "Vacío", "Vide" };
// GRAPHS stays untranslated in all seven entries, because it is used as the panel's name. Keep it
// so in new wording, or the text and the name will no longer match.
LocalisedTextTable graphLayoutDescription {
    "How the GRAPHS panel opens in a new instance of this product: with the layout you used last, or empty.",
    "Как открывается панель GRAPHS в новом экземпляре этого продукта: с последней использованной раскладкой или пустой.",
    "この製品の新しいインスタンスで GRAPHS パネルをどのように開くか：最後に使用したレイアウト、または空の状態。",
    "Como o painel GRAPHS abre numa nova instância deste produto: com o último layout usado ou vazio.",
    "Wie das GRAPHS-Panel in einer neuen Instanz dieses Produkts startet: mit dem zuletzt verwendeten Layout oder leer.",
    "Cómo se abre el panel GRAPHS en una nueva instancia de este producto: con el último diseño que usaste o vacío.",
    "Comment le panneau GRAPHS s'ouvre dans une nouvelle instance de ce produit : avec la dernière disposition utilisée, ou vide." };
// Adds a point the description leaves out: the choice concerns new instances only, and existing
// ones keep their layout. All seven entries carry that second sentence.
LocalisedTextTable graphLayoutTooltip {
    "Choose whether a new plugin instance starts with your last graph layout or with an empty GRAPHS panel. Existing instances keep their own layout either way.",
    "Выберите, будет ли новый экземпляр плагина запускаться с вашей последней раскладкой графиков или с пустой панелью GRAPHS. Существующие экземпляры в любом случае сохраняют свою раскладку.",
    "新しいプラグインインスタンスを最後のグラフレイアウトで開始するか、空の GRAPHS パネルで開始するかを選択します。既存のインスタンスはどちらの場合も独自のレイアウトを保持します。",
    "Escolha se uma nova instância do plugin começa com o seu último layout de gráficos ou com um painel GRAPHS vazio. As instâncias existentes mantêm o seu próprio layout em ambos os casos.",
    "Legt fest, ob eine neue Plugin-Instanz mit Ihrem letzten Graph-Layout oder mit einem leeren GRAPHS-Panel startet. Bestehende Instanzen behalten in beiden Fällen ihr eigenes Layout.",
    "Elige si una nueva instancia del plugin empieza con tu último diseño de gráficos o con un panel GRAPHS vacío. Las instancias existentes conservan su propio diseño en ambos casos.",
    "Choisissez si une nouvelle instance du plugin démarre avec votre dernière disposition de graphes ou avec un panneau GRAPHS vide. Les instances existantes conservent leur propre disposition dans les deux cas." };

// Capitals are stored, not produced at run time, so accented letters such as the "É" in the French
// entry must be typed as capitals too.
LocalisedTextTable bufferDefenseTitle { "BUFFER DEFENSE", "ЗАЩИТА БУФЕРА", "バッファディフェンス", "DEFESA BUFFER", "PUFFER SCHUTZ", "DEFENSA DE BUFFER", "DÉFENSE TAMPON" };
// Off comes before on here, the other way round from the volume slider. Tables are reached by
// name, so the order of the definitions has no effect on what is shown.
LocalisedTextTable bufferDefenseOff { "OFF", "ВЫКЛ", "オフ", "DESLIGADO", "AUS", "APAGADO", "ARRÊT" };
// Upper-casing volumeSliderOn would not give this table: German has "An" there and "EIN" here,
// Spanish "Activado" and "ENCENDIDO".
LocalisedTextTable bufferDefenseOn { "ON", "ВКЛ", "オン", "LIGADO", "EIN", "ENCENDIDO", "MARCHE" };
// Besides saying what the setting does, each entry tells the user when to turn it on: when
// dropouts are heard.
LocalisedTextTable bufferDefenseDescription {
    "Adds extra buffer-safety logic for stability on stressed systems; turn on if you hear dropouts.",
    "Добавляет дополнительную защиту буфера для стабильности на нагруженных системах; включите, если слышны выпадения.",
    "負荷の高いシステムでの安定性を高めるバッファ保護ロジックを追加します。音切れが聞こえる場合はオンにしてください。",
    "Adiciona lógica extra de proteção do buffer para mais estabilidade em sistemas sobrecarregados; ative se ouvir falhas.",
    "Fügt zusätzliche Puffer-Schutzlogik für Stabilität auf ausgelasteten Systemen hinzu; einschalten, wenn Aussetzer hörbar sind.",
    "Añade lógica extra de protección del buffer para más estabilidad en sistemas saturados; actívalo si oyes cortes.",
    "Ajoute une logique de protection du tampon pour plus de stabilité sur les systèmes chargés ; à activer en cas de coupures." };
// Names system instability as a second reason to enable the setting, next to the dropouts that the
// description mentions.
LocalisedTextTable bufferDefenseTooltip {
    "Additional buffer-safety logic for extra stability on stressed systems. Enable when experiencing audio dropouts or system instability.",
    "Дополнительная логика безопасности буфера для повышенной стабильности на нагруженных системах. Включайте при обрывах аудио или нестабильности системы.",
    "負荷の高いシステムでの安定性を高める追加のバッファ保護ロジックです。音切れやシステム不安定が発生する場合に有効化してください。",
    "Lógica adicional de segurança de buffer para maior estabilidade em sistemas sob estresse. Ative ao experimentar quedas de áudio ou instabilidade do sistema.",
    "Zusätzliche Puffer‑Schutzlogik für mehr Stabilität auf ausgelasteten Systemen. Bei Audio‑Aussetzern oder Systeminstabilität aktivieren.",
    "Lógica adicional de protección de búfer para mayor estabilidad en sistemas exigidos. Actívelo si experimenta cortes de audio o inestabilidad del sistema.",
    "Logique supplémentaire de protection du tampon pour une stabilité accrue sur les systèmes sollicités. À activer en cas de coupures audio ou d’instabilité du système." };

// English and German share the same word, so a language cannot be worked out from a displayed
// text; lookups have to go by index.
LocalisedTextTable animationTitle { "ANIMATION", "АНИМАЦИЯ", "アニメーション", "ANIMAÇÃO", "ANIMATION", "ANIMACIÓN", "ANIMATION" };
// Names a state, not an action: the choice says that the animation is running, and animationPaused
// says that it is held.
LocalisedTextTable animationPlaying { "PLAYING", "ВОСПРОИЗВЕДЕНИЕ", "再生中", "ATIVO", "WIEDERGABE", "REPRODUCIENDO", "LECTURE" };
// Portuguese and Spanish are identical here, yet both entries are needed to keep the later
// languages at their positions.
LocalisedTextTable animationPaused { "PAUSED", "ПАУЗА", "一時停止", "PAUSADO", "PAUSIERT", "PAUSADO", "PAUSE" };
// Promises that pausing frees CPU and leaves the audio alone. Animation code that fed anything
// into the audio path would make this text and the tooltip untrue.
LocalisedTextTable animationDescription {
    "Plays or pauses background interface animation; pausing frees CPU and never affects audio.",
    "Воспроизводит или приостанавливает фоновую анимацию интерфейса; пауза освобождает CPU и никогда не влияет на звук.",
    "インターフェースの背景アニメーションを再生または一時停止します。一時停止するとCPUを節約でき、オーディオには影響しません。",
    "Reproduz ou pausa a animação de fundo da interface; pausar libera CPU e nunca afeta o áudio.",
    "Spielt die Hintergrundanimation der Oberfläche ab oder pausiert sie; Pausieren spart CPU und beeinflusst das Audio nie.",
    "Reproduce o pausa la animación de fondo de la interfaz; pausarla libera CPU y nunca afecta al audio.",
    "Lit ou met en pause l'animation d'arrière-plan de l'interface ; la pause libère du CPU et n'affecte jamais l'audio." };
// Repeats the promise about audio as a sentence of its own, so both tables have to be changed
// together.
LocalisedTextTable animationTooltip {
    "UI animation processing control. Disable to reclaim CPU during heavy sessions. Does not affect audio processing.",
    "Управление обработкой анимации интерфейса. Отключите, чтобы освободить ресурсы CPU в тяжелых сессиях. Не влияет на обработку аудио.",
    "UI アニメーション処理の制御です。重いセッションでは無効化して CPU を節約できます。オーディオ処理には影響しません。",
    "Controle do processamento de animações da interface. Desative para recuperar CPU durante sessões pesadas. Não afeta o processamento de áudio.",
    "Steuerung der UI‑Animation. Zum Einsparen von CPU in großen Sitzungen deaktivieren. Beeinflusst die Audiobearbeitung nicht.",
    "Control del procesamiento de animación de la interfaz. Desactívelo para liberar CPU en sesiones pesadas. No afecta al procesamiento de audio.",
    "Contrôle du traitement des animations de l’interface. Désactivez‑le pour libérer du CPU lors de sessions lourdes. N’affecte pas le traitement audio." };

// The reset row has a caption, a tooltip and a description but no on and off texts, since its
// button triggers an action and its menu has the four depth names below.
LocalisedTextTable resetButton { "RESET", "СБРОС", "リセット", "REDEFINIR", "ZURÜCKSETZEN", "REINICIAR", "RÉINITIALISER" };
// The button raises an engine reset at the chosen depth; it does not touch any parameter.
LocalisedTextTable resetTooltip {
    "Reset the limiter engine's running state at the chosen depth; parameters are kept.",
    "Сбросить рабочее состояние движка лимитера на выбранную глубину; параметры сохраняются.",
    "選択した深さでリミッターエンジンの動作状態をリセットします。パラメーターは保持されます。",
    "Redefinir o estado de funcionamento do motor do limitador na profundidade escolhida; os parâmetros são mantidos.",
    "Den Laufzustand der Limiter-Engine in der gewählten Tiefe zurücksetzen; Parameter bleiben erhalten.",
    "Reiniciar el estado de funcionamiento del motor del limitador con la profundidad elegida; los parámetros se conservan.",
    "Réinitialiser l'état de fonctionnement du moteur du limiteur à la profondeur choisie ; les paramètres sont conservés." };
// The names in brackets repeat resetNone, resetMin, resetMed and resetFull in each language, in
// menu order and mixed case. Renaming a depth therefore means editing this sentence too; German,
// for instance, lists "Kein, Min, Mittel, Voll" for KEIN, MIN, MITTEL and VOLL.
LocalisedTextTable resetDescription {
    "Clears the limiter engine's running state so it starts afresh; the arrow chooses how deep (None, Min, Med, Full). Parameters are kept.",
    "Очищает рабочее состояние движка лимитера, чтобы он начал заново; стрелка задаёт глубину (Нет, Мин, Сред, Полный). Параметры сохраняются.",
    "リミッターエンジンの動作状態を消去して再スタートさせます。矢印でリセットの深さ（なし、最小、中、完全）を選びます。パラメーターは保持されます。",
    "Limpa o estado de funcionamento do motor do limitador para recomeçar; a seta escolhe a profundidade (Nenhum, Mín, Méd, Completo). Os parâmetros são mantidos.",
    "Löscht den Laufzustand der Limiter-Engine, sodass sie neu beginnt; der Pfeil legt die Tiefe fest (Kein, Min, Mittel, Voll). Parameter bleiben erhalten.",
    "Borra el estado de funcionamiento del motor del limitador para empezar de nuevo; la flecha elige la profundidad (Ninguno, Mín, Med, Completo). Los parámetros se conservan.",
    "Efface l'état de fonctionnement du moteur du limiteur pour repartir de zéro ; la flèche choisit la profondeur (Aucun, Min, Moyen, Complet). Les paramètres sont conservés." };
// The first of the four depths: menu id 1, which stands for a "reset_level" of (1 - 1) / 3 = 0.
LocalisedTextTable resetNone { "NONE", "НЕТ", "なし", "NENHUM", "KEIN", "NINGUNO", "AUCUN" };
// Menu id 2, a level of 1/3. English, German and French have the same text, while Portuguese and
// Spanish need the accent.
LocalisedTextTable resetMin { "MIN", "МИН", "最小", "MÍN", "MIN", "MÍN", "MIN" };
// Menu id 3, a level of 2/3.
LocalisedTextTable resetMed { "MED", "СРЕД", "中", "MÉD", "MITTEL", "MED", "MOYEN" };
// Menu id 4, a level of 3/3 = 1, the top of the range.
LocalisedTextTable resetFull { "FULL", "ПОЛНЫЙ", "完全", "COMPLETO", "VOLL", "COMPLETO", "COMPLET" };

// Heads the volume slider and graph layout cards. The layout gives the label a strip 18 pixels
// high, so a translation should stay on a single line.
LocalisedTextTable preferencesHeading { "PREFERENCES", "ПРЕДПОЧТЕНИЯ", "環境設定", "PREFERÊNCIAS", "PRÄFERENZEN", "PREFERENCIAS", "PRÉFÉRENCES" };
// Heads the cards below the second divider. Its strip is also at most 18 pixels high, so the same
// limit on length applies.
LocalisedTextTable systemHeading { "SYSTEM", "СИСТЕМА", "システム", "SISTEMA", "SYSTEM", "SISTEMA", "SYSTÈME" };
// The same in each language, but still a full table, because the panel's text() accepts only
// arrays of seven entries.
LocalisedTextTable closeTooltip { "X", "X", "X", "X", "X", "X", "X" };
// clang-format on
} // namespace SettingsGeneralTexts
