#include "SymbolImage.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>

namespace {

const QString fontFile =
    QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
const QString installedFamily = QStringLiteral("Material Icons");

struct Symbol {
    const char* name;
    char32_t codePoint; // in the Material Icons font
};

// Each symbol name the app uses, with the icon that stands for it.
constexpr Symbol symbols[] = {
    {"accessibility", 0xe92c},              // accessibility_new
    {"arrow.down.circle", 0xf181},          // arrow_circle_down
    {"arrow.down.circle.fill", 0xf000},     // download_for_offline
    {"bolt", 0xea0b},                       // bolt
    {"character.book.closed", 0xea19},      // menu_book
    {"checkmark", 0xe5ca},                  // check
    {"checkmark.circle.fill", 0xe86c},      // check_circle
    {"checkmark.seal", 0xef76},             // verified
    {"checkmark.shield.fill", 0xe8e8},      // verified_user
    {"chevron.up.chevron.down", 0xe5d7},    // unfold_more
    {"clock", 0xe8b5},                      // schedule
    {"clock.arrow.circlepath", 0xe889},     // history
    {"cpu", 0xe322},                        // memory
    {"doc.on.doc", 0xe14d},                 // content_copy
    {"ellipsis.circle.fill", 0xef64},       // pending
    {"exclamationmark.triangle", 0xe002},   // warning
    {"eye.slash.fill", 0xe8f5},             // visibility_off
    {"folder", 0xe2c7},                     // folder
    {"gear", 0xe8b8},                       // settings
    {"hand.raised", 0xe925},                // pan_tool
    {"hare", 0xe9e4},                       // speed
    {"keyboard", 0xe312},                   // keyboard
    {"lock.shield", 0xe32a},                // security
    {"mic.fill", 0xe029},                   // mic
    {"plus.circle.fill", 0xe147},           // add_circle
    {"power", 0xe8ac},                      // power_settings_new
    {"record.circle", 0xe837},              // radio_button_checked
    {"recordingtape", 0xe0d9},              // voicemail
    {"scalemass", 0xeaf6},                  // balance
    {"sparkles", 0xe65f},                   // auto_awesome
    {"star", 0xe83a},                       // star_border
    {"star.fill", 0xe838},                  // star
    {"text.quote", 0xe244},                 // format_quote
    {"trash", 0xe872},                      // delete
    {"waveform", 0xe1b8},                   // graphic_eq
    {"waveform.circle.fill", 0xe029},       // mic
    {"wifi.slash", 0xe648},                 // wifi_off
};

const QHash<QString, char32_t>& table()
{
    static const QHash<QString, char32_t> byName = [] {
        QHash<QString, char32_t> map;
        for (const Symbol& symbol : symbols)
            map.insert(QString::fromLatin1(symbol.name), symbol.codePoint);
        return map;
    }();
    return byName;
}

} // namespace

SymbolImage::SymbolImage(QObject* parent)
    : QObject(parent)
{
}

QStringList SymbolImage::names()
{
    QStringList list;
    for (const Symbol& symbol : symbols)
        list.append(QString::fromLatin1(symbol.name));
    return list;
}

std::optional<char32_t> SymbolImage::codePoint(const QString& name)
{
    const auto it = table().constFind(name);
    if (it == table().constEnd())
        return std::nullopt;
    return *it;
}

QString SymbolImage::glyph(const QString& name)
{
    const auto point = codePoint(name);
    if (!point) {
        qWarning("No symbol image named \"%s\"", qPrintable(name));
        return {};
    }
    const char32_t text[] = {*point};
    return QString::fromUcs4(text, 1);
}

QString SymbolImage::fontFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(fontFile);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            return families.first();
        if (QFontDatabase::families().contains(installedFamily))
            return installedFamily;
        qWarning("The icon font is missing: install fonts-material-design-icons-iconfont");
        return QString();
    }();
    return family;
}

QFont SymbolImage::font(int pixelSize)
{
    QFont font(fontFamily());
    font.setPixelSize(pixelSize);
    return font;
}

QPixmap SymbolImage::pixmap(const QString& name, int pixelSize, const QColor& color)
{
    QPixmap pixmap(pixelSize, pixelSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(pixelSize));
    painter.setPen(color);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph(name));
    return pixmap;
}

QPixmap SymbolImage::haloPixmap(const QString& name, int pixelSize, const QColor& color, const QColor& halo)
{
    const QPixmap ring = pixmap(name, pixelSize, halo);
    QPixmap result(pixelSize, pixelSize);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy)
                painter.drawPixmap(dx, dy, ring);
    painter.drawPixmap(0, 0, pixmap(name, pixelSize, color));
    return result;
}
