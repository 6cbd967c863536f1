#pragma once

#include <QString>

// Dictated text is counted and cut in user-perceived characters (extended grapheme clusters):
// one character is one press of the Delete key.
namespace Graphemes {

qsizetype count(const QString& text);
// The first n user-perceived characters of text (all of it when it has fewer).
QString prefix(const QString& text, qsizetype n);
// text without its first n user-perceived characters.
QString dropFirst(const QString& text, qsizetype n);

} // namespace Graphemes
