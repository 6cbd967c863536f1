#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QString>
#include <QTest>
#include <QUrl>
#include <QVariant>

#include <memory>

// One view of the "Parlova" QML module over a state object, shown in an offscreen window large
// enough for all of it, for tests that click, type and look. The test executable imports the
// module's plugin (Q_IMPORT_QML_PLUGIN(ParlovaPlugin)).
class ViewHarness {
public:
    // `file` is the view's path in the module, e.g. "Views/HistoryView.qml".
    ViewHarness(const QString& file, QObject* appState, QSize size = {520, 900})
        : m_view(std::make_unique<QQuickView>(&m_engine, nullptr))
    {
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setInitialProperties({{QStringLiteral("appState"), QVariant::fromValue(appState)}});
        m_view->setSource(QUrl(QStringLiteral("qrc:/Parlova/") + file));
        for (const auto& error : m_view->errors())
            qWarning().noquote() << error.toString();
        m_view->resize(size);
        m_view->show();
        m_exposed = QTest::qWaitForWindowExposed(m_view.get());
    }

    bool isReady() const { return m_exposed && m_view->status() == QQuickView::Ready && m_view->rootObject(); }
    QQuickView* window() const { return m_view.get(); }
    QQuickItem* root() const { return m_view->rootObject(); }

    // Every item of that name in the visual tree under `under` (the root by default), visible or
    // not, in tree order; delegates of repeaters and lists included.
    QList<QQuickItem*> findAll(const QString& objectName, QQuickItem* under = nullptr) const
    {
        QList<QQuickItem*> found;
        collect(under ? under : root(), objectName, found);
        return found;
    }
    QQuickItem* find(const QString& objectName, QQuickItem* under = nullptr) const
    {
        return findAll(objectName, under).value(0);
    }
    // Whether the item is there and shown (it and every item around it).
    static bool isShown(const QQuickItem* item) { return item && item->isVisible() && item->opacity() > 0; }

    // A left click in the middle of the item.
    void click(const QQuickItem* item) const
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

private:
    static void collect(QQuickItem* item, const QString& objectName, QList<QQuickItem*>& found)
    {
        for (QQuickItem* child : item->childItems()) {
            if (child->objectName() == objectName)
                found.append(child);
            collect(child, objectName, found);
        }
    }

    QQmlEngine m_engine;
    std::unique_ptr<QQuickView> m_view;
    bool m_exposed = false;
};
