#include "SerialExecutor.h"

#include <condition_variable>
#include <deque>
#include <mutex>

// Shared with the worker, so that the worker may outlive an executor destroyed from its own job.
struct SerialExecutor::Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopping = false;
};

namespace {
// The worker threads of all executors that have not ended yet.
struct Workers {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

Workers& workers()
{
    static Workers* all = new Workers; // never destroyed: detached workers may end during exit
    return *all;
}

// Counts one worker thread: made before the thread starts, gone with the thread's function.
struct WorkerCount {
    WorkerCount()
    {
        const std::lock_guard lock(workers().mutex);
        ++workers().running;
    }
    ~WorkerCount()
    {
        const std::lock_guard lock(workers().mutex);
        --workers().running;
        workers().ended.notify_all();
    }
    WorkerCount(const WorkerCount&) = delete;
    WorkerCount& operator=(const WorkerCount&) = delete;
};
} // namespace

SerialExecutor::SerialExecutor()
    : m_queue(std::make_shared<Queue>())
{
    m_worker = std::thread([queue = m_queue, count = std::make_unique<WorkerCount>()] {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(queue->mutex);
                queue->wake.wait(lock, [&] { return queue->stopping || !queue->jobs.empty(); });
                if (queue->stopping)
                    return;
                job = std::move(queue->jobs.front());
                queue->jobs.pop_front();
            }
            job();
        }
    });
}

SerialExecutor::~SerialExecutor()
{
    std::deque<Job> dropped;
    {
        const std::lock_guard lock(m_queue->mutex);
        m_queue->stopping = true;
        dropped.swap(m_queue->jobs);
    }
    m_queue->wake.notify_one();
    if (isCurrent())
        m_worker.detach();
    else
        m_worker.join();
}

void SerialExecutor::enqueue(Job job)
{
    {
        const std::lock_guard lock(m_queue->mutex);
        m_queue->jobs.push_back(std::move(job));
    }
    m_queue->wake.notify_one();
}

bool SerialExecutor::isCurrent() const
{
    return std::this_thread::get_id() == m_worker.get_id();
}

bool SerialExecutor::waitForAllWorkers(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(workers().mutex);
    return workers().ended.wait_for(lock, timeout, [] { return workers().running == 0; });
}
