// The Ogg, FLAC and WMA writers on a full file system: a save that needs room reports failure and
// leaves the file byte for byte as it was, with no temporary beside it.
#include "metadata/flac_file.h"
#include "metadata/ogg_vorbis.h"
#include "metadata/wma_file.h"

#include "corpus_tags2_fixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <sys/mount.h>

using namespace metadata;
using testsupport::ReadAll;
using testsupport::TempDir;

namespace {

// A 200 KB tmpfs, unmounted again at the end; empty path when mounting is refused.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const TempDir& dir) : path_(dir.file("small"))
    {
        QDir().mkpath(path_);
        if (::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", 0, "size=200k") != 0)
            path_.clear();
    }
    ~SmallFileSystem()
    {
        if (!path_.isEmpty())
            ::umount(QFile::encodeName(path_).constData());
    }
    const QString& path() const { return path_; }

    // Fills the file system up to a few KB, less than any file the tests save.
    void Fill() const
    {
        QFile filler(path_ + "/filler");
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray chunk(4096, 'f');
        while (filler.write(chunk) == chunk.size() && filler.flush()) {
        }
        filler.resize(qMax<qint64>(0, filler.size() - 16 * 1024));
    }

private:
    QString path_;
};

TEST(FullDiskTest, WritersFailAndLeaveTheFileAsItWas)
{
    TempDir dir;
    SmallFileSystem fs(dir);
    if (fs.path().isEmpty())
        GTEST_SKIP() << "no tmpfs could be mounted here";
    const QString lyrics = "ly" + QString(100000, u'l');
    const QString ogg = tags2::MakeAudio(dir, "big.ogg", "libvorbis");
    tags2::Tool("vorbiscomment", {"-w", ogg, "-t", "TITLE=t", "-t", "LYRICS=" + lyrics});
    const QString flac = tags2::MakeAudio(dir, "big.flac", "flac", {"-metadata", "title=t", "-metadata", "lyrics=" + lyrics});
    tags2::Tool("metaflac", {"--remove", "--block-type=PADDING", "--dont-use-padding", flac});
    const QString wma = tags2::MakeAudio(dir, "big.wma", "wmav2", {"-metadata", "title=t"});
    // UTF-16 in ASF: half as many characters make a file of the same size.
    tags2::Mutagen(wma, "from mutagen.asf import ASF\nf=ASF(P)\nf['WM/Lyrics']='" + lyrics.left(lyrics.size() / 2) +
                            "'\nf.save()");

    struct Case {
        const char* what;
        QString source;
        std::function<bool(const QString&)> save;
    } cases[] = {
        {"Ogg Vorbis", ogg,
         [](const QString& p) {
             TOggVorbis o;
             return o.ReadFromFile(p) && (o.Title = "Title grown", o.SaveToFile(p));
         }},
        {"FLAC rewritten", flac,
         [](const QString& p) {
             TFLACfile f;
             return f.ReadFromFile(p) && (f.Title = "Title grown", f.SaveToFile());
         }},
        {"WMA", wma,
         [](const QString& p) {
             TTagsData t;
             return ReadWMATags(p, t) && (t.Title = "Title grown", WriteWMATags(p, t));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(fs.path() + "/filler");
        const QString path = fs.path() + "/" + QFileInfo(c.source).fileName();
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(c.source, path));
        const QByteArray before = ReadAll(path);
        ASSERT_GT(before.size(), 64 * 1024);
        fs.Fill();
        const QStringList entries = QDir(fs.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_FALSE(c.save(path)) << "a save without room reported success";
        EXPECT_TRUE(ReadAll(path) == before) << "the file changed";
        EXPECT_EQ(QDir(fs.path()).entryList(QDir::Files | QDir::Hidden), entries) << "a temporary was left behind";
        QFile::remove(path);
    }

    // A FLAC save that only overwrites its comment block needs no room and succeeds.
    const QString path = fs.path() + "/inplace.flac";
    ASSERT_TRUE(QFile::copy(flac, path));
    fs.Fill();
    TFLACfile f;
    ASSERT_TRUE(f.ReadFromFile(path));
    f.Title = QStringLiteral("u");
    EXPECT_TRUE(f.SaveToFile());
    ASSERT_TRUE(f.ReadFromFile(path));
    EXPECT_EQ(f.Title, "u");
}

}  // namespace
