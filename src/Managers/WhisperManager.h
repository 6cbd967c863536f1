#pragma once

#include "Managers/ModelDownloadState.h"
#include "Managers/WhisperModelType.h"
#include "Models/ModelFileExpectation.h"
#include "Models/ModelFileStructure.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QCryptographicHash;
class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;
class TranscriptionSegment;
class WhisperContext;

// The model service: the model files in the models folder, their download state, downloads with
// progress, and the one loaded transcription engine. Main thread only.
//
// Every catalog model has a state in modelStates(); a download streams into a temporary file beside the
// final one and is renamed into place only when the whole body arrived with a 2xx status and is the
// model file, so the folder holds complete files only. Ids that are not in the catalog never form a path.
class WhisperManager : public QObject {
    Q_OBJECT
    // Per model id: {"state": "downloading"|"failed"|"notDownloaded"|"downloaded", "progress": double,
    // "error": string}. Ids without an entry read as notDownloaded.
    Q_PROPERTY(QVariantMap modelStates READ modelStatesMap NOTIFY modelStatesChanged)
    Q_PROPERTY(QString selectedModelId READ selectedModelId NOTIFY selectedModelIdChanged)
    Q_PROPERTY(bool isModelLoaded READ isModelLoaded NOTIFY isModelLoadedChanged)
    Q_PROPERTY(QUrl modelsDirectory READ modelsDirectory CONSTANT)

public:
    using ProgressHandler = std::function<void(double)>;
    using SegmentCallback = std::function<void(const TranscriptionSegment&)>;
    using ContextFactory = std::function<std::shared_ptr<WhisperContext>()>;
    using FileExpectations = std::function<ModelFileExpectation(const WhisperModelInfo&)>;

    // The app's service: "Parlova/Models" in the user's data folder, the build's model repository and
    // whisper.cpp engines.
    explicit WhisperManager(QObject* parent = nullptr);
    // A service over the given models folder and repository base address (ending in "/"); engines
    // come from contextFactory, or over whisper.cpp when it is empty.
    WhisperManager(const QString& modelsDirectory, const QUrl& baseAddress, ContextFactory contextFactory = {},
                   QObject* parent = nullptr);
    ~WhisperManager() override;

    // Files and states.
    const QHash<QString, ModelDownloadState>& modelStates() const { return m_modelStates; }
    ModelDownloadState state(const QString& modelId) const { return m_modelStates.value(modelId); }
    Q_INVOKABLE QString stateOf(const QString& modelId) const;
    Q_INVOKABLE double progressOf(const QString& modelId) const;
    Q_INVOKABLE QString errorOf(const QString& modelId) const;
    Q_INVOKABLE bool isDownloaded(const QString& modelId) const;
    Q_INVOKABLE bool isDownloading(const QString& modelId) const;

    QString selectedModelId() const { return m_selectedModelId; }
    bool isModelLoaded() const { return m_isModelLoaded; }
    QUrl modelsDirectory() const { return m_modelsDirectory; }

    // Sets every catalog model to downloaded or notDownloaded by its file; running downloads whose
    // file is absent keep their state.
    Q_INVOKABLE void refreshModelStates();
    // The model's file in the models folder; none for an id that is not in the catalog.
    std::optional<QUrl> modelURL(const QString& modelId) const;
    // The model's file exists (false for an id that is not in the catalog).
    Q_INVOKABLE bool isModelDownloaded(const QString& modelId) const;
    bool isModelDownloaded(WhisperModelType type) const;
    // Removes the file and marks the model notDownloaded; a running download of it is cancelled and
    // leaves nothing behind. False, with the reason in errorText and nothing else changed, when the id
    // is not in the catalog or the file cannot be removed.
    Q_INVOKABLE bool deleteModel(const QString& modelId);
    bool deleteModel(const QString& modelId, QString* errorText);
    bool deleteModel(WhisperModelType type, QString* errorText = nullptr);

    // Starts downloading the model unless it is downloaded or downloading already; progressHandler
    // receives each new fraction on the main thread. The file is kept only when it is the model: a
    // ggml file of a plausible size, with the published checksum where there is one (hashed as the
    // body arrives), that holds every tensor its structure announces (walked as the body arrives).
    Q_INVOKABLE void downloadModel(const QString& modelId);
    void downloadModel(const QString& modelId, ProgressHandler progressHandler);
    void downloadModel(WhisperModelType type, ProgressHandler progressHandler = {});

