#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The app's symbol images. Views name a symbol ("waveform", "trash", "checkmark.seal", ...) and
// this table draws it from the Material Design icon font that the system's font package installs.
// QML: SymbolImage.fontFamily with SymbolImage.text(name), or the Symbol component.
class SymbolImage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    explicit SymbolImage(QObject* parent = nullptr);

    // Every symbol name that the app uses.
    static QStringList names();
    // The icon font's code point for the symbol; none for a name that the table lacks.
    static std::optional<char32_t> codePoint(const QString& name);
    // The text that draws the symbol in the icon font; empty for an unknown name.
    static QString glyph(const QString& name);

    // The icon font, loaded on first use; an empty family when the font is missing.
    static QString fontFamily();
    static QFont font(int pixelSize);
    // The symbol painted in one colour on a transparent square of the given size.
    static QPixmap pixmap(const QString& name, int pixelSize, const QColor& color);
    // The same with a one-pixel halo around the symbol, so that it reads on light and dark panels.
    static QPixmap haloPixmap(const QString& name, int pixelSize, const QColor& color, const QColor& halo);

    Q_INVOKABLE QString text(const QString& name) const { return glyph(name); }
};
