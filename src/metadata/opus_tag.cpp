#include "metadata/opus_tag.h"

#include "metadata/ogg_page.h"

#include <QFileInfo>
#include <QtEndian>

namespace metadata {

TOGGStream::TOGGStream(QFile* source) : Source(source)
{
    const qint64 pos = Source->pos();
    FirstPageHead = Source->read(282);
    Source->seek(pos);
}

bool TOGGStream::ReadPage(QByteArray& body)
{
    OggPageHeader page;
    if (!ReadOggPageHeader(*Source, Source->pos(), page))
        return false;
    body = Source->read(page.bodySize);
    if (body.size() != page.bodySize)
        return false;
    ++PageCount;
    return true;
}

int TOpusTag::LoadFromFile(const QString& path)
{
    Loaded = false;
    CommentKind = 0;
    CommentCount = 0;
    Frames.clear();
    IdentificationPacket.clear();
    PageCount = 0;
    QFile f(path);
    if (!QFileInfo::exists(path) || !f.open(QIODevice::ReadOnly))
        return 4;
    const qint64 start = LeadingId3v2Size(f);
    if (!f.seek(start))
        return 65535;
    TOGGStream stream(&f);
    if (!stream.FirstPageHead.startsWith("OggS"))
        return 65535;
    QByteArray buffer;
    const bool pages = stream.ReadPage(IdentificationPacket) && stream.ReadPage(buffer);
    PageCount = stream.PageCount;
    if (!pages)
        return 65535;
    qint64 p = 0;
    if (buffer.startsWith("OpusTags")) {
        CommentKind = 2;
        p = 8;
    } else if (buffer.startsWith("\x03vorbis")) {
        CommentKind = 1;
        p = 7;
    } else {
        return 65535;
    }
    // Makes sure count bytes are buffered from p, appending further pages as needed.
    auto need = [&](quint64 count) {
        QByteArray more;
        while (quint64(buffer.size() - p) < count) {
            if (!stream.ReadPage(more))
                return false;
            buffer += more;
        }
        return true;
    };
    auto read32 = [&](quint32& v) {
        if (!need(4))
            return false;
        v = qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(buffer.constData()) + p);
        p += 4;
        return true;
    };
    quint32 vendorLength = 0;
    if (!read32(vendorLength) || !need(vendorLength))
        return 65535;
    p += vendorLength;
    if (!read32(CommentCount))
        return 65535;
    for (quint32 i = 0; i < CommentCount; ++i) {
        quint32 length = 0;
        if (!read32(length) || !need(length)) {
            PageCount = stream.PageCount;
            return 65535;
        }
        const QByteArray comment = buffer.mid(p, length);
        p += length;
        const qsizetype eq = comment.left(5000).indexOf('=');
        if (eq < 0)
            continue;
        auto frame = std::make_unique<TOpusTagFrame>();
        frame->FrameName = QString::fromLatin1(comment.left(eq)).toUpper();
        frame->Value = comment.mid(eq + 1);
        frame->FrameKind = frame->FrameName == QLatin1String("METADATA_BLOCK_PICTURE") ? 2 : 1;
        frame->FrameIndex = int(Frames.size());
        frame->Owner = this;
        Frames.push_back(std::move(frame));
    }
    PageCount = stream.PageCount;
    Loaded = true;
    SourceFile = path;
    return 0;
}

int TOpusTag::FindFrame(const QString& name) const
{
    for (size_t i = 0; i < Frames.size(); ++i)
        if (Frames[i]->FrameName.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString TOpusTag::FrameText(const QString& name) const
{
    const int i = FindFrame(name);
    return i < 0 ? QString() : QString::fromUtf8(Frames[size_t(i)]->Value);
}

bool TOpusTag::GetPicture(int index, QByteArray& data, TOpusVorbisCoverArtInfo& info) const
{
    info = TOpusVorbisCoverArtInfo();
    if (index < 0 || index >= int(Frames.size()) ||
        Frames[size_t(index)]->FrameName != QLatin1String("METADATA_BLOCK_PICTURE"))
        return false;
    // Characters outside the Base64 alphabet, such as line breaks, are skipped.
    const QByteArray block = QByteArray::fromBase64(Frames[size_t(index)]->Value);
    qint64 p = 0;
    auto read32 = [&](quint32& v) {
        if (block.size() - p < 4)
            return false;
        v = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(block.constData()) + p);
        p += 4;
        return true;
    };
    quint32 length = 0;
    if (!read32(info.PictureType) || !read32(length) || length > quint64(block.size() - p))
        return false;
    p += length;
    if (!read32(length) || length > quint64(block.size() - p))
        return false;
    p += length;
    if (!read32(info.PictureWidth) || !read32(info.PictureHeight) || !read32(info.ColourDepth) ||
        !read32(info.ColoursUsed) || !read32(info.DataLength) || info.DataLength > quint64(block.size() - p))
        return false;
    data = block.mid(p, info.DataLength);
    return true;
}

TOpusTag& GlobalOpusTag()
{
    static TOpusTag instance;
    return instance;
}

}  // namespace metadata
