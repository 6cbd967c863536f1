#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The pill's typing effect over the live transcript. When a new text extends the one on show,
// its remaining characters (grapheme clusters) appear one per interval, the first at once;
// any other new text replaces the shown one at once. Every new text cancels the reveal still
// under way, so what is on show is always the first n characters of the current text.
// The text present when the item is created is not revealed.
class TypingReveal : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString displayedText READ displayedText NOTIFY displayedTextChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)

public:
    explicit TypingReveal(QObject* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QString displayedText() const { return m_displayedText; }
    // Milliseconds between two revealed characters.
    int interval() const { return m_timer.interval(); }
    void setInterval(int milliseconds);
    bool isRevealing() const { return m_timer.isActive(); }

    void classBegin() override;
    void componentComplete() override;

signals:
    void textChanged();
    void displayedTextChanged();
    void intervalChanged();
    // The shown text was replaced as a whole (not typed on).
    void replaced();
    // One more character was typed on.
    void appended();

private:
    void revealNext();
    void setDisplayedText(const QString& text);

    QString m_text;
    QStringList m_characters; // m_text split into grapheme clusters
    int m_shownCount = 0;     // characters of m_text on show while revealing
    QString m_displayedText;
    QTimer m_timer;
    bool m_complete = true;
};
