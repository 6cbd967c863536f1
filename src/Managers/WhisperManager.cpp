#include "WhisperManager.h"

#include "Core/WhisperContext.h"
#include "Core/WhisperContextError.h"
#include "Managers/WhisperError.h"
#include "Models/ModelCatalog.h"
#include "Support/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

#include <cmath>
#include <new>

namespace {

QString standardModelsDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Parlova/Models");
}

QString newInstanceId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
}

QFuture<void> failedFuture(const QException& error)
{
    QPromise<void> promise;
    promise.start();
    promise.setException(error);
    promise.finish();
    return promise.future();
}

// A stalled transfer fails after this long without data.
constexpr int defaultTransferTimeoutMs = 60'000;
// Progress is reported at most this often.
constexpr int progressIntervalMs = 100;

} // namespace

WhisperManager::WhisperManager(QObject* parent)
    : WhisperManager(standardModelsDirectory(), ModelCatalog::baseAddress(), {}, parent)
{
}

WhisperManager::WhisperManager(const QString& modelsDirectory, const QUrl& baseAddress,
                               ContextFactory contextFactory, QObject* parent)
    : QObject(parent)
    , m_selectedModelId(ModelCatalog::defaultModel().id)
    , m_id(newInstanceId())
    , m_baseAddress(baseAddress)
    , m_contextFactory(std::move(contextFactory))
    , m_fileExpectations(&ModelFileExpectation::of)
    , m_transferTimeoutMs(defaultTransferTimeoutMs)
    , m_mailbox(std::make_shared<Mailbox>())
{
    m_mailbox->service = this;
    if (!m_contextFactory)
        m_contextFactory = [] { return WhisperContext::create(); };
    logLine(QStringLiteral("[WhisperManager-%1] init").arg(m_id));
    m_modelsDirectory = QUrl::fromLocalFile(QDir::cleanPath(modelsDirectory) + QLatin1Char('/'));
    m_downloadSession = new QNetworkAccessManager(this);
    // A folder that cannot be created shows later: every model reads as not downloaded and saving fails.
    QDir().mkpath(modelsDirectory);
    refreshModelStates();
}

WhisperManager::~WhisperManager()
{
    {
        // Work that engines finish from now on finds no one; what they handed over already is
        // dropped with this object's queued calls.
        const std::lock_guard lock(m_mailbox->mutex);
        m_mailbox->service = nullptr;
    }
    for (const Download& download : std::as_const(m_downloadTasks)) {
        if (download.reply)
            download.reply->disconnect(this);
        delete download.file;
    }
    logLine(QStringLiteral("[WhisperManager-%1] deinit").arg(m_id));
}

QString WhisperManager::stateOf(const QString& modelId) const
{
    return rawValue(state(modelId).kind());
}

double WhisperManager::progressOf(const QString& modelId) const
{
    return state(modelId).progress();
}

QString WhisperManager::errorOf(const QString& modelId) const
{
    return state(modelId).error();
}

bool WhisperManager::isDownloaded(const QString& modelId) const
{
    return state(modelId).isDownloaded();
}

bool WhisperManager::isDownloading(const QString& modelId) const
{
    return state(modelId).isDownloading();
}

QVariantMap WhisperManager::modelStatesMap() const
{
    QVariantMap map;
    for (auto it = m_modelStates.cbegin(); it != m_modelStates.cend(); ++it) {
        map.insert(it.key(), QVariantMap{{QStringLiteral("state"), rawValue(it->kind())},
                                         {QStringLiteral("progress"), it->progress()},
                                         {QStringLiteral("error"), it->error()}});
    }
    return map;
}

void WhisperManager::setState(const QString& modelId, const ModelDownloadState& state)
{
    // Every assignment notifies, also of an equal state: the views follow each progress event.
    m_modelStates.insert(modelId, state);
    emit modelStatesChanged();
}

