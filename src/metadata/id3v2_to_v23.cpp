#include "metadata/id3v2_to_v23.h"

#include "metadata/id3v2_bytes.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace metadata::id3v2 {

namespace {

constexpr int kLatin1 = 0;
constexpr int kUtf16 = 1;
constexpr quint8 kGroupedV23 = 0x20;
constexpr quint8 kGroupedV24 = 0x40;
constexpr quint8 kCompressedOrEncryptedV23 = 0xC0;
constexpr quint8 kCompressedOrEncryptedV24 = 0x0C;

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
        {"TDA", "TDAT"}, {"TIM", "TIME"}, {"TSI", "TSIZ"},
        // not in the ID3v2.2 document, but in the tags of a widespread 2.2 writer
        {"TCP", "TCMP"}, {"TST", "TSOT"}, {"TSP", "TSOP"}, {"TSA", "TSOA"}, {"TS2", "TSO2"}, {"TSC", "TSOC"},
        {"GP1", "GRP1"}, {"MVN", "MVNM"}, {"MVI", "MVIN"}};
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
    QByteArray out;
    out += data[0];
    out += format == "jpg" ? QByteArray("image/jpeg") : "image/" + format;
    out += '\0';
    out += data.mid(4);
    return out;
}

// 2.4 frames whose content would no longer hold in the rewritten file: they point at byte offsets
// (ASPI, SEEK) or sign the tag's bytes (SIGN). Every other 2.4-only frame is kept under its own
// identifier, which readers of 2.3 tags that know it read as well.
bool NoLongerValid(const QByteArray& id)
{
    static const char* const ids[] = {"ASPI", "SEEK", "SIGN"};
    return std::any_of(std::begin(ids), std::end(ids), [&id](const char* v) { return id == v; });
}

// How the fields after the encoding byte of a frame with texts are laid out:
//   l  Latin-1 text ending in a zero byte      s  text in the frame's encoding, terminated
//   v  texts in the frame's encoding to the end (2.4 separates several values by terminators)
//   w  like v, but each value keeps its terminator (lists of people)
//   y  synchronised texts: terminated text, then a 4-byte time stamp, to the end
//   b  bytes to the end                        1..9  that many fixed bytes
// nullptr: the frame has no encoding byte.
const char* TextLayout(const QByteArray& id)
{
    static const std::pair<const char*, const char*> layouts[] = {
        {"TXXX", "sv"}, {"WXXX", "sb"}, {"COMM", "3sv"}, {"USLT", "3sv"}, {"APIC", "l1sb"},
        {"GEOB", "lssb"}, {"USER", "3v"}, {"OWNE", "l8v"}, {"COMR", "l8l1sslb"}, {"SYLT", "311sy"},
        {"IPLS", "w"}, {"TIPL", "w"}, {"TMCL", "w"}, {"GRP1", "v"}, {"MVNM", "v"}, {"MVIN", "v"}};
    for (const auto& [frame, layout] : layouts)
        if (id == frame)
            return layout;
    return id.startsWith('T') ? "v" : nullptr;
}

// One field of a frame's content after its encoding byte.
struct Piece {
    char kind;                 // as in TextLayout
    QByteArray raw;            // fixed, Latin-1 and byte fields: the bytes (a Latin-1 text without its zero)
    std::vector<QByteArray> values;  // text fields: each value's bytes without terminator
};

qsizetype TerminatorLength(int encoding) { return encoding == 1 || encoding == 2 ? 2 : 1; }

// A terminated text at pos; false when it has no terminator.
bool TakeTerminated(const QByteArray& data, qsizetype& pos, int encoding, QByteArray& text)
{
    const qsizetype term = FindTerminator(data, pos, encoding);
    if (term < 0)
        return false;
    text = data.mid(pos, term - pos);
    pos = term + TerminatorLength(encoding);
    return true;
}

