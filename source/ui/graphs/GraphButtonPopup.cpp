#include "ui/graphs/GraphButtonPopup.h"

#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/ParameterAttachments.h"
#include "ui/windows/GraphWindows.h"

namespace
{
const char* const loudnessParameterId = "loudnessMeterEnabled";

struct WindowButtonRow
{
    const char* name; // null: the locale text of "spectrogram_title"
    const char* text; // null: the locale text of "windowbuttonpanel_spectrogram"
    const char* parameterId;
};

const WindowButtonRow rows[GraphButtonPopup::numWindowButtons] = {
    { "Vectorscope", "VECTORSCOPE", "lissajousButton" },
    { "PolarSample", "POLAR SAMPLE", "polarSampleButton" },
    { "PolarLevel", "POLAR LEVEL", "polarLevelButton" },
    { "FFT", "SPECTRUM", "spectrumButton" },
    { nullptr, nullptr, "spectrogramButton" },
    { "Waveform", "WAVEFORM", "waveformGraphButton" },
    { "Metering", "METERING", "meteringWindowButton" },
    { "Loudness", "LOUD", "loudnessWindowButton" },
};

// Labels after a language change (en, ru, jp, pt, de, es, fr); row 5 is the locale key's text.
const LocalisedTextTable labels[GraphButtonPopup::numWindowButtons] = {
    { "VECTOR", "ВЕКТОР", "ベクター", "VETOR", "VEKTOR", "VECTOR", "VECTEUR" },
    { "P.SAMPLE", "П.ОБРАЗЕЦ", "P.サンプル", "P.AMOSTRA", "P.SAMPLE", "P.MUESTRA", "P.ÉCHANTILLON" },
    { "P.LEVEL", "П.УРОВЕНЬ", "P.レベル", "P.NÍVEL", "P.PEGEL", "P.NIVEL", "P.NIVEAU" },
    { "FFT", "FFT", "FFT", "FFT", "FFT", "FFT", "FFT" },
    { nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr },
    { "WAVEFORM", "ОСЦИЛЛОГРАММА", "波形", "FORMA DE ONDA", "WELLENFORM", "FORMA DE ONDA", "FORME D'ONDE" },
    { "METERING", "ИЗМЕРЕНИЯ", "メータリング", "MEDIÇÃO", "MESSUNG", "MEDICIÓN", "MESURE" },
    { "LOUD", "LUFS", "LUFS", "LUFS", "LAUT", "LUFS", "LUFS" },
};

// The hyphens in "per‑sample", "level‑weighted", "Real‑time", "Time‑domain" and
// "multi‑channel" are non-breaking (U+2011).
const LocalisedTextTable tooltips[GraphButtonPopup::numWindowButtons] = {
    { "Open Vectorscope window. Displays stereo correlation and phase relationships to assess mono compatibility and stereo width.",
        "Открыть окно векторскопа. Показывает стереокорреляцию и фазовые соотношения для оценки моносовместимости и ширины стерео.",
        "ベクタースコープウィンドウを開きます。ステレオ相関と位相関係を表示し、モノラル互換性とステレオ幅を確認できます。",
        "Abrir a janela do vetorscópio. Mostra a correlação estéreo e as relações de fase para avaliar a compatibilidade mono e a largura estéreo.",
        "Vektorskop-Fenster öffnen. Zeigt Stereokorrelation und Phasenbeziehungen, um Monokompatibilität und Stereobreite zu beurteilen.",
        "Abrir la ventana del vectorscopio. Muestra la correlación estéreo y las relaciones de fase para evaluar la compatibilidad mono y la anchura estéreo.",
        "Ouvrir la fenêtre du vectorscope. Affiche la corrélation stéréo et les relations de phase pour évaluer la compatibilité mono et la largeur stéréo." },
    { "Open Polar Sample window. Shows per\u2011sample stereo position in polar coordinates for detailed spatial inspection.",
        "Открыть окно полярных отсчётов. Показывает стереопозицию каждого отсчёта в полярных координатах для детального анализа пространства.",
        "ポーラーサンプルウィンドウを開きます。サンプルごとのステレオ位置を極座標で表示し、空間を詳しく確認できます。",
        "Abrir a janela de amostras polares. Mostra a posição estéreo de cada amostra em coordenadas polares para uma inspeção espacial detalhada.",
        "Polar-Sample-Fenster öffnen. Zeigt die Stereoposition jedes Samples in Polarkoordinaten für eine genaue räumliche Prüfung.",
        "Abrir la ventana de muestras polares. Muestra la posición estéreo de cada muestra en coordenadas polares para una inspección espacial detallada.",
        "Ouvrir la fenêtre des échantillons polaires. Affiche la position stéréo de chaque échantillon en coordonnées polaires pour une inspection spatiale détaillée." },
    { "Open Polar Level window. Displays level\u2011weighted stereo position over time to examine image balance.",
        "Открыть окно полярного уровня. Показывает взвешенную по уровню стереопозицию во времени для оценки баланса образа.",
        "ポーラーレベルウィンドウを開きます。レベルで重み付けしたステレオ位置を時間とともに表示し、イメージのバランスを確認できます。",
        "Abrir a janela de nível polar. Mostra a posição estéreo ponderada pelo nível ao longo do tempo para examinar o equilíbrio da imagem.",
        "Polar-Pegel-Fenster öffnen. Zeigt die pegelgewichtete Stereoposition über die Zeit, um die Balance des Klangbilds zu prüfen.",
        "Abrir la ventana de nivel polar. Muestra la posición estéreo ponderada por nivel a lo largo del tiempo para examinar el equilibrio de la imagen.",
        "Ouvrir la fenêtre de niveau polaire. Affiche la position stéréo pondérée par le niveau dans le temps pour examiner l'équilibre de l'image." },
    { "Open FFT Spectrum analyzer window. Real\u2011time magnitude spectrum with configurable resolution and display options.",
        "Открыть окно анализатора спектра FFT. Спектр амплитуд в реальном времени с настраиваемым разрешением и параметрами отображения.",
        "FFTスペクトラムアナライザーウィンドウを開きます。解像度と表示オプションを設定できるリアルタイムの振幅スペクトルです。",
        "Abrir a janela do analisador de espectro FFT. Espectro de magnitude em tempo real com resolução e opções de exibição configuráveis.",
        "FFT-Spektrumanalysator-Fenster öffnen. Betragsspektrum in Echtzeit mit einstellbarer Auflösung und Anzeigeoptionen.",
        "Abrir la ventana del analizador de espectro FFT. Espectro de magnitud en tiempo real con resolución y opciones de visualización configurables.",
        "Ouvrir la fenêtre de l'analyseur de spectre FFT. Spectre d'amplitude en temps réel avec résolution et options d'affichage configurables." },
    { nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr },
    { "Open Waveform window. Time\u2011domain display with zoom/pan and multi\u2011channel view for transient and timing inspection.",
        "Открыть окно осциллограммы. Отображение во временной области с масштабом и прокруткой и многоканальным видом для анализа транзиентов и тайминга.",
        "波形ウィンドウを開きます。ズーム/パンとマルチチャンネル表示を備えた時間領域表示で、トランジェントとタイミングを確認できます。",
        "Abrir a janela da forma de onda. Exibição no domínio do tempo com zoom/deslocamento e vista multicanal para inspecionar transientes e tempo.",
        "Wellenform-Fenster öffnen. Zeitbereichsanzeige mit Zoom/Verschieben und Mehrkanalansicht zur Prüfung von Transienten und Timing.",
        "Abrir la ventana de forma de onda. Vista en el dominio del tiempo con zoom/desplazamiento y vista multicanal para inspeccionar transitorios y sincronía.",
        "Ouvrir la fenêtre de forme d'onde. Affichage temporel avec zoom/défilement et vue multicanal pour inspecter les transitoires et le timing." },
    { "Open Metering window. Provides level and loudness measurement in a dedicated view.",
        "Открыть окно измерений. Измерение уровня и громкости в отдельном виде.",
        "メータリングウィンドウを開きます。レベルとラウドネスの測定を専用ビューで表示します。",
        "Abrir a janela de medição. Mede nível e loudness numa vista dedicada.",
        "Mess-Fenster öffnen. Pegel- und Lautheitsmessung in einer eigenen Ansicht.",
        "Abrir la ventana de medición. Mide nivel y sonoridad en una vista dedicada.",
        "Ouvrir la fenêtre de mesure. Mesure du niveau et de la sonie dans une vue dédiée." },
    { "Open Loudness window. Displays ITU-R BS.1770 loudness meters showing Momentary, Short-term, Integrated loudness, Loudness Range, and True Peak for both input and output.",
        "Открыть окно громкости. Измерители громкости ITU-R BS.1770: мгновенная, кратковременная и интегральная громкость, диапазон громкости и истинный пик для входа и выхода.",
        "ラウドネスウィンドウを開きます。ITU-R BS.1770 のラウドネスメーターで、入力と出力のモーメンタリー、ショートターム、インテグレーテッド、ラウドネスレンジ、トゥルーピークを表示します。",
        "Abrir a janela de loudness. Medidores ITU-R BS.1770 com loudness momentâneo, de curto prazo e integrado, faixa de loudness e pico real para entrada e saída.",
        "Lautheits-Fenster öffnen. ITU-R BS.1770-Lautheitsmesser mit Momentary-, Short-Term- und integrierter Lautheit, Lautheitsbereich und True Peak für Ein- und Ausgang.",
        "Abrir la ventana de sonoridad. Medidores ITU-R BS.1770 con sonoridad momentánea, a corto plazo e integrada, rango de sonoridad y pico real para entrada y salida.",
        "Ouvrir la fenêtre de sonie. Indicateurs ITU-R BS.1770 : sonie momentanée, à court terme et intégrée, plage de sonie et crête vraie pour l'entrée et la sortie." },
};

constexpr int spectrogramRow = 4;
constexpr int loudnessRow = 7;
} // namespace

