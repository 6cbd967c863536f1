#include "ModelDownloadState.h"

ModelDownloadState ModelDownloadState::downloading(double progress)
{
    ModelDownloadState state;
    state.m_kind = Kind::downloading;
    state.m_progress = progress;
    return state;
}

ModelDownloadState ModelDownloadState::failed(const QString& error)
{
    ModelDownloadState state;
    state.m_kind = Kind::failed;
    state.m_error = error;
    return state;
}

ModelDownloadState ModelDownloadState::downloaded()
{
    ModelDownloadState state;
    state.m_kind = Kind::downloaded;
    return state;
}

QString rawValue(ModelDownloadState::Kind kind)
{
    switch (kind) {
    case ModelDownloadState::Kind::downloading: return QStringLiteral("downloading");
    case ModelDownloadState::Kind::failed: return QStringLiteral("failed");
    case ModelDownloadState::Kind::notDownloaded: return QStringLiteral("notDownloaded");
    case ModelDownloadState::Kind::downloaded: return QStringLiteral("downloaded");
    }
    Q_UNREACHABLE();
    return {};
}
