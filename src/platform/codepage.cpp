#include "platform/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <atomic>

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
    const QString n = name.left(5).replace(u'-', u'_');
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

bool IsValidUtf8(const QByteArray& bytes)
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

QString DecodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d.decode(QByteArrayView(bytes).sliced(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d.decode(QByteArrayView(bytes).sliced(2));
    }
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return DecodeAnsi(bytes);
}

}  // namespace platform
