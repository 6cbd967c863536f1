#include "ModelDownloadWatcher.h"

#include "Core/AppState.h"
#include "Managers/WhisperManager.h"
#include "Support/Log.h"

ModelDownloadWatcher::ModelDownloadWatcher(const QString& modelId, AppState& appState)
    : QObject(&appState)
    , m_modelId(modelId)
    , m_appState(appState)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ModelDownloadWatcher::check);
    m_timer.start();
}

void ModelDownloadWatcher::check()
{
    const auto& states = m_appState.whisperManager()->modelStates();
    const auto it = states.constFind(m_modelId);
    if (it != states.constEnd()) {
        switch (it->kind()) {
        case ModelDownloadState::Kind::notDownloaded:
            break;
        case ModelDownloadState::Kind::downloading:
            m_appState.setDownloadProgress(it->progress());
            break;
        case ModelDownloadState::Kind::failed:
            logLine(QStringLiteral("[Onboarding] Download failed: %1").arg(it->error()));
            m_appState.setIsDownloadingModel(false);
            break;
        case ModelDownloadState::Kind::downloaded:
            m_appState.insertDownloadedModel(ModelPreset::medium);
            m_appState.setIsDownloadingModel(false);
            break;
        }
    }
    if (!m_appState.isDownloadingModel()) {
        m_timer.stop();
        deleteLater();
    }
}
