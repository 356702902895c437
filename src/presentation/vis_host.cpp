/*
 * Loads one visualisation plug-in at a time from a shared library, drives it through its C
 * function table, and keeps the newest picture it posts. Execute resolves the entry point, checks
 * the version and the required functions, then creates and attaches an instance whose host context
 * is a heap Sink. PostFrame runs on the plug-in's threads and copies each picture into the Sink
 * under its mutex; TakeFrame hands that picture to the caller. Stopping takes two steps: Quit
 * marks the Sink dead and asks the plug-in to end, then IsFree is polled until the plug-in reports
 * that it ended, which frees the instance and the Sink. Abandon instead forgets both and refuses
 * the file; the destructor runs this sequence under a deadline.
 */
#include "presentation/vis_host.h"

#include "platform/file_name.h"
#include "platform/folder_list.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <dlfcn.h>

namespace presentation {
namespace {

// Given to the plug-in as post_frame, with the Sink as context; runs on plug-in threads. A stride
// shorter than one row of 4-byte pixels is rejected, so width 320 needs a stride of at least 1280.
void PostFrame(void* context, const uint32_t* argb, int width, int height, int stride)
{
    auto* sink = static_cast<VisHost::Sink*>(context);
    if (!sink || !argb || width <= 0 || height <= 0 || stride < width * 4)
        return;
    // the copy is made outside the lock; only the hand-over holds it
    QImage copy = QImage(reinterpret_cast<const uchar*>(argb), width, height, stride, QImage::Format_ARGB32).copy();
    std::lock_guard<std::mutex> hold(sink->lock);
    // After Quit has cleared live, late pictures are dropped and notify is no longer called.
    if (!sink->live)
        return;
    sink->frame = std::move(copy);
    // notify fires only when fresh goes from false to true, so extra pictures before TakeFrame
    // just replace frame and wake the main thread no more than once per taken frame.
    const bool wasFresh = std::exchange(sink->fresh, true);
    if (!wasFresh && sink->notify)
        sink->notify();
}

}  // namespace

VisHost::VisHost() = default;

VisHost::~VisHost()
{
    if (!plugin_)
        return;
    Quit();
    QElapsedTimer waited;
    waited.start();
    // IsFree destroys the instance once it reports ended; with 20 ms polls and a 5000 ms deadline
    // this asks about 250 times before giving up.
    while (!IsFree()) {
        if (waited.elapsed() >= kVisStopDeadlineMs) {
            Abandon();
            return;
        }
        QThread::msleep(kVisFreePollMs);
    }
}

// notify_ is kept for later Execute calls; a running Sink is updated under its lock because
// PostFrame reads notify on the plug-in's thread.
void VisHost::SetFrameNotify(std::function<void()> notify)
{
    notify_ = std::move(notify);
    if (sink_) {
        std::lock_guard<std::mutex> hold(sink_->lock);
        sink_->notify = notify_;
    }
}

bool VisHost::Execute(const QString& file, QSize panel)
{
    // Refused files and relative paths are turned away before any library is opened.
    if (plugin_ || refused_.contains(file) || !QFileInfo(file).isAbsolute())
        return false;
    // RTLD_LOCAL: a plug-in's symbols stay its own; the library stays loaded for the run
    void* lib = dlopen(platform::FileNameBytes(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return false;
    const auto entry = reinterpret_cast<TavixVisEntry>(dlsym(lib, TAVIX_VIS_ENTRY));
    const TavixVisPlugin* plugin = entry ? entry(TAVIX_VIS_API_VERSION) : nullptr;
    // The five mandatory pointers must be present; set_play_state, feed_pcm, set_info and resize
    // are optional and checked at each call.
    if (!plugin || plugin->version != TAVIX_VIS_API_VERSION || !plugin->create || !plugin->attach || !plugin->quit
        || !plugin->is_free || !plugin->destroy)
        return false;
    void* self = plugin->create();
    if (!self)
        return false;
    auto* sink = new Sink;
    sink->notify = notify_;
    // host_ is a member, so the table the plug-in keeps a pointer to lives as long as this
    // VisHost.
    host_ = TavixVisHost{sink, PostFrame};
    if (!plugin->attach(self, &host_, panel.width(), panel.height())) {
        // it did not start: nothing of it runs, so it may go
        plugin->destroy(self);
        delete sink;
        return false;
    }
    // The members are set only after attach succeeded, so a failed Execute leaves Attached()
    // false.
    plugin_ = plugin;
    self_ = self;
    sink_ = sink;
    file_ = file;
    return true;
}

void VisHost::SetPlayState(bool playing)
{
    if (plugin_ && plugin_->set_play_state)
        plugin_->set_play_state(self_, playing ? 1 : 0);
}

void VisHost::FeedPcm(const std::int16_t* samples, int frames, int channels, int rate)
{
    if (plugin_ && plugin_->feed_pcm && frames > 0)
        plugin_->feed_pcm(self_, samples, frames, channels, rate);
}

void VisHost::SetInfo(const QString& title)
{
    if (plugin_ && plugin_->set_info)
        plugin_->set_info(self_, title.toUtf8().constData());
}

void VisHost::Resize(QSize panel)
{
    if (plugin_ && plugin_->resize)
        plugin_->resize(self_, panel.width(), panel.height());
}

void VisHost::Quit()
{
    if (!plugin_)
        return;
    {
        std::lock_guard<std::mutex> hold(sink_->lock);
        // live is cleared before quit so that pictures posted while the threads wind down are
        // dropped.
        sink_->live = false;
    }
    plugin_->quit(self_);
}

bool VisHost::IsFree()
{
    if (!plugin_)
        return true;
    if (!plugin_->is_free(self_))
        return false;
    // destroy comes only after is_free, as the interface requires; no plug-in thread uses the Sink
    // any more, so it can be freed.
    plugin_->destroy(self_);
    delete sink_;
    Detach();
    return true;
}

void VisHost::Abandon()
{
    if (!plugin_)
        return;
    // Later Execute calls with this path now fail at once.
    refused_.insert(file_);
    Detach();  // the instance and its sink stay: its threads may still use them
}

void VisHost::Detach()
{
    // Only forgets the pointers; freeing is decided by the caller (IsFree frees, Abandon does
    // not).
    plugin_ = nullptr;
    self_ = nullptr;
    sink_ = nullptr;
    file_.clear();
}

QImage VisHost::TakeFrame()
{
    if (!sink_)
        return {};
    std::lock_guard<std::mutex> hold(sink_->lock);
    // Clearing fresh re-arms the notify in PostFrame.
    if (!sink_->fresh)
        return {};
    sink_->fresh = false;
    return sink_->frame;
}

QString PickAvsPreset(const QString& avsDir, std::mt19937& rng)
{
    if (!QFileInfo(avsDir).isDir())
        return {};
    // Empty when avsDir is not a folder or when the chosen folder holds no .avs file.
    QString folder = platform::FindFileNoCase(avsDir, kAvsNewPicks);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        const QStringList subs = platform::ListFolder(avsDir, {}, QDir::Dirs | QDir::NoDotAndDotDot);
        folder = subs.isEmpty() ? avsDir : platform::WithSlash(avsDir) + subs.first();
    }
    const QStringList presets = platform::ListFolder(folder, {QStringLiteral("*.avs")});
    if (presets.isEmpty())
        return {};
    // Uniform index in 0..size-1; with three presets it yields 0, 1 or 2.
    std::uniform_int_distribution<qsizetype> pick(0, presets.size() - 1);
    return platform::WithSlash(folder) + presets[pick(rng)];
}

QString VisSongTitle(int index, const QString& title)
{
    // index is zero-based: index 0 and title "Song" give "1. Song - " followed by the program's
    // name.
    return QString::number(index + 1) + QStringLiteral(". ") + title + QStringLiteral(" - Tavix");
}

}  // namespace presentation