void WhisperManager::setSelectedModelId(const QString& modelId)
{
    if (m_selectedModelId == modelId)
        return;
    m_selectedModelId = modelId;
    emit selectedModelIdChanged();
}

void WhisperManager::setIsModelLoaded(bool loaded)
{
    if (m_isModelLoaded == loaded)
        return;
    m_isModelLoaded = loaded;
    emit isModelLoadedChanged();
}

// Files and states

void WhisperManager::refreshModelStates()
{
    for (const WhisperModelInfo& info : ModelCatalog::allModels()) {
        if (isModelDownloaded(info.id)) {
            // A file that failed to load stays failed until it changes.
            const std::optional<QString> reason = loadFailure(info.id);
            if (reason && !m_downloadTasks.contains(info.id))
                setState(info.id, ModelDownloadState::failed(*reason));
            else
                setState(info.id, ModelDownloadState::downloaded());
        } else if (!m_downloadTasks.contains(info.id)) {
            m_loadFailures.remove(info.id);
            setState(info.id, ModelDownloadState::notDownloaded());
        }
    }
}

std::optional<QString> WhisperManager::modelPath(const QString& modelId) const
{
    // Only catalog file names: an id from the store or a view never reaches the file system.
    const std::optional<WhisperModelInfo> info = ModelCatalog::model(modelId);
    if (!info)
        return std::nullopt;
    return m_modelsDirectory.toLocalFile() + info->fileName;
}

std::optional<QUrl> WhisperManager::modelURL(const QString& modelId) const
{
    const std::optional<QString> path = modelPath(modelId);
    if (!path)
        return std::nullopt;
    return QUrl::fromLocalFile(*path);
}

bool WhisperManager::isModelDownloaded(const QString& modelId) const
{
    const std::optional<QString> path = modelPath(modelId);
    return path && QFileInfo::exists(*path);
}

bool WhisperManager::isModelDownloaded(WhisperModelType type) const
{
    return isModelDownloaded(id(type));
}

bool WhisperManager::deleteModel(const QString& modelId)
{
    return deleteModel(modelId, nullptr);
}

bool WhisperManager::deleteModel(const QString& modelId, QString* errorText)
{
    const std::optional<QString> path = modelPath(modelId);
    if (!path) {
        if (errorText)
            *errorText = WhisperError(WhisperError::Code::modelNotFound).localizedDescription();
        return false;
    }
    QFile file(*path);
    if (file.exists() && !file.remove()) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    // A running download would bring the file back: it ends here, with its temporary file.
    cancelDownload(modelId);
    m_loadFailures.remove(modelId);
    setState(modelId, ModelDownloadState::notDownloaded());
    logLine(QStringLiteral("[WhisperManager] Deleted model: %1").arg(modelId));
    return true;
}

bool WhisperManager::deleteModel(WhisperModelType type, QString* errorText)
{
    return deleteModel(id(type), errorText);
}

// Downloads

void WhisperManager::downloadModel(const QString& modelId)
{
    downloadModel(modelId, ProgressHandler());
}

void WhisperManager::downloadModel(WhisperModelType type, ProgressHandler progressHandler)
{
    downloadModel(id(type), std::move(progressHandler));
}

