#pragma once
// One player per user: the first process holds a lock and serves a local socket; a later one hands
// over an existing file named on its command line and ends.
//
// Frames on the socket, little-endian: u32 code, u32 byte count, then that many bytes.
//   answer (server -> client, on connect):   code 1, count 0
//   hand-over (client -> server):            code 74, count = (UTF-16 units + 1) * 2, UTF-16LE path + 0
//   opened (server -> client, after opening): code 74, count 0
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

    // Takes the lock; true makes this the first instance. A lock left by a killed process is free again.
    bool Acquire();
    // First instance only: serves later instances; onPath runs for each valid hand-over and must have
    // opened the file when it returns.
    bool Listen(std::function<void(const QString&)> onPath);
    bool isFirst() const { return lockFd_ >= 0; }
    QString socketPath() const;

    // A later instance: waits for the first instance's answer and hands over arg when it names an
    // existing regular file. Returns true when something was handed over and acknowledged. Never
    // waits longer than timeoutMs in all.
    static bool HandOver(const QString& arg, int timeoutMs = 3000);

private:
    void onConnection();
    void serve(int fd);
    // later instances served at once; more wait in the socket's queue
    static constexpr int kMaxPeers = 16;
    int lockFd_ = -1;
    int listenFd_ = -1;
    int peers_ = 0;
    QSocketNotifier* listener_ = nullptr;
    std::function<void(const QString&)> onPath_;
};

}  // namespace shell
