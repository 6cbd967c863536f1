#include "Managers/TextCorrector.h"

#include <QTextBoundaryFinder>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <vector>

// The patterns are ICU regular expressions: ICU's \w takes in every letter, mark and digit of Unicode, so \b
// holds around Cyrillic or accented words and decomposed accents, and its case-insensitive matching folds
// non-ASCII letters fully (ß matches SS). Each pattern is compiled once and shared; a matcher is made per call.

namespace {

using Pattern = std::unique_ptr<const icu::RegexPattern>;

icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Null when the pattern does not compile; such a step is skipped.
Pattern compile(const QString& pattern, uint32_t flags)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    Pattern compiled(icu::RegexPattern::compile(toIcu(pattern), flags, parseError, status));
    return U_SUCCESS(status) ? std::move(compiled) : nullptr;
}

void replaceAll(const Pattern& pattern, icu::UnicodeString& text, const icu::UnicodeString& replacement)
{
    if (!pattern)
        return;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    if (U_FAILURE(status))
        return;
    icu::UnicodeString result = matcher->replaceAll(replacement, status);
    if (U_SUCCESS(status))
        text = result;
}

QString escapedPattern(const QString& literal)
{
    static const QString metacharacters = QStringLiteral("*?+[(){}^$|\\./");
    QString escaped;
    for (QChar c : literal) {
        if (metacharacters.contains(c))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

// For each filler in list order: the whole word anywhere, at the very start, at the very end.
std::vector<Pattern> fillerPatterns(const QStringList& fillers)
{
    std::vector<Pattern> patterns;
    for (const QString& filler : fillers) {
        const QString e = escapedPattern(filler);
        patterns.push_back(compile(QStringLiteral("\\b") + e + QStringLiteral("\\b[,\\s]*"), UREGEX_CASE_INSENSITIVE));
        patterns.push_back(compile(QStringLiteral("^\\s*") + e + QStringLiteral("[,\\s]+"), UREGEX_CASE_INSENSITIVE));
        patterns.push_back(compile(QStringLiteral("[,\\s]+") + e + QStringLiteral("\\s*$"), UREGEX_CASE_INSENSITIVE));
    }
    return patterns;
}

// Compiled for every language on first use; a code without a list of its own gets the English one.
const std::vector<Pattern>& fillerPatternsFor(const QHash<QString, QStringList>& fillersByLanguage,
                                              const QString& language)
{
    static const std::map<QString, std::vector<Pattern>> compiled = [&] {
        std::map<QString, std::vector<Pattern>> table;
        for (auto it = fillersByLanguage.cbegin(); it != fillersByLanguage.cend(); ++it)
            table.emplace(it.key(), fillerPatterns(it.value()));
        return table;
    }();
    const auto found = compiled.find(language);
    return found != compiled.end() ? found->second : compiled.at(QStringLiteral("en"));
}

bool isCapitalized(const QString& language)
{
    static const QStringList languages{"en", "de", "es", "fr", "it", "pt", "pl", "ru"};
    return languages.contains(language);
}

QString capitalizeFirstCharacter(const QString& text)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = graphemes.toNextBoundary();
    if (end <= 0)
        return text;
    const QString first = text.left(end);
    const QString upper = first.toUpper();
    if (upper == first || first.toLower() != first)
        return text;
    return upper + text.mid(end);
}

} // namespace

