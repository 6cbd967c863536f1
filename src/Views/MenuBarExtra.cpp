#include "MenuBarExtra.h"

#include "Core/AppState.h"
#include "Platform/StatusItem.h"
#include "Platform/WindowSystem.h"

#include <QDebug>
#include <QQuickItem>
#include <QQuickView>

#include <algorithm>

namespace {

const QUrl panelUrl(QStringLiteral("qrc:/Parlova/Views/MenuBarView.qml"));
constexpr int iconGap = 4;
// A click on the icon that arrives this soon after the panel lost the focus is the same click.
constexpr qint64 refocusWindowMs = 300;

} // namespace

MenuBarExtra::MenuBarExtra(AppState& appState, QQmlEngine& engine, StatusItem* statusItem,
                           WindowSystem& windowSystem, QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_engine(engine)
    , m_statusItem(statusItem)
    , m_windowSystem(windowSystem)
{
    m_statusItem->setParent(this);
    m_statusItem->setToolTip(QStringLiteral("Parlova"));
    connect(m_statusItem, &StatusItem::activated, this, &MenuBarExtra::togglePanel);
    connect(&m_appState, &AppState::transcriptionStateChanged, this, &MenuBarExtra::updateIcon);
    connect(&m_icon, &MenuBarIcon::stateChanged, this, [this] { m_statusItem->setIcon(m_icon.icon()); });
    m_icon.setState(m_appState.transcriptionState());
    m_statusItem->setIcon(m_icon.icon());
}

MenuBarExtra::~MenuBarExtra() = default;

void MenuBarExtra::show()
{
    m_statusItem->show();
}

void MenuBarExtra::updateIcon()
{
    m_icon.setState(m_appState.transcriptionState());
}

QQuickWindow* MenuBarExtra::panel() const
{
    return m_panel.get();
}

bool MenuBarExtra::isPanelOpen() const
{
    return m_panel && m_panel->isVisible();
}

QPoint MenuBarExtra::panelOrigin(std::optional<QRect> iconGeometry, QPoint pointer, QSize panelSize,
                                 QRect visibleFrame)
{
    const QRect anchor = iconGeometry.value_or(QRect(pointer, QSize(1, 1)));
    const int left = visibleFrame.x();
    const int top = visibleFrame.y();
    const int right = visibleFrame.x() + visibleFrame.width();
    const int bottom = visibleFrame.y() + visibleFrame.height();
    const int anchorBottom = anchor.y() + anchor.height();

    const int centred = iconGeometry ? anchor.x() + anchor.width() / 2 - panelSize.width() / 2 : anchor.x();
    const int x = std::max(left, std::min(right - panelSize.width(), centred));
    int y = anchorBottom + iconGap;
    if (y + panelSize.height() > bottom)
        y = std::max(top, std::min(bottom - panelSize.height(), anchor.y() - iconGap - panelSize.height()));
    return {x, y};
}

bool MenuBarExtra::createPanel()
{
    auto view = std::make_unique<QQuickView>(&m_engine, nullptr);
    view->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    view->setTitle(QStringLiteral("Parlova"));
    view->setColor(Qt::transparent);
    view->setResizeMode(QQuickView::SizeViewToRootObject);
    view->setInitialProperties({{QStringLiteral("appState"), QVariant::fromValue(&m_appState)}});
    view->setSource(panelUrl);
    if (view->status() != QQuickView::Ready) {
        for (const auto& error : view->errors())
            qWarning().noquote() << error.toString();
        return false;
    }
    QQuickItem* root = view->rootObject();
    connect(root, SIGNAL(openSettings()), this, SIGNAL(openSettingsRequested()));
    connect(this, &MenuBarExtra::openSettingsRequested, this, &MenuBarExtra::closePanel);
    connect(root, SIGNAL(terminateRequested()), this, SIGNAL(terminateRequested()));
    connect(view.get(), &QWindow::activeChanged, this, [this] {
        if (m_panel && !m_panel->isActive() && m_panel->isVisible()) {
            m_sinceFocusLoss.start();
            closePanel();
        }
    });
    m_panel = std::move(view);
    return true;
}

void MenuBarExtra::openPanel()
{
    if (!m_panel && !createPanel())
        return;
    const QPoint pointer = m_windowSystem.pointerPosition();
    const auto icon = m_statusItem->geometry();
    const auto frame = m_windowSystem.visibleFrame(icon ? icon->center() : pointer);
    const QSize size = m_panel->size();
    if (frame)
        m_panel->setPosition(panelOrigin(icon, pointer, size, *frame));
    m_panel->show();
    m_panel->raise();
    m_panel->requestActivate();
}

void MenuBarExtra::closePanel()
{
    if (m_panel)
        m_panel->hide();
}

void MenuBarExtra::togglePanel()
{
    if (isPanelOpen()) {
        closePanel();
        return;
    }
    if (m_sinceFocusLoss.isValid() && m_sinceFocusLoss.elapsed() < refocusWindowMs)
        return;
    openPanel();
}

bool MenuBarExtra::showPanel()
{
    const auto icon = m_statusItem->geometry();
    if (!m_windowSystem.visibleFrame(icon ? icon->center() : m_windowSystem.pointerPosition()))
        return false;
    openPanel();
    return isPanelOpen();
}
