#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class AppState;
class QQmlEngine;
class QQuickView;
class QQuickWindow;

// A window scene: a titled window whose content is one QML view that receives the shared
// AppState. The window is built when it is first shown and kept afterwards; a view that asks to
// be dismissed (a `dismiss()` signal on its root) hides it.
class SceneWindow : public QObject {
    Q_OBJECT
public:
    SceneWindow(const QString& id, const QString& title, const QUrl& content, AppState& appState, QQmlEngine& engine,
                QObject* parent = nullptr);
    ~SceneWindow() override;

    QString id() const { return m_id; }
    QString title() const { return m_title; }

    bool isVisible() const;
    // The window; null until it is first shown.
    QQuickWindow* window() const;

public slots:
    // Shows the window, centred on the primary screen the first time, and brings it forward.
    void show();
    void hide();

private:
    bool create();

    const QString m_id;
    const QString m_title;
    const QUrl m_content;
    AppState& m_appState;
    QQmlEngine& m_engine;
    std::unique_ptr<QQuickView> m_window;
};
