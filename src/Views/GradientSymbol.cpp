#include "GradientSymbol.h"

#include "SymbolImage.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

GradientSymbol::GradientSymbol(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setImplicitSize(m_size, m_size);
}

void GradientSymbol::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
    update();
}

void GradientSymbol::setSize(int size)
{
    if (m_size == size)
        return;
    m_size = size;
    setImplicitSize(size, size);
    emit sizeChanged();
    update();
}

void GradientSymbol::setStartColor(const QColor& color)
{
    if (m_startColor == color)
        return;
    m_startColor = color;
    emit startColorChanged();
    update();
}

void GradientSymbol::setEndColor(const QColor& color)
{
    if (m_endColor == color)
        return;
    m_endColor = color;
    emit endColorChanged();
    update();
}

void GradientSymbol::paint(QPainter* painter)
{
    const QString glyph = SymbolImage::glyph(m_name);
    if (glyph.isEmpty())
        return;
    const QFont font = SymbolImage::font(m_size);
    QPainterPath path;
    path.addText(0, 0, font, glyph);
    // Centre the glyph's outline in the item.
    const QRectF box = path.boundingRect();
    path.translate(width() / 2 - box.center().x(), height() / 2 - box.center().y());

    const QRectF shape = path.boundingRect();
    QLinearGradient gradient(shape.topLeft(), shape.bottomRight());
    gradient.setColorAt(0, m_startColor);
    gradient.setColorAt(1, m_endColor);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, gradient);
}
