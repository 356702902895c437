#pragma once
// The visualisation plug-in host: one plug-in of the player's own C interface (vis_plugin_api.h) at a
// time, loaded by absolute path, and the newest picture it drew. A plug-in that does not end by the
// stop deadline is abandoned: never destroyed or unloaded (its threads may still run), and refused
// for the rest of the run.
#include "presentation/vis_plugin_api.h"

#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>

#include <functional>
#include <mutex>
#include <random>

namespace presentation {

constexpr int kMaxVisPlugins = 7;
constexpr int kVisFreePollMs = 20;         // how often a stopping plug-in is asked whether it ended
constexpr int kVisStopDeadlineMs = 5000;   // then it is abandoned
constexpr int kVisFeedMs = 33;             // the main thread hands the plug-in its sound this often
constexpr int kVisFeedFrames = 1024;
inline const QString kVisPrefix = QStringLiteral("vis_");
inline const QString kVisMilkPrefix = QStringLiteral("vis_milk");
inline const QString kVisAvsFile = QStringLiteral("vis_avs.so");
inline const QString kAvsFolder = QStringLiteral("plugins/avs/");
inline const QString kAvsNewPicks = QStringLiteral("newpicks");
inline const QString kAvsPresetFile = QStringLiteral("plugins/vis_avs.dat");

// The start and stop as states: requests that come while one is under way are queued.
enum class VisPhase { Idle, Starting, Running, Stopping };

class VisHost {
public:
    VisHost();
    // Stops a running plug-in, waiting up to the deadline; abandons it after that.
    ~VisHost();
    VisHost(const VisHost&) = delete;
    VisHost& operator=(const VisHost&) = delete;

    // Called on the plug-in's thread when a new picture arrived (at most once until TakeFrame).
    void SetFrameNotify(std::function<void()> notify);
    // dlopen, entry, create, attach at the panel's size. False leaves no plug-in (the handle 0).
    bool Execute(const QString& file, QSize panel);
    bool Attached() const { return plugin_ != nullptr; }
    QString File() const { return file_; }
    void SetPlayState(bool playing);
    void FeedPcm(const std::int16_t* samples, int frames, int channels, int rate);
    void SetInfo(const QString& title);
    void Resize(QSize panel);
    void Quit();
    // True once the plug-in ended; it is then destroyed (its library stays loaded).
    bool IsFree();
    // Gives up on a plug-in that does not end: left as it is, its file refused for the run.
    void Abandon();
    bool Refused(const QString& file) const { return refused_.contains(file); }
    // The newest picture, or a null image when none came since the last call.
    QImage TakeFrame();

    // Behind the C interface's host table: shared with the plug-in's threads, so an abandoned
    // plug-in's sink is never freed.
    struct Sink {
        std::mutex lock;
        QImage frame;
        bool fresh = false;
        bool live = true;
        std::function<void()> notify;
    };

private:
    void Detach();
    const TavixVisPlugin* plugin_ = nullptr;
    void* self_ = nullptr;
    Sink* sink_ = nullptr;
    TavixVisHost host_{};
    QString file_;
    QSet<QString> refused_;
    std::function<void()> notify_;
};

// The AVS preset folder a start copies from: "newpicks/" inside avsDir (case ignored) when it exists,
// else avsDir's first sub-folder by name (dot names skipped), else avsDir; one "*.avs" file in it chosen
// at random. Empty when there is none.
QString PickAvsPreset(const QString& avsDir, std::mt19937& rng);

// The plug-in's song title: the entry's number, ". ", the title and the player's name.
QString VisSongTitle(int index, const QString& title);

}  // namespace presentation
