#include "ScriptedRecognizer.h"

void ScriptedRecognizer::script(QList<Answer> answers)
{
    const std::lock_guard lock(m_mutex);
    m_script = std::move(answers);
}

void ScriptedRecognizer::setLoadResult(LoadResult result)
{
    const std::lock_guard lock(m_mutex);
    m_loadResult = result;
}

QList<ScriptedRecognizer::Run> ScriptedRecognizer::runs() const
{
    const std::lock_guard lock(m_mutex);
    return m_runs;
}

int ScriptedRecognizer::unloadCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_unloadCount;
}

Recognizer::LoadResult ScriptedRecognizer::load(const QString&)
{
    const std::lock_guard lock(m_mutex);
    m_hasModel = m_loadResult == LoadResult::loaded;
    return m_loadResult;
}

void ScriptedRecognizer::unload()
{
    const std::lock_guard lock(m_mutex);
    m_hasModel = false;
    ++m_unloadCount;
}

bool ScriptedRecognizer::hasModel() const
{
    const std::lock_guard lock(m_mutex);
    return m_hasModel;
}

int ScriptedRecognizer::run(const RecognizerParameters& parameters, const float* samples, int count)
{
    const std::lock_guard lock(m_mutex);
    m_runs.append({parameters, QList<float>(samples, samples + count), QThread::currentThread()});
    const Answer answer = m_script.isEmpty() ? Answer{} : m_script.takeFirst();
    m_segments = answer.code == 0 ? answer.segments : QStringList();
    return answer.code;
}

QStringList ScriptedRecognizer::segmentTexts() const
{
    const std::lock_guard lock(m_mutex);
    return m_segments;
}
