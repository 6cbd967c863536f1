#include "Graphemes.h"

#include <QTextBoundaryFinder>

namespace {

// The UTF-16 offset after the first n user-perceived characters.
qsizetype offsetAfter(const QString& text, qsizetype n)
{
    if (n <= 0)
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    while (finder.toNextBoundary() != -1) {
        if (++seen == n)
            return finder.position();
    }
    return text.size();
}

} // namespace

namespace Graphemes {

qsizetype count(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

QString prefix(const QString& text, qsizetype n)
{
    return text.left(offsetAfter(text, n));
}

QString dropFirst(const QString& text, qsizetype n)
{
    return text.mid(offsetAfter(text, n));
}

} // namespace Graphemes
