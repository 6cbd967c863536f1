#include "DictionaryWords.h"

#include "Core/RecognizerParameters.h"

#include <algorithm>

namespace {

bool isTrimmed(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString canonical(const QString& word)
{
    return word.normalized(QString::NormalizationForm_D);
}

} // namespace

DictionaryWords::DictionaryWords(QObject* parent)
    : QObject(parent)
{
}

QStringList DictionaryWords::quickAddWords()
{
    return {QStringLiteral("OpenAI"), QStringLiteral("GPT-4"), QStringLiteral("ChatGPT"), QStringLiteral("Claude"),
            QStringLiteral("Anthropic")};
}

int DictionaryWords::maximumWordLength()
{
    return int(RecognizerParameters::maximumWordLength);
}

bool DictionaryWords::isShortEnough(const QString& word) const
{
    return word.size() <= RecognizerParameters::maximumWordLength;
}

bool DictionaryWords::hasRoomFor(const QStringList& words, const QString& word) const
{
    // The words that prompt the recognizer, the new one last.
    const QString prompt = RecognizerParameters::dictionaryPrompt(words);
    const qsizetype separator = prompt.isEmpty() ? 0 : 2;
    return isShortEnough(word)
        && prompt.size() + separator + word.size() <= RecognizerParameters::maximumDictionaryLength;
}

QString DictionaryWords::trimmed(const QString& text) const
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin);
}

bool DictionaryWords::contains(const QStringList& words, const QString& word) const
{
    const QString wanted = canonical(word);
    return std::any_of(words.cbegin(), words.cend(), [&](const QString& w) { return canonical(w) == wanted; });
}

QStringList DictionaryWords::removing(const QStringList& words, const QString& word) const
{
    const QString unwanted = canonical(word);
    QStringList kept;
    for (const QString& w : words) {
        if (canonical(w) != unwanted)
            kept.append(w);
    }
    return kept;
}