bool ParseTexts(const QByteArray& content, const char* layout, std::vector<Piece>& pieces)
{
    const int encoding = uchar(content[0]);
    qsizetype pos = 1;
    for (const char* k = layout; *k; ++k) {
        Piece p{*k, {}, {}};
        if (*k >= '1' && *k <= '9') {
            const qsizetype n = *k - '0';
            if (content.size() - pos < n)
                return false;
            p.raw = content.mid(pos, n);
            pos += n;
        } else if (*k == 'l') {
            if (!TakeTerminated(content, pos, kLatin1, p.raw))
                return false;
        } else if (*k == 's') {
            p.values.emplace_back();
            if (!TakeTerminated(content, pos, encoding, p.values.back()))
                return false;
        } else if (*k == 'b') {
            p.raw = content.mid(pos);
            pos = content.size();
        } else if (*k == 'y') {
            while (pos < content.size()) {
                p.values.emplace_back();
                if (!TakeTerminated(content, pos, encoding, p.values.back()) || content.size() - pos < 4)
                    return false;
                p.raw += content.mid(pos, 4);
                pos += 4;
            }
        } else {  // v, w: values up to the end; a final terminator ends the last one
            while (pos < content.size()) {
                p.values.emplace_back();
                if (!TakeTerminated(content, pos, encoding, p.values.back())) {
                    p.values.back() = content.mid(pos);
                    pos = content.size();
                }
            }
        }
        pieces.push_back(std::move(p));
    }
    return true;
}

QByteArray Utf16Terminated(const QString& text) { return Utf16WithBom(text) + QByteArray(2, '\0'); }

QString Decoded(const QByteArray& bytes, int encoding) { return DecodeEncoded(bytes.constData(), bytes.size(), encoding); }

// The content again from its pieces: in Latin-1 when it was Latin-1, else in UTF-16 with byte-order
// marks. Several values of a text field become one, joined with "/" as 2.3 does.
QByteArray Rebuilt(const std::vector<Piece>& pieces, int encoding)
{
    const bool latin1 = encoding == kLatin1;
    QByteArray out(1, char(latin1 ? kLatin1 : kUtf16));
    const auto text = [&](const QByteArray& v, bool terminated) {
        if (latin1)
            return terminated ? v + '\0' : v;
        const QString s = Decoded(v, encoding);
        return terminated ? Utf16Terminated(s) : Utf16WithBom(s);
    };
    for (const Piece& p : pieces) {
        switch (p.kind) {
        case 'l': out += p.raw + '\0'; break;
        case 's': out += text(p.values.front(), true); break;
        case 'w':
            for (const QByteArray& v : p.values)
                out += text(v, true);
            break;
        case 'y':
            for (size_t i = 0; i < p.values.size(); ++i)
                out += text(p.values[i], true) + p.raw.mid(qsizetype(i) * 4, 4);
            break;
        case 'v':
            // A first value that is empty reads as no text (the field falls back to another frame):
            // it stays empty, and the others are kept behind its terminator.
            if (latin1) {
                const QByteArrayList all(p.values.begin(), p.values.end());
                out += all.size() > 1 && all.front().isEmpty() ? '\0' + all.mid(1).join('/') : all.join('/');
            } else {
                QStringList all;
                for (const QByteArray& v : p.values)
                    all += Decoded(v, encoding);
                out += all.size() > 1 && all.front().isEmpty() ? Utf16Terminated({}) + Utf16WithBom(all.mid(1).join(u'/'))
                                                               : Utf16WithBom(all.join(u'/'));
            }
            break;
        default: out += p.raw;
        }
    }
    return out;
}

