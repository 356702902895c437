#include "metadata/id3v2_tag.h"

#include "metadata/id3v2_bytes.h"
#include "metadata/tag_access.h"
#include "metadata/ansi_string_stream.h"
#include "platform/codepage.h"
#include "platform/safe_file.h"

#include <array>
#include <charconv>

namespace metadata {

using namespace id3v2;

namespace {

// The eighteen frames this class knows: ID3v2.3/2.4 identifier and ID3v2.2 identifier.
enum FrameIndex {
    fTIT2, fTPE1, fTALB, fTRCK, fTYER, fTCON, fCOMM, fTCOM, fTENC, fTCOP, fTLAN, fWXXX, fTDRC, fTOPE,
    fTIT1, fTOAL, fTSIZ, fUSLT, kFrameCount
};
constexpr std::array<std::pair<const char*, const char*>, kFrameCount> kFrames = {{
    {"TIT2", "TT2"}, {"TPE1", "TP1"}, {"TALB", "TAL"}, {"TRCK", "TRK"}, {"TYER", "TYE"}, {"TCON", "TCO"},
    {"COMM", "COM"}, {"TCOM", "TCM"}, {"TENC", "TEN"}, {"TCOP", "TCR"}, {"TLAN", "TLA"}, {"WXXX", "WXX"},
    {"TDRC", "TOR"}, {"TOPE", "TOA"}, {"TIT1", "TT1"}, {"TOAL", "TOT"}, {"TSIZ", "TSI"}, {"USLT", "ULT"},
}};

struct Stored {
    bool present = false;
    int encoding = 0;
    QByteArray value;  // without the encoding byte
};

bool IsFrameIdChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

QString General(const Stored& s)
{
    return TrimText(DecodeEncoded(s.value.constData(), s.value.size(), s.encoding));
}

QString Oem(const Stored& s) { return TrimText(platform::DecodeOem(CutAtZero(s.value))); }

QString Pair(const Stored& a, const Stored& b)
{
    if (a.encoding == 0 && b.encoding == 0) {
        const QString t = Oem(a);
        return t.isEmpty() ? Oem(b) : t;
    }
    const QString t = General(a);
    return t.isEmpty() ? General(b) : t;
}

// Text after the language (when hasLanguage) and the description.
QString Described(const Stored& s, bool hasLanguage, bool urlText)
{
    if (!s.present)
        return {};
    const qsizetype from = hasLanguage ? 3 : 0;
    if (s.value.size() < from)
        return {};
    const qsizetype term = FindTerminator(s.value, from, s.encoding);
    qsizetype start;
    if (term >= 0)
        start = term + ((s.encoding == 1 || s.encoding == 2) ? 2 : 1);
    else
        start = from + ((s.encoding == 1 || s.encoding == 2) ? 1 : 0);
    start = std::min(start, s.value.size());
    const char* p = s.value.constData() + start;
    const qsizetype n = s.value.size() - start;
    if (urlText)  // a link is 8-bit text whatever the description's encoding
        return TrimText(DecodeEncoded(p, n, 0));
    if (s.encoding == 0)
        return TrimText(platform::DecodeOem(CutAtZero(QByteArray(p, n))));
    return TrimText(DecodeEncoded(p, n, s.encoding));
}

QByteArray TextFrameValue(const QString& text) { return Utf16WithBom(text); }

}  // namespace

namespace id3v2 {

void ParseTag(const QByteArray& bytes, qint64 fileSize, RawTag& tag)
{
    tag = RawTag();
    if (bytes.size() < 10 || !bytes.startsWith("ID3"))
        return;
    const char* h = bytes.constData();
    tag.present = true;
    tag.version = quint8(h[3]);
    tag.flags = quint8(h[5]);
    qint64 size = qint64(Synchsafe(h + 6)) + 10;
    if (tag.version == 4 && (tag.flags & 0x10))
        size += 10;
    tag.tagSize = size > fileSize ? 0 : size;
    if (tag.version < 2 || tag.version > 4 || tag.tagSize == 0)
        return;
    if (tag.version == 2 && (tag.flags & 0x40))  // compressed 2.2 tags have no defined layout
        return;

    const qint64 end = std::min<qint64>(tag.tagSize, bytes.size());
    QByteArray body = bytes.mid(10, end - 10);
    if (tag.version < 4 && (tag.flags & 0x80))
        body = RemoveUnsync(body);
    qint64 pos = 0;
    if (tag.version >= 3 && (tag.flags & 0x40) && body.size() >= 4 && !LooksLikeFrameId(body.constData())) {
        const qint64 ext = tag.version == 3 ? qint64(BigEndian32(body.constData())) + 4 : qint64(Synchsafe(body.constData()));
        pos = ext;  // past the tag: no frames
    }
    const bool plainSizes = tag.version == 4 && UsesPlainFrameSizes(body, pos);
    const int idLen = tag.version == 2 ? 3 : 4;
    const int headLen = tag.version == 2 ? 6 : 10;
    const qint64 limit = body.size();
    while (pos >= 0 && limit - pos >= headLen) {
        const char* p = body.constData() + pos;
        bool valid = true;
        for (int i = 0; i < idLen; ++i)
            valid = valid && IsFrameIdChar(p[i]);
        if (!valid)
            break;
        qint64 frameSize;
        if (tag.version == 2)
            frameSize = BigEndian24(p + 3);
        else if (tag.version == 3 || plainSizes)
            frameSize = BigEndian32(p + 4);
        else
            frameSize = Synchsafe(p + 4);
        if (frameSize > limit - pos - headLen)
            break;
        RawFrame f;
        f.id = QByteArray(p, idLen);
        if (tag.version > 2) {
            f.status = quint8(p[8]);
            f.format = quint8(p[9]);
            if (tag.version == 4 && (tag.flags & 0x80))  // the tag-wide flag covers every frame
                f.format |= 0x02;
        }
        f.data = body.mid(pos + headLen, frameSize);
        tag.frames.push_back(std::move(f));
        pos += headLen + frameSize;
    }
}

bool FrameContent(const RawFrame& frame, quint8 version, QByteArray& content)
{
    content = frame.data;
    if (version == 3) {
        if (frame.format & 0xC0)  // compressed or encrypted
            return false;
        if (frame.format & 0x20)
            content.remove(0, 1);
    } else if (version == 4) {
        if (frame.format & 0x0C)
            return false;
        if (frame.format & 0x02)
            content = RemoveUnsync(content);
        if (frame.format & 0x40)
            content.remove(0, 1);
        if (frame.format & 0x01)
            content.remove(0, 4);
    }
    return true;
}

}  // namespace id3v2

void TID3v2::ResetData()
{
    Exists = false;
    VersionID = 0;
    Size = 0;
    Track = 0;
    for (QString* s : {&Title, &Artist, &Album, &TrackString, &Year, &Genre, &Comment, &Composer, &Encoder,
                       &Copyright, &Language, &Link, &OriginalArtist, &Lyrics, &SizeText})
        s->clear();
}

void TID3v2::SetTitle(const QString& text) { Title = TrimText(text); }
void TID3v2::SetArtist(const QString& text) { Artist = TrimText(text); }
void TID3v2::SetAlbum(const QString& text) { Album = TrimText(text); }
void TID3v2::SetTrack(const QString& text) { TrackString = TrimText(text); }

bool TID3v2::ReadFromFile(const QString& path)
{
    ResetData();
    TagFile file;
    QByteArray head;
    if (!file.OpenRead(path) || !file.ReadAt(0, 10, head))
        return false;
    if (!head.startsWith("ID3"))
        return true;
    RawTag probe;
    ParseTag(head, file.Size(), probe);
    Exists = true;
    VersionID = probe.version;
    Size = probe.tagSize;
    if (VersionID < 2 || VersionID > 4 || Size == 0)
        return true;

    QByteArray bytes;
    if (!file.ReadAt(0, Size, bytes))
        return true;
    RawTag tag;
    ParseTag(bytes, file.Size(), tag);

    std::array<Stored, kFrameCount> st;
    const bool v2 = VersionID == 2;
    for (const RawFrame& f : tag.frames) {
        if (f.data.isEmpty())
            continue;
        for (int i = 0; i < kFrameCount; ++i) {
            if (f.id != (v2 ? kFrames[i].second : kFrames[i].first))
                continue;
            QByteArray content;
            if (!FrameContent(f, VersionID, content) || content.isEmpty())
                break;
            Stored& s = st[i];
            s.present = true;
            s.encoding = uchar(content[0]) <= 3 ? uchar(content[0]) : 0;
            s.value = content.mid(1);
            break;
        }
    }

    Title = Pair(st[fTIT2], st[fTIT1]);
    Artist = Pair(st[fTPE1], st[fTOPE]);
    Album = Pair(st[fTALB], st[fTOAL]);
    TrackString = General(st[fTRCK]);
    {
        const QString t = TrackString.section(u'/', 0, 0).trimmed();
        bool ok = false;
        const uint n = t.toUInt(&ok);
        Track = ok && n <= 0xFFFF ? quint16(n) : 0;
    }
    Year = General(st[fTYER]);
    if (Year.isEmpty())
        Year = General(st[fTDRC]).left(4);
    Genre = General(st[fTCON]);
    if (const qsizetype close = Genre.lastIndexOf(u')'); close >= 0)
        Genre = Genre.mid(close + 1);
    Comment = Described(st[fCOMM], true, false);
    Link = Described(st[fWXXX], false, true);
    Lyrics = Described(st[fUSLT], true, false);
    Composer = General(st[fTCOM]);
    Encoder = General(st[fTENC]);
    Copyright = General(st[fTCOP]);
    Language = General(st[fTLAN]);
    OriginalArtist = General(st[fTOPE]);
    SizeText = General(st[fTSIZ]);
    return true;
}

namespace {

// The old tag's frames give way only to frames of the same identifier that the new tag has, and a
// TDRC date to the TYER the year goes back as; a field read as empty (a genre "(17)") keeps its frame.
struct Replaced {
    std::vector<QByteArray> ids;
    bool operator()(const QByteArray& id23) const
    {
        for (const QByteArray& w : ids)
            if (w == id23 || (w == "TYER" && id23 == "TDRC"))
                return true;
        return false;
    }
};

// The ID3v2.3 identifier of an ID3v2.2 frame; empty when 2.3 has none.
QByteArray Id23From22(const QByteArray& id22)
{
    static const char* const map[][2] = {
        {"TP1", "TPE1"}, {"TT2", "TIT2"}, {"TAL", "TALB"}, {"TYE", "TYER"}, {"TCO", "TCON"}, {"TRK", "TRCK"},
        {"TCM", "TCOM"}, {"TOA", "TOPE"}, {"TCR", "TCOP"}, {"TEN", "TENC"}, {"TLA", "TLAN"}, {"TSS", "TSSE"},
        {"TMT", "TMED"}, {"TLE", "TLEN"}, {"TPB", "TPUB"}, {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"},
        {"TOT", "TOAL"}, {"TBP", "TBPM"}, {"TDY", "TDLY"}, {"TFT", "TFLT"}, {"TKE", "TKEY"}, {"TP2", "TPE2"},
        {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"}, {"TRC", "TSRC"}, {"TT1", "TIT1"}, {"TT3", "TIT3"},
        {"TXT", "TEXT"}, {"TXX", "TXXX"}, {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"}, {"WCM", "WCOM"},
        {"WCP", "WCOP"}, {"WPB", "WPUB"}, {"PIC", "APIC"}, {"ULT", "USLT"}, {"COM", "COMM"}, {"POP", "POPM"},
        {"WXX", "WXXX"}, {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"CRA", "AENC"}, {"ETC", "ETCO"}, {"EQU", "EQUA"},
        {"GEO", "GEOB"}, {"LNK", "LINK"}, {"MCI", "MCDI"}, {"MLL", "MLLT"}, {"REV", "RVRB"}, {"RVA", "RVAD"},
        {"SLT", "SYLT"}, {"STC", "SYTC"}, {"UFI", "UFID"}, {"PRV", "PRIV"}, {"IPL", "IPLS"}, {"TRD", "TRDA"},
        {"TDA", "TDAT"}, {"TIM", "TIME"}, {"TSI", "TSIZ"}};
    for (const auto& m : map)
        if (id22 == m[0])
            return m[1];
    return {};
}

// A 2.2 picture frame in the 2.3 layout: the three-letter image format becomes a MIME type.
QByteArray PictureFrom22(const QByteArray& data)
{
    if (data.size() < 5)
        return {};
    const QByteArray format = data.mid(1, 3).toLower();
    QByteArray mime = format == "jpg" ? QByteArray("image/jpeg") : "image/" + format;
    QByteArray out;
    out += data[0];
    out += mime;
    out += '\0';
    out += data.mid(4);
    return out;
}

QByteArray FrameBytes(const QByteArray& id, quint8 status, quint8 format, const QByteArray& data)
{
    QByteArray f = id;
    f += BigEndianBytes(quint32(data.size()));
    f += char(status);
    f += char(format);
    f += data;
    return f;
}

// The old tag's frames that the writer does not produce, in the ID3v2.3 layout.
QByteArray CarriedFrames(const RawTag& old, const Replaced& replaced)
{
    QByteArray out;
    for (const RawFrame& f : old.frames) {
        if (old.version == 3) {
            if (!replaced(f.id))
                out += FrameBytes(f.id, f.status, f.format, f.data);
        } else if (old.version == 4) {
            if (replaced(f.id) || (f.format & 0x0C))  // compressed/encrypted 2.4 frames have no 2.3 form
                continue;
            QByteArray content;
            if (!FrameContent(f, 4, content))
                continue;
            QByteArray data;
            quint8 format = 0;
            if (f.format & 0x40) {  // keep the group: its byte leads the data in both versions
                format |= 0x20;
                data += f.data.isEmpty() ? '\0' : (f.format & 0x02 ? RemoveUnsync(f.data) : f.data).at(0);
            }
            data += content;
            out += FrameBytes(f.id, quint8((f.status & 0x70) << 1), format, data);
        } else {
            const QByteArray id = Id23From22(f.id);
            if (id.isEmpty() || replaced(id))
                continue;
            const QByteArray data = id == "APIC" ? PictureFrom22(f.data) : f.data;
            if (!data.isEmpty())
                out += FrameBytes(id, 0, 0, data);
        }
    }
    return out;
}

}  // namespace

bool TID3v2::SaveToFile(const QString& path)
{
    TagFile file;
    if (!file.OpenRead(path))
        return false;
    QByteArray head;
    RawTag old;
    if (file.ReadAt(0, 10, head))
        ParseTag(head, file.Size(), old);
    if (old.present && old.tagSize > 0 && old.version >= 2 && old.version <= 4) {
        QByteArray bytes;
        if (!file.ReadAt(0, old.tagSize, bytes))
            return false;
        ParseTag(bytes, file.Size(), old);
    }

    // New frames in table order.
    struct NewFrame {
        const char* id;
        quint8 encoding;
        QByteArray value;
    };
    std::vector<NewFrame> frames;
    auto text = [&frames](const char* id, const QString& v) {
        if (!v.isEmpty())
            frames.push_back({id, 1, TextFrameValue(v)});
    };
    auto described = [&frames](const char* id, const QString& v) {
        if (!v.isEmpty())
            frames.push_back({id, 1, QByteArray("eng\0\0", 5) + TextFrameValue(v)});
    };
    text("TIT2", Title);
    text("TPE1", Artist);
    text("TALB", Album);
    text("TRCK", TrackString);
    text("TYER", Year);
    text("TCON", Genre);
    described("COMM", Comment);
    text("TCOM", Composer);
    text("TENC", Encoder);
    text("TCOP", Copyright);
    text("TLAN", Language);
    if (!Link.isEmpty())
        frames.push_back({"WXXX", 0, QByteArray(1, '\0') + platform::EncodeAnsi(Link)});
    text("TOPE", OriginalArtist);
    described("USLT", Lyrics);

    Replaced replaced;
    for (const NewFrame& f : frames)
        replaced.ids.push_back(QByteArray(f.id));
    const QByteArray carried = CarriedFrames(old, replaced);
    qint64 framesSize = 10 + carried.size();
    for (const NewFrame& f : frames)
        framesSize += f.value.size() + 11;

    const qint64 oldSize = old.present ? old.tagSize : 0;
    const bool needRewrite = !old.present || oldSize < framesSize || oldSize > kStandardTagSize;
    const qint64 target = needRewrite ? kStandardTagSize : oldSize;
    const qint64 padding = std::max<qint64>(0, target - framesSize);
    const qint64 total = framesSize + padding;
    if (total - 10 > 0x0FFFFFFF)
        return false;

    TAnsiStringStream s;
    s.Write(QByteArray("ID3\x03\x00\x00", 6));
    s.Write(SynchsafeBytes(quint32(total - 10)));
    for (const NewFrame& f : frames) {
        s.Write(QByteArray(f.id, 4));
        s.Write(BigEndianBytes(quint32(f.value.size() + 1)));
        s.Write(QByteArray(2, '\0'));
        s.Write(QByteArray(1, char(f.encoding)));
        s.Write(f.value);
    }
    s.Write(carried);
    s.Write(QByteArray(padding, '\0'));
    const QByteArray& tag = s.DataString();

    if (!needRewrite) {
        // Same length as the old tag: only its bytes change.
        TagFile rw;
        return rw.OpenReadWrite(path) && rw.WriteAt(0, tag);
    }
    platform::SafeRewrite rewrite(path);
    if (!rewrite.open())
        return false;
    if (!rewrite.write(tag) || !rewrite.copyFrom(file.fd(), oldSize, -1)) {
        rewrite.abort();
        return false;
    }
    return rewrite.commit();
}

}  // namespace metadata