GraphButtonPopup::GraphButtonPopup (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , processor (proc)
{
    setName ("GraphButtonPopup");
    LocaleManager::getInstance().addListener (this);

    addAndMakeVisible (backing1);
    addAndMakeVisible (backing2);

    closeButton.setToggleTexts (juce::String::charToString ((juce::juce_wchar) 0x2715), juce::String::charToString ((juce::juce_wchar) 0x2715));
    closeButton.setClickingTogglesState (false);
    closeButton.setFlatStyle();
    closeButton.addListener (this);
    addAndMakeVisible (closeButton);

    auto& locale = LocaleManager::getInstance();
    for (int i = 0; i < numWindowButtons; ++i)
    {
        const auto& row = rows[(size_t) i];
        const auto name = row.name != nullptr ? juce::String (row.name) : locale.getText ("spectrogram_title");
        const auto text = row.text != nullptr ? juce::String (row.text) : locale.getText ("windowbuttonpanel_spectrogram");
        if (i == loudnessRow)
        {
            auto loud = std::make_unique<HorizontalButtonWToggle> (name);
            loud->setToggleTexts (text, text);
            loud->setClickingTogglesState (true);
            loud->setToggleVisible (true);
            loudnessButton = loud.get();
            windowButtons[(size_t) i] = std::move (loud);
        }
        else
        {
            auto button = std::make_unique<HorizontalButton> (name);
            button->setToggleTexts (text, text);
            button->setClickingTogglesState (true);
            windowButtons[(size_t) i] = std::move (button);
        }
        addAndMakeVisible (*windowButtons[(size_t) i]);
    }

    if (auto* loud = parameters.getParameter (loudnessParameterId))
        loudnessButton->setToggleOn (loud->getValue() > 0.5f, juce::dontSendNotification);
    const juce::Component::SafePointer<GraphButtonPopup> self (this);
    loudnessButton->onToggleChanged = [self] (bool on)
    {
        if (self == nullptr)
            return;
        if (auto* loud = self->parameters.getParameter (loudnessParameterId))
            loud->setValueNotifyingHost (on ? 1.0f : 0.0f);
    };

    for (int i = 0; i < numWindowButtons; ++i)
        attachments[(size_t) i] = makeButtonAttachment (parameters, rows[(size_t) i].parameterId, *windowButtons[(size_t) i]);
    for (auto& b : windowButtons)
        b->addListener (this);

    setBorderThickness (1.4f);
    setLookAndFeel (&lookAndFeel);
    parameters.addParameterListener (loudnessParameterId, this);
    loudnessPoll = std::make_unique<MessageThreadPoll> ([this]
        { takeLoudnessChange(); },
        30);
    refreshTheme();
}

GraphButtonPopup::~GraphButtonPopup()
{
    parameters.removeParameterListener (loudnessParameterId, this);
    loudnessPoll.reset();
    LocaleManager::getInstance().removeListener (this);
    setLookAndFeel (nullptr);
    for (auto& a : attachments)
        a.reset();
    for (auto& b : windowButtons)
        b->removeListener (this);
    loudnessButton->onToggleChanged = nullptr;
    loudnessButton = nullptr;
    for (auto& b : windowButtons)
        b.reset();
    closeButton.removeListener (this);
    onClose = nullptr;
}

const char* GraphButtonPopup::getParameterId (int index) const noexcept
{
    return rows[(size_t) juce::jlimit (0, numWindowButtons - 1, index)].parameterId;
}

void GraphButtonPopup::resized()
{
    const int w = getWidth(), h = getHeight();
    backing1.setBounds (0, 0, w, h);
    backing2.setBounds (0, 0, w, h);
    backing1.toBack();
    backing2.toBack();

    const int cw = juce::jmax (0, w - 16), ch = juce::jmax (0, h - 16);
    closeButton.setBounds (cw - 16, 8, 24, 24);

    const int hh = juce::jmin (ch, 24);
    const int g = juce::jmin (ch - hh, 6);
    const int top = 8 + hh + g;
    const int rem = ch - hh - g;

    const int d = (cw - 8) / 2;
    const int c = juce::jmin (cw - d, 8);
    const int leftX = 8, rightX = 8 + d + c, rightW = cw - d - c;

    auto fillColumn = [rem, top] (std::initializer_list<juce::Component*> column, int x, int width)
    {
        int available = rem, y = top;
        for (auto* b : column)
        {
            const int rowHeight = juce::jmin (available, 30);
            b->setBounds (x, y, width, juce::jmax (0, rowHeight));
            available = juce::jmax (0, available - rowHeight);
            y += rowHeight;
            const int gap = juce::jmin (available, 8);
            available = juce::jmax (0, available - gap);
            y += gap;
        }
    };
    fillColumn ({ windowButtons[0].get(), windowButtons[1].get(), windowButtons[2].get(), windowButtons[3].get(), windowButtons[4].get() }, leftX, d);
    fillColumn ({ windowButtons[5].get(), windowButtons[6].get(), windowButtons[7].get() }, rightX, rightW);
}

void GraphButtonPopup::refreshTheme()
{
    closeButton.refreshTheme();
    for (int i = 0; i < numWindowButtons; ++i)
        if (auto* themed = dynamic_cast<Theme::ThemeRefreshable*> (windowButtons[(size_t) i].get()))
            themed->refreshTheme();
    repaint();
}

void GraphButtonPopup::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
    {
        if (auto close = onClose) // a copy: the owner may replace it
            close();
        return;
    }

    for (int i = 0; i < numWindowButtons; ++i)
        if (button == windowButtons[(size_t) i].get())
        {
            openOrClose (i, button->getToggleState());
            return;
        }
}

