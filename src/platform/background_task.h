#pragma once
// Work that must not hold up the window (reading and parsing a large file, decoding a picture,
// connecting to an address) runs on a pool thread; its result comes back to the window's thread.
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>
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

}  // namespace platform
