/*
 * Loads the lyrics and cover search plug-in and builds the handle it answers through. A found path
 * is checked for trust, opened with dlopen, and its two exports go into the global Versefind
 * record, which unloading resets. The post-back side keeps a receiver and a callback in one
 * mutex-guarded state; the plug-in's post, from any thread, queues a call onto the receiver's
 * thread that fetches the callback again under the lock and runs it.
 */
#include "metadata/versefind.h"

#include "metadata/lyrics.h"
#include "platform/file_name.h"
#include "platform/folder_list.h"
#include "platform/plugin_trust.h"

#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <dlfcn.h>
#include <memory>
#include <mutex>

namespace metadata {

VersefindLibrary Versefind;

QString VersefindFile(const QString& appDir)
{
    const QString file
        = platform::FindFileNoCase(appDir + QLatin1String(kPluginsFolder), QLatin1String(kVersefindName));
    return file.isEmpty() || !platform::TrustedPluginPath(platform::FileNameBytes(file).toStdString()) ? QString()
                                                                                                       : file;
}

bool LoadVersefindLibrary(const QString& path)
{
    // A load while already loaded returns at once, so the open handle is neither reopened nor
    // leaked.
    if (Versefind.loaded())
        return true;
    // checked again here: the file may have changed since it was found
    if (!platform::TrustedPluginPath(platform::FileNameBytes(path).toStdString()))
        return false;
    // RTLD_NOW resolves every symbol at open, so a missing dependency fails here rather than in
    // the middle of a search.
    void* h = ::dlopen(platform::FileNameBytes(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return false;
    auto lrc = reinterpret_cast<SearchLRCProc>(::dlsym(h, "SearchLRC"));
    auto cover = reinterpret_cast<SearchCoverProc>(::dlsym(h, "SearchCover"));
    // A library lacking either export is closed again, so Versefind never holds a half-filled
    // record.
    if (!lrc || !cover) {
        ::dlclose(h);
        return false;
    }
    Versefind = {h, lrc, cover};
    return true;
}

void UnloadVersefindLibrary()
{
    if (Versefind.handle)
        ::dlclose(Versefind.handle);
    // Resetting clears handle as well, so loaded() turns false and a later load opens the file
    // again.
    Versefind = {};
}

namespace {
struct PostBackState {
    std::mutex lock;
    QPointer<QObject> receiver;
    std::function<void(std::uint32_t)> onMessage;
};
PostBackState& state()
{
    static PostBackState s;
    return s;
}

void postFromAnyThread(void*, std::uint32_t message)
{
    PostBackState& s = state();
    // QPointer turns null once the receiver is destroyed; a message arriving after that is
    // dropped.
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.receiver)
        return;
    QMetaObject::invokeMethod(
        s.receiver.data(),
        [message] {
            // The callback is copied under the lock and run outside it, so onMessage may itself
            // call VersefindWindow without locking the non-recursive mutex twice.
            std::function<void(std::uint32_t)> f;
            {
                std::lock_guard<std::mutex> g(state().lock);
                f = state().onMessage;
            }
            if (f)
                f(message);
        },
        Qt::QueuedConnection);
}

const VersefindPostBack g_window{postFromAnyThread, nullptr};
}  // namespace

const VersefindPostBack* VersefindWindow(QObject* receiver, std::function<void(std::uint32_t)> onMessage)
{
    std::lock_guard<std::mutex> g(state().lock);
    state().receiver = receiver;
    state().onMessage = std::move(onMessage);
    return &g_window;
}

}  // namespace metadata
