#pragma once
// A small tmpfs mounted for one test, to make writes fail with "No space left on device". Mounting
// needs root (as in CI); elsewhere available() is false and the test skips.
#include <QString>
#include <QStringList>

namespace testsupport {

class SmallFileSystem {
public:
    static constexpr long kSizeKiB = 200;
    SmallFileSystem();
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool available() const { return mounted_; }
    QString file(const QString& name) const { return path_ + u'/' + name; }
    // Takes every free byte left, so that the next write of any size fails.
    bool fill();
    // Names in the folder other than the filler, sorted.
    QStringList names() const;

private:
    QString path_;
    bool mounted_ = false;
};

}  // namespace testsupport
