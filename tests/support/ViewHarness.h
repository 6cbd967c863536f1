#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QQmlEngine>
#include <QtQml/qqml.h>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QString>
#include <QTest>
#include <QUrl>
#include <QVariant>
#include <QtQuickTest/quicktest.h>

#include <memory>

// One view of the "Parlova" QML module over a state object, shown in an offscreen window large
// enough for all of it, for tests that click, type and look; and ways to find a view's items by
// object name and to click them through the window, so that a control that is hidden or covered
// fails the test as it would fail the user. The test executable imports the module's plugin
// (Q_IMPORT_QML_PLUGIN(ParlovaPlugin)).
class ViewHarness {
public:
    ViewHarness() = default;
    // Shows the view at once; isReady() tells whether it came up.
    ViewHarness(const QString& file, QObject* appState, QSize size = {520, 900}) { show(file, appState, size); }
    ~ViewHarness() { close(); }

    // Shows the view of `file`, its path in the module (e.g. "Views/HistoryView.qml"), created with
    // `appState` as its state, in place of the one shown before. Returns its root, or null (with the
    // errors on stderr) if it did not come up.
    QQuickItem* show(const QString& file, QObject* appState, QSize size = {520, 900})
    {
        close();
        m_view = std::make_unique<QQuickView>(&m_engine, nullptr);
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(size);
        m_view->setInitialProperties({{QStringLiteral("appState"), QVariant::fromValue(appState)}});
        m_view->setSource(QUrl(QStringLiteral("qrc:/Parlova/") + file));
        if (m_view->status() != QQuickView::Ready) {
            for (const auto& error : m_view->errors())
                qWarning().noquote() << error.toString();
            return nullptr;
        }
        m_view->show();
        if (!QTest::qWaitForWindowExposed(m_view.get()))
            return nullptr;
        return m_view->rootObject();
    }
    // Destroys the view shown, if any.
    void close() { m_view.reset(); }

    bool isReady() const { return m_view && m_view->status() == QQuickView::Ready && m_view->isExposed() && root(); }
    QQuickView* window() const { return m_view.get(); }
    QQuickItem* root() const { return m_view ? m_view->rootObject() : nullptr; }
    QQmlEngine& engine() { return m_engine; }

    // One role of the views' Theme singleton in this engine (a colour or a size, as the views
    // read it), or an invalid value if there is no such role.
    QVariant themeRole(const char* role) { return theme() ? theme()->property(role) : QVariant(); }
    QColor themeColor(const char* role) { return themeRole(role).value<QColor>(); }
    QObject* theme()
    {
        const int typeId = qmlTypeId("Parlova", 1, 0, "Theme");
        return typeId < 0 ? nullptr : m_engine.singletonInstance<QObject*>(typeId);
    }

    // Every item under `under`, in tree order: its visual children, and the contents of the popups
    // it declares (while a popup is open they hang off the window's overlay instead).
    static QList<QQuickItem*> descendants(const QObject* under)
    {
        QList<QQuickItem*> found;
        QSet<const QObject*> seen{under};
        collect(under, found, seen);
        return found;
    }

    // Every item of that name under `under`, visible or not, in tree order; none if `under` is null.
    static QList<QQuickItem*> findAll(const QObject* under, const QString& objectName)
    {
        QList<QQuickItem*> named;
        if (under) {
            for (QQuickItem* item : descendants(under)) {
                if (item->objectName() == objectName)
                    named.append(item);
            }
        }
        return named;
    }
    // The first item of that name under `under`, visible or not.
    static QQuickItem* find(const QObject* under, const QString& objectName)
    {
        return findAll(under, objectName).value(0);
    }
    // The first item of that name under `under` that is visible (it and every item around it).
    static QQuickItem* findVisible(const QObject* under, const QString& objectName)
    {
        for (QQuickItem* item : findAll(under, objectName)) {
            if (item->isVisible())
                return item;
        }
        return nullptr;
    }
    // The same under the root of the view shown.
    QList<QQuickItem*> findAll(const QString& objectName) const { return findAll(root(), objectName); }
    QQuickItem* find(const QString& objectName) const { return find(root(), objectName); }
    QQuickItem* findVisible(const QString& objectName) const { return findVisible(root(), objectName); }

    // Whether the item is there and on screen: visible, not transparent, not empty.
    static bool isShown(const QQuickItem* item)
    {
        return item && item->isVisible() && item->opacity() > 0 && item->width() > 0 && item->height() > 0;
    }

    // The item's text, or a marker that no item was found.
    static QString textOf(const QQuickItem* item)
    {
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }
    QString text(const QString& objectName) const { return textOf(findVisible(objectName)); }

    // A left click in the middle of the item, through its window, once the window is laid out.
    // False (with a warning) if there is no such item or it is not on screen.
    static bool click(const QQuickItem* item)
    {
        if (!item || !item->window() || !QQuickTest::qWaitForPolish(item->window())) {
            qWarning("No item to click");
            return false;
        }
        if (!isShown(item)) {
            qWarning("Not shown: %s", qPrintable(item->objectName()));
            return false;
        }
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(item->window(), Qt::LeftButton, {}, centre.toPoint());
        return true;
    }
    bool click(const QString& objectName) const { return click(findVisible(objectName)); }

private:
    static void collect(const QObject* object, QList<QQuickItem*>& found, QSet<const QObject*>& seen)
    {
        const auto visit = [&](const QObject* next) {
            if (!next || seen.contains(next))
                return;
            seen.insert(next);
            if (auto* item = qobject_cast<QQuickItem*>(const_cast<QObject*>(next)))
                found.append(item);
            collect(next, found, seen);
        };
        if (const auto* item = qobject_cast<const QQuickItem*>(object)) {
            for (const QQuickItem* child : item->childItems())
                visit(child);
        }
        for (const QObject* child : object->children()) {
            if (child->inherits("QQuickPopup"))
                visit(child->property("contentItem").value<QQuickItem*>());
        }
    }

    QQmlEngine m_engine;
    std::unique_ptr<QQuickView> m_view;
};
