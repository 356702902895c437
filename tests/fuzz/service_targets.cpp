// What other programs hand the player: calls of desktop media controls, the search plug-in's
// answers (the files it saves, then its message), and cover pictures.
#include "fuzz_target.h"
#include "metadata/lyrics.h"
#include "platform/mpris.h"
#include "presentation/cover_decode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cstring>
#include <limits>

namespace {

// Reads the fuzz input piece by piece; past its end every read gives zeros and empty texts.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    template <typename T>
    T number()
    {
        T v{};
        const size_t n = std::min(sizeof v, size_ - at_);
        std::memcpy(&v, data_ + at_, n);
        at_ += n;
        return v;
    }
    // Bytes up to the next "\0" (or the end).
    QByteArray bytes()
    {
        const auto* begin = reinterpret_cast<const char*>(data_ + at_);
        const void* zero = std::memchr(begin, 0, size_ - at_);
        const size_t n = zero ? size_t(static_cast<const char*>(zero) - begin) : size_ - at_;
        at_ += std::min(n + 1, size_ - at_);
        return QByteArray(begin, qsizetype(n));
    }
    QString text() { return QString::fromUtf8(bytes()); }
    bool done() const { return at_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_, at_ = 0;
};

// Qt's D-Bus adaptors need an application object.
void NeedApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

}  // namespace

// Media-control calls with any values: a seek lands inside the track or moves on to the next, a
// position off the track is ignored, only existing files are opened, only the three loop states pass.
TAVIX_FUZZ_TARGET(mpris)
{
    NeedApplication();
    fuzz::ClearScratch();
    const QString song = fuzz::ScratchFile("song.wav", reinterpret_cast<const uint8_t*>("RIFF"), 4);
    Input in(data, size);
    qint64 position = 0;
    platform::MprisHandlers h;
    h.position = [&position] { return position; };
    platform::MprisState state;
    h.seekTo = [&state](qint64 us) {
        if (us < 0 || (state.track.lengthUs > 0 && us > state.track.lengthUs))
            fuzz::Fail("a seek outside the track", QString::number(us));
    };
    h.next = [] {};
    h.openFile = [](const QString& path) {
        if (!QFileInfo(path).isFile())
            fuzz::Fail("an open of no existing file", path);
    };
    h.setLoopStatus = [](const QString& status) {
        if (status != u"None" && status != u"Track" && status != u"Playlist")
            fuzz::Fail("an unknown loop state passed", status);
    };
    h.setVolume = [](double) {};
    platform::MprisService service(h);
    state.track.id = QStringLiteral("/org/tavix/track/1");
    state.track.lengthUs = std::max<qint64>(0, in.number<qint64>());
    state.canSeek = true;
    service.setState(state);
    while (!in.done()) {
        switch (in.number<uint8_t>() % 5) {
        case 0:
            position = std::clamp<qint64>(in.number<qint64>(), 0, state.track.lengthUs);
            service.seek(in.number<qint64>());
            break;
        case 1: {
            const bool same = in.number<uint8_t>() & 1;
            service.setPosition(same ? state.track.id : in.text(), in.number<qint64>());
            break;
        }
        case 2: {
            const QString uri = in.text();
            service.openUri(in.number<uint8_t>() & 1 ? QUrl::fromLocalFile(song).toString() + uri : uri);
            break;
        }
        case 3: {
            const QString status = in.text();
            for (QObject* adaptor : service.children())
                adaptor->setProperty("LoopStatus", status);
            break;
        }
        default:
            for (QObject* adaptor : service.children())
                adaptor->setProperty("Volume", in.number<double>());
            break;
        }
    }
    return 0;
}

