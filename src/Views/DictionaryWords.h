#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// How the Dictionary tab reads and compares words. Two words are equal when they are canonically
// equivalent: case-sensitive, nothing trimmed or folded (so "e" + U+0301 equals "é", "GPT" is not "gpt").
class DictionaryWords : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The words offered for adding with one click, in the order shown.
    Q_PROPERTY(QStringList quickAddWords READ quickAddWords CONSTANT)
    // The longest word the recognizer is prompted with, in characters.
    Q_PROPERTY(int maximumWordLength READ maximumWordLength CONSTANT)

public:
    explicit DictionaryWords(QObject* parent = nullptr);

    static QStringList quickAddWords();
    static int maximumWordLength();

    // The text without tabs and space separators (Unicode Zs, the no-break space among them) at
    // either end; line breaks are kept.
    Q_INVOKABLE QString trimmed(const QString& text) const;
    Q_INVOKABLE bool contains(const QStringList& words, const QString& word) const;
    // The word is not longer than maximumWordLength.
    Q_INVOKABLE bool isShortEnough(const QString& word) const;
    // The recognizer's prompt still holds the word after the words already there.
    Q_INVOKABLE bool hasRoomFor(const QStringList& words, const QString& word) const;
    // The list without every entry equal to the word, the others in their order.
    Q_INVOKABLE QStringList removing(const QStringList& words, const QString& word) const;
};
