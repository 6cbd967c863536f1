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

SerialExecutor::SerialExecutor()
    : m_queue(std::make_shared<Queue>())
{
    m_worker = std::thread([queue = m_queue] {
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
