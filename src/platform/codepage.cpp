#include "platform/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <unicode/ucsdet.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

namespace {
std::atomic<UiLanguage> g_language{UiLanguage::English};

const char* ansiName(UiLanguage l)
{
    switch (l) {
    case UiLanguage::SimplifiedChinese: return "GBK";
    case UiLanguage::TraditionalChinese: return "Big5";
    default: return "windows-1252";
    }
}

const char* oemName(UiLanguage l)
{
    switch (l) {
    case UiLanguage::SimplifiedChinese: return "GBK";  // CP936
    case UiLanguage::TraditionalChinese: return "Big5";  // CP950
    default: return "IBM437";
    }
}

QString decodeWith(const char* name, const QByteArray& bytes)
{
    QStringDecoder dec(name);
    if (!dec.isValid())
        return QString::fromLatin1(bytes);
    return dec.decode(bytes);
}

QByteArray encodeWith(const char* name, const QString& text)
{
    QStringEncoder enc(name);
    if (!enc.isValid())
        return text.toLatin1();
    return enc.encode(text);
}
}  // namespace

void SetUiLanguage(UiLanguage lang) { g_language = lang; }
UiLanguage CurrentUiLanguage() { return g_language; }

UiLanguage LanguageFromLocaleName(const QString& name)
{
    const QString full = QString(name).replace(u'-', u'_').section(u'.', 0, 0);
    // script forms first: "zh_Hant_HK" is Traditional, "zh_Hans" and a bare "zh" Simplified
    if (full.startsWith(QLatin1String("zh_Hant")))
        return UiLanguage::TraditionalChinese;
    if (full.startsWith(QLatin1String("zh_Hans")) || full == QLatin1String("zh"))
        return UiLanguage::SimplifiedChinese;
    const QString n = full.left(5);
    if (n == QLatin1String("zh_CN") || n == QLatin1String("zh_SG"))
        return UiLanguage::SimplifiedChinese;
    if (n == QLatin1String("zh_TW") || n == QLatin1String("zh_HK") || n == QLatin1String("zh_MO"))
        return UiLanguage::TraditionalChinese;
    return UiLanguage::English;
}

QString DecodeAnsi(const QByteArray& bytes) { return decodeWith(ansiName(g_language), bytes); }
QByteArray EncodeAnsi(const QString& text) { return encodeWith(ansiName(g_language), text); }
QString DecodeOem(const QByteArray& bytes) { return decodeWith(oemName(g_language), bytes); }
QByteArray EncodeOem(const QString& text) { return encodeWith(oemName(g_language), text); }

bool IsValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        unsigned cp;
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // overlong forms, surrogates and values past U+10FFFF are not UTF-8
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)
            || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

namespace {

// ICU's names for what it detects, mapped to the decoder the player uses; a name not listed here
// (UTF-32, ISO-2022, EBCDIC) is not a code page the player reads.
struct DetectedCodePage {
    const char* detected;
    const char* decoder;
};
constexpr DetectedCodePage kSupported[] = {
    {"GB18030", "GBK"},  // GBK's superset; ICU names the family by it
    {"Big5", "Big5"},
    {"Shift_JIS", "Shift_JIS"},
    {"EUC-JP", "EUC-JP"},
    {"EUC-KR", "EUC-KR"},
    {"windows-1250", "windows-1250"},
    {"windows-1251", "windows-1251"},
    {"windows-1252", "windows-1252"},
    {"windows-1253", "windows-1253"},
    {"windows-1254", "windows-1254"},
    {"windows-1255", "windows-1255"},
    {"windows-1256", "windows-1256"},
    {"ISO-8859-1", "windows-1252"},  // the windows page only adds letters where 8859-1 has controls
    {"ISO-8859-9", "windows-1254"},
    {"ISO-8859-2", "ISO-8859-2"},
    {"ISO-8859-5", "ISO-8859-5"},
    {"ISO-8859-7", "ISO-8859-7"},
    {"KOI8-R", "KOI8-R"},
};

// Below this many bytes outside ASCII a text says too little about its code page.
constexpr int kMinLegacyBytes = 6;
// ICU's confidence (0..100) a guess needs; 10 only says the bytes are valid in that code page.
constexpr int kMinConfidence = 11;
// The detector needs no more than this to tell; a long list is not read twice over.
constexpr qsizetype kMaxDetectedBytes = 64 * 1024;
// A guess this close to the best one counts as a tie.
constexpr int kTieMargin = 10;

const char* supportedDecoder(const char* detected)
{
    for (const DetectedCodePage& c : kSupported)
        if (qstrcmp(c.detected, detected) == 0)
            return c.decoder;
    return nullptr;
}

qsizetype nonAsciiBytes(QByteArrayView bytes)
{
    qsizetype n = 0;
    for (char c : bytes)
        n += (static_cast<unsigned char>(c) >= 0x80);
    return n;
}

// The words that hold bytes outside ASCII, joined by blanks: the ASCII around them (a sheet's
// keywords, a list's folders) drowns the statistics the detector goes by. Words end only at
// blanks and quotes, which no supported multi-byte code page uses inside a character.
QByteArray legacyWords(const QByteArray& sample)
{
    QByteArray out;
    qsizetype from = 0;
    const qsizetype n = sample.size();
    for (qsizetype i = 0; i <= n; ++i) {
        const char c = i < n ? sample[i] : ' ';
        if (static_cast<unsigned char>(c) > 0x20 && c != '"')
            continue;
        const QByteArrayView word = QByteArrayView(sample).sliced(from, i - from);
        if (nonAsciiBytes(word) > 0) {
            if (!out.isEmpty())
                out += ' ';
            out += word;
        }
        from = i + 1;
    }
    return out;
}

struct DetectorDeleter {
    void operator()(UCharsetDetector* d) const { ucsdet_close(d); }
};

// UTF-16 without a mark: ASCII-range text puts a zero into every other byte.
std::optional<QStringDecoder::Encoding> utf16ByZeros(const QByteArray& bytes)
{
    const qsizetype pairs = bytes.size() / 2;
    if (pairs < 2 || bytes.size() % 2 != 0)
        return std::nullopt;
    qsizetype evenZeros = 0, oddZeros = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        evenZeros += bytes[i] == 0;
        oddZeros += bytes[i + 1] == 0;
    }
    if (oddZeros * 4 >= pairs && evenZeros * 8 <= oddZeros)
        return QStringDecoder::Utf16LE;
    if (evenZeros * 4 >= pairs && oddZeros * 8 <= evenZeros)
        return QStringDecoder::Utf16BE;
    return std::nullopt;
}

