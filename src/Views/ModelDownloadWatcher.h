#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class AppState;

// Follows the onboarding download of one model every half second while the state's
// isDownloadingModel holds: copies the progress, and ends the download when the model service
// reports the model downloaded (the Medium preset is marked) or failed (logged). It then deletes
// itself; it lives no longer than the state (its parent). Main thread only.
class ModelDownloadWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int intervalMs = 500;

    // Starts at once; owned by appState.
    ModelDownloadWatcher(const QString& modelId, AppState& appState);

    QString modelId() const { return m_modelId; }

private:
    void check();

    const QString m_modelId;
    AppState& m_appState;
    QTimer m_timer;
};
