#pragma once
// Work that must not hold up the window (reading and parsing a large file, decoding a picture,
// connecting to an address) runs on a pool thread; its result comes back to the window's thread.
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

// Runs work on a pool thread, then done(result) from the event loop of the application's thread,
// unless context was deleted first. The application waits for running work when it ends.
template <typename Result>
void RunInBackground(std::function<Result()> work, QObject* context, std::function<void(Result)> done)
{
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([work = std::move(work), guard, done = std::move(done)]() mutable {
        auto result = std::make_shared<Result>(work());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done = std::move(done), result] {
                if (guard)
                    done(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}

// Runs work on a pool thread while the calling thread's event loop runs (the window stays live and
// paints), and returns its result. nullopt when keepWaiting() turned false first: the program is
// closing, and the result, when it comes, is dropped. work must own what it reads. Without an
// application object (a tool) the work runs inline.
template <typename Result>
std::optional<Result> AwaitInBackground(std::function<Result()> work, const std::function<bool()>& keepWaiting)
{
    if (!QCoreApplication::instance())
        return work();
    struct Shared {
        std::mutex lock;
        std::optional<Result> result;
    };
    auto shared = std::make_shared<Shared>();
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    QThreadPool::globalInstance()->start([work = std::move(work), shared, guard]() mutable {
        Result r = work();
        {
            std::lock_guard<std::mutex> g(shared->lock);
            shared->result = std::move(r);
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard] {
                if (guard)
                    guard->quit();
            },
            Qt::QueuedConnection);
    });
    constexpr int kCheckMs = 50;  // how soon a close ends the wait
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&loop, &keepWaiting] {
        if (!keepWaiting())
            loop.quit();
    });
    check.start(kCheckMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> g(shared->lock);
            if (shared->result)
                return std::move(shared->result);
        }
        if (!keepWaiting())
            return std::nullopt;
        loop.exec();
    }
}

}  // namespace platform
