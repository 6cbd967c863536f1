#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// Runs jobs one at a time, in the order they were enqueued, on one worker thread of its own.
class SerialExecutor {
public:
    using Job = std::function<void()>;

    SerialExecutor();
    // Jobs still queued are dropped. Destroying the executor from one of its own jobs is allowed:
    // the worker then ends after that job.
    ~SerialExecutor();

    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;

    void enqueue(Job job);
    // True on the worker thread.
    bool isCurrent() const;

    // Waits until the worker threads of all executors have ended, including those left to finish
    // the job that destroyed their executor; false when the time ran out first.
    static bool waitForAllWorkers(std::chrono::milliseconds timeout);

private:
    struct Queue;
    std::shared_ptr<Queue> m_queue;
    std::thread m_worker;
};
