#pragma once

#include "Core/AppState.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// What the onboarding's model step does: it makes sure that the model behind the Medium preset is
// on disk. Shown for the first time, the step starts the download by itself after half a second;
// a running download is watched (ModelDownloadWatcher) until the model service reports the file
// downloaded, which marks the preset, or failed. Download and watcher go on after the step has
// gone; the state's isDownloadingModel keeps them to one at a time. Main thread only.
class OnboardingDownload : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState* appState READ appState WRITE setAppState NOTIFY appStateChanged)
    // Whether this step has scheduled its automatic start; never reset.
    Q_PROPERTY(bool hasStartedDownload READ hasStartedDownload NOTIFY hasStartedDownloadChanged)

public:
    static constexpr int automaticStartDelayMs = 500;

    explicit OnboardingDownload(QObject* parent = nullptr);

    AppState* appState() const { return m_appState; }
    void setAppState(AppState* appState);
    bool hasStartedDownload() const { return m_hasStartedDownload; }

    // The step came on screen: unless the preset is marked downloaded, schedules the automatic
    // start once per step. The start runs even when the step has gone by then.
    Q_INVOKABLE void appear();
    // Starts the onboarding download unless one runs.
    Q_INVOKABLE void startDownload();
    static void startDownload(AppState& appState);

signals:
    void appStateChanged();
    void hasStartedDownloadChanged();

private:
    QPointer<AppState> m_appState;
    bool m_hasStartedDownload = false;
};