    // What a downloaded file must be for each model: by default the catalog's expectation.
    void setFileExpectations(FileExpectations expectations);
    // How long a transfer may go without data before it fails (60 s unless set).
    void setTransferTimeout(int milliseconds);

    // Makes the model the loaded one. Fails with WhisperError modelNotFound (nothing changes) or the
    // engine's WhisperContextError. A load overtaken by a later loadModel or unloadModel finishes without
    // effect: only the latest request sets selectedModelId and isModelLoaded.
    //
    // A file the engine could not load marks the model failed, with the reason, and is not given to
    // the engine again (each failed load keeps the weights it read): later loads fail at once with
    // modelLoadFailed, and nothing changes, until the file changes or a download replaces it. A load
    // that failed for lack of memory (outOfMemory) says nothing about the file: the next load tries again.
    QFuture<void> loadModel(const QString& modelId);
    QFuture<void> loadModel(WhisperModelType type);
    // Drops the loaded engine; its memory is freed in the background.
    Q_INVOKABLE void unloadModel();

    // Passed on to the engine; without one each does nothing, and transcribe gives "".
    QFuture<void> setLanguage(const QString& language);
    QFuture<void> setCustomDictionary(const QStringList& words);
    QFuture<void> startStreaming(const QString& language, SegmentCallback callback);
    QFuture<void> addStreamingSamples(const QList<float>& samples);
    QFuture<void> stopStreaming();
    QFuture<QString> transcribe(const QList<float>& samples);

signals:
    void modelStatesChanged();
    void selectedModelIdChanged();
    void isModelLoadedChanged();

private:
    // What tells one version of a model file from another.
    struct FileStamp {
        qint64 size = 0;
        QDateTime modified;
        bool operator==(const FileStamp&) const = default;
    };
    struct LoadFailure {
        FileStamp file;
        QString reason;
    };

    struct Download {
        QPointer<QNetworkReply> reply;
        QSaveFile* file = nullptr; // owned; discarded unless committed
        qint64 bytesWritten = 0;
        QString writeError; // the first failed write, which stopped the transfer
        ModelFileExpectation expectation;
        std::shared_ptr<QCryptographicHash> sha1; // of the bytes written so far
        QByteArray head;                          // the body's first bytes, for the magic
        ModelFileStructure structure;             // of the bytes written so far
        qint64 bytesReported = 0;
        QElapsedTimer lastReport;
        bool reportPending = false;
    };

    // Where the engines' threads hand their finished work to this service: to the service while it
    // lives, to no one after.
    struct Mailbox {
        std::mutex mutex;
        WhisperManager* service = nullptr;
    };
    // Runs handler with the finished future on the main thread, unless this service is gone by then;
    // the engine may finish after it. What the handler holds is then released where the engine finished.
    void whenFinished(QFuture<void> future, std::function<void(QFuture<void>)> handler);

    QVariantMap modelStatesMap() const;
    void setState(const QString& modelId, const ModelDownloadState& state);
    void setSelectedModelId(const QString& modelId);
    void setIsModelLoaded(bool loaded);

    std::optional<QString> modelPath(const QString& modelId) const;
    std::optional<QString> modelIdOf(const QNetworkReply* reply) const;
    void receiveData(QNetworkReply* reply);
    // Reports the fraction written, at most once an interval unless final.
    void reportProgress(const QString& modelId, bool final);
    void finishDownload(QNetworkReply* reply);
    void endDownload(const QString& modelId);
    void cancelDownload(const QString& modelId);

    std::optional<FileStamp> fileStamp(const QString& modelId) const;
    void rememberLoadFailure(const QString& modelId, const FileStamp& file, const std::exception_ptr& failure);
    // The reason the model's present file failed to load, when it did; forgets a failure whose file
    // has changed since.
    std::optional<QString> loadFailure(const QString& modelId);

    QHash<QString, ModelDownloadState> m_modelStates;
    QString m_selectedModelId;
    bool m_isModelLoaded = false;
    std::shared_ptr<WhisperContext> m_whisperContext;
    QHash<QString, Download> m_downloadTasks;
    QUrl m_modelsDirectory;
    QNetworkAccessManager* m_downloadSession = nullptr;
    QHash<QString, ProgressHandler> m_downloadProgressHandlers;
    QHash<QString, LoadFailure> m_loadFailures;
    const QString m_id;
    const QUrl m_baseAddress;
    ContextFactory m_contextFactory;
    FileExpectations m_fileExpectations;
    int m_transferTimeoutMs;
    std::shared_ptr<Mailbox> m_mailbox;
};
