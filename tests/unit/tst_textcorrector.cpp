#include "Managers/TextCorrector.h"
#include "TestMain.h"

#include <QTest>

// Every row is a transcript as the recognizer could hand it over, the language it was dictated in and the text
// that should be typed. The rows in Cyrillic, Polish, German, French and the decomposed accents are the ones a
// regex engine without full Unicode word characters, word boundaries and case folding gets wrong.
class TestTextCorrector : public QObject {
    Q_OBJECT

private:
    static void row(const char* name, const char* language, const char* input, const char* expected)
    {
        QTest::newRow(name) << QString::fromUtf8(language) << QString::fromUtf8(input) << QString::fromUtf8(expected);
    }

private slots:
    void correct_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        // Sound tags in square brackets.
        row("tag: only blank audio", "en", "[BLANK_AUDIO]", "");
        row("tag: only music, any case", "en", "[music]", "");
        row("tag: around speech", "en", "[Music] hello [Applause] there", "Hello there");
        row("tag: listed phrase", "en", "[Phone Ringing] hi", "Hi");
        row("tag: unlisted phrase stays", "en", "[two words] here", "[two words] here");
        row("tag: any single word", "en", "[typing] done", "Done");
        row("tag: cyrillic word", "ru", "[музыка] привет", "Привет");
        row("tag: decomposed accent is a word character", "fr", "[cafe\u0301] oui", "Oui");

        // Action tags between asterisks.
        row("action: laughs", "en", "*laughs* that is funny", "That is funny");
        row("action: clears throat, upper case", "en", "*CLEARS THROAT* sorry", "Sorry");
        row("action: singular form", "en", "wait *sigh* fine", "Wait fine");
        row("action: unlisted word stays", "en", "*dances* with me", "*dances* with me");

        // English fillers.
        row("en: leading filler and comma", "en", "um, so I think", "So I think");
        row("en: filler in any case", "en", "UM, Hello", "Hello");
        row("en: whole word in ordinary use", "en", "I like it", "I it");
        row("en: no boundary inside a word", "en", "it is likely umbrella weather", "It is likely umbrella weather");
        row("en: phrase with its comma", "en", "you know, it works", "It works");
        row("en: phrase only with single blanks", "en", "you  know it", "You know it");
        row("en: text of fillers only", "en", "um uh like", "");
        row("en: trailing filler goes, its comma stays", "en", "turn left, right", "Turn left,");

        // Languages without a list of their own use the English one; only listed languages capitalize.
        row("auto: english fillers, no capital", "auto", "um, hello there", "hello there");
        row("unknown code: english fillers, no capital", "nl", "like dit is goed", "dit is goed");

        // Polish.
        row("pl: fillers at the start", "pl", "yyy, no więc idziemy", "Więc idziemy");
        row("pl: filler with non-ASCII letters", "pl", "to jest właściwie dobre", "To jest dobre");
        row("pl: case-insensitive non-ASCII", "pl", "WŁAŚCIWIE działa", "Działa");
        row("pl: no boundary before a Polish letter", "pl", "byłem tamże wczoraj", "Byłem tamże wczoraj");
        row("pl: capital with an accent", "pl", "ściana jest biała", "Ściana jest biała");

        // German.
        row("de: umlaut filler in upper case", "de", "Äh, ich weiß nicht", "Ich weiß nicht");
        row("de: sharp s folds to ss", "de", "WEISST DU, es regnet", "Es regnet");
        row("de: no boundary inside a word", "de", "das ist ungenau", "Das ist ungenau");
        row("de: doubled word with umlaut", "de", "über über den Berg", "Über den Berg");
        row("de: sharp s capitalizes to SS", "de", "ß ist ein Buchstabe", "SS ist ein Buchstabe");

        // Russian.
        row("ru: fillers with commas", "ru", "Ну, короче, я пришёл", "Я пришёл");
        row("ru: filler between words", "ru", "это вот хорошо", "Это хорошо");
        row("ru: no boundary inside a word", "ru", "мне нужно это", "Мне нужно это");
        row("ru: filler that starts a word stays", "ru", "он воткнул палку", "Он воткнул палку");
        row("ru: phrase", "ru", "он как бы устал", "Он устал");
        row("ru: doubled word ignoring case", "ru", "Кот кот спит", "Кот спит");

        // French, Spanish, Italian, Portuguese.
        row("fr: filler ending in an accent", "fr", "et voilà le travail", "Et le travail");
        row("fr: filler at the end of a word stays", "fr", "je sais pourquoi", "Je sais pourquoi");
        row("es: two fillers at the start", "es", "Bueno, pues vamos", "Vamos");
        row("it: filler ending in an accent mid-text", "it", "lui è, cioè, stanco", "Lui è, stanco");
        row("pt: é goes as a whole word", "pt", "isso é verdade", "Isso verdade");
        row("pt: é inside a word stays", "pt", "o café é quente", "O café quente");
        row("pt: decomposed text is left as it is", "pt", "o cafe\u0301 esta\u0301 quente",
            "O cafe\u0301 esta\u0301 quente");

        // Doubled words.
        row("double: collapsed", "en", "the the cat", "The cat");
        row("double: first spelling kept", "en", "The the cat", "The cat");
        row("double: three times leaves two", "en", "go go go now", "Go go now");
        row("double: across a line break", "en", "go\ngo", "Go");
        row("double: decomposed word", "fr", "cafe\u0301 cafe\u0301 noir", "Cafe\u0301 noir");
        row("double: a mark after the second is not a boundary", "fr", "cafe cafe\u0301 noir",
            "Cafe cafe\u0301 noir");

        // Punctuation and white space.
        row("space before comma", "en", "hello , world", "Hello, world");
        row("space before several marks", "en", "wait ... what ?", "Wait... what?");
        row("single line break stays", "en", "one\ntwo", "One\ntwo");
        row("mixed run becomes one blank", "en", "one  \t two\n\nthree", "One two three");
        row("ends trimmed", "en", " \n hello \t", "Hello");
        row("empty stays empty", "en", "", "");

        // Japanese and Chinese: ideographs are word characters, so a filler inside running text has no boundary.
        row("ja: filler at the start with a blank", "ja", "あの 今日は雨です", "今日は雨です");
        row("ja: filler inside running text stays", "ja", "今日はあのお店に行く", "今日はあのお店に行く");
        row("ja: no capital", "ja", "abc です", "abc です");
        row("zh: filler at the start with a comma", "zh", "嗯, 我觉得很好", "我觉得很好");
        row("zh: filler at the end with a blank", "zh", "很好 对吧", "很好");
        row("zh: filler inside running text stays", "zh", "我觉得这个很好", "我觉得这个很好");
    }

    void correct()
    {
        QFETCH(QString, language);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(TextCorrector::correct(input, language), expected);
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestTextCorrector)
#include "tst_textcorrector.moc"