namespace {

// The lyrics search plug-in as the loader meets it: each search it is asked for saves what the input
// says (a lyrics file, or nothing) and then answers.
class PluginLyrics : public metadata::LyricsEnvironment {
public:
    PluginLyrics(Input& in, const QString& app, const QString& audio) : in_(in), app_(app), audio_(audio) {}
    bool LyricsWanted() override { return true; }
    QString AudioPath() override { return audio_; }
    bool IsCueTrack() override { return false; }
    QString Artist() override { return QStringLiteral("Artist"); }
    QString Title() override { return QStringLiteral("Title"); }
    bool StreamOpen() override { return streamOpen; }
    bool CoverSearchPending() override { return false; }
    int Candidate() override { return candidate; }
    void SetCandidate(int n) override { candidate = n; }
    bool LrcDirEnabled() override { return true; }
    QString LrcDir() override { return {}; }
    bool DownloadLrc() override { return true; }
    QString AppDir() override { return app_; }
    bool LoadPlugin() override { return true; }
    bool SearchLRC(const QString& artist, const QString& title, const QString& folder, int) override
    {
        ++searches;
        asked = folder + u'/' + artist + QStringLiteral(" - ") + title + QStringLiteral(".lrc");
        return true;
    }
    // The plug-in's work: a file saved (or not), then its answer.
    void answer()
    {
        if (asked.isEmpty())
            return;
        if (in_.number<uint8_t>() & 1) {
            QFile f(asked);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(in_.bytes());
        }
        asked.clear();
    }

    int candidate = 0;
    int searches = 0;
    bool streamOpen = false;
    QString asked;

private:
    Input& in_;
    QString app_, audio_;
};

}  // namespace

// The plug-in's answers drive the loader: whatever files it saves, the loading ends, its lines stay
// in order, the user's own lyrics file beside the track is never deleted, and one load asks for a
// bounded number of searches.
TAVIX_FUZZ_TARGET(versefind)
{
    fuzz::ClearScratch();
    const QString app = fuzz::ScratchDir() + QStringLiteral("/app/");
    QDir().mkpath(app + QStringLiteral("plugins"));
    QFile(app + QStringLiteral("plugins/Versefind.so")).open(QIODevice::WriteOnly);
    const QString audio = fuzz::ScratchDir() + QStringLiteral("/Song.mp3");
    QFile(audio).open(QIODevice::WriteOnly);
    Input in(data, size);
    const QString own = fuzz::ScratchDir() + QStringLiteral("/Song.lrc");
    const QByteArray ownText = in.bytes();
    const bool hasOwn = in.number<uint8_t>() & 1;
    if (hasOwn) {
        QFile f(own);
        f.open(QIODevice::WriteOnly);
        f.write(ownText);
    }
    PluginLyrics env(in, app, audio);
    metadata::LyricState s;
    constexpr int kRounds = 8;
    constexpr int kMaxSearchesPerLoad = 16;
    for (int round = 0; round < kRounds && !in.done(); ++round) {
        const uint8_t action = in.number<uint8_t>();
        const int before = env.searches;
        if (action % 3 == 0) {
            s.ClearLyricState();
            metadata::LoadLyrics(s, env, true);
        } else if (action % 3 == 1) {  // "Select LRC": the next candidate
            if (s.LrcSearchPending)
                continue;
            if (s.LyricsLoaded)
                env.candidate++;
            s.LyricsLoaded = true;
            metadata::LoadLyrics(s, env, true);
        } else {  // the answer arrives
            env.answer();
            s.LrcSearchPending = false;
            env.streamOpen = true;
            metadata::LoadLyrics(s, env, false);
        }
        if (env.searches - before > kMaxSearchesPerLoad)
            fuzz::Fail("one load asked for searches without end");
        if (s.LyricTimes.size() != size_t(s.LyricLines.size()) || !std::is_sorted(s.LyricTimes.begin(), s.LyricTimes.end()))
            fuzz::Fail("the loaded lines are not in order");
        if (hasOwn && !QFileInfo::exists(own) && !QFileInfo::exists(fuzz::ScratchDir() + QStringLiteral("/Song.lr_")))
            fuzz::Fail("the user's own lyrics file is gone");
    }
    return 0;
}

// Cover pictures of any content: read at the reduced size or refused, never larger than asked for.
TAVIX_FUZZ_TARGET(cover)
{
    NeedApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QSize bound(320, 240);
    const presentation::DecodedCover d = presentation::DecodeCover(bytes, bound);
    if (d.image.isNull())
        return 0;
    if (d.original.isValid()) {
        const QSize want = presentation::CoverDecodeSize(d.original, bound);
        if (d.image.width() > want.width() + 1 || d.image.height() > want.height() + 1)
            fuzz::Fail("a picture read larger than it is shown");
    }
    if (qint64(d.image.width()) * d.image.height() > presentation::kMaxCoverPixels)
        fuzz::Fail("a picture beyond the pixel limit was read");
    return 0;
}
