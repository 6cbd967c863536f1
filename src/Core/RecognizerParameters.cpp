#include "RecognizerParameters.h"

namespace {
RecognizerParameters common(int threadCount, const QString& language, const QString& prompt)
{
    RecognizerParameters parameters;
    parameters.threadCount = threadCount;
    parameters.language = language.toUtf8();
    if (!prompt.isEmpty())
        parameters.initialPrompt = prompt.toUtf8();
    return parameters;
}
} // namespace

QString RecognizerParameters::dictionaryPrompt(const QStringList& dictionary)
{
    const QString separator = QStringLiteral(", ");
    QString prompt;
    bool first = true;
    for (const QString& word : dictionary) {
        if (word.size() > maximumWordLength)
            continue;
        const qsizetype added = (first ? 0 : separator.size()) + word.size();
        if (prompt.size() + added > maximumDictionaryLength)
            continue;
        if (!first)
            prompt += separator;
        prompt += word;
        first = false;
    }
    return prompt;
}

RecognizerParameters RecognizerParameters::batch(int threadCount, const QString& language,
                                                 const QStringList& dictionary)
{
    RecognizerParameters parameters = common(threadCount, language, dictionaryPrompt(dictionary));
    parameters.noContext = true;
    return parameters;
}

RecognizerParameters RecognizerParameters::streaming(int threadCount, const QString& language, const QString& prompt,
                                                     RecognizerInterruption interruption)
{
    RecognizerParameters parameters = common(threadCount, language, prompt);
    parameters.noContext = false;
    parameters.interruption = interruption;
    return parameters;
}

QString RecognizerParameters::streamingPrompt(const QStringList& confirmedWords, const QStringList& dictionary)
{
    QStringList parts{confirmedWords.join(QLatin1Char(' ')), dictionaryPrompt(dictionary)};
    parts.removeAll(QString());
    return parts.join(QStringLiteral(". "));
}
