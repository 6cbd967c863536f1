#include "WhisperRecognizer.h"

#include "Models/ModelFileStructure.h"
#include "RecognizerParameters.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace {
// Set on the loading thread when whisper.cpp found no tensors in the file. It then only warns and
// hands out an "empty model" whose first run throws; for us such a file is not a model.
thread_local bool loadFoundNoTensors = false;
// Set on the loading thread when whisper.cpp or ggml could not allocate a buffer: the load failed
// for lack of memory, not for the file.
thread_local bool loadRanOutOfMemory = false;

// The model file as whisper.cpp reads it: up to the end of the last tensor that its structure
// announces, and no further. whisper.cpp reads tensor records until the end of the file, and takes
// bytes after the last tensor for another record, whose dimensions it writes past its own array.
struct ModelFileReader {
    QFile file;
    qint64 remaining = 0;
    bool atEnd = false;

    static size_t read(void* context, void* output, size_t size)
    {
        auto* reader = static_cast<ModelFileReader*>(context);
        const qint64 wanted = qint64(size);
        const qint64 available = std::min(wanted, reader->remaining);
        const qint64 got = available > 0 ? reader->file.read(static_cast<char*>(output), available) : 0;
        const qint64 taken = std::max<qint64>(got, 0);
        reader->remaining -= taken;
        if (taken < wanted) {
            // As a stream at its end: the rest is zeros and the end is reached.
            std::memset(static_cast<char*>(output) + taken, 0, size_t(wanted - taken));
            reader->atEnd = true;
        }
        return size;
    }
    static bool eof(void* context) { return static_cast<ModelFileReader*>(context)->atEnd; }
    static void close(void* context) { static_cast<ModelFileReader*>(context)->file.close(); }
};
} // namespace

WhisperRecognizer::WhisperRecognizer()
{
    silenceLogging();
}

WhisperRecognizer::~WhisperRecognizer()
{
    unload();
}

void WhisperRecognizer::silenceLogging()
{
    static std::once_flag once;
    std::call_once(once, [] {
        whisper_log_set(
            [](ggml_log_level level, const char* text, void*) {
                if (level == GGML_LOG_LEVEL_WARN && text && std::strstr(text, "no tensors loaded"))
                    loadFoundNoTensors = true;
                if (level == GGML_LOG_LEVEL_ERROR && text && std::strstr(text, "failed to allocate"))
                    loadRanOutOfMemory = true;
            },
            nullptr);
    });
}

Recognizer::LoadResult WhisperRecognizer::load(const QString& path)
{
    unload();
    // whisper.cpp reads the last tensor without checking that all of it is there.
    const ModelFileStructure::Result structure = ModelFileStructure::ofFile(path);
    if (!structure.isWhole())
        return LoadResult::modelUnreadable;
    ModelFileReader reader;
    reader.file.setFileName(path);
    reader.remaining = structure.length;
    if (!reader.file.open(QIODevice::ReadOnly))
        return LoadResult::modelUnreadable;
    whisper_model_loader loader{&reader, &ModelFileReader::read, &ModelFileReader::eof, &ModelFileReader::close};
    loadFoundNoTensors = false;
    loadRanOutOfMemory = false;
    try {
        m_context = whisper_init_with_params(&loader, contextParameters());
    } catch (const std::bad_alloc&) {
        return LoadResult::outOfMemory;
    }
    if (m_context && loadFoundNoTensors) {
        whisper_free(m_context);
        m_context = nullptr;
    }
    if (!m_context)
        return loadRanOutOfMemory ? LoadResult::outOfMemory : LoadResult::modelUnreadable;
    try {
        m_state = whisper_init_state(m_context);
    } catch (const std::bad_alloc&) {
        m_state = nullptr;
    }
    if (!m_state) {
        // Its buffers are what a decoding state is: no state is no memory for one.
        whisper_free(m_context);
        m_context = nullptr;
        return LoadResult::outOfMemory;
    }
    return LoadResult::loaded;
}

void WhisperRecognizer::unload()
{
    if (m_state)
        whisper_free_state(m_state);
    if (m_context)
        whisper_free(m_context);
    m_state = nullptr;
    m_context = nullptr;
}

int WhisperRecognizer::run(const RecognizerParameters& parameters, const float* samples, int count)
{
    const whisper_full_params full = fullParameters(parameters);
    whisper_reset_timings(m_context);
    return whisper_full(m_context, full, samples, count);
}

QStringList WhisperRecognizer::segmentTexts() const
{
    QStringList texts;
    const int count = whisper_full_n_segments(m_context);
    for (int i = 0; i < count; ++i) {
        if (const char* text = whisper_full_get_segment_text(m_context, i))
            texts.append(QString::fromUtf8(text));
    }
    return texts;
}

whisper_context_params WhisperRecognizer::contextParameters()
{
    whisper_context_params parameters = whisper_context_default_params();
    parameters.flash_attn = true;
    return parameters;
}

whisper_full_params WhisperRecognizer::fullParameters(const RecognizerParameters& parameters)
{
    whisper_full_params full = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    full.n_threads = parameters.threadCount;
    full.offset_ms = parameters.offsetMs;
    full.translate = parameters.translate;
    full.no_context = parameters.noContext;
    full.single_segment = parameters.singleSegment;
    full.print_special = parameters.printSpecial;
    full.print_progress = parameters.printProgress;
    full.print_realtime = parameters.printRealtime;
    full.print_timestamps = parameters.printTimestamps;
    full.language = parameters.language.constData();
    if (parameters.initialPrompt)
        full.initial_prompt = parameters.initialPrompt->constData();
    // Asked on a compute thread between the nodes of every encoder and decoder graph (whisper.cpp
    // as scripts/whisper.cpp-patches has it), so that a run ends within a fraction of a second
    // wherever it stands; an atomic read, nothing more.
    full.abort_callback = [](void* interruption) {
        return Recognizer::isAbandoned() || static_cast<const RecognizerInterruption*>(interruption)->isRequested();
    };
    full.abort_callback_user_data = const_cast<RecognizerInterruption*>(&parameters.interruption);
    return full;
}

