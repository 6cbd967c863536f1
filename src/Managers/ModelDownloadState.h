#pragma once

#include <QMetaType>
#include <QString>

// Where one catalog model stands: on disk, not on disk, being downloaded (with the fraction written so
// far) or failed (with the error's text). A value; equal when the kind and its payload are equal.
class ModelDownloadState {
public:
    enum class Kind { downloading, failed, notDownloaded, downloaded };

    ModelDownloadState() = default;

    static ModelDownloadState downloading(double progress);
    static ModelDownloadState failed(const QString& error);
    static ModelDownloadState notDownloaded() { return {}; }
    static ModelDownloadState downloaded();

    Kind kind() const { return m_kind; }
    // The fraction written so far; 0 unless downloading.
    double progress() const { return m_progress; }
    // The error's text; empty unless failed.
    const QString& error() const { return m_error; }

    bool isDownloading() const { return m_kind == Kind::downloading; }
    bool isDownloaded() const { return m_kind == Kind::downloaded; }

    friend bool operator==(const ModelDownloadState&, const ModelDownloadState&) = default;

private:
    Kind m_kind = Kind::notDownloaded;
    double m_progress = 0;
    QString m_error;
};

// The kind's name as the views read it: "downloading", "failed", "notDownloaded", "downloaded".
QString rawValue(ModelDownloadState::Kind kind);

Q_DECLARE_METATYPE(ModelDownloadState)
