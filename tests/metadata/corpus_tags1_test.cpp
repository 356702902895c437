// Robustness over the shared corpus: every MP3, APE, WavPack, MPC and ID3 file, many of them
// deliberately broken, is read by every reader of this family without a crash, a hang or a huge
// allocation.
#include "metadata/ape_tag.h"
#include "metadata/id3v1_tag.h"
#include "metadata/id3v2_frames.h"
#include "metadata/id3v2_tag.h"
#include "metadata/tag_access.h"
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

QStringList CorpusFiles()
{
    QStringList files;
    const QString root = testsupport::CorpusDir();
    if (root.isEmpty())
        return files;
    QDirIterator it(root, {"*.mp3", "*.ape", "*.wv", "*.mpc", "*.id3"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

}  // namespace

TEST(CorpusTags1, EveryReaderFinishesOnEveryCorpusFile)
{
    if (testsupport::CorpusDir().isEmpty())
        GTEST_SKIP() << testsupport::CorpusMissing();
    const QStringList files = CorpusFiles();
    ASSERT_GT(files.size(), 50) << "corpus too small: " << testsupport::CorpusDir().toStdString();
    for (const QString& f : files) {
        QElapsedTimer timer;
        timer.start();
        metadata::TAudio audio;
        audio.ReadFromFile(f);
        metadata::TID3v2Tag frames;
        frames.ReadFromFile(f);
        QByteArray picture;
        QString mime;
        frames.GetPicture(picture, QStringLiteral("*"), mime);
        for (const metadata::RField& field : audio.APE->Fields)
            EXPECT_LE(field.Value.size(), 16384);
        // A hang guard, not a speed target: a bounded reader needs milliseconds here.
        EXPECT_LT(timer.elapsed(), kSanitized ? 5000 : 1000) << f.toStdString();
    }
}

TEST(CorpusTags1, TagprobeReadsTheWholeCorpusInOneProcessPerFormat)
{
    if (testsupport::CorpusDir().isEmpty())
        GTEST_SKIP() << testsupport::CorpusMissing();
    const QStringList files = CorpusFiles();
    ASSERT_FALSE(files.isEmpty());
    for (const char* format : {"id3v1", "id3v2", "ape"}) {
        QStringList args;
        QString program = QStringLiteral(TAVIX_BINARY_DIR "/bin/tagprobe");
        // The data limit turns any allocation far beyond the files' sizes into a failed run.
        if (!kSanitized && testsupport::HaveProgram(QStringLiteral("prlimit"))) {
            args << "--data=" + QString::number(160 << 20) << program;
            program = QStringLiteral("prlimit");
        }
        args << "read" << QString::fromLatin1(format) << files;
        QByteArray out;
        const int rc = testsupport::Run(program, args, &out, 120000);
        EXPECT_TRUE(rc == 0 || rc == 1) << format << " exited with " << rc;
        EXPECT_EQ(out.count("File="), files.size()) << format;
    }
}
