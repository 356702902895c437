/*
 * Reads the common text fields of an ID3v2 tag at a file's start and writes them back as a 2.3
 * tag. ParseTag turns the tag's bytes into raw frames, and FrameContent strips each frame's
 * additions to reach its content. ReadFromFile picks one frame per known identifier, decodes its
 * text, and records in readValues_ and readSources_ what each written field held and which
 * described frame gave it. SaveToFile compares the fields with those records: without an earlier
 * read they are empty, so every non-empty field counts as changed. It rewrites the tag in place
 * when the frames fit the old size, or rewrites the whole file otherwise.
 */
#include "metadata/id3v2_tag.h"

#include "metadata/id3v2_bytes.h"
#include "metadata/id3v2_to_v23.h"
#include "metadata/tag_access.h"
#include "metadata/ansi_string_stream.h"
#include "platform/codepage.h"
#include "platform/safe_file.h"

#include <QStringList>

#include <array>
#include <iterator>

namespace metadata {

using namespace id3v2;

namespace {

// The eighteen frames this class knows: ID3v2.3/2.4 identifier and ID3v2.2 identifier.
enum FrameIndex {
    // The order is the index into kFrames, into the Stored slots of ReadFromFile and into
    // WrittenField::frame; kFrameCount sizes all of them.
    fTIT2, fTPE1, fTALB, fTRCK, fTYER, fTCON, fCOMM, fTCOM, fTENC, fTCOP, fTLAN, fWXXX, fTDRC, fTOPE,
    fTIT1, fTOAL, fTSIZ, fUSLT, kFrameCount
};
constexpr std::array<std::pair<const char*, const char*>, kFrameCount> kFrames = {{
    {"TIT2", "TT2"}, {"TPE1", "TP1"}, {"TALB", "TAL"}, {"TRCK", "TRK"}, {"TYER", "TYE"}, {"TCON", "TCO"},
    {"COMM", "COM"}, {"TCOM", "TCM"}, {"TENC", "TEN"}, {"TCOP", "TCR"}, {"TLAN", "TLA"}, {"WXXX", "WXX"},
    {"TDRC", "TOR"}, {"TOPE", "TOA"}, {"TIT1", "TT1"}, {"TOAL", "TOT"}, {"TSIZ", "TSI"}, {"USLT", "ULT"},
}};

// Only upper-case letters and digits, so a zero byte such as padding fails the check and ends the
// frame loop.
bool IsFrameIdChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The frame chosen for one FrameIndex slot: its encoding byte, with values above 3 taken as 0, and
// the bytes after it.
struct Stored {
    bool present = false;
    int encoding = 0;
    QByteArray value;  // without the encoding byte
};

// COMM, USLT and WXXX hold a description (COMM and USLT a language first) in front of their text.
bool HasDescription(int frame) { return frame == fCOMM || frame == fUSLT || frame == fWXXX; }

// How a described frame is identified among its kind: "lng" U+001F description.
QString DescriptionKey(const DescribedText& d) { return QString::fromLatin1(d.language) + QChar(0x1F) + d.description; }

// Of several COMM (USLT) frames, one with an empty description gives the text before the others;
// comments programs keep for themselves never do. Among equals the later frame wins; 0: never.
int Preference(int frame, const DescribedText& d)
{
    // Every WXXX ranks the same, so each later one replaces the earlier one.
    if (frame == fWXXX)
        return 1;
    if (d.description.isEmpty())
        return 2;
    // 0 makes ReadFromFile skip the frame, whatever was chosen before.
    return IsMachineDescription(d.description) ? 0 : 1;
}

// The fields the writer stores, each in one frame.
enum class Kind { Text, Described, Link };
// field points to a member of TID3v2, so one table reads the value, records it and writes it.
struct WrittenField {
    const char* id;
    int frame;
    QString TID3v2::*field;
    Kind kind;
};
// A row's position r indexes readValues_ and readSources_; fields missing here, such as Track and
// SizeText, are never written.
const WrittenField kWritten[] = {
    {"TIT2", fTIT2, &TID3v2::Title, Kind::Text},         {"TPE1", fTPE1, &TID3v2::Artist, Kind::Text},
    {"TALB", fTALB, &TID3v2::Album, Kind::Text},         {"TRCK", fTRCK, &TID3v2::TrackString, Kind::Text},
    {"TYER", fTYER, &TID3v2::Year, Kind::Text},          {"TCON", fTCON, &TID3v2::Genre, Kind::Text},
    {"COMM", fCOMM, &TID3v2::Comment, Kind::Described},  {"TCOM", fTCOM, &TID3v2::Composer, Kind::Text},
    {"TENC", fTENC, &TID3v2::Encoder, Kind::Text},       {"TCOP", fTCOP, &TID3v2::Copyright, Kind::Text},
    {"TLAN", fTLAN, &TID3v2::Language, Kind::Text},      {"WXXX", fWXXX, &TID3v2::Link, Kind::Link},
    {"TOPE", fTOPE, &TID3v2::OriginalArtist, Kind::Text}, {"USLT", fUSLT, &TID3v2::Lyrics, Kind::Described},
};
constexpr size_t kWrittenCount = std::size(kWritten);
}  // namespace

namespace id3v2 {

void ParseTag(const QByteArray& bytes, qint64 fileSize, RawTag& tag)
{
    // Reset first, so input that is short or lacks "ID3" leaves present false and no frames.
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
    // A tag that claims more bytes than the file holds gets tagSize 0 and no frames: a 267-byte
    // tag in a 200-byte file gives 0.
    tag.tagSize = size > fileSize ? 0 : size;
    if (tag.version < 2 || tag.version > 4 || tag.tagSize == 0)
        return;
    if (tag.version == 2 && (tag.flags & 0x40))  // compressed 2.2 tags have no defined layout
        return;

    // When bytes holds only the ten header bytes, end is 10 and body is empty, so this call yields
    // the header fields but no frames.
    const qint64 end = std::min<qint64>(tag.tagSize, bytes.size());
    QByteArray body = bytes.mid(10, end - 10);
    // Tag-wide unsynchronisation of 2.2/2.3 is undone on the whole body; 2.4 marks each frame
    // instead.
    if (tag.version < 4 && (tag.flags & 0x80))
        body = RemoveUnsync(body);
    qint64 pos = 0;
    // Skipped only when the body does not already start like a frame identifier; the 2.3 size
    // leaves out its own four bytes, hence the +4.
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
        // Compared against the remaining bytes, so a huge frameSize cannot overflow pos; a frame
        // that does not fit ends parsing, and the frames before it are kept.
        if (frameSize > limit - pos - headLen)
            break;
        RawFrame f;
        f.id = QByteArray(p, idLen);
        if (tag.version > 2) {
            // 2.2 frames have no flag bytes, so status and format stay 0 for them.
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

// The additions are removed in the order they stand: 2.4 unsynchronisation is undone first, so the
// group byte and the four-byte length indicator are counted on the restored bytes. A 2.2 frame
// comes back unchanged.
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
    // Sized to the written fields, all empty, so a save without a read treats every non-empty
    // field as changed.
    readValues_.assign(kWrittenCount, QString());
    readSources_.assign(kWrittenCount, QString());
}

// Only these four setters trim; the other fields are public and are compared as assigned.
void TID3v2::SetTitle(const QString& text) { Title = TrimText(text); }
void TID3v2::SetArtist(const QString& text) { Artist = TrimText(text); }
void TID3v2::SetAlbum(const QString& text) { Album = TrimText(text); }
void TID3v2::SetTrack(const QString& text) { TrackString = TrimText(text); }

bool TID3v2::ReadFromFile(const QString& path)
{
    ResetData();
    TagFile file;
    QByteArray head;
    // The only false result; a missing tag or a failed read of the whole tag still returns true.
    if (!file.OpenRead(path) || !file.ReadAt(0, 10, head))
        return false;
    if (!head.startsWith("ID3"))
        return true;
    // The first parse sees ten bytes and gives just version and size; the second gets the frames.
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
    std::array<int, kFrameCount> preference{};
    const bool v2 = VersionID == 2;
    // For plain text frames a later duplicate overwrites the earlier one. For described ones the
    // rank decides: COMM "" (rank 2) and then COMM "note" (rank 1) keep the first.
    for (const RawFrame& f : tag.frames) {
        if (f.data.isEmpty())
            continue;
        for (int i = 0; i < kFrameCount; ++i) {
            if (f.id != (v2 ? kFrames[i].second : kFrames[i].first))
                continue;
            QByteArray content;
            if (!FrameContent(f, VersionID, content) || content.isEmpty())
                break;
            // Frames with no bytes after their encoding byte were already skipped, so content[0]
            // exists.
            Stored s{true, uchar(content[0]) <= 3 ? uchar(content[0]) : 0, content.mid(1)};
            if (HasDescription(i)) {
                // The third argument is false only for WXXX, which has no language field.
                const int p = Preference(i, SplitDescribed(s.value, s.encoding, i != fWXXX));
                if (p == 0 || p < preference[i])
                    break;
                preference[i] = p;
            }
            st[i] = std::move(s);
            break;
        }
    }

    // The text part of each value, and the encoding-0 ones decoded together.
    std::array<QByteArray, kFrameCount> textBytes;
    std::array<QString, kFrameCount> sources;
    std::vector<QByteArray> latin1;
    std::array<int, kFrameCount> latin1At;
    for (int i = 0; i < kFrameCount; ++i) {
        latin1At[i] = -1;
        const Stored& s = st[i];
        if (!s.present)
            continue;
        textBytes[i] = s.value;
        if (HasDescription(i)) {
            const DescribedText d = SplitDescribed(s.value, s.encoding, i != fWXXX);
            textBytes[i] = s.value.mid(d.textStart);
            sources[i] = DescriptionKey(d);
        }
        // The Latin-1 texts are decoded in one call to DecodeTagTexts; WXXX stays out and is
        // decoded on its own below.
        if (s.encoding == 0 && i != fWXXX) {
            latin1At[i] = int(latin1.size());
            latin1.push_back(CutAtZero(textBytes[i]));
        }
    }
    const std::vector<QString> latin1Texts = DecodeTagTexts(latin1);
    const auto text = [&](int i) -> QString {
        if (!st[i].present)
            return {};
        if (latin1At[i] >= 0)
            return TrimText(latin1Texts[size_t(latin1At[i])]);
        // a link is 8-bit text whatever the description's encoding
        const int encoding = i == fWXXX ? 0 : st[i].encoding;
        return TrimText(DecodeEncoded(textBytes[i].constData(), textBytes[i].size(), encoding));
    };
    // Gives b's text when a is missing or its text is empty.
    const auto either = [&](int a, int b) {
        const QString t = text(a);
        return t.isEmpty() ? text(b) : t;
    };

    Title = either(fTIT2, fTIT1);
    Artist = either(fTPE1, fTOPE);
    Album = either(fTALB, fTOAL);
    TrackString = text(fTRCK);
    {
        // "3/12" gives 3; text that is not a number, or a number above 65535, gives 0.
        const QString t = TrackString.section(u'/', 0, 0).trimmed();
        bool ok = false;
        const uint n = t.toUInt(&ok);
        Track = ok && n <= 0xFFFF ? quint16(n) : 0;
    }
    Year = text(fTYER);
    if (Year.isEmpty())
        Year = text(fTDRC).left(4);
    Genre = text(fTCON);
    // "(17)Rock" gives "Rock".
    if (const qsizetype close = Genre.lastIndexOf(u')'); close >= 0)
        Genre = Genre.mid(close + 1);
    Comment = text(fCOMM);
    Link = text(fWXXX);
    Lyrics = text(fUSLT);
    Composer = text(fTCOM);
    Encoder = text(fTENC);
    Copyright = text(fTCOP);
    Language = text(fTLAN);
    OriginalArtist = text(fTOPE);
    SizeText = text(fTSIZ);

    // Non-described fields record an empty source, since sources is filled only for COMM, USLT and
    // WXXX.
    for (size_t r = 0; r < kWrittenCount; ++r) {
        readValues_[r] = this->*kWritten[r].field;
        readSources_[r] = sources[size_t(kWritten[r].frame)];
    }
    return true;
}

namespace {

constexpr int kUtf16Encoding = 1;
const QByteArray kWrittenLanguage = "eng";

// The frame the writer makes for a field.
Frame23 WrittenFrame(const WrittenField& w, const QString& value)
{
    QByteArray data;
    switch (w.kind) {
    case Kind::Text:
        data = char(kUtf16Encoding) + Utf16WithBom(value);
        break;
    case Kind::Described:  // an empty description, with its byte-order mark like every UTF-16 text
        // Encoding 1, language "eng", an empty description ended by two zero bytes, then the
        // value.
        data = char(kUtf16Encoding) + kWrittenLanguage + Utf16WithBom({}) + QByteArray(2, '\0') + Utf16WithBom(value);
        break;
    case Kind::Link:
        // Encoding 0 and the empty description's zero terminator, then the link as 8-bit text.
        data = QByteArray(2, '\0') + platform::EncodeAnsi(value);
        break;
    }
    return {w.id, 0, 0, data};
}

// Whether a carried frame gives way to the field's new value: every frame of a text field; of the
// described ones the writer's own (empty description, its language) and the one the value was read
// from. Comments in other languages or with descriptions stay.
bool GivesWay(const Frame23& f, const WrittenField& w, const QString& source)
{
    if (f.id != w.id)
        return false;
    if (w.kind == Kind::Text)
        return true;
    if (f.format & 0xC0)  // unreadable: not the user's visible text
        return false;
    // A grouped 2.3 frame carries its group byte before the content.
    const QByteArray content = (f.format & 0x20) ? f.data.mid(1) : f.data;
    if (content.isEmpty())
        return true;
    const DescribedText d = SplitDescribed(content.mid(1), uchar(content[0]), w.kind == Kind::Described);
    // For WXXX any empty description counts as the writer's own; for COMM and USLT it must also be
    // in "eng".
    const bool own = d.description.isEmpty() && (w.kind == Kind::Link || d.language == kWrittenLanguage);
    // source is the "lng" U+001F description key recorded when the value was read.
    return own || DescriptionKey(d) == source;
}

}  // namespace

bool TID3v2::SaveToFile(const QString& path)
{
    LastError.clear();
    const auto fail = [this](const QString& why) {
        LastError = why;
        return false;
    };
    TagFile file;
    if (!file.OpenRead(path))
        return fail(SystemErrorText());
    QByteArray head;
    RawTag old;
    // If even the header cannot be read, old stays empty and the save is treated as one for a file
    // without a tag.
    if (file.ReadAt(0, 10, head))
        ParseTag(head, file.Size(), old);
    if (old.present && old.tagSize > 0 && old.version >= 2 && old.version <= 4) {
        QByteArray bytes;
        if (!file.ReadAt(0, old.tagSize, bytes))
            return fail(SystemErrorText());
        ParseTag(bytes, file.Size(), old);
    }

    // Changed fields replace their frames (an emptied one just loses them); the rest are carried.
    // The new frames come last, so that of several COMM frames alike the new one reads first.
    std::vector<Frame23> frames = FramesAsV23(old);
    std::vector<Frame23> written;
    // Updated below to the keys of the new frames, so the next save finds them.
    std::vector<QString> sources = readSources_;
    for (size_t r = 0; r < kWrittenCount; ++r) {
        const WrittenField& w = kWritten[r];
        const QString& value = this->*w.field;
        // An unchanged field leaves its frames exactly as converted.
        if (value == readValues_[r])
            continue;
        std::erase_if(frames, [&](const Frame23& f) { return GivesWay(f, w, readSources_[r]); });
        if (!value.isEmpty())
            written.push_back(WrittenFrame(w, value));
        // These keys match the frames WrittenFrame makes: "eng" U+001F for COMM/USLT, U+001F alone
        // for WXXX.
        sources[r] = w.kind == Kind::Described ? QString::fromLatin1(kWrittenLanguage) + QChar(0x1F) : QString(QChar(0x1F));
    }
    frames.insert(frames.end(), written.begin(), written.end());

    QByteArray body;
    for (const Frame23& f : frames)
        body += FrameBytes23(f);
    const qint64 framesSize = 10 + body.size();
    const qint64 oldSize = old.present ? old.tagSize : 0;
    // In place only when a tag exists, the frames fit and it is no larger than 4096. Old 4096 and
    // frames 3000 give 1096 bytes of padding; old 2048 or 10000 is rewritten to 4096; frames of
    // 5000 give 5000 with no padding.
    const bool needRewrite = !old.present || oldSize < framesSize || oldSize > kStandardTagSize;
    const qint64 target = needRewrite ? kStandardTagSize : oldSize;
    const qint64 padding = std::max<qint64>(0, target - framesSize);
    const qint64 total = framesSize + padding;
    // The size field is synchsafe and holds at most 28 bits.
    if (total - 10 > 0x0FFFFFFF)
        return fail(QStringLiteral("the tag is too large"));

    TAnsiStringStream s;
    // Version 3, revision 0, no flags: no unsynchronisation and no extended header.
    s.Write(QByteArray("ID3\x03\x00\x00", 6));
    s.Write(SynchsafeBytes(quint32(total - 10)));
    s.Write(body);
    s.Write(QByteArray(padding, '\0'));
    const QByteArray& tag = s.DataString();

    if (!needRewrite) {
        // Same length as the old tag: only its bytes change, and no block has to be allocated.
        TagFile rw;
        if (!rw.OpenReadWrite(path) || !rw.WriteAt(0, tag))
            return fail(SystemErrorText());
    } else {
        platform::SafeRewrite rewrite(path);
        // Copies everything after the old tag; with no tag oldSize is 0 and the whole file
        // follows.
        if (!rewrite.open() || !rewrite.write(tag) || !rewrite.copyFrom(file.fd(), oldSize, -1) || !rewrite.commit()) {
            // Taken before abort runs, so it describes the step that failed.
            const QString why = SystemErrorText();
            rewrite.abort();
            return fail(why);
        }
    }
    Exists = true;
    VersionID = 3;
    Size = total;
    // The new state becomes the baseline, so a second save with no changes carries every frame.
    for (size_t r = 0; r < kWrittenCount; ++r)
        readValues_[r] = this->*kWritten[r].field;
    readSources_ = std::move(sources);
    return true;
}

}  // namespace metadata
