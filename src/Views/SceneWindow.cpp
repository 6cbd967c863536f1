#include "SceneWindow.h"

#include "Core/AppState.h"

#include <QDebug>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>

SceneWindow::SceneWindow(const QString& id, const QString& title, const QUrl& content, AppState& appState,
                         QQmlEngine& engine, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_title(title)
    , m_content(content)
    , m_appState(appState)
    , m_engine(engine)
{
}

SceneWindow::~SceneWindow() = default;

QQuickWindow* SceneWindow::window() const
{
    return m_window.get();
}

bool SceneWindow::isVisible() const
{
    return m_window && m_window->isVisible();
}

bool SceneWindow::create()
{
    auto view = std::make_unique<QQuickView>(&m_engine, nullptr);
    view->setTitle(m_title);
    view->setResizeMode(QQuickView::SizeViewToRootObject);
    view->setInitialProperties({{QStringLiteral("appState"), QVariant::fromValue(&m_appState)}});
    view->setSource(m_content);
    if (view->status() != QQuickView::Ready) {
        for (const auto& error : view->errors())
            qWarning().noquote() << error.toString();
        return false;
    }
    // Sized to its content, which the user cannot change.
    const QSize size = view->size();
    view->setMinimumSize(size);
    view->setMaximumSize(size);
    QQuickItem* root = view->rootObject();
    if (root->metaObject()->indexOfSignal("dismiss()") >= 0)
        connect(root, SIGNAL(dismiss()), this, SLOT(hide()));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size);
        frame.moveCenter(screen->availableGeometry().center());
        view->setPosition(frame.topLeft());
    }
    m_window = std::move(view);
    return true;
}

void SceneWindow::show()
{
    if (!m_window && !create())
        return;
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void SceneWindow::hide()
{
    if (m_window)
        m_window->hide();
}
