#include "WidgetTestSupport.h"

#include "ui/foundation/widgets/NavigationCardButton.h"
#include "ui/foundation/widgets/ToggleButtonContainer.h"
#include "ui/foundation/widgets/UpperCaseText.h"

using namespace WidgetTest;

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}
} // namespace

TEST (UpperCaseText, LettersOfTheProductsLanguagesInAnyLocale)
{
    // Guards against the C library's conversion, which in the "C" locale of the stand-alone
    // program left every letter outside ASCII in lower case.
    const std::pair<const char*, const char*> cases[] = {
        { "multi", "MULTI" },
        { "r\xc3\xa9glages \xc3\xa0 l'\xc5\x93il", "R\xc3\x89GLAGES \xc3\x80 L'\xc5\x92IL" }, // French
        { "\xc3\xbc\x62\x65rsteuerung \xc3\xa4\xc3\xb6", "\xc3\x9c\x42\x45RSTEUERUNG \xc3\x84\xc3\x96" }, // German
        { "compresi\xc3\xb3n se\xc3\xb1\x61l", "COMPRESI\xc3\x93N SE\xc3\x91\x41L" }, // Spanish
        { "satura\xc3\xa7\xc3\xa3o", "SATURA\xc3\x87\xc3\x83O" }, // Portuguese
        { "\xd0\xbc\xd0\xb0\xd1\x81\xd1\x82\xd0\xb5\xd1\x80\xd0\xb8\xd0\xbd\xd0\xb3 \xd1\x91",
            "\xd0\x9c\xd0\x90\xd0\xa1\xd0\xa2\xd0\x95\xd0\xa0\xd0\x98\xd0\x9d\xd0\x93 \xd0\x81" }, // Russian
        { "\xe3\x83\x9e\xe3\x82\xb9\xe3\x82\xbf\xe3\x83\xaa\xe3\x83\xb3\xe3\x82\xb0", "\xe3\x83\x9e\xe3\x82\xb9\xe3\x82\xbf\xe3\x83\xaa\xe3\x83\xb3\xe3\x82\xb0" }, // Japanese: no case
        { "\xce\xb1\xce\xbb\xcf\x86\xce\xac \xcf\x83\xcf\x82", "\xce\x91\xce\x9b\xce\xa6\xce\x86 \xce\xa3\xce\xa3" }, // Greek
        { "\xc3\xbf \xc4\xb1 \xc5\xba \xc4\x8d", "\xc5\xb8 I \xc5\xb9 \xc4\x8c" }, // the pair blocks' odd ends
        { "1 \xc3\xb7 2 \xc3\x9f", "1 \xc3\xb7 2 \xc3\x9f" }, // a sign and a letter without a one-letter upper form stay
    };

    for (const auto& [lower, upper] : cases)
        EXPECT_EQ (toDisplayUpperCase (utf8 (lower)), utf8 (upper)) << lower;
}

class UpperCaseCaptions : public WidgetFixture
{
};

TEST_F (UpperCaseCaptions, RowsAndCardsShowCyrillicAndAccentedCaptionsInUpperCase)
{
    const auto russian = utf8 ("\xd0\xb0\xd0\xb2\xd1\x82\xd0\xbe");
    const auto russianUpper = utf8 ("\xd0\x90\xd0\x92\xd0\xa2\xd0\x9e");

    ToggleButtonContainer row (russian);
    row.setSize (200, 40);
    EXPECT_EQ (row.getLabel().getText(), russianUpper);
    row.setLabelText (utf8 ("r\xc3\xa9glages"));
    EXPECT_EQ (row.getLabel().getText(), utf8 ("R\xc3\x89GLAGES"));

    NavigationCardButton card ("graphs");
    card.setSize (220, 54);
    card.setTexts (russian, "", "", "");
    EXPECT_EQ (card.getSurface().getUpperTitle(), russianUpper);

    card.setMode (NavigationCardButton::railIcon);
    EXPECT_TRUE (card.getTooltip().startsWith (russianUpper)) << card.getTooltip();
}
