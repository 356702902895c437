#pragma once
// The settings file store: one text file of "[section]" headers and "key=value" lines, read and
// written the way the player has always kept its settings. A missing file is created as UTF-16LE
// with a byte-order mark; an existing file keeps the encoding it has (UTF-16LE/BE, UTF-8 with or
// without a mark, 8-bit legacy code page).
//
// One object lives for one pass: the file is parsed when the object is made, writes change the
// parsed copy, and UpdateFile (also run by the destructor) replaces the file atomically.
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace settings {

// A write that could not reach the disk: "Unable to write to <file>", or a file that could not be
// made: "Cannot create file "<file>". <reason>".
class EIniFileException : public std::runtime_error {
public:
    explicit EIniFileException(const QString& message);
    QString Message;
};

// The decimal separator of the user's locale, used only for floating-point values (the one the
// settings store in the user's form on purpose). Tests set it; the program leaves the system's.
void SetFloatDecimalSeparator(QChar separator);
QChar FloatDecimalSeparator();

// Number forms of the store, usable on their own.
bool ParseIniInteger(const QString& text, int* value);
bool ParseIniFloat(const QString& text, double* value);
QString FormatIniFloat(double value);

class TIniFile {
public:
    // Parses name when it exists; otherwise creates it holding FF FE 0D 00 0A 00 (throws
    // EIniFileException "Cannot create file ..." when that fails).
    explicit TIniFile(const QString& fileName);
    // Flushes pending writes; a failure here is swallowed (call UpdateFile to see it).
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const QString& FileName() const { return fileName_; }

    // At most 32,767 characters; surrounding blanks and one pair of enclosing quotes are dropped.
    QString ReadString(const QString& section, const QString& ident, const QString& def) const;
    int ReadInteger(const QString& section, const QString& ident, int def) const;
    bool ReadBool(const QString& section, const QString& ident, bool def) const;
    double ReadFloat(const QString& section, const QString& ident, double def) const;
    bool ValueExists(const QString& section, const QString& ident) const;
    QStringList ReadSection(const QString& section) const;

    // A value holding a line break (or a name holding "=", "]" or a line break) is refused: the key
    // keeps what it had and false is returned. Stored values never inject other keys.
    bool WriteString(const QString& section, const QString& ident, const QString& value);
    bool WriteInteger(const QString& section, const QString& ident, int value);
    bool WriteBool(const QString& section, const QString& ident, bool value);
    bool WriteFloat(const QString& section, const QString& ident, double value);
    void DeleteKey(const QString& section, const QString& ident);

    // Writes the changed copy through a temporary and a rename. Throws EIniFileException
    // "Unable to write to <file>" on failure; the file then stays as it was.
    void UpdateFile();

    enum class Encoding { Utf16LE, Utf16BE, Utf8Bom, Utf8, Legacy };
    Encoding encoding() const { return encoding_; }

private:
    struct Found {
        int line = -1;          // the key's line, -1 when absent
        int sectionEnd = -1;    // one past the section's last non-blank line, -1 when no section
    };
    Found find(const QString& section, const QString& ident) const;
    // Every key of a settings pass is looked up by name; scanning the lines for each made reading
    // a full file quadratic. The index is rebuilt after a write that moves lines.
    struct SectionIndex {
        int end = -1;              // as Found::sectionEnd
        QHash<QString, int> keys;  // case-folded name -> the name's first line
    };
    void buildIndex() const;
    void linesMoved() { index_.reset(); }
    QByteArray encode() const;

    QString fileName_;
    QStringList lines_;
    mutable std::optional<QHash<QString, SectionIndex>> index_;  // by case-folded section name
    Encoding encoding_ = Encoding::Utf16LE;
    QString newline_ = QStringLiteral("\r\n");
    bool dirty_ = false;
};

}  // namespace settings
