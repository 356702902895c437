#pragma once
// Legacy 8-bit text: the code page that goes with the interface language, as the player's tag and
// playlist code expects of "the system's ANSI code page" and "the OEM code page", and the decoding
// of text files and tags that carry no byte-order mark.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform {

enum class UiLanguage { English, SimplifiedChinese, TraditionalChinese };

// Chosen once at start from the system locale; tests set it directly.
void SetUiLanguage(UiLanguage lang);
UiLanguage CurrentUiLanguage();
UiLanguage LanguageFromLocaleName(const QString& name);  // "zh_CN" -> SimplifiedChinese...
// The text of a triple (UTF-8) in the language.
QString InLanguage(UiLanguage language, const char* english, const char* simplified, const char* traditional);

QString DecodeAnsi(const QByteArray& bytes);   // GBK, Big5 or windows-1252
QByteArray EncodeAnsi(const QString& text);
QString DecodeOem(const QByteArray& bytes);    // CP936, CP950 or IBM437
QByteArray EncodeOem(const QString& text);

bool IsValidUtf8(QByteArrayView bytes);

// The legacy code page of a sample of text, by ICU's charset detector among the code pages the
// player supports; the interface language's code page breaks ties and stands in for text too short
// or too ambiguous to tell. A tag reader passes all of one tag's legacy texts as the sample, so
// every field of the tag is decoded alike.
QByteArray DetectCodePage(const QByteArray& sample);
// Bytes in the named code page (as DetectCodePage names it).
QString DecodeCodePage(const QByteArray& bytes, const QByteArray& codePage);

// A text file's bytes: byte-order mark first (UTF-8, UTF-16LE, UTF-16BE), then UTF-16 without a
// mark (told by its zero bytes), then valid UTF-8, else a detected legacy code page. A file that is
// mostly UTF-8 with a few lines that are not is decoded line by line, so a stray legacy byte does
// not change how the other lines read.
QString DecodeText(const QByteArray& bytes);

}  // namespace platform
