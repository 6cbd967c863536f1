#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Cleans a final transcript before it is typed: drops the recognizer's sound and action tags and the filler
// words of the dictated language, collapses a word said twice, tidies white space and punctuation and
// capitalizes the first letter. A pure function of the text and a language code; never instantiated.
class TextCorrector {
public:
    TextCorrector() = delete;

    // Returns the corrected text. Never fails: a step whose pattern does not compile leaves the text unchanged.
    static QString correct(const QString& text, const QString& language);

private:
    // Lower-case fillers in NFC per language code, in the order they are removed.
    static const QHash<QString, QStringList>& fillersByLanguage();
};
