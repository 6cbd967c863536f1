#include "TypingReveal.h"

#include <QTextBoundaryFinder>

namespace {

QStringList graphemes(const QString& text)
{
    QStringList characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start)
            characters.append(text.mid(start, end - start));
        start = end;
    }
    return characters;
}

// The first count characters of text as one string.
QString head(const QStringList& characters, qsizetype count)
{
    QString text;
    for (qsizetype i = 0; i < count; ++i)
        text += characters.at(i);
    return text;
}

} // namespace

TypingReveal::TypingReveal(QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &TypingReveal::revealNext);
}

void TypingReveal::classBegin()
{
    m_complete = false;
}

void TypingReveal::componentComplete()
{
    m_complete = true;
}

void TypingReveal::setInterval(int milliseconds)
{
    if (m_timer.interval() == milliseconds)
        return;
    m_timer.setInterval(milliseconds);
    emit intervalChanged();
}

void TypingReveal::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    m_characters = graphemes(text);
    emit textChanged();
    if (!m_complete)
        return; // the value present at creation is not revealed

    m_timer.stop();
    const QStringList shown = graphemes(m_displayedText);
    const bool extendsShown = shown.size() < m_characters.size() && head(m_characters, shown.size()) == m_displayedText;
    if (!extendsShown) {
        m_shownCount = int(m_characters.size());
        setDisplayedText(m_text);
        emit replaced();
        return;
    }
    m_shownCount = int(shown.size());
    revealNext();
}

void TypingReveal::revealNext()
{
    if (m_shownCount >= m_characters.size()) {
        m_timer.stop();
        return;
    }
    ++m_shownCount;
    setDisplayedText(head(m_characters, m_shownCount));
    emit appended();
    if (m_shownCount < m_characters.size())
        m_timer.start();
    else
        m_timer.stop();
}

void TypingReveal::setDisplayedText(const QString& text)
{
    if (m_displayedText == text)
        return;
    m_displayedText = text;
    emit displayedTextChanged();
}
