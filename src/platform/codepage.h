#pragma once
// Legacy 8-bit text: the code page that goes with the interface language, as the player's tag and
// playlist code expects of "the system's ANSI code page" and "the OEM code page".
#include <QByteArray>
#include <QString>

namespace platform {

enum class UiLanguage { English, SimplifiedChinese, TraditionalChinese };

// Chosen once at start from the system locale; tests set it directly.
void SetUiLanguage(UiLanguage lang);
UiLanguage CurrentUiLanguage();
UiLanguage LanguageFromLocaleName(const QString& name);  // "zh_CN" -> SimplifiedChinese...

QString DecodeAnsi(const QByteArray& bytes);   // GBK, Big5 or windows-1252
QByteArray EncodeAnsi(const QString& text);
QString DecodeOem(const QByteArray& bytes);    // CP936, CP950 or IBM437
QByteArray EncodeOem(const QString& text);

bool IsValidUtf8(const QByteArray& bytes);

// A text file's bytes: byte-order mark first (UTF-8, UTF-16LE, UTF-16BE), then valid UTF-8,
// else the legacy code page.
QString DecodeText(const QByteArray& bytes);

}  // namespace platform