void GraphButtonPopup::openOrClose (int index, bool open)
{
    auto& p = processor;
    switch (index)
    {
        case 0:
            open ? (void) p.openVectorscopeWindow() : p.closeVectorscopeWindow();
            break;
        case 1:
            open ? (void) p.openPolarSampleWindow() : p.closePolarSampleWindow();
            break;
        case 2:
            open ? (void) p.openPolarLevelWindow() : p.closePolarLevelWindow();
            break;
        case 3:
            open ? (void) p.openFFTWindow() : p.closeFFTWindow();
            break;
        case 4:
            open ? (void) p.openSpectrogramWindow() : p.closeSpectrogramWindow();
            break;
        case 5:
            open ? (void) p.openWaveformWindow() : p.closeWaveformWindow();
            break;
        case 6:
            open ? (void) p.openMeteringWindow() : p.closeMeteringWindow();
            break;
        case 7:
            open ? (void) p.openLoudnessMeterWindow() : p.closeLoudnessMeterWindow();
            break;
        default:
            break;
    }
}

void GraphButtonPopup::parameterChanged (const juce::String& parameterId, float newValue)
{
    // Any thread, the audio thread under automation: only a flag, which the poll takes.
    if (parameterId == loudnessParameterId)
        pendingLoudness.store (newValue > 0.5f ? 1 : 0);
}

