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

void ScriptedRecognizer::holdLoads()
{
    const std::lock_guard lock(m_mutex);
    m_holdsLoads = true;
}

void ScriptedRecognizer::releaseLoad()
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_releasedLoads;
    }
    m_runReleased.notify_all();
}

Recognizer::LoadResult ScriptedRecognizer::load(const QString&)
{
    std::unique_lock lock(m_mutex);
    if (m_holdsLoads) {
        m_runReleased.wait(lock, [this] { return m_releasedLoads > 0; });
        --m_releasedLoads;
    }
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

void ScriptedRecognizer::holdRuns()
{
    const std::lock_guard lock(m_mutex);
    m_holdsRuns = true;
}

void ScriptedRecognizer::releaseRun()
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_releasedRuns;
    }
    m_runReleased.notify_all();
}

int ScriptedRecognizer::run(const RecognizerParameters& parameters, const float* samples, int count)
{
    std::unique_lock lock(m_mutex);
    if (m_holdsRuns) {
        m_runReleased.wait(lock, [this] { return m_releasedRuns > 0; });
        --m_releasedRuns;
    }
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
