#include "Core/SerialExecutor.h"
#include "TestMain.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

class TestSerialExecutor : public QObject {
    Q_OBJECT

private slots:
    void runsJobsOneAtATimeInOrderOnItsOwnThread()
    {
        std::mutex mutex;
        std::vector<int> order;
        std::vector<std::thread::id> threads;
        {
            SerialExecutor executor;
            for (int i = 0; i < 20; ++i) {
                executor.enqueue([&, i] {
                    const std::lock_guard lock(mutex);
                    order.push_back(i);
                    threads.push_back(std::this_thread::get_id());
                });
            }
            QVERIFY(QTest::qWaitFor([&] { const std::lock_guard lock(mutex); return order.size() == 20; }));
        }
        for (int i = 0; i < 20; ++i)
            QCOMPARE(order[size_t(i)], i);
        for (std::thread::id id : threads) {
            QVERIFY(id == threads.front());
            QVERIFY(id != std::this_thread::get_id());
        }
    }

    // The end of the process waits for a worker that finishes the job which destroyed its
    // executor, and gives up while an executor still lives.
    void waitsForEveryWorkerToEnd()
    {
        std::atomic<bool> enqueued = false;
        std::atomic<bool> jobEnded = false;
        auto* executor = new SerialExecutor;
        executor->enqueue([&] {
            while (!enqueued)
                std::this_thread::yield();
            delete executor;
            std::this_thread::sleep_for(300ms);
            jobEnded = true;
        });
        enqueued = true;
        QVERIFY(SerialExecutor::waitForAllWorkers(5s));
        QVERIFY(jobEnded);

        SerialExecutor living;
        QVERIFY(!SerialExecutor::waitForAllWorkers(50ms));
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestSerialExecutor)
#include "tst_serialexecutor.moc"