void GraphButtonPopup::takeLoudnessChange()
{
    const int on = pendingLoudness.exchange (noChange);
    if (on == noChange || loudnessButton == nullptr || loudnessButton->isToggleOn() == (on == 1))
        return;
    loudnessButton->setToggleOn (on == 1, juce::dontSendNotification);
    loudnessButton->repaint();
}

void GraphButtonPopup::localeChanged()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        const juce::Component::SafePointer<GraphButtonPopup> self (this);
        juce::MessageManager::callAsync ([self]
            {
            if (self != nullptr)
                self->localeChanged(); });
        return;
    }

    auto& locale = LocaleManager::getInstance();
    for (int i = 0; i < numWindowButtons; ++i)
    {
        const auto text = i == spectrogramRow ? locale.getText ("windowbuttonpanel_spectrogram") : pickLocalisedText (labels[(size_t) i], parameters);
        auto* b = windowButtons[(size_t) i].get();
        if (i == loudnessRow)
        {
            loudnessButton->setToggleTexts (text, text);
        }
        else
        {
            if (b->getParentComponent() != this)
                addChildComponent (b);
            b->setVisible (true);
            static_cast<HorizontalButton*> (b)->setToggleTexts (text, text);
            b->setClickingTogglesState (true);
        }
        const auto tip = i == spectrogramRow ? locale.getText ("tooltip_window_spectrogram") : getLocalizedTooltip (tooltips[(size_t) i], parameters);
        b->setTooltip (tip);
    }
    repaint();
}