const QHash<QString, QStringList>& TextCorrector::fillersByLanguage()
{
    static const QHash<QString, QStringList> table{
        {"en", {"um", "uh", "eh", "ah", "er", "uhm", "umm", "uhh", "hmm", "hm", "mm", "mmm", "like", "basically",
                "literally", "actually", "honestly", "obviously", "you know", "i mean", "kind of", "sort of",
                "right", "okay so", "so yeah"}},
        {"pl", {"yyy", "eee", "no", "no i", "znaczy", "wiesz", "jakby", "tak jakby", "w sumie", "generalnie",
                "właściwie", "no wiesz", "tego", "kurde", "po prostu", "tam", "takie tam", "no nie", "wie pan",
                "wie pani"}},
        {"de", {"äh", "ähm", "öhm", "hm", "also", "halt", "quasi", "sozusagen", "eigentlich", "irgendwie", "na ja",
                "naja", "genau", "weißt du", "du weißt schon", "ich mein", "ich meine"}},
        {"es", {"eh", "em", "este", "esto", "pues", "bueno", "o sea", "es decir", "como que", "sabes", "ya sabes",
                "mira", "digamos", "entonces", "básicamente", "la verdad", "tipo", "onda"}},
        {"fr", {"euh", "heu", "bah", "ben", "donc", "alors", "genre", "quoi", "tu vois", "tu sais", "en fait",
                "du coup", "voilà", "disons", "enfin", "bon", "bref"}},
        {"it", {"ehm", "eh", "uhm", "cioè", "tipo", "praticamente", "insomma", "allora", "dunque", "diciamo", "sai",
                "capito", "appunto", "ecco", "vabbè", "in pratica"}},
        {"pt", {"é", "hm", "tipo", "então", "né", "sabe", "assim", "basicamente", "na verdade", "quer dizer",
                "enfim", "pois é", "olha", "veja", "digamos", "bom"}},
        {"ru", {"э", "эм", "ну", "как бы", "типа", "короче", "вот", "значит", "в общем", "ну типа", "слушай",
                "знаешь", "понимаешь", "блин", "то есть", "так сказать"}},
        {"ja", {"あの", "えーと", "ええと", "その", "なんか", "まあ", "ちょっと", "えー", "あー", "うーん"}},
        {"zh", {"那个", "这个", "嗯", "额", "就是", "然后", "所以说", "对吧"}},
    };
    return table;
}

QString TextCorrector::correct(const QString& text, const QString& language)
{
    static const Pattern soundTags = compile(
        QStringLiteral("\\[(?:Music|Applause|Laughter|BLANK_AUDIO|inaudible|silence|cough|sneeze|noise|"
                       "phone ringing|background noise|muzyka|applaus|śmiech|beifall|risas|rires|risate|risos|"
                       "смех|音楽|拍手|\\w+)\\]"),
        UREGEX_CASE_INSENSITIVE);
    static const Pattern actionTags = compile(
        QStringLiteral("\\*(?:stutters?|laughs?|laughing|coughs?|coughing|sneezes?|sneezing|sighs?|sighing|"
                       "clears throat|breaths?|breathing|pauses?|pausing|inaudible|silence|hesitates?|hesitating|"
                       "mumbles?|mumbling|whispers?|whispering|chuckles?|chuckling|giggles?|giggling)\\*"),
        UREGEX_CASE_INSENSITIVE);
    static const Pattern doubledWords = compile(QStringLiteral("\\b(\\w+)\\s+\\1\\b"), UREGEX_CASE_INSENSITIVE);
    static const Pattern spaceBeforePunctuation = compile(QStringLiteral("\\s+([,\\.!?;:])"), 0);
    static const Pattern whiteSpaceRuns = compile(QStringLiteral("\\s{2,}"), 0);

    const icu::UnicodeString nothing;
    const icu::UnicodeString blank(u' ');
    const icu::UnicodeString firstGroup(u"$1");

    icu::UnicodeString current = toIcu(text);
    replaceAll(soundTags, current, nothing);
    replaceAll(actionTags, current, nothing);
    for (const Pattern& filler : fillerPatternsFor(fillersByLanguage(), language))
        replaceAll(filler, current, blank);
    replaceAll(doubledWords, current, firstGroup);
    replaceAll(spaceBeforePunctuation, current, firstGroup);
    replaceAll(whiteSpaceRuns, current, blank);

    const QString trimmed = fromIcu(current).trimmed();
    return isCapitalized(language) ? capitalizeFirstCharacter(trimmed) : trimmed;
}
