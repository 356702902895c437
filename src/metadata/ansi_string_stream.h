#pragma once
// TAnsiStringStream: the in-memory byte stream on which the tag writers assemble a new tag.
#include <QByteArray>
#include <QString>

namespace metadata {

class TAnsiStringStream {
public:
    explicit TAnsiStringStream(const QByteArray& initial = QByteArray()) : data_(initial) {}

    // Copies min(count, size - position) bytes and advances.
    qint64 Read(void* buffer, qint64 count);
    // Drops what lay behind position + count, then copies and advances.
    qint64 Write(const void* buffer, qint64 count);
    qint64 Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }
    // origin 0: from the start; 1: from the position; 2: from the end, offset counted backwards.
    qint64 Seek(qint64 offset, int origin);
    void SetSize(qint64 size);
    // The text in the legacy code page, no length and no terminator.
    void WriteString(const QString& text);

    qint64 Size() const { return data_.size(); }
    qint64 Position() const { return position_; }
    const QByteArray& DataString() const { return data_; }

private:
    QByteArray data_;
    qint64 position_ = 0;
};

}  // namespace metadata
