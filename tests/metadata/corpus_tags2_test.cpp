// Every reader of this family on every corpus file, and tagprobe against mutagen on files made here.
#include "metadata/flac_file.h"
#include "metadata/mp4_tag.h"
#include "metadata/ogg_vorbis.h"
#include "metadata/opus_tag.h"
#include "metadata/wma_file.h"

#include "corpus_tags2_fixtures.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace metadata;
using testsupport::TempDir;

namespace {

// Runs every reader of this family on each corpus file, whatever its extension. Then, on a copy,
// it runs the writers for each format whose reader accepted the file, and prints the slowest file.
// ReadWMATags must return true even for files that are not WMA.
TEST(CorpusTags2Test, EveryCorpusFileIsReadAndWrittenWithoutHarm)
{
    const QString corpus = testsupport::CorpusDir();
    if (corpus.isEmpty())
        GTEST_SKIP() << testsupport::CorpusMissing();
    TempDir dir;
    int files = 0;
    qint64 slowest = 0;
    QString slowestFile;
    QDirIterator it(corpus, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString ext = QFileInfo(path).suffix().toLower();
        ++files;
        QElapsedTimer timer;
        timer.start();
        // All readers on every file: a reader must survive files that are not its format as well.
        TOggVorbis ogg;
        const bool isOgg = ogg.ReadFromFile(path);
        // The result is discarded; the call only exercises the check.
        ogg.Valid();
        TFLACfile flac;
        const bool isFlac = flac.ReadFromFile(path);
        QByteArray data;
        TFlacPicture picture;
        if (isFlac)
            flac.GetPicture(0, data, picture);
        TWMAFile wma;
        wma.ReadFromFile(path);
        TTagsData tags;
        EXPECT_TRUE(ReadWMATags(path, tags)) << path.toStdString();
        TMP4Tag mp4;
        mp4.LoadFromFile(path);
        MP4TextItems(mp4);
        TOpusTag opus;
        // A return of 0 means the Opus tags loaded, and then each frame's picture is fetched.
        if (opus.LoadFromFile(path) == 0)
            for (size_t i = 0; i < opus.Frames.size(); ++i) {
                TOpusVorbisCoverArtInfo info;
                opus.GetPicture(int(i), data, info);
            }

        // The writers on a copy of every file their reader accepted.
        const QString copy = dir.file("copy." + ext);
        // QFile::copy does not overwrite an existing file, so the copy from the previous file must
        // go first.
        QFile::remove(copy);
        if ((isOgg || isFlac || wma.Exists) && QFile::copy(path, copy)) {
            if (isOgg && ogg.ReadFromFile(copy)) {
                ogg.Title = QStringLiteral("New title");
                // A refused save is allowed; only a save that reports success must read back the
                // new title.
                if (ogg.SaveToFile(copy)) {
                    EXPECT_TRUE(ogg.ReadFromFile(copy) && ogg.Title == "New title") << path.toStdString();
                }
            }
            if (isFlac && flac.ReadFromFile(copy)) {
                flac.Title = QStringLiteral("New title");
                // There is no path argument; the re-read on the next line expects the change in
                // the copy that flac just read.
                if (flac.SaveToFile()) {
                    EXPECT_TRUE(flac.ReadFromFile(copy) && flac.Title == "New title") << path.toStdString();
                }
            }
            if (wma.Exists && ReadWMATags(copy, tags)) {
                tags.Title = QStringLiteral("New title");
                if (WriteWMATags(copy, tags)) {
                    EXPECT_TRUE(ReadWMATags(copy, tags) && tags.Title == "New title") << path.toStdString();
                }
            }
        }
        if (timer.elapsed() > slowest) {
            slowest = timer.elapsed();
            slowestFile = path;
        }
    }
    // The corpus must hold more than 100 files.
    EXPECT_GT(files, 100);
    std::printf("corpus: %d files, slowest %lld ms (%s)\n", files, slowest, qPrintable(slowestFile));
}

// Tags a file with mutagen and prints the six fields as mutagen reads them back.
struct AgreementCase {
    const char* format;  // tagprobe format
    const char* codec;
    const char* file;
    const char* script;
};

// Track numbers differ by format: FLAC stores "7/9" and MP4 prints its (7, 9) pair as "7/9", while
// the others store "7". For ASF the last value of each attribute is read.
const AgreementCase kAgreement[] = {
    {"ogg", "libvorbis", "a.ogg",
     "from mutagen.oggvorbis import OggVorbis as K\nf=K(P)\nf.update({'artist':A,'title':T,'album':B,"
     "'tracknumber':'7','genre':G,'date':Y})\nf.save()\nf=K(P)\nv=[f[k][0] for k in "
     "['artist','title','album','tracknumber','genre','date']]"},
    {"flac", "flac", "a.flac",
     "from mutagen.flac import FLAC as K\nf=K(P)\nf.update({'artist':A,'title':T,'album':B,"
     "'tracknumber':'7/9','genre':G,'date':Y})\nf.save()\nf=K(P)\nv=[f[k][0] for k in "
     "['artist','title','album','tracknumber','genre','date']]"},
    {"opus", "libopus", "a.opus",
     "from mutagen.oggopus import OggOpus as K\nf=K(P)\nf.update({'artist':A,'title':T,'album':B,"
     "'tracknumber':'7','genre':G,'date':Y})\nf.save()\nf=K(P)\nv=[f[k][0] for k in "
     "['artist','title','album','tracknumber','genre','date']]"},
    {"mp4", "aac", "a.m4a",
     "from mutagen.mp4 import MP4 as K\nf=K(P)\nf.update({'\\xa9ART':A,'\\xa9nam':T,'\\xa9alb':B,"
     "'trkn':[(7,9)],'\\xa9gen':G,'\\xa9day':Y})\nf.save()\nf=K(P)\nn=f['trkn'][0]\n"
     "v=[f['\\xa9ART'][0],f['\\xa9nam'][0],f['\\xa9alb'][0],'%d/%d'%n,f['\\xa9gen'][0],f['\\xa9day'][0]]"},
    {"wma", "wmav2", "a.wma",
     "from mutagen.asf import ASF as K\nf=K(P)\nf.update({'Author':A,'Title':T,'WM/AlbumTitle':B,"
     "'WM/TrackNumber':'7','WM/Genre':G,'WM/Year':Y})\nf.save()\nf=K(P)\nv=[str(f[k][-1]) for k in "
     "['Author','Title','WM/AlbumTitle','WM/TrackNumber','WM/Genre','WM/Year']]"},
};

// Each format gets a one-second tone from ffmpeg, tagged by mutagen with non-ASCII letters.
// Mutagen's own reading, printed as Name=value lines, must match tagprobe's output.
TEST(CorpusTags2Test, TagprobeAgreesWithMutagen)
{
    TempDir dir;
    const QString tagprobe = QStringLiteral(TAVIX_BINARY_DIR "/bin/tagprobe");
    for (const AgreementCase& c : kAgreement) {
        SCOPED_TRACE(c.format);
        const QString path = tags2::MakeAudio(dir, c.file, c.codec);
        const QByteArray expected = tags2::Mutagen(
            path, QStringLiteral("A,T,B,G,Y='Ärtist','Tïtle','Album name','Jazz','1999'\n") + c.script +
                      "\nsys.stdout.buffer.write(''.join('%s=%s\\n'%kv for kv in zip("
                      "['Artist','Title','Album','Track','Genre','Year'],v)).encode())");
        const QByteArray got = tags2::Tool(tagprobe, {"read", c.format, path});
        // Only tagprobe's first six lines are compared, rejoined with a final newline to match
        // mutagen's form.
        EXPECT_EQ(QString::fromUtf8(got.split('\n').mid(0, 6).join('\n') + '\n'), QString::fromUtf8(expected));
    }
}

}  // namespace
