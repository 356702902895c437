#pragma once
// One player per user: the first process holds a lock and serves a local socket; a later one hands
// over an existing file or folder named on its command line and ends.
//
// Frames on the socket, little-endian: u32 code, u32 byte count, then that many bytes.
//   answer (server -> client, on connect):   code 1, count 0
//   hand-over (client -> server):            code 74, count = (UTF-16 units + 1) * 2, UTF-16LE path + 0
//   opened (server -> client, after opening): code 74, count 0; a player that is closing closes the
//   connection without it
#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QSocketNotifier;

namespace shell {

inline constexpr char kInstanceGuid[] = "{2BE6D96E-827F-4BF9-B33E-8740412CDE96}";
inline constexpr quint32 kFrameAnswer = 1;
inline constexpr quint32 kFrameCopyData = 74;
inline constexpr quint32 kMaxFrameBytes = 1 << 20;

// How long a later start waits for the running player to answer, take its path and open it. The
// player opens it on its window's thread once no box or list operation holds that thread, which
// takes a moment; a player that does not answer in this time is hung or busy with the user.
inline constexpr int kHandOverWaitMs = 3000;
// How long a later start whose path the running player did not take (it is closing) then waits
// for the lock, to take that player's place; in all a later start waits at most the sum (8 s).
inline constexpr int kTakeOverWaitMs = 5000;
// How long the running player keeps a connected later start that has not sent its path: one that
// sends nothing must not hold one of the few places for later starts.
inline constexpr int kPeerSilenceMs = 5000;

QByteArray EncodeFrame(quint32 code, const QByteArray& payload = QByteArray());
QByteArray EncodeCopyData(const QString& path);

enum class FrameError { None, Incomplete, BadCode, OddCount, TooLong, NoTerminator, Empty };
// Validates a whole hand-over frame and returns its path; sets error when it is refused.
std::optional<QString> DecodeCopyData(const QByteArray& frame, FrameError* error = nullptr);

// The private folder (0700) that holds the lock and the socket: $XDG_RUNTIME_DIR (or /tmp)
// + "/tavix-" + GUID + "-" + uid. Empty when it cannot be made safely.
QString InstanceFolder();

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, waiting up to waitMs for it; true makes this the first instance. A lock left by
    // a killed process is free again.
    bool Acquire(int waitMs = 0);
    // Called for each valid hand-over; done(true) once the file has been opened, done(false) when it
    // will not be (the player is closing). Until done the later instance waits.
    using PathHandler = std::function<void(const QString& path, std::function<void(bool opened)> done)>;
    // First instance only: serves later instances.
    bool Listen(PathHandler onPath);
    bool isFirst() const { return lockFd_ >= 0; }
    QString socketPath() const;

    // A later instance: waits for the first instance's answer and hands over arg when it names an
    // existing regular file or folder. Never waits longer than timeoutMs in all.
    enum class HandOverResult {
        Opened,         // handed over and opened
        NothingToHand,  // no existing file or folder named
        NotTaken,       // no answer, or closed without opening it (the first instance is closing)
        Pending,        // handed over, not opened in time: the first instance opens it once it is free
    };
    static HandOverResult HandOver(const QString& arg, int timeoutMs = kHandOverWaitMs);

private:
    void onConnection();
    void serve(int fd);
    // later instances served at once; more wait in the socket's queue
    static constexpr int kMaxPeers = 16;
    int lockFd_ = -1;
    int listenFd_ = -1;
    int peers_ = 0;
    QSocketNotifier* listener_ = nullptr;
    PathHandler onPath_;
};

}  // namespace shell