// The content with its texts in an encoding 2.3 knows; false when it must be dropped (an encoding
// 2.3 lacks in a frame that cannot be taken apart). fromV24: several values of a text field are joined.
bool TextsAsV23(const QByteArray& id, QByteArray& content, bool fromV24)
{
    const char* layout = TextLayout(id);
    if (!layout || content.isEmpty())
        return true;
    const int encoding = uchar(content[0]);
    const bool foreign = encoding > kUtf16;
    std::vector<Piece> pieces;
    if (!ParseTexts(content, layout, pieces))
        return !foreign;
    bool joined = false;
    for (const Piece& p : pieces)
        joined = joined || (fromV24 && p.kind == 'v' && p.values.size() > 1);
    if (foreign || joined)
        content = Rebuilt(pieces, encoding);
    return true;
}

// The first value of a 2.4 text frame, decoded.
QString FirstText(const QByteArray& content)
{
    std::vector<Piece> pieces;
    if (content.isEmpty() || !ParseTexts(content, "v", pieces) || pieces[0].values.empty())
        return {};
    return Decoded(pieces[0].values.front(), uchar(content[0])).trimmed();
}

Frame23 Latin1Frame(const char* id, const QString& text) { return {id, 0, 0, QByteArray(1, '\0') + text.toLatin1()}; }

// TDRC "yyyy-MM-ddTHH:mm:ss" (any tail may be missing) as TYER, TDAT (ddMM) and TIME (HHmm).
void DateFrames(const QString& date, const std::vector<QByteArray>& present, std::vector<Frame23>& out)
{
    const auto has = [&present](const char* id) { return std::find(present.begin(), present.end(), id) != present.end(); };
    const auto digits = [&date](int from, int n) {
        const QString part = date.mid(from, n);
        bool ok = part.size() == n;
        for (QChar c : part)
            ok = ok && c.isDigit();
        return ok ? part : QString();
    };
    const QString year = digits(0, 4), month = digits(5, 2), day = digits(8, 2), hour = digits(11, 2),
                  minute = digits(14, 2);
    if (!year.isEmpty() && !has("TYER"))
        out.push_back(Latin1Frame("TYER", year));
    if (!month.isEmpty() && !day.isEmpty() && !has("TDAT"))
        out.push_back(Latin1Frame("TDAT", day + month));
    if (!hour.isEmpty() && !minute.isEmpty() && !has("TIME"))
        out.push_back(Latin1Frame("TIME", hour + minute));
}

// TIPL and TMCL merged into one 2.3 IPLS.
QByteArray PeopleList(const std::vector<QByteArray>& contents)
{
    bool latin1 = true;
    for (const QByteArray& c : contents)
        latin1 = latin1 && uchar(c[0]) == kLatin1;
    QByteArray out(1, char(latin1 ? kLatin1 : kUtf16));
    for (const QByteArray& c : contents) {
        std::vector<Piece> pieces;
        if (!ParseTexts(c, "w", pieces))
            continue;
        for (const QByteArray& v : pieces[0].values)
            out += latin1 ? v + '\0' : Utf16Terminated(Decoded(v, uchar(c[0])));
    }
    return out;
}

std::vector<Frame23> FramesAsV23(const RawTag& tag, int depth);

// CHAP and CTOC hold frames of their own, laid out as the tag's: a 2.4 chapter's frames take their
// 2.3 form too. Tables of contents hold chapters, but no real tag nests deeper than a few levels.
constexpr int kChapterDepth = 4;
QByteArray ChapterAsV23(const QByteArray& id, const QByteArray& content, int depth)
{
    if (depth >= kChapterDepth)
        return content;
    qsizetype pos = content.indexOf('\0');  // after the element identifier
    if (pos < 0)
        return content;
    ++pos;
    if (id == "CHAP") {
        pos += 16;  // start and end times and offsets
    } else {
        if (content.size() - pos < 2)
            return content;
        const int children = uchar(content[pos + 1]);
        pos += 2;  // flags and the child count
        for (int i = 0; i < children && pos > 0; ++i)
            pos = content.indexOf('\0', pos) + 1;
    }
    if (pos <= 0 || pos > content.size())
        return content;
    const QByteArray frames = content.mid(pos);
    RawTag inner;
    const QByteArray asTag = QByteArray("ID3\x04\x00\x00", 6) + SynchsafeBytes(quint32(frames.size())) + frames;
    ParseTag(asTag, asTag.size(), inner);
    QByteArray out = content.left(pos);
    for (const Frame23& f : FramesAsV23(inner, depth + 1))
        out += FrameBytes23(f);
    return out;
}

}  // namespace

