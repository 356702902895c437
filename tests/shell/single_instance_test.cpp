/*
 * Checks the hand-over between a running player and a later start. A hand-over frame is two
 * little-endian 32-bit words, a code and a byte count, followed by the path in UTF-16 with a
 * terminating zero unit. DecodeCopyData reports through FrameError why it refuses a frame.
 * SingleInstance is used in order: Acquire, then Listen with a callback that receives the path and
 * a done function, then HandOver from another thread, which reports Opened, NotTaken or
 * NothingToHand. Each socket test points XDG_RUNTIME_DIR at a temporary folder and restores it
 * afterwards.
 */
#include "shell/single_instance.h"

#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace shell;

TEST(HandOverFrame, RoundTripsEveryKindOfPath)
{
    const QString paths[] = {
        QStringLiteral("/music/a.mp3"),
        QString::fromUtf8("/音乐/周杰伦 - 稻香.flac"),
        QString::fromUtf8("/m/\U0001D11E clef.ogg"),  // a surrogate pair
        QString(5000, u'x'),                             // long paths travel whole
    };
    for (const QString& p : paths) {
        const QByteArray f = EncodeCopyData(p);
        EXPECT_EQ(qFromLittleEndian<quint32>(f.constData()), 74u);
        // The count covers the path's UTF-16 units plus the terminator, at two bytes each. '/a'
        // gives (2 + 1) * 2 = 6, and the surrogate pair counts as two units.
        EXPECT_EQ(qFromLittleEndian<quint32>(f.constData() + 4), quint32((p.size() + 1) * 2));
        FrameError e;
        const auto got = DecodeCopyData(f, &e);
        ASSERT_TRUE(got.has_value()) << p.left(40).toStdString();
        EXPECT_EQ(*got, p);
    }
}

TEST(HandOverFrame, RefusesMalformedFrames)
{
    // Builds a frame around any payload. A count of 0 or more overwrites the byte count at offset
    // 4 after encoding, so header and payload can disagree.
    auto frame = [](quint32 code, const QByteArray& payload, qint64 count = -1) {
        QByteArray f = EncodeFrame(code, payload);
        if (count >= 0)
            qToLittleEndian<quint32>(quint32(count), f.data() + 4);
        return f;
    };
    // ok.mid(8) is the payload of a valid frame for '/a', with its eight header bytes dropped.
    const QByteArray ok = EncodeCopyData(QStringLiteral("/a"));
    // A count of 64 over a 6-byte payload is Incomplete, but 1 << 30 is TooLong, so the size cap
    // is checked before the data's length. In the last row the zero unit lies after the 4 counted
    // bytes, so the decoder reports NoTerminator.
    struct Case { const char* what; QByteArray f; FrameError want; } cases[] = {
        {"wrong code", frame(75, ok.mid(8)), FrameError::BadCode},
        {"odd count", frame(74, QByteArray("/\0a\0\0", 5)), FrameError::OddCount},
        {"no terminator", frame(74, QByteArray("/\0a\0", 4)), FrameError::NoTerminator},
        {"empty path", frame(74, QByteArray("\0\0", 2)), FrameError::Empty},
        {"count beyond the data", frame(74, ok.mid(8), 64), FrameError::Incomplete},
        {"huge count", frame(74, ok.mid(8), 1 << 30), FrameError::TooLong},
        {"short header", QByteArray("\x4a\0\0", 3), FrameError::Incomplete},
        {"zero after the count ends", frame(74, QByteArray("/\0a\0\0\0", 6), 4), FrameError::NoTerminator},
    };
    for (const auto& c : cases) {
        // e starts at None, so each row checks that the decoder set the reason itself.
        FrameError e = FrameError::None;
        EXPECT_FALSE(DecodeCopyData(c.f, &e).has_value()) << c.what;
        EXPECT_EQ(int(e), int(c.want)) << c.what;
    }
}

namespace {

// Counts the process's open descriptors through /proc/self/fd, which ties the test to Linux; only
// the difference between two counts is used.
int OpenFds() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size()); }

}  // namespace

