#include "RecordingPillWindowController.h"

#include "Core/AppState.h"
#include "Platform/Platform.h"
#include "Platform/WindowSystem.h"
#include "Support/Log.h"

#include <QDebug>
#include <QQuickView>
#include <QRegion>

#include <algorithm>

namespace {

constexpr int pointerGap = 50;
constexpr int screenMargin = 10;

const QUrl contentUrl(QStringLiteral("qrc:/Parlova/Views/RecordingPillView.qml"));

QString describe(const QRect& rect)
{
    QString text;
    QDebug(&text).nospace() << rect;
    return text;
}

// A capsule over the whole window, so that the corners are cut out also where the desktop has
// no compositor to blend the transparent background.
QRegion capsule(QSize size)
{
    const int d = size.height();
    QRegion region(QRect(d / 2, 0, size.width() - d, d));
    region += QRegion(QRect(0, 0, d, d), QRegion::Ellipse);
    region += QRegion(QRect(size.width() - d, 0, d, d), QRegion::Ellipse);
    return region;
}

} // namespace

RecordingPillWindowController::RecordingPillWindowController(QObject* parent)
    : QObject(parent)
    , m_ownedWindowSystem(createWindowSystem())
    , m_windowSystem(*m_ownedWindowSystem)
{
}

RecordingPillWindowController::RecordingPillWindowController(WindowSystem& windowSystem, QQmlEngine* engine,
                                                             QObject* parent)
    : QObject(parent)
    , m_windowSystem(windowSystem)
    , m_engine(engine)
{
}

RecordingPillWindowController::~RecordingPillWindowController() = default;

QQuickWindow* RecordingPillWindowController::window() const
{
    return m_window.get();
}

QPoint RecordingPillWindowController::windowOrigin(QPoint pointer, QSize size, QRect visibleFrame)
{
    // QRect's right() and bottom() are one short of the edge; work with the edges themselves.
    const int left = visibleFrame.x();
    const int top = visibleFrame.y();
    const int right = visibleFrame.x() + visibleFrame.width();
    const int bottom = visibleFrame.y() + visibleFrame.height();

    const int x = std::max(left + screenMargin, std::min(right - size.width() - screenMargin,
                                                         pointer.x() - size.width() / 2));
    // y grows downwards: the bottom margin is the one that wins.
    const int y = std::min(bottom - size.height() - screenMargin,
                           std::max(top + screenMargin, pointer.y() - pointerGap - size.height()));
    return {x, y};
}

void RecordingPillWindowController::show(AppState& appState)
{
    if (!m_window)
        createWindow(&appState);
    if (!m_window) {
        logLine(QStringLiteral("[RecordingPill] ERROR: Failed to create window"));
        return;
    }
    positionWindow();
    m_windowSystem.orderFront(m_window.get());
    logLine(QStringLiteral("[RecordingPill] Window shown at %1").arg(describe(m_window->geometry())));
}

bool RecordingPillWindowController::hide()
{
    if (m_window)
        m_windowSystem.orderOut(m_window.get());
    logLine(QStringLiteral("[RecordingPill] Window hidden"));
    return m_window != nullptr;
}

void RecordingPillWindowController::createWindow(AppState* appState)
{
    auto view = m_engine ? std::make_unique<QQuickView>(m_engine, nullptr) : std::make_unique<QQuickView>();
    view->setColor(Qt::transparent);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setInitialProperties({{QStringLiteral("appState"), QVariant::fromValue(appState)}});
    view->setSource(contentUrl);
    if (view->status() != QQuickView::Ready) {
        for (const auto& error : view->errors())
            qWarning().noquote() << error.toString();
        return;
    }
    view->setGeometry(QRect(QPoint(0, 0), windowSize));
    view->setMinimumSize(windowSize);
    view->setMaximumSize(windowSize);
    m_windowSystem.makeFloating(view.get());
    view->setMask(capsule(windowSize));

    m_window = std::move(view);
    logLine(QStringLiteral("[RecordingPill] Window created"));
}

void RecordingPillWindowController::positionWindow()
{
    if (!m_window)
        return;
    const QPoint pointer = m_windowSystem.pointerPosition();
    const auto frame = m_windowSystem.visibleFrame(pointer);
    if (!frame) {
        logLine(QStringLiteral("[RecordingPill] ERROR: No screen available"));
        return;
    }
    m_window->setPosition(windowOrigin(pointer, m_window->size(), *frame));
}