QByteArray FrameBytes23(const Frame23& frame)
{
    QByteArray f = frame.id;
    f += BigEndianBytes(quint32(frame.data.size()));
    f += char(frame.status);
    f += char(frame.format);
    f += frame.data;
    return f;
}

std::vector<Frame23> FramesAsV23(const RawTag& tag) { return FramesAsV23(tag, 0); }

namespace {

std::vector<Frame23> FramesAsV23(const RawTag& tag, int depth)
{
    std::vector<Frame23> out;
    if (tag.version == 2) {
        for (const RawFrame& f : tag.frames) {
            const QByteArray id = Id23From22(f.id);
            QByteArray data = id == "APIC" ? PictureFrom22(f.data) : f.data;
            if (!id.isEmpty() && !data.isEmpty() && TextsAsV23(id, data, false))
                out.push_back({id, 0, 0, data});
        }
        return out;
    }
    if (tag.version != 3 && tag.version != 4)
        return out;

    const bool v24 = tag.version == 4;
    std::vector<QByteArray> present;
    for (const RawFrame& f : tag.frames)
        present.push_back(f.id);
    const auto has = [&present](const char* id) { return std::find(present.begin(), present.end(), id) != present.end(); };
    std::vector<QByteArray> people;
    size_t peopleAt = 0;
    for (const RawFrame& f : tag.frames) {
        const quint8 locked = v24 ? kCompressedOrEncryptedV24 : kCompressedOrEncryptedV23;
        if (f.format & locked) {
            if (!v24)  // a 2.3 frame that cannot be read is still a 2.3 frame
                out.push_back({f.id, f.status, f.format, f.data});
            continue;  // a compressed or encrypted 2.4 frame has no 2.3 form
        }
        QByteArray content;
        if (!FrameContent(f, tag.version, content))
            continue;
        if (v24) {
            if (f.id == "TDRC" || f.id == "TDOR") {
                const QString date = FirstText(content);
                if (f.id == "TDRC")
                    DateFrames(date, present, out);
                else if (date.size() >= 4 && !has("TORY"))
                    out.push_back(Latin1Frame("TORY", date.left(4)));
                continue;
            }
            if (f.id == "TIPL" || f.id == "TMCL") {
                if (!has("IPLS") && !content.isEmpty()) {
                    if (people.empty())
                        peopleAt = out.size();
                    people.push_back(content);
                }
                continue;
            }
            if (NoLongerValid(f.id))
                continue;
            if (f.id == "CHAP" || f.id == "CTOC")
                content = ChapterAsV23(f.id, content, depth);
        }
        if (!TextsAsV23(f.id, content, v24))
            continue;
        const bool grouped = f.format & (v24 ? kGroupedV24 : kGroupedV23);
        QByteArray data;
        if (grouped) {  // the group byte leads the data in both versions
            const QByteArray raw = v24 && (f.format & 0x02) ? RemoveUnsync(f.data) : f.data;
            data += raw.isEmpty() ? '\0' : raw.at(0);
        }
        data += content;
        // 2.4 status flags sit one bit lower than their 2.3 counterparts
        const quint8 status = v24 ? quint8((f.status & 0x70) << 1) : f.status;
        out.push_back({f.id, status, grouped ? kGroupedV23 : quint8(0), data});
    }
    if (!people.empty())
        out.insert(out.begin() + qsizetype(peopleAt), Frame23{"IPLS", 0, 0, PeopleList(people)});
    return out;
}

}  // namespace

}  // namespace metadata::id3v2