void WhisperManager::downloadModel(const QString& modelId, ProgressHandler progressHandler)
{
    if (state(modelId).isDownloaded() || m_downloadTasks.contains(modelId))
        return;
    const std::optional<WhisperModelInfo> info = ModelCatalog::model(modelId);
    if (!info) {
        logLine(QStringLiteral("[WhisperManager] Unknown model ID: %1").arg(modelId));
        return;
    }

    setState(modelId, ModelDownloadState::downloading(0));
    if (progressHandler)
        m_downloadProgressHandlers.insert(modelId, std::move(progressHandler));
    else
        m_downloadProgressHandlers.remove(modelId);

    // The body goes straight to a temporary file beside the final one (models reach 3 GB); it is
    // renamed into place only once complete and checked, and removed otherwise.
    auto* file = new QSaveFile(*modelPath(modelId));
    if (!file->open(QIODevice::WriteOnly)) {
        const QString error = file->errorString();
        delete file;
        m_downloadProgressHandlers.remove(modelId);
        setState(modelId, ModelDownloadState::failed(error));
        logLine(QStringLiteral("[WhisperManager] Failed to save model: %1").arg(error));
        return;
    }

    QNetworkRequest request(info->downloadURL(m_baseAddress));
    // The body is written as it arrives: no transfer encoding that would make it differ from Content-Length.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(m_transferTimeoutMs);
    QNetworkReply* reply = m_downloadSession->get(request);
    Download download;
    download.reply = reply;
    download.file = file;
    download.expectation = m_fileExpectations(*info);
    download.sha1 = std::make_shared<QCryptographicHash>(QCryptographicHash::Sha1);
    m_downloadTasks.insert(modelId, download);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { receiveData(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finishDownload(reply); });
    logLine(QStringLiteral("[WhisperManager] Started downloading %1").arg(info->displayName));
}

void WhisperManager::setFileExpectations(FileExpectations expectations)
{
    m_fileExpectations = std::move(expectations);
}

void WhisperManager::setTransferTimeout(int milliseconds)
{
    m_transferTimeoutMs = milliseconds;
}

std::optional<QString> WhisperManager::modelIdOf(const QNetworkReply* reply) const
{
    for (auto it = m_downloadTasks.cbegin(); it != m_downloadTasks.cend(); ++it) {
        if (it->reply == reply)
            return it.key();
    }
    return std::nullopt;
}

