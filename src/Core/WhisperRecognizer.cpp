#include "WhisperRecognizer.h"

#include "RecognizerParameters.h"

#include <cstring>
#include <mutex>

namespace {
// Set on the loading thread when whisper.cpp found no tensors in the file. It then only warns and
// hands out an "empty model" whose first run throws; for us such a file is not a model.
thread_local bool loadFoundNoTensors = false;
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
            },
            nullptr);
    });
}

Recognizer::LoadResult WhisperRecognizer::load(const QString& path)
{
    unload();
    const QByteArray file = path.toUtf8();
    loadFoundNoTensors = false;
    m_context = whisper_init_from_file_with_params(file.constData(), contextParameters());
    if (m_context && loadFoundNoTensors) {
        whisper_free(m_context);
        m_context = nullptr;
    }
    if (!m_context)
        return LoadResult::modelUnreadable;
    m_state = whisper_init_state(m_context);
    if (!m_state) {
        whisper_free(m_context);
        m_context = nullptr;
        return LoadResult::noState;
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
    full.abort_callback = [](void*) { return Recognizer::isAbandoned(); };
    return full;
}

