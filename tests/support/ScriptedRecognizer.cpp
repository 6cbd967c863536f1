#include "ScriptedRecognizer.h"
#include "TestSupport.h"

#include <chrono>
#include <stdexcept>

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
    std::unique_lock lock(m_mutex);
    passThrough(m_loadGate, lock);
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
    m_runGate.holds = true;
}

void ScriptedRecognizer::releaseRun()
{
    release(m_runGate);
}

void ScriptedRecognizer::holdLoads()
{
    const std::lock_guard lock(m_mutex);
    m_loadGate.holds = true;
}

void ScriptedRecognizer::releaseLoad()
{
    release(m_loadGate);
}

void ScriptedRecognizer::release(Gate& gate)
{
    {
        const std::lock_guard lock(m_mutex);
        ++gate.released;
    }
    m_gateOpened.notify_all();
}

bool ScriptedRecognizer::passThrough(Gate& gate, std::unique_lock<std::mutex>& lock,
                                     const RecognizerInterruption& interruption)
{
    if (!gate.holds)
        return true;
    // Nothing signals an interruption: it is looked at now and then, as the real one does between
    // its steps.
    while (!m_gateOpened.wait_for(lock, std::chrono::milliseconds(2), [&gate] { return gate.released > 0; })) {
        if (interruption.isRequested())
            return false;
    }
    --gate.released;
    return true;
}

bool ScriptedRecognizer::waitForRunsBegun(int count)
{
    std::unique_lock lock(m_mutex);
    return m_gateOpened.wait_for(lock, std::chrono::milliseconds(hangGuardMs), [&] { return m_runsBegun >= count; });
}

int ScriptedRecognizer::run(const RecognizerParameters& parameters, const float* samples, int count)
{
    std::unique_lock lock(m_mutex);
    ++m_runsBegun;
    m_gateOpened.notify_all();
    const bool passed = passThrough(m_runGate, lock, parameters.interruption);
    m_runs.append({parameters, QList<float>(samples, samples + count), QThread::currentThread()});
    if (!passed) {
        m_segments.clear();
        return abortedCode;
    }
    const Answer answer = m_script.isEmpty() ? Answer{} : m_script.takeFirst();
    if (answer.throws)
        throw std::out_of_range("map::at");
    m_segments = answer.code == 0 ? answer.segments : QStringList();
    return answer.code;
}

QStringList ScriptedRecognizer::segmentTexts() const
{
    const std::lock_guard lock(m_mutex);
    return m_segments;
}
