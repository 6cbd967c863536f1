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

RecognizerParameters RecognizerParameters::batch(int threadCount, const QString& language,
                                                 const QStringList& dictionary)
{
    RecognizerParameters parameters = common(threadCount, language, dictionary.join(QStringLiteral(", ")));
    parameters.noContext = true;
    return parameters;
}

RecognizerParameters RecognizerParameters::streaming(int threadCount, const QString& language, const QString& prompt)
{
    RecognizerParameters parameters = common(threadCount, language, prompt);
    parameters.noContext = false;
    return parameters;
}

QString RecognizerParameters::streamingPrompt(const QStringList& confirmedWords, const QStringList& dictionary)
{
    QStringList parts{confirmedWords.join(QLatin1Char(' ')), dictionary.join(QStringLiteral(", "))};
    parts.removeAll(QString());
    return parts.join(QStringLiteral(". "));
}