namespace {

std::optional<int> httpStatus(const QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

// Why a completely received body is not the model; empty when it is.
QString modelFileProblem(const QByteArray& head, qint64 size, const QByteArray& sha1,
                         const ModelFileStructure::Result& structure, const ModelFileExpectation& expectation)
{
    if (!head.startsWith(ModelFileExpectation::ggmlMagic))
        return QStringLiteral("The downloaded file is not a model file.");
    if (size < expectation.minimumBytes || size > expectation.maximumBytes)
        return QStringLiteral("The downloaded file has %1 bytes, which is not the size of this model.").arg(size);
    if (!expectation.sha1.isEmpty() && sha1 != expectation.sha1)
        return QStringLiteral("The downloaded file does not match the model's published checksum.");
    // A body that ends early without a reported length passes the size check when little is missing.
    switch (structure.verdict) {
    case ModelFileStructure::Verdict::whole:
        return {};
    case ModelFileStructure::Verdict::endsEarly:
        return QStringLiteral("The downloaded file is incomplete: %1.").arg(structure.problem);
    case ModelFileStructure::Verdict::notAModel:
        return QStringLiteral("The downloaded file is not a model file: %1.").arg(structure.problem);
    }
    return {};
}

} // namespace

void WhisperManager::receiveData(QNetworkReply* reply)
{
    const std::optional<QString> modelId = modelIdOf(reply);
    if (!modelId)
        return;
    Download& download = m_downloadTasks[*modelId];
    if (!download.writeError.isEmpty() || !reply->isOpen())
        return; // a file that can no longer be saved, or a transfer that was stopped
    const QByteArray data = reply->readAll();
    const std::optional<int> status = httpStatus(reply);
    if (status && !isSuccess(*status))
        return; // an error page, not the model
    if (download.file->write(data) != data.size() || !download.file->flush()) {
        // A full disk: the rest of the body has nowhere to go.
        download.writeError = download.file->errorString();
        download.file->cancelWriting();
        reply->abort(); // finishes the download, and may already have ended it: nothing here is used after
        return;
    }
    download.bytesWritten += data.size();
    download.sha1->addData(data);
    download.structure.add(data);
    if (download.head.size() < ModelFileExpectation::ggmlMagic.size())
        download.head += data.left(ModelFileExpectation::ggmlMagic.size() - download.head.size());
    reportProgress(*modelId, false);
}

void WhisperManager::reportProgress(const QString& modelId, bool final)
{
    Download& download = m_downloadTasks[modelId];
    // Without a reported size there is no fraction: the progress keeps its last value.
    const QVariant contentLength = download.reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 total = contentLength.isValid() ? contentLength.toLongLong() : 0;
    if (total <= 0 || download.bytesWritten == download.bytesReported)
        return;
    // At most one report every progressIntervalMs: the first data at once, the rest of an interval
    // at its end, so that what arrived shows also when nothing follows for a while.
    if (!final && download.lastReport.isValid() && download.lastReport.elapsed() < progressIntervalMs) {
        if (!download.reportPending) {
            download.reportPending = true;
            const QPointer<QNetworkReply> reply = download.reply;
            QTimer::singleShot(progressIntervalMs - download.lastReport.elapsed(), this, [this, modelId, reply] {
                const auto pending = m_downloadTasks.find(modelId);
                if (pending == m_downloadTasks.end() || !reply || pending->reply != reply)
                    return;
                pending->reportPending = false;
                reportProgress(modelId, true);
            });
        }
        return;
    }
    download.lastReport.start();
    download.bytesReported = download.bytesWritten;
    const double fraction = double(download.bytesWritten) / double(total);

    const auto percent = static_cast<qint64>(fraction * 100);
    if (percent % 5 == 0)
        logLine(QStringLiteral("[WhisperManager] Downloading %1: %2%").arg(modelId).arg(percent));
    setState(modelId, ModelDownloadState::downloading(fraction));
    if (const auto handler = m_downloadProgressHandlers.constFind(modelId);
        handler != m_downloadProgressHandlers.cend())
        (*handler)(fraction);
}

void WhisperManager::finishDownload(QNetworkReply* reply)
{
    const std::optional<QString> modelId = modelIdOf(reply);
    reply->deleteLater();
    if (!modelId)
        return;
    receiveData(reply);
    if (m_downloadTasks.contains(*modelId))
        reportProgress(*modelId, true);
    // The body's last bytes, or an observer of its progress, may have ended the download.
    if (!m_downloadTasks.contains(*modelId))
        return;
    Download& download = m_downloadTasks[*modelId];

    // A body only counts when the server said it is the file, all of it arrived, and it is the model.
    QString transferError;
    QString saveError = download.writeError;
    const std::optional<int> status = httpStatus(reply);
    const QVariant contentLength = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!saveError.isEmpty()) {
        // Reported as it is; the transfer was stopped for it.
    } else if (status && !isSuccess(*status)) {
        transferError = QStringLiteral("HTTP %1").arg(*status);
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        // Only the transfer timeout cancels a running download: a cancelled one is no longer listed.
        transferError = QStringLiteral("The download timed out: the server sent nothing for %1 seconds.")
                            .arg(m_transferTimeoutMs / 1000.0);
    } else if (reply->error() != QNetworkReply::NoError) {
        transferError = reply->errorString();
    } else if (contentLength.isValid() && download.bytesWritten < contentLength.toLongLong()) {
        transferError = QStringLiteral("Incomplete download: received %1 of %2 bytes")
                            .arg(download.bytesWritten)
                            .arg(contentLength.toLongLong());
    } else {
        transferError = modelFileProblem(download.head, download.bytesWritten, download.sha1->result().toHex(),
                                         download.structure.result(), download.expectation);
    }

