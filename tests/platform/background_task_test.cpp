// Work awaited with the caller's event loop running: the loop serves its events while the work runs,
// the result comes back, and a close ends the wait without it.
#include "platform/background_task.h"

#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

TEST(AwaitInBackground, TheLoopRunsWhileTheWorkRunsAndItsResultComesBack)
{
    // the work ends only once a timer of the waiting thread has fired: a wait that held the loop
    // would never see it
    auto released = std::make_shared<std::atomic<bool>>(false);
    QTimer::singleShot(30, [released] { released->store(true); });
    Qt::HANDLE worker = nullptr;
    const std::optional<int> result = platform::AwaitInBackground<int>(
        [released, &worker] {
            worker = QThread::currentThreadId();
            for (int i = 0; i < 1000 && !released->load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return released->load() ? 42 : -1;
        },
        [] { return true; });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 42);
    EXPECT_NE(worker, QThread::currentThreadId());
}

TEST(AwaitInBackground, AClosingProgramEndsTheWaitWithoutTheResult)
{
    bool running = true;
    QTimer::singleShot(30, [&running] { running = false; });
    auto finish = std::make_shared<std::atomic<bool>>(false);
    const std::optional<int> result = platform::AwaitInBackground<int>(
        [finish] {
            while (!finish->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return 1;
        },
        [&running] { return running; });
    EXPECT_FALSE(result.has_value());
    finish->store(true);  // the dropped work ends; its result goes nowhere
    QThreadPool::globalInstance()->waitForDone();
}
