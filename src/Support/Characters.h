#pragma once

#include <QString>

// Dictated text is counted and cut in user-perceived characters (grapheme clusters),
// so that an emoji or a letter with combining marks is never split.

// The number of user-perceived characters in text.
qsizetype characterCount(const QString& text);

// The first count user-perceived characters of text (all of it when it is shorter).
QString leadingCharacters(const QString& text, qsizetype count);