struct Line {
    QByteArrayView bytes;  // with its line break
    bool utf8;
};

}  // namespace

QByteArray DetectCodePage(const QByteArray& sample)
{
    const QByteArray fallback = ansiName(g_language);
    if (nonAsciiBytes(sample) < kMinLegacyBytes)
        return fallback;
    QByteArray words = legacyWords(sample);
    words.truncate(kMaxDetectedBytes);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorDeleter> det(ucsdet_open(&status));
    if (U_FAILURE(status))
        return fallback;
    ucsdet_setText(det.get(), words.constData(), int32_t(words.size()), &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(det.get(), &count, &status);
    if (U_FAILURE(status) || !matches)
        return fallback;
    const char* best = nullptr;
    int bestConfidence = 0;
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode s = U_ZERO_ERROR;
        const char* decoder = supportedDecoder(ucsdet_getName(matches[i], &s));
        const int confidence = ucsdet_getConfidence(matches[i], &s);
        if (U_FAILURE(s) || !decoder)
            continue;
        if (!best) {
            if (confidence < kMinConfidence)
                break;
            best = decoder;
            bestConfidence = confidence;
        } else if (confidence + kTieMargin < bestConfidence) {
            break;  // matches come best first
        }
        if (fallback == decoder)
            return fallback;
    }
    return best ? QByteArray(best) : fallback;
}

QString DecodeCodePage(const QByteArray& bytes, const QByteArray& codePage)
{
    return decodeWith(codePage.constData(), bytes);
}

namespace {

// UTF-16 text whose surrogate has no partner (a cut or damaged file): the unit reads as U+FFFD, as an
// invalid UTF-8 sequence does, so the text held is the text a save in UTF-8 writes back.
QString Utf16Text(QStringDecoder::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder d(encoding);
    QString text = d.decode(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

}  // namespace

QString DecodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE"))
        return Utf16Text(QStringDecoder::Utf16LE, QByteArrayView(bytes).sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return Utf16Text(QStringDecoder::Utf16BE, QByteArrayView(bytes).sliced(2));
    // zero bytes are valid UTF-8 too, so UTF-16 is told first
    if (const auto utf16 = utf16ByZeros(bytes))
        return Utf16Text(*utf16, bytes);
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    // Which lines are UTF-8: a file that is mostly UTF-8 keeps those lines and decodes only the
    // others as legacy text; a legacy file reads in its code page as a whole.
    std::vector<Line> lines;
    QByteArray legacy;
    int utf8Lines = 0, legacyLines = 0;
    for (qsizetype from = 0; from < bytes.size();) {
        qsizetype to = from;
        while (to < bytes.size() && bytes[to] != '\n' && bytes[to] != '\r')
            ++to;
        while (to < bytes.size() && (bytes[to] == '\n' || bytes[to] == '\r'))
            ++to;  // the line break goes with its line
        const QByteArrayView line = QByteArrayView(bytes).sliced(from, to - from);
        const bool utf8 = IsValidUtf8(line);
        if (!utf8) {
            legacy += line;
            ++legacyLines;
        } else if (nonAsciiBytes(line) > 0) {
            ++utf8Lines;
        }
        lines.push_back({line, utf8});
        from = to;
    }
    const QByteArray codePage = DetectCodePage(legacy);
    if (utf8Lines < legacyLines)
        return DecodeCodePage(bytes, codePage);
    QStringDecoder legacyDecoder(codePage.constData());
    if (!legacyDecoder.isValid())
        legacyDecoder = QStringDecoder(QStringDecoder::Latin1);
    QString out;
    out.reserve(bytes.size());
    for (const Line& l : lines)
        out += l.utf8 ? QString::fromUtf8(l.bytes) : QString(legacyDecoder.decode(l.bytes));
    return out;
}

QString InLanguage(UiLanguage language, const char* english, const char* simplified, const char* traditional)
{
    switch (language) {
    case UiLanguage::SimplifiedChinese: return QString::fromUtf8(simplified);
    case UiLanguage::TraditionalChinese: return QString::fromUtf8(traditional);
    case UiLanguage::English: break;
    }
    return QString::fromUtf8(english);
}

}  // namespace platform
