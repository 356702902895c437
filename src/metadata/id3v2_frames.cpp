/*
 * Holds the ID3v2 lookup tables (legacy code pages, frame identifiers per version, picture type
 * names) and the reading side of TID3v2Frame and TID3v2Tag. ReadFromFile reads the ten-byte tag
 * header and loads the body. It then undoes whole-tag unsynchronisation for 2.2/2.3, skips any
 * extended header, and passes each frame to TID3v2Frame::ReadFromStream, which strips the frame's
 * prefixes and keeps the payload in Data. Text and pictures are decoded from Data only when asked
 * for. The tag copies UseCodePage and CodePage into each frame as it reads it, so both must be set
 * before ReadFromFile.
 */
#include "metadata/id3v2_frames.h"

#include "metadata/id3v2_bytes.h"
#include "metadata/tag_access.h"
#include "platform/codepage.h"
#include "platform/message.h"

#include <QStringDecoder>

#include <exception>

namespace metadata {

using namespace id3v2;

namespace {

// CodePageRow picks rows by index. Row 0 has code page 0, which DecodeText treats as no explicit
// page and so falls back to the legacy default decoding.
const TCodePage kCodePages[kCodePageCount] = {
    {QStringLiteral("System default"), 0, 0},
    {QStringLiteral("MS Windows Greek"), 1253, 0},
    {QStringLiteral("IBM PC Greek"), 727, 1},
    {QStringLiteral("MS Windows Cyrillic"), 1251, 0},
    {QStringLiteral("IBM PC Cyrillic"), 855, 1},
    {QStringLiteral("ISO 8859-5 Latin/Cyrillic"), 28595, 2},
    {QStringLiteral("MS Windows Hebrew"), 1255, 0},
    {QStringLiteral("Hebrew (DOS)"), 862, 1},
    {QStringLiteral("ISO 8859-8 Latin/Hebrew"), 28598, 2},
    {QStringLiteral("MS Windows Arabisch"), 1256, 0},
    {QStringLiteral("Arabisch (DOS)"), 720, 1},
    {QStringLiteral("ISO 8859-6 Latin/Arabisch"), 28596, 2},
    {QStringLiteral("MS Windows Thai"), 874, 0},
    {QStringLiteral("Traditional Chinese (Big5)"), 950, 0},
    {QStringLiteral("Simplified Chinese GBK"), 936, 1},
    {QStringLiteral("MS Korean"), 949, 0},
    {QStringLiteral("Japanese Shift-JIS"), 932, 0},
};

// Each row gives the identifier for 2.2, 2.3 and 2.4 plus a description; dashes mark versions
// without that frame. Rows are addressed by position (for example kPictureFrameRow), so inserting
// a row shifts every later index. Row 0 is returned for any row out of range.
const TID3v2FrameDescriptionData kFrameTable[kFrameDescriptionCount] = {
    {"XXX", "XXXX", "XXXX", "Unknown frame"},
    {"XMP", "XMP3", "XMP3", "Experimental frame"},
    {"TP1", "TPE1", "TPE1", "Lead performer(s)/Soloist(s)"},
    {"TT2", "TIT2", "TIT2", "Title/songname/content description"},
    {"TAL", "TALB", "TALB", "Album/Movie/Show title"},
    {"TYE", "TYER", "TDRC", "Year"},
    {"TCO", "TCON", "TCON", "Content type"},
    {"TRK", "TRCK", "TRCK", "Track number/Position in set"},
    {"TCM", "TCOM", "TCOM", "Composer"},
    {"TOA", "TOPE", "TOPE", "Original artist(s)/performer(s)"},
    {"TCR", "TCOP", "TCOP", "Copyright message"},
    {"TEN", "TENC", "TENC", "Encoded by"},
    {"TLA", "TLAN", "TLAN", "Language(s)"},
    {"TSS", "TSSE", "TSSE", "Software/Hardware and settings used for encoding"},
    {"TMT", "TMED", "TMED", "Media type"},
    {"TLE", "TLEN", "TLEN", "Length"},
    {"TPB", "TPUB", "TPUB", "Publisher"},
    {"TOF", "TOFN", "TOFN", "Original filename"},
    {"TOL", "TOLY", "TOLY", "Original lyricist(s)/text writer(s)"},
    {"TOR", "TORY", "TDOR", "Original release year"},
    {"TOT", "TOAL", "TOAL", "Original album/movie/show title"},
    {"TBP", "TBPM", "TBPM", "BPM (beats per minute)"},
    {"TDY", "TDLY", "TDLY", "Playlist delay"},
    {"TFT", "TFLT", "TFLT", "File type"},
    {"TKE", "TKEY", "TKEY", "Initial key"},
    {"TP2", "TPE2", "TPE2", "Band/orchestra/accompaniment"},
    {"TP3", "TPE3", "TPE3", "Conductor/performer refinement"},
    {"TP4", "TPE4", "TPE4", "Interpreted, remixed, or otherwise modified by"},
    {"TPA", "TPOS", "TPOS", "Part of a set"},
    {"TRC", "TSRC", "TSRC", "ISRC (international standard recording code)"},
    {"TT1", "TIT1", "TIT1", "Content group description"},
    {"TT3", "TIT3", "TIT3", "Subtitle/Description refinement"},
    {"TXT", "TEXT", "TEXT", "Lyricist/Text writer"},
    {"---", "TOWN", "TOWN", "File owner/licensee"},
    {"---", "TRSN", "TRSN", "Internet radio station name"},
    {"---", "TRSO", "TRSO", "Internet radio station owner"},
    {"---", "----", "TDEN", "Encoding time"},
    {"---", "----", "TDRC", "Recording time"},
    {"---", "----", "TDRL", "Release time"},
    {"---", "----", "TDTG", "Tagging time"},
    {"---", "----", "TMCL", "Musician credits list"},
    {"---", "----", "TMOO", "Mood"},
    {"---", "----", "TPRO", "Produced notice"},
    {"---", "----", "TSOA", "Album sort order"},
    {"---", "----", "TSOP", "Performer sort order"},
    {"---", "----", "TSOT", "Title sort order"},
    {"---", "----", "TSST", "Set subtitle"},
    {"TXX", "TXXX", "TXXX", "User defined text information frame"},
    {"WAF", "WOAF", "WOAF", "Official audio file webpage"},
    {"WAR", "WOAR", "WOAR", "Official artist/performer webpage"},
    {"WAS", "WOAS", "WOAS", "Official audio source webpage"},
    {"WCM", "WCOM", "WCOM", "Commercial information"},
    {"WCP", "WCOP", "WCOP", "Copyright/Legal information"},
    {"WPB", "WPUB", "WPUB", "Publishers official webpage"},
    {"---", "WORS", "WORS", "Official internet radio station homepage"},
    {"---", "WPAY", "WPAY", "Payment"},
    {"PIC", "APIC", "APIC", "Attached picture"},
    {"ULT", "USLT", "USLT", "Unsychronized lyric/text transcription"},
    {"COM", "COMM", "COMM", "Comments"},
    {"POP", "POPM", "POPM", "Popularimeter"},
    {"WXX", "WXXX", "WXXX", "User defined URL link frame"},
    {"BUF", "RBUF", "RBUF", "Recommended buffer size"},
    {"CNT", "PCNT", "PCNT", "Play counter"},
    {"CRA", "AENC", "AENC", "Audio encryption"},
    {"ETC", "ETCO", "ETCO", "Event timing codes"},
    {"EQU", "EQUA", "EQU2", "Equalization"},
    {"GEO", "GEOB", "GEOB", "General encapsulated object"},
    {"LNK", "LINK", "LINK", "Linked information"},
    {"MCI", "MCDI", "MCDI", "Music CD identifier"},
    {"MLL", "MLLT", "MLLT", "MPEG location lookup table"},
    {"REV", "RVRB", "RVRB", "Reverb"},
    {"RVA", "RVAD", "RVA2", "Relative volume adjustment"},
    {"SLT", "SYLT", "SYLT", "Synchronized lyric/text"},
    {"STC", "SYTC", "SYTC", "Synchronized tempo codes"},
    {"UFI", "UFID", "UFID", "Unique file identifier"},
    {"---", "COMR", "COMR", "Commercial frame"},
    {"---", "ENCR", "ENCR", "Encryption method registration"},
    {"---", "GRID", "GRID", "Group identification registration"},
    {"---", "OWNE", "OWNE", "Ownership frame"},
    {"PRV", "PRIV", "PRIV", "Private frame"},
    {"---", "POSS", "POSS", "Position synchronisation frame"},
    {"---", "USER", "USER", "Terms of use"},
    {"---", "----", "ASPI", "Audio seek point index"},
    {"---", "----", "SEEK", "Seek frame"},
    {"---", "----", "SIGN", "Signature frame"},
    {"IPL", "IPLS", "TIPL", "Involved people list"},
    {"CRM", "----", "----", "Encrypted meta frame"},
    {"TRD", "TRDA", "----", "Recording dates"},
    {"TDA", "TDAT", "----", "Date"},
    {"TIM", "TIME", "----", "Time"},
    {"TSI", "TSIZ", "----", "Size"},
};

// The table is indexed by the picture type byte of a PIC/APIC frame. PictureTypeName returns an
// empty string for a byte outside it.
const char* const kPictureTypes[kPictureTypeCount] = {
    "Other", "32x32 pixels file icon (PNG only)", "Other file icon", "Cover (front)", "Cover (back)",
    "Leaflet page", "Media (e.g. lable side of CD)", "Lead artist/lead performer/soloist", "Artist/performer",
    "Conductor", "Band/Orchestra", "Composer", "Lyricist/text writer", "Recording Location", "During recording",
    "During performance", "Movie/video screen capture", "A bright coloured fish", "Illustration",
    "Band/artist logotype", "Publisher/Studio logotype"};

// The converter name of a Windows code page.
QByteArray CodecName(quint32 codePage)
{
    // Numbers without a case of their own fall to "windows-" plus the number, so 1251 gives
    // windows-1251.
    switch (codePage) {
    case 28595: return "ISO-8859-5";
    case 28596: return "ISO-8859-6";
    case 28598: return "ISO-8859-8";
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "EUC-KR";
    case 950: return "Big5";
    // The DOS pages become IBM names, with 727 named IBM737; for example, 855 gives IBM855.
    case 720: case 727: case 855: case 862: return "IBM" + QByteArray::number(codePage == 727 ? 737 : codePage);
    default: return "windows-" + QByteArray::number(codePage);
    }
}

QString TrimBlanksAndControls(const QString& s)
{
    qsizetype b = 0, e = s.size();
    // Whitespace, control characters and zero characters are stripped from both ends only;
    // characters inside the text stay.
    while (b < e && (s[b].isSpace() || s[b].category() == QChar::Other_Control || s[b].unicode() == 0))
        ++b;
    while (e > b && (s[e - 1].isSpace() || s[e - 1].category() == QChar::Other_Control || s[e - 1].unicode() == 0))
        --e;
    return s.mid(b, e - b);
}

// Any encoding byte other than 1 to 3 is treated as 0, 8-bit text in the legacy code page.
int MapEncoding(uchar e) { return e >= 1 && e <= 3 ? e : 0; }

bool IsIdChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

// A row out of range gives row 0 instead of reading past the table.
const TCodePage& CodePageRow(int row) { return kCodePages[row >= 0 && row < kCodePageCount ? row : 0]; }

const TID3v2FrameDescriptionData& FrameDescription(int row)
{
    return kFrameTable[row >= 0 && row < kFrameDescriptionCount ? row : 0];
}

QString PictureTypeName(int type)
{
    return type >= 0 && type < kPictureTypeCount ? QString::fromLatin1(kPictureTypes[type]) : QString();
}

// An identifier of the wrong length, or with characters other than A–Z and 0–9, is replaced by the
// version's unknown-frame id. After construction, FrameID therefore fits the version.
TID3v2Frame::TID3v2Frame(const QByteArray& frameId, quint8 majorVersion) : MajorVersion(majorVersion), FrameID(frameId)
{
    if (!IsValidFrameID())
        FrameID = MajorVersion == 2 ? "XXX" : "XXXX";
}

bool TID3v2Frame::IsValidFrameID() const
{
    // Version 2 identifiers have three characters; versions 3 and 4 have four.
    if (FrameID.size() != (MajorVersion == 2 ? 3 : 4))
        return false;
    for (char c : FrameID)
        if (!IsIdChar(c))
            return false;
    return true;
}

// Reads one frame starting at pos and moves pos past it. It returns false when the header, or the
// size it declares, does not fit in the rest of the body. In the second case pos has already moved
// past the header.
bool TID3v2Frame::ReadFromStream(const QByteArray& body, qsizetype& pos)
{
    // pos stands on the identifier.
    const int headLen = MajorVersion == 2 ? 6 : 10;
    if (body.size() - pos < headLen)
        return false;
    Header = body.mid(pos, headLen);
    const char* h = Header.constData();
    qint64 size;
    // 2.2 stores a 24-bit size after a three-byte id, and 2.3 a plain 32-bit size. 2.4 uses a
    // synchsafe size unless the tag found plain sizes. For example, size bytes 00 00 01 7F read
    // 255 as synchsafe but 383 as plain.
    if (MajorVersion == 2)
        size = BigEndian24(h + 3);
    else if (MajorVersion == 3)
        size = BigEndian32(h + 4);
    else
        size = PlainSize ? BigEndian32(h + 4) : Synchsafe(h + 4);
    pos += headLen;
    // The size is checked before mid, so a frame longer than what is left fails instead of
    // yielding a short payload.
    if (size > body.size() - pos)
        return false;
    QByteArray bytes = body.mid(pos, size);
    const qsizetype dataStart = pos;
    pos += size;

    const quint8 flags = MajorVersion == 2 ? 0 : quint8(h[9]);
    bool grouping = false, dli = false, unsync = false;
    if (MajorVersion == 3) {
        grouping = flags & 0x20;
        // For 2.3, only grouping (0x20) is handled; any other bit in the second flag byte marks
        // the frame unsupported.
        Supported = !(flags & 0xDF);
    } else if (MajorVersion == 4) {
        grouping = flags & 0x40;
        unsync = flags & 0x02;
        dli = flags & 0x01;
        // The mask 0xBC leaves grouping (0x40), unsynchronisation (0x02) and data length indicator
        // (0x01) as the only bits a supported 2.4 frame may carry.
        Supported = !(flags & 0xBC);
    }
    if (!Supported) {
        // An unsupported frame keeps its raw bytes, including any group or length prefix, and
        // GetPicture refuses it.
        Data = bytes;
        return true;
    }
    // Unsynchronisation is undone first, because the group byte and the length indicator lie
    // inside the unsynchronised bytes.
    if (unsync)
        bytes = RemoveUnsync(bytes);
    qsizetype skip = 0;
    if (grouping && bytes.size() > skip) {
        GroupID = quint8(bytes[skip]);
        ++skip;
    }
    // The length indicator is taken only when four bytes remain after the group byte; otherwise
    // those bytes stay in Data.
    if (dli && bytes.size() - skip >= 4) {
        DataLengthIndicator = bytes.mid(skip, 4);
        skip += 4;
    }
    Data = bytes.mid(skip);
    // The offset is relative to the body. It becomes -1 after unsynchronisation, because Data then
    // no longer matches the file byte for byte.
    DataFileOffset = unsync ? -1 : qint64(dataStart + skip);  // made absolute by the tag
    return true;
}

// Decodes Data[from..to], with both ends inclusive and clamped to Data; an empty or reversed range
// gives an empty text. For example, from 1 to 100 on 10 bytes decodes bytes 1 to 9.
void TID3v2Frame::DecodeText(qsizetype from, qsizetype to, QString& text, int encoding) const
{
    text.clear();
    from = std::max<qsizetype>(from, 0);
    to = std::min<qsizetype>(to, Data.size() - 1);
    if (to < from)
        return;
    const char* p = Data.constData() + from;
    const qsizetype n = to - from + 1;
    const int enc = MapEncoding(uchar(encoding));
    if (enc == 0) {
        const QByteArray bytes = CutAtZero(QByteArray(p, n));
        bool done = false;
        // A chosen code page is tried first. If its decoder cannot be made, or it meets invalid
        // bytes, decoding falls back to the legacy default.
        if (UseCodePage && CodePage.CodePage != 0) {
            QStringDecoder dec(CodecName(CodePage.CodePage).constData());
            if (dec.isValid()) {
                text = dec.decode(bytes);
                done = !dec.hasError();
            }
        }
        if (!done)
            text = platform::DecodeAnsi(bytes);
    } else {
        text = DecodeEncoded(p, n, enc);
    }
    // Every result is trimmed here, unlike DecodeEncoded's output.
    text = TrimBlanksAndControls(text);
}

bool TID3v2Frame::GetPicture(QString& mimeType, int& pictureType, QByteArray& stream, QString& description,
                             qsizetype* pictureOffset) const
{
    // The text outputs are reset first. stream is appended to, not cleared, so callers pass it
    // empty.
    mimeType.clear();
    description.clear();
    pictureType = 0;
    if (!Supported)
        return false;
    qsizetype descStart;
    int enc;
    // In a 2.2 PIC frame, bytes 1 to 3 hold a fixed three-character image format and byte 4 holds
    // the type. The 7-byte minimum leaves room for one zero ending an empty description and one
    // picture byte in encoding 0.
    if (MajorVersion == 2) {
        if (Data.size() < 7)
            return false;
        enc = MapEncoding(uchar(Data[0]));
        mimeType = QString::fromLatin1(Data.mid(1, 3));
        pictureType = uchar(Data[4]);
        descStart = 5;
    } else {
        if (Data.size() < 5)
            return false;
        enc = MapEncoding(uchar(Data[0]));
        // A 2.3/2.4 APIC frame starts with a zero-ended MIME type, which is read as Latin-1
        // whatever the encoding byte says.
        const qsizetype mimeEnd = Data.indexOf('\0', 1);
        if (mimeEnd < 0 || mimeEnd + 1 >= Data.size())
            return false;  // the frame ends before the picture type
        mimeType = QString::fromLatin1(Data.mid(1, mimeEnd - 1));
        pictureType = uchar(Data[mimeEnd + 1]);
        descStart = mimeEnd + 2;
    }
    // The description's terminator follows the text encoding, two zero bytes for UTF-16. A frame
    // without one gives no picture.
    const qsizetype term = FindTerminator(Data, descStart, enc);
    if (term < 0)
        return false;
    // term - 1 is the last byte of the description, because DecodeText takes an inclusive end. An
    // empty description gives an end before descStart, and so an empty text.
    DecodeText(descStart, term - 1, description, enc);
    // In encoding 0, a MIME type ending at 10 puts the type at 11 and the description at 12; a
    // zero at 12 puts the picture at 13.
    const qsizetype dataStart = term + ((enc == 1 || enc == 2) ? 2 : 1);
    if (dataStart >= Data.size())
        return false;
    stream.append(Data.constData() + dataStart, Data.size() - dataStart);
    // The offset is relative to Data; GetPictureLocation adds DataFileOffset to it.
    if (pictureOffset)
        *pictureOffset = dataStart;
    return true;
}

// Resets to an empty 2.3 tag; UseCodePage and CodePage keep their values.
void TID3v2Tag::Clear()
{
    Frames.clear();
    MajorVersion = 3;
    Revision = 0;
    Exists = false;
    TagSize = 0;
    Unsynchronised = Compressed = HasExtendedHeader = Experimental = HasFooter = UnknownFlags = false;
}

// Returns 0 when the tag was read fully and 3 when the file could not be opened. 6 means a failed
// read, a bad extended header or a cut tag; 9 means no "ID3" marker; 10 means an unknown major
// version; 11 means a compressed 2.2 tag; 12 means an exception. Frames read before a cut are
// kept.
quint8 TID3v2Tag::ReadFromFile(const QString& path)
{
    Clear();
    try {
        TagFile file;
        if (!file.OpenRead(path))
            return 3;
        QByteArray h;
        if (!file.ReadAt(0, 10, h))
            return 6;
        if (!h.startsWith("ID3"))
            return 9;
        const quint8 version = quint8(h[3]);
        if (version < 2 || version > 4)
            return 10;
        MajorVersion = version;
        Revision = quint8(h[4]);
        const quint8 flags = quint8(h[5]);
        // The stored size excludes the ten header bytes, so they are added. For example, synchsafe
        // 00 00 02 01 gives 257 + 10 = 267.
        TagSize = qint64(Synchsafe(h.constData() + 6)) + 10;
        Exists = true;
        Unsynchronised = flags & 0x80;
        if (version == 2) {
            Compressed = flags & 0x40;
            UnknownFlags = flags & 0x3F;
            if (Compressed)
                return 11;
        } else {
            HasExtendedHeader = flags & 0x40;
            Experimental = flags & 0x20;
            if (version == 4) {
                HasFooter = flags & 0x10;
                UnknownFlags = flags & 0x0F;
                if (HasFooter)
                    TagSize += 10;
            } else {
                UnknownFlags = flags & 0x1F;
            }
        }

        // A tag that claims more than the file holds is read as far as it goes.
        const qint64 available = std::min(TagSize, file.Size()) - 10;
        bool cut = TagSize > file.Size();
        QByteArray body;
        if (available > 0 && !file.ReadAt(10, available, body))
            return 6;
        // Only 2.2 and 2.3 unsynchronise the tag as a whole; 2.4 does it per frame, which is
        // handled below.
        const bool wholeUnsync = Unsynchronised && version < 4;
        if (wholeUnsync)
            body = RemoveUnsync(body);
        qsizetype pos = 0;
        // A frame id at the start of the body means the flag is set with no extended header behind
        // it, so frames are read from 0.
        if (HasExtendedHeader && !(body.size() >= 4 && LooksLikeFrameId(body.constData()))) {
            if (body.size() < 4)
                return 6;
            // The 2.3 size excludes its own four bytes, while the 2.4 synchsafe size includes
            // them; at least four bytes are skipped either way.
            const qint64 ext = version == 3 ? qint64(BigEndian32(body.constData())) + 4 : qint64(Synchsafe(body.constData()));
            if (ext > body.size())
                return 6;
            pos = qsizetype(std::max<qint64>(ext, 4));
        }
        const int idLen = version == 2 ? 3 : 4;
        // Plain or synchsafe sizes are decided once for the whole tag, from pos past any extended
        // header.
        const bool plainSizes = version == 4 && UsesPlainFrameSizes(body, pos);
        while (body.size() - pos >= idLen) {
            const QByteArray id = body.mid(pos, idLen);
            bool valid = true;
            for (char c : id)
                valid = valid && IsIdChar(c);
            // A character that cannot be part of an identifier means padding or garbage. It ends
            // the frame list without counting as a cut.
            if (!valid)
                break;
            auto frame = std::make_unique<TID3v2Frame>(id, version);
            frame->PlainSize = plainSizes;
            // The frame's flag byte is changed only in the in-memory body, before ReadFromStream
            // parses it; the file is not touched.
            if (version == 4 && Unsynchronised) {
                // Writers that set only the tag's flag still mean every frame.
                if (body.size() - pos >= 10)
                    body[pos + 9] = char(body[pos + 9] | 0x02);
            }
            if (!frame->ReadFromStream(body, pos)) {
                cut = true;
                break;
            }
            // Frame offsets are relative to the body, so ten header bytes are added to make them
            // file offsets. After whole-tag unsynchronisation no offset holds, so every frame gets
            // -1.
            if (wholeUnsync)
                frame->DataFileOffset = -1;
            else if (frame->DataFileOffset >= 0)
                frame->DataFileOffset += 10;
            // Each frame takes the tag's code page setting as it stands at read time.
            frame->UseCodePage = UseCodePage;
            frame->CodePage = CodePage;
            Frames.push_back(std::move(frame));
        }
        return cut ? 6 : 0;
    } catch (const std::exception& e) {
        platform::ShowMessage(QString::fromLocal8Bit(e.what()), QStringLiteral("Error"), platform::MB_ICONERROR);
        return 12;
    }
}

// Returns empty for a major version outside 2 to 4. A row outside the table gives the
// unknown-frame ids.
QByteArray TID3v2Tag::GetFrameID(int row) const
{
    const TID3v2FrameDescriptionData& d = FrameDescription(row);
    switch (MajorVersion) {
    case 2: return d.ID22;
    case 3: return d.ID23;
    case 4: return d.ID24;
    default: return {};
    }
}

int TID3v2Tag::FindPictureFrame(const QString& description) const
{
    const QByteArray pic = GetFrameID(kPictureFrameRow);
    for (size_t i = 0; i < Frames.size(); ++i) {
        if (Frames[i]->FrameID != pic)
            continue;
        // "*" takes the first picture frame. Any other text must equal the frame's decoded,
        // trimmed description.
        if (description == QLatin1String("*"))
            return int(i);
        QString mime, desc;
        int type;
        QByteArray scratch;
        Frames[i]->GetPicture(mime, type, scratch, desc);
        if (desc == description)
            return int(i);
    }
    return -1;
}

void TID3v2Tag::GetPicture(QByteArray& stream, const QString& description, QString& mimeType) const
{
    // When no frame matches, or the matching frame holds no picture, mimeType ends up empty and
    // stream is left unchanged.
    mimeType.clear();
    const int i = FindPictureFrame(description);
    if (i < 0)
        return;
    QString desc;
    int type;
    QByteArray data;
    if (Frames[size_t(i)]->GetPicture(mimeType, type, data, desc))
        stream.append(data);
    else
        mimeType.clear();
}

bool TID3v2Tag::GetPictureLocation(const QString& description, qint64& offset, qint64& size) const
{
    const int i = FindPictureFrame(description);
    if (i < 0)
        return false;
    const TID3v2Frame& f = *Frames[size_t(i)];
    QString mime, desc;
    int type;
    QByteArray data;
    qsizetype at = 0;
    // There is no location when unsynchronisation changed the bytes, because Data then differs
    // from the file.
    if (f.DataFileOffset < 0 || !f.GetPicture(mime, type, data, desc, &at))
        return false;
    // Frame data at file offset 200, with the picture 13 bytes into Data, gives an offset of 213.
    offset = f.DataFileOffset + at;
    size = data.size();
    return true;
}

// The tag object is shared and keeps its state between reads; ReadFromFile runs Clear at its
// start.
TID3v2Tag GlobalID3v2Tag;

}  // namespace metadata