// Thousands of idle connections of the same user: the first instance takes a few at a time and leaves
// the rest in the socket's queue (each one taken is watched by the window's event loop, and thousands
// of them stalled it); once they go, a real hand-over is answered.
TEST(HandOver, IdleConnectionsAreTakenAFewAtATime)
{
    testsupport::TempDir runtime;
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // The 2000 client sockets and the connections the first instance accepts share this process's
    // limit. The soft limit is raised to 2 * 2000 + 256, or to the hard limit if that is lower,
    // and restored after the scope.
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    constexpr int kIdle = 2000;
    rlimit raised = files;
    raised.rlim_cur = std::min<rlim_t>(files.rlim_max, kIdle * 2 + 256);
    ::setrlimit(RLIMIT_NOFILE, &raised);
    {
        SingleInstance first;
        ASSERT_TRUE(first.Acquire());
        QStringList opened;
        ASSERT_TRUE(first.Listen([&opened](const QString& p, std::function<void(bool)> done) {
            opened << p;
            done(true);
        }));
        // The address is zeroed before the path bytes are copied in, so the rest of sun_path stays
        // zero.
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray sock = QFile::encodeName(first.socketPath());
        std::memcpy(addr.sun_path, sock.constData(), size_t(sock.size()));
        // Taken before the clients connect, so the later count sees only new descriptors.
        const int before = OpenFds();
        std::vector<int> idle;
        for (int i = 0; i < kIdle; ++i) {
            // Non-blocking, so connect returns at once even when the listen queue is full.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ASSERT_GE(fd, 0);
            ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);  // queued or refused: both fine
            idle.push_back(fd);
        }
        // Fifty rounds of up to 5 ms each give the first instance time to accept whatever it will.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // New descriptors minus the 2000 client sockets are the connections the first instance
        // accepted. For example, 2030 new descriptors mean 30 taken, within the limit of 32.
        const int taken = OpenFds() - before - kIdle;
        EXPECT_LE(taken, 32) << "the first instance took " << taken << " idle connections at once";

        // Closing the clients lets the queue drain before the real hand-over.
        for (int fd : idle)
            ::close(fd);
        // The file must exist; the next test shows that a missing path gives NothingToHand.
        const QString song = runtime.path() + QStringLiteral("/song.wav");
        ASSERT_TRUE(testsupport::WriteAll(song, "RIFF"));
        std::atomic<bool> done{false}, handed{false};
        // HandOver blocks until it is answered, so it runs on its own thread while this thread
        // pumps the events that serve Listen. done ends the pumping.
        std::thread later([&] {
            handed = SingleInstance::HandOver(song, 10000) == SingleInstance::HandOverResult::Opened;
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        later.join();
        EXPECT_TRUE(handed);
        // The listener received exactly the handed path, once.
        EXPECT_EQ(opened, QStringList{song});
    }
    ::setrlimit(RLIMIT_NOFILE, &files);
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

// A player that does not open the handed file (it is closing) does not acknowledge it: the later
// start knows it was not taken.
TEST(HandOver, AFileTheFirstInstanceDoesNotOpenIsNotAcknowledged)
{
    testsupport::TempDir runtime;
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    {
        SingleInstance first;
        ASSERT_TRUE(first.Acquire());
        // opens is read when the callback runs, so setting it between hand-overs changes the
        // answer without calling Listen again.
        bool opens = false;
        ASSERT_TRUE(first.Listen([&opens](const QString&, std::function<void(bool)> done) { done(opens); }));
        // the later instance runs beside the first one's event loop
        auto handOver = [](const QString& path) {
            std::atomic<bool> done{false};
            SingleInstance::HandOverResult result{};
            std::thread later([&] {
                result = SingleInstance::HandOver(path, 10000);
                done = true;
            });
            while (!done)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            later.join();
            return result;
        };
        const QString song = runtime.path() + QStringLiteral("/song.wav");
        ASSERT_TRUE(testsupport::WriteAll(song, "RIFF"));
        opens = false;
        // done(false) makes the later start report NotTaken.
        EXPECT_EQ(handOver(song), SingleInstance::HandOverResult::NotTaken);
        opens = true;
        EXPECT_EQ(handOver(song), SingleInstance::HandOverResult::Opened);
        // A path that does not exist is reported as NothingToHand.
        EXPECT_EQ(handOver(runtime.path() + QStringLiteral("/none.wav")),
                  SingleInstance::HandOverResult::NothingToHand);
    }
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
}
