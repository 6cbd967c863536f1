#include "OnboardingDownload.h"

#include "ModelDownloadWatcher.h"

#include "Core/AppState.h"
#include "Managers/WhisperManager.h"

#include <QTimer>

OnboardingDownload::OnboardingDownload(QObject* parent)
    : QObject(parent)
{
}

void OnboardingDownload::setAppState(AppState* appState)
{
    if (m_appState == appState)
        return;
    m_appState = appState;
    emit appStateChanged();
}

void OnboardingDownload::appear()
{
    if (!m_appState || m_appState->downloadedModels().contains(ModelPreset::medium) || m_hasStartedDownload)
        return;
    m_hasStartedDownload = true;
    emit hasStartedDownloadChanged();
    // Tied to the state, not to this step: leaving the step does not cancel the start.
    AppState* appState = m_appState;
    QTimer::singleShot(automaticStartDelayMs, appState, [appState] { startDownload(*appState); });
}

void OnboardingDownload::startDownload()
{
    if (m_appState)
        startDownload(*m_appState);
}

void OnboardingDownload::startDownload(AppState& appState)
{
    if (appState.isDownloadingModel())
        return;
    appState.setIsDownloadingModel(true);
    appState.setDownloadProgress(0);
    const QString modelId = appState.modelId(ModelPreset::medium);
    // The service calls the handler on the main thread, for as long as it lives, and the state
    // owns the service.
    AppState* state = &appState;
    appState.whisperManager()->downloadModel(modelId, [state](double fraction) { state->setDownloadProgress(fraction); });
    new ModelDownloadWatcher(modelId, appState);
}
