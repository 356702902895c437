// Writes handed to the background writer: they land in the order given, whatever their sizes, and
// their outcome reaches the caller's thread unless the object it belongs to has gone.
#include "platform/background_write.h"
#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

using testsupport::ReadAll;

namespace {

// Write i's bytes: the earlier the write, the longer it takes, so a writer that ran them side by side
// would let later ones land first.
QByteArray Payload(int i, int count) { return QByteArray((count - i) * 64 * 1024, char('a' + i)); }

}  // namespace

TEST(BackgroundWrite, WritesLandInTheOrderGivenAndAnswerOnTheCallersThread)
{
    testsupport::TempDir dir;
    const QString a = dir.file("a.m3u8"), b = dir.file("b.m3u8");
    QObject context;
    std::vector<int> answered;
    constexpr int kWrites = 20;
    for (int i = 0; i < kWrites; ++i) {
        platform::WriteFileInBackground(i % 3 ? a : b, Payload(i, kWrites), &context,
                                        [&answered, &context, i](bool ok, const QString& reason) {
                                            EXPECT_TRUE(ok) << reason.toStdString();
                                            EXPECT_EQ(QThread::currentThread(), context.thread());
                                            answered.push_back(i);
                                        });
    }
    platform::WaitForBackgroundWrites();
    std::vector<int> inOrder(kWrites);
    for (int i = 0; i < kWrites; ++i)
        inOrder[size_t(i)] = i;
    EXPECT_EQ(answered, inOrder);
    EXPECT_EQ(ReadAll(a), Payload(19, kWrites)) << "an earlier write of a.m3u8 landed last";
    EXPECT_EQ(ReadAll(b), Payload(18, kWrites));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"a.m3u8", "b.m3u8"})) << "a temporary was left";
}

TEST(BackgroundWrite, FailureIsAnsweredAndAGoneObjectHearsNothing)
{
    testsupport::TempDir dir;
    QObject context;
    bool answered = false, written = true;
    QString reason;
    platform::WriteFileInBackground(dir.file("missing/list.m3u8"), "x", &context, [&](bool ok, const QString& why) {
        answered = true;
        written = ok;
        reason = why;
    });
    auto gone = std::make_unique<QObject>();
    bool heard = false;
    platform::WriteFileInBackground(dir.file("kept.m3u8"), "kept", gone.get(), [&](bool, const QString&) { heard = true; });
    gone.reset();
    // answered from the event loop, without waiting
    QElapsedTimer t;
    t.start();
    while (!answered && t.elapsed() < 5000)
        testsupport::Spin(10);
    ASSERT_TRUE(answered);
    EXPECT_FALSE(written);
    EXPECT_FALSE(reason.isEmpty());
    platform::WaitForBackgroundWrites();
    EXPECT_FALSE(heard) << "an answer reached a deleted object";
    EXPECT_EQ(ReadAll(dir.file("kept.m3u8")), "kept") << "the write itself still lands";
}

TEST(BackgroundWrite, NewFileWriteNeverReplacesAFileThatExistsWhenItsTurnComes)
{
    testsupport::TempDir dir;
    const QString file = dir.file("Album.m3u8");
    QObject context;
    std::vector<bool> outcomes;
    auto record = [&outcomes](bool ok, const QString&) { outcomes.push_back(ok); };
    // the first new write lands before the second's turn: the second finds the file and fails
    platform::WriteNewFileInBackground(file, "first", &context, record);
    platform::WriteNewFileInBackground(file, "second", &context, record);
    platform::WaitForBackgroundWrites();
    EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
    EXPECT_EQ(ReadAll(file), "first");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Album.m3u8"}) << "a temporary was left";
}
