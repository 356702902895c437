/*
 * Runs whole-file writes one at a time on a single lazily started thread and hands their results
 * back through an event loop. Jobs move from queue_ to the worker, then into finished_; deliver
 * runs their done calls on the relay object's thread. A counter pair lets wait block until every
 * job handed over so far has finished.
 */
#include "platform/background_write.h"

#include "platform/safe_file.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

struct Job {
    QString path;
    QByteArray data;
    // When set, make runs on the worker thread, outside the lock, just before the write.
    std::function<QByteArray()> make;  // when set, makes data in the write's turn
    // Becomes null once the context object is deleted, which suppresses done.
    QPointer<QObject> context;
    BackgroundWriteDone done;
    // True selects WriteFileAtomic; false selects WriteNewFile, which keeps an existing file.
    bool replace = true;
    bool ok = false;
    QString reason;
};

class Writer {
public:
    static Writer& instance()
    {
        static Writer w;
        return w;
    }

    // run returns only once the queue is empty, so the join waits for every queued job.
    ~Writer()
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();  // what was handed over is written before the process ends
    }

    void submit(const QString& path, QByteArray data, std::function<QByteArray()> make, QObject* context,
                BackgroundWriteDone done, bool replace)
    {
        std::lock_guard<std::mutex> g(lock_);
        // Created on the first submitting thread; that thread's event loop is where done calls
        // run.
        if (!relay_)
            relay_ = new QObject;  // lives as long as the process: the worker posts to it at any time
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        Job job;
        job.path = path;
        job.data = std::move(data);
        job.make = std::move(make);
        job.context = context;
        job.done = std::move(done);
        job.replace = replace;
        queue_.push_back(std::move(job));
        // Compared against written_ by wait.
        ++handedOver_;
        wake_.notify_all();
    }

    void wait()
    {
        {
            std::unique_lock<std::mutex> l(lock_);
            idle_.wait(l, [this] { return written_ == handedOver_; });
        }
        deliver();
    }

private:
    void run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> l(lock_);
                // The thread is woken by a new job or by stop. An empty queue after waking can
                // only mean stop.
                wake_.wait(l, [this] { return stop_ || !queue_.empty(); });
                if (queue_.empty())
                    return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            if (job.make) {
                job.data = job.make();
                job.make = nullptr;  // what it holds goes with it
            }
            job.ok = job.replace ? WriteFileAtomic(job.path, job.data, &job.reason)
                                 : WriteNewFile(job.path, job.data, &job.reason);
            // Frees the bytes before the job waits in finished_.
            job.data.clear();
            QObject* relay = nullptr;
            {
                std::lock_guard<std::mutex> g(lock_);
                finished_.push_back(std::move(job));
                ++written_;
                relay = relay_;
            }
            idle_.notify_all();
            // Delivery is posted to the relay's thread. It finds nothing to do if wait already
            // delivered these jobs.
            QMetaObject::invokeMethod(relay, [this] { deliver(); }, Qt::QueuedConnection);
        }
    }

    // Runs the done calls of finished writes, on the relay's thread only.
    void deliver()
    {
        std::vector<Job> finished;
        {
            std::lock_guard<std::mutex> g(lock_);
            // Any other thread leaves the jobs in finished_ for the relay thread's next delivery.
            if (!relay_ || QThread::currentThread() != relay_->thread())
                return;
            // done runs after the lock is released, so a done call may submit a new write without
            // deadlocking on lock_.
            finished.swap(finished_);
        }
        for (Job& job : finished)
            if (job.done && job.context)
                job.done(job.ok, job.reason);
    }

    std::mutex lock_;
    std::condition_variable wake_, idle_;
    std::deque<Job> queue_;
    std::vector<Job> finished_;
    quint64 handedOver_ = 0, written_ = 0;
    bool stop_ = false;
    QObject* relay_ = nullptr;
    std::thread thread_;
};

}  // namespace

void WriteFileInBackground(const QString& path, QByteArray data, QObject* context, BackgroundWriteDone done)
{
    Writer::instance().submit(path, std::move(data), nullptr, context, std::move(done), true);
}

void WriteFileInBackground(const QString& path, std::function<QByteArray()> make, QObject* context,
                           BackgroundWriteDone done)
{
    Writer::instance().submit(path, {}, std::move(make), context, std::move(done), true);
}

// Same queue and ordering; only the write function differs.
void WriteNewFileInBackground(const QString& path, QByteArray data, QObject* context, BackgroundWriteDone done)
{
    Writer::instance().submit(path, std::move(data), nullptr, context, std::move(done), false);
}

void WaitForBackgroundWrites() { Writer::instance().wait(); }

}  // namespace platform