    if (!transferError.isEmpty()) {
        download.file->cancelWriting();
        setState(*modelId, ModelDownloadState::failed(transferError));
        logLine(QStringLiteral("[WhisperManager] Download failed: %1").arg(transferError));
    } else if (!saveError.isEmpty() || !download.file->commit()) {
        const QString error = saveError.isEmpty() ? download.file->errorString() : saveError;
        setState(*modelId, ModelDownloadState::failed(error));
        logLine(QStringLiteral("[WhisperManager] Failed to save model: %1").arg(error));
    } else {
        m_loadFailures.remove(*modelId);
        setState(*modelId, ModelDownloadState::downloaded());
        logLine(QStringLiteral("[WhisperManager] Successfully saved %1").arg(ModelCatalog::model(*modelId)->displayName));
    }
    endDownload(*modelId);
}

void WhisperManager::endDownload(const QString& modelId)
{
    const Download download = m_downloadTasks.take(modelId);
    delete download.file; // removes the temporary file unless it was committed
    m_downloadProgressHandlers.remove(modelId);
}

void WhisperManager::cancelDownload(const QString& modelId)
{
    const auto running = m_downloadTasks.constFind(modelId);
    if (running == m_downloadTasks.cend())
        return;
    const QPointer<QNetworkReply> reply = running->reply;
    // Off the list first, so that the reply's last signals find nothing to finish.
    endDownload(modelId);
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

// Loading

void WhisperManager::whenFinished(QFuture<void> future, std::function<void(QFuture<void>)> handler)
{
    future.then(QtFuture::Launch::Sync, [mailbox = m_mailbox, handler = std::move(handler)](QFuture<void> finished) mutable {
        const std::lock_guard lock(mailbox->mutex);
        if (!mailbox->service)
            return;
        QMetaObject::invokeMethod(
            mailbox->service, [handler = std::move(handler), finished]() mutable { handler(finished); },
            Qt::QueuedConnection);
    });
}

QFuture<void> WhisperManager::loadModel(WhisperModelType type)
{
    return loadModel(id(type));
}

QFuture<void> WhisperManager::loadModel(const QString& modelId)
{
    logLine(QStringLiteral("[WhisperManager] loadModel requested for %1").arg(modelId));
    const std::optional<WhisperModelInfo> info = ModelCatalog::model(modelId);
    if (!info || !isModelDownloaded(modelId))
        return failedFuture(WhisperError(WhisperError::Code::modelNotFound));
    if (loadFailure(modelId))
        return failedFuture(WhisperContextError(WhisperContextError::Code::modelLoadFailed));

    unloadModel();
    const std::shared_ptr<WhisperContext> context = m_contextFactory();
    m_whisperContext = context;
    const QString displayName = info->displayName;
    const std::optional<FileStamp> file = fileStamp(modelId);
    // Ends cancelled when this service is gone before the engine has loaded.
    auto loaded = std::make_shared<QPromise<void>>();
    loaded->start();
    whenFinished(context->loadModel(*modelPath(modelId)),
                 [this, loaded, context, modelId, displayName, file](QFuture<void> loading) {
        // A later load or unload took the engine's place: this result is dropped, and that call
        // has already queued this engine's unload.
        const bool current = m_whisperContext == context;
        try {
            loading.waitForFinished();
        } catch (...) {
            // The file is what failed, whichever request it was loaded for.
            if (file)
                rememberLoadFailure(modelId, *file, std::current_exception());
            if (current)
                loaded->setException(std::current_exception());
            loaded->finish();
            return;
        }
        if (current) {
            setSelectedModelId(modelId);
            setIsModelLoaded(true);
            logLine(QStringLiteral("[WhisperManager] Loaded model: %1").arg(displayName));
        }
        loaded->finish();
    });
    return loaded->future();
}

std::optional<WhisperManager::FileStamp> WhisperManager::fileStamp(const QString& modelId) const
{
    const std::optional<QString> path = modelPath(modelId);
    if (!path)
        return std::nullopt;
    const QFileInfo info(*path);
    if (!info.exists())
        return std::nullopt;
    return FileStamp{info.size(), info.lastModified()};
}

void WhisperManager::rememberLoadFailure(const QString& modelId, const FileStamp& file,
                                         const std::exception_ptr& failure)
{
    QString reason;
    try {
        std::rethrow_exception(failure);
    } catch (const WhisperContextError& error) {
        // A file that went away is not a damaged one, nor one that did not fit in memory.
        if (error.code() == WhisperContextError::Code::modelNotFound
            || error.code() == WhisperContextError::Code::outOfMemory)
            return;
        reason = error.localizedDescription();
    } catch (const WhisperError&) {
        return;
    } catch (const std::bad_alloc&) {
        return;
    } catch (const std::exception& error) {
        reason = QString::fromLocal8Bit(error.what());
    } catch (...) {
        reason = WhisperContextError(WhisperContextError::Code::modelLoadFailed).localizedDescription();
    }
    // A download that replaced the file while it loaded has the newer file.
    if (fileStamp(modelId) != file)
        return;
    reason += QStringLiteral(". The file may be damaged: download the model again.");
    m_loadFailures.insert(modelId, LoadFailure{file, reason});
    if (!m_downloadTasks.contains(modelId))
        setState(modelId, ModelDownloadState::failed(reason));
}

std::optional<QString> WhisperManager::loadFailure(const QString& modelId)
{
    const auto failure = m_loadFailures.constFind(modelId);
    if (failure == m_loadFailures.cend())
        return std::nullopt;
    if (fileStamp(modelId) == failure->file)
        return failure->reason;
    // Changed or gone: the next load tries the file as it is now.
    m_loadFailures.erase(failure);
    if (state(modelId).kind() == ModelDownloadState::Kind::failed && isModelDownloaded(modelId))
        setState(modelId, ModelDownloadState::downloaded());
    return std::nullopt;
}

void WhisperManager::unloadModel()
{
    logLine(QStringLiteral("[WhisperManager] unloadModel called. Context exists: %1")
                .arg(m_whisperContext ? QStringLiteral("true") : QStringLiteral("false")));
    const std::shared_ptr<WhisperContext> context = std::move(m_whisperContext);
    m_whisperContext.reset();
    setIsModelLoaded(false);
    // The engine stays alive until its queued unload has run; the caller does not wait for it.
    if (context)
        context->unloadModel();
}

// Passing on to the engine

QFuture<void> WhisperManager::setLanguage(const QString& language)
{
    if (!m_whisperContext)
        return QtFuture::makeReadyFuture();
    return m_whisperContext->setLanguage(language);
}

QFuture<void> WhisperManager::setCustomDictionary(const QStringList& words)
{
    if (!m_whisperContext)
        return QtFuture::makeReadyFuture();
    return m_whisperContext->setCustomDictionary(words);
}

QFuture<void> WhisperManager::startStreaming(const QString& language, SegmentCallback callback)
{
    if (!m_whisperContext)
        return QtFuture::makeReadyFuture();
    // Ends cancelled when this service is gone before the engine has started.
    auto started = std::make_shared<QPromise<void>>();
    started->start();
    whenFinished(m_whisperContext->setLanguage(language), [this, started, callback = std::move(callback)](QFuture<void>) {
        // The engine may have changed while the language was set.
        if (!m_whisperContext) {
            started->finish();
            return;
        }
        whenFinished(m_whisperContext->startStreaming(callback), [started](QFuture<void>) { started->finish(); });
    });
    return started->future();
}

QFuture<void> WhisperManager::addStreamingSamples(const QList<float>& samples)
{
    if (!m_whisperContext)
        return QtFuture::makeReadyFuture();
    return m_whisperContext->addAudioSamples(samples);
}

QFuture<void> WhisperManager::stopStreaming()
{
    if (!m_whisperContext)
        return QtFuture::makeReadyFuture();
    return m_whisperContext->stopStreaming();
}

QFuture<QString> WhisperManager::transcribe(const QList<float>& samples)
{
    if (!m_whisperContext)
        return QtFuture::makeReadyFuture(QString());
    return m_whisperContext->transcribe(samples);
}
