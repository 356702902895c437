/*
 * Parses the settings file into a list of lines, answers reads through a lazily built
 * case-insensitive index of sections and keys, and turns writes into edits of those lines. The
 * constructor detects the encoding and the newline style and keeps both, so encode can give the
 * file back in the same form; a legacy code page is kept only while it round-trips. Each write
 * that inserts or removes a line drops the index, the next find rebuilds it, and dirty_ tells
 * UpdateFile that the file must be replaced. The number parsers and the formatter are shared with
 * the key reader, so stored numbers have one form.
 */
#include "settings/ini_file.h"

#include "platform/codepage.h"
#include "platform/safe_file.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace settings {

namespace {

constexpr int kMaxValueLength = 32767;  // a read returns at most this many characters

// Unset until SetFloatDecimalSeparator runs; until then FloatDecimalSeparator asks the system
// locale on each call.
QChar g_decimalSeparator;
bool g_separatorSet = false;

// Only ReadSection uses this; it matches names ignoring case, as the index does by case folding.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// "[name]" -> name; empty when the line is no section header.
bool sectionName(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return false;
    // Leading blanks are allowed because the line is trimmed first; a header without ']' takes the
    // rest of the line as its name, and any text after ']' is ignored.
    const int close = t.indexOf(u']');
    *name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return true;
}

// Any line holding '=' counts as a key; the name is the trimmed text before the first '=', and it
// may be empty.
bool keyName(const QString& line, QString* name)
{
    const int eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    *name = line.left(eq).trimmed();
    return true;
}

bool hasLineBreak(const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); }

}  // namespace

EIniFileException::EIniFileException(const QString& message)
    : std::runtime_error(message.toStdString()), Message(message)
{
}

void SetFloatDecimalSeparator(QChar separator)
{
    g_decimalSeparator = separator;
    g_separatorSet = true;
}

QChar FloatDecimalSeparator()
{
    if (!g_separatorSet) {
        // A locale whose decimal point is more than one character falls back to '.'.
        const QString point = QLocale::system().decimalPoint();
        return point.size() == 1 ? point[0] : QChar(u'.');
    }
    return g_decimalSeparator;
}

bool ParseIniInteger(const QString& input, int* value)
{
    QString t = input;
    // "0x1F" is taken as "$1F"; the two characters "0x" alone are not.
    if (t.size() >= 3 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X'))
        t = u'$' + t.mid(2);
    // Takes an optional sign, then '$' for hex, then at least one digit, with no blanks anywhere.
    // Example: "-$10" gives -16, while "+" or "$" alone fails.
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < t.size() && t[i] == u'$') {
        base = 16;
        ++i;
    }
    if (i >= t.size())
        return false;
    qint64 v = 0;
    for (; i < t.size(); ++i) {
        // Only ASCII digits count, and the letters a-f count only in hex.
        const int d = t[i].isDigit() && t[i].unicode() < 128 ? t[i].unicode() - '0'
                      : base == 16 && t[i].toLower() >= u'a' && t[i].toLower() <= u'f' ? t[i].toLower().unicode() - 'a' + 10
                                                                                   : -1;
        if (d < 0)
            return false;
        v = v * base + d;
        // Stopping at INT_MAX + 1 keeps v far from qint64 overflow while still letting
        // "-2147483648" through; a positive 2147483648 is then refused by the range check after
        // the sign.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    *value = int(v);
    return true;
}

bool ParseIniFloat(const QString& input, double* value)
{
    const QChar sep = FloatDecimalSeparator();
    const QString t = input.trimmed();
    if (t.isEmpty())
        return false;
    std::string s;
    // Only digits, signs, exponent letters and the locale's separator pass, so "inf", "nan" and
    // inner blanks are refused. With ',' as the separator, "1,5" becomes "1.5" and converts to
    // 1.5, while "1.5" is refused.
    for (QChar c : t) {
        if (c == sep)
            s += '.';
        else if ((c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'e' || c == u'E')
            s += char(c.unicode());
        else
            return false;  // another separator than the locale's does not convert
    }
    const char* first = s.data();
    // std::from_chars does not accept a leading '+', so it is skipped here.
    if (*first == '+')
        ++first;
    double v = 0;
    const auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
    // The whole text must be consumed: "1-2" converts only its "1" and is therefore refused.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

QString FormatIniFloat(double value)
{
    char buf[64];
    // Gives fifteen significant digits without trailing zeros, and uses exponent form only for
    // very large or small magnitudes: 0.1 gives "0.1", and 1e-6 gives "1E-06".
    std::snprintf(buf, sizeof buf, "%.15G", value);
    QString s = QString::fromLatin1(buf);
    // "1E-06" -> "1E-6": the exponent without padding zeros
    const int e = s.indexOf(u'E');
    if (e >= 0) {
        QString mant = s.left(e), exp = s.mid(e + 1);
        QString sign;
        if (exp.startsWith(u'-') || exp.startsWith(u'+')) {
            if (exp[0] == u'-')
                sign = QStringLiteral("-");
            exp = exp.mid(1);
        }
        // A plus sign is dropped and leading zeros are removed, with one digit kept: "1.5E+20"
        // becomes "1.5E20".
        while (exp.size() > 1 && exp[0] == u'0')
            exp.remove(0, 1);
        s = mant + u'E' + sign + exp;
    }
    // The point is written in the locale's form, the one ParseIniFloat expects back.
    return s.replace(u'.', FloatDecimalSeparator());
}

TIniFile::TIniFile(const QString& fileName) : fileName_(fileName)
{
    QFile f(fileName);
    // The new file holds a byte-order mark and one empty line, so lines_ starts as one empty line
    // to match it.
    if (!f.exists()) {
        static const char fresh[] = "\xFF\xFE\x0D\x00\x0A\x00";
        QString reason;
        if (!platform::WriteFileAtomic(fileName, QByteArray(fresh, 6), &reason))
            throw EIniFileException(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason));
        lines_ = QStringList{QString()};
        return;
    }
    QByteArray bytes;
    // A file that exists but cannot be opened reads as no bytes and is then handled like an empty
    // file.
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    QString text;
    if (bytes.startsWith("\xFF\xFE")) {
        encoding_ = Encoding::Utf16LE;
        text = QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding_ = Encoding::Utf16BE;
        text = QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding_ = Encoding::Utf8Bom;
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.isEmpty()) {
        encoding_ = Encoding::Utf16LE;  // nothing to keep: Unicode keeps every value
    } else if (platform::IsValidUtf8(bytes)) {
        encoding_ = Encoding::Utf8;
        text = QString::fromUtf8(bytes);
    } else {
        encoding_ = Encoding::Legacy;
        text = platform::DecodeAnsi(bytes);
    }
    // Plain "\n" is kept only when no CRLF appears anywhere; a file with any CRLF, or with no line
    // break at all, is written back with "\r\n".
    if (!text.contains(QLatin1String("\r\n")) && text.contains(u'\n'))
        newline_ = QStringLiteral("\n");
    if (text.isEmpty())
        return;
    // The newline after the last line yields no line of its own, and the '\r' left over from CRLF
    // is cut from each line, so names and values never end in it.
    lines_ = text.split(u'\n');
    if (text.endsWith(u'\n'))
        lines_.removeLast();
    for (QString& line : lines_)
        if (line.endsWith(u'\r'))
            line.chop(1);
}

TIniFile::~TIniFile()
{
    try {
        // An exception must not leave a destructor, so a failed write here is lost.
        UpdateFile();
    } catch (const EIniFileException&) {
    }
}

void TIniFile::buildIndex() const
{
    // Only a section's first header counts, and within it a name's first line.
    QHash<QString, SectionIndex> index;
    SectionIndex* current = nullptr;  // taken after the section's insert, so no rehash moves it
    QString name;
    for (int i = 0; i < lines_.size(); ++i) {
        const QString& line = lines_[i];
        // A repeated header of a section already seen sets current to null, so the lines under it
        // are neither indexed nor counted toward the section's end; lines before the first header
        // are skipped the same way.
        if (sectionName(line, &name)) {
            const QString folded = name.toCaseFolded();
            current = index.contains(folded) ? nullptr : &index[folded];
            if (current)
                current->end = i + 1;
            continue;
        }
        if (!current)
            continue;
        // Blank lines do not move end, so a new key goes after the section's last content and
        // before the blank lines that lead to the next section; the header line itself sets end,
        // so an empty section takes keys right after it.
        if (!line.trimmed().isEmpty())
            current->end = i + 1;
        if (keyName(line, &name) && !name.isEmpty()) {
            const QString folded = name.toCaseFolded();
            if (!current->keys.contains(folded))
                current->keys.insert(folded, i);
        }
    }
    index_ = std::move(index);
}

TIniFile::Found TIniFile::find(const QString& section, const QString& ident) const
{
    // The index is built on the first lookup after construction or after linesMoved, not on every
    // call.
    if (!index_)
        buildIndex();
    Found r;
    const auto s = index_->constFind(section.toCaseFolded());
    if (s == index_->cend())
        return r;
    r.sectionEnd = s->end;
    // An empty ident only asks where the section ends, which is where WriteString places a new
    // key.
    if (!ident.isEmpty())
        r.line = s->keys.value(ident.toCaseFolded(), -1);
    return r;
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& def) const
{
    const Found f = find(section, ident);
    if (f.line < 0)
        return def;
    const QString& line = lines_[f.line];
    // The value is everything after the first '=', so it may itself hold '='. Example: 'k = "a b"
    // ' reads as a b.
    QString v = line.mid(line.indexOf(u'=') + 1).trimmed();
    if (v.size() >= 2 && v.front() == v.back() && (v.front() == u'"' || v.front() == u'\''))
        v = v.mid(1, v.size() - 2);
    if (v.size() > kMaxValueLength) {
        v.truncate(kMaxValueLength);
        if (v.back().isHighSurrogate())
            v.chop(1);  // never hand out half a character
    }
    return v;
}

int TIniFile::ReadInteger(const QString& section, const QString& ident, int def) const
{
    int v = def;
    // The empty default makes an absent key fail the parse, so an absent key and a non-numeric
    // value both give def.
    return ParseIniInteger(ReadString(section, ident, QString()), &v) ? v : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& ident, bool def) const
{
    // Any non-zero integer is true; text such as "true" is no integer and gives def.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString& section, const QString& ident, double def) const
{
    double v = def;
    return ParseIniFloat(ReadString(section, ident, QString()), &v) ? v : def;
}

bool TIniFile::ValueExists(const QString& section, const QString& ident) const
{
    return find(section, ident).line >= 0;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    bool inSection = false;
    for (const QString& line : lines_) {
        QString name;
        if (sectionName(line, &name)) {
            if (inSection)
                break;
            inSection = sameName(name, section);
        } else if (inSection && keyName(line, &name)) {
            keys << name;
        }
    }
    return keys;
}

bool TIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    if (hasLineBreak(value) || hasLineBreak(ident) || hasLineBreak(section) || ident.trimmed().isEmpty()
        || ident.contains(u'=') || section.contains(u']'))
        return false;
    // A read trims the value and takes off one pair of enclosing quotes; a value that would lose
    // either is stored inside double quotes, so that it reads back as written.
    const bool padded = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    const bool enclosed = value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\'');
    const QString line = ident + u'=' + (padded || enclosed ? u'"' + value + u'"' : value);
    const Found f = find(section, ident);
    if (f.line >= 0) {
        // An unchanged line leaves dirty_ alone, so writing the same values causes no file write;
        // replacing a line keeps the line count, so the index stays valid.
        if (lines_[f.line] != line) {
            lines_[f.line] = line;
            dirty_ = true;
        }
        return true;
    }
    if (f.sectionEnd >= 0) {
        // A new key goes at the section's end, and a missing section is appended at the end of the
        // file with its header; either way the line numbers after the insert shift, so the index
        // is dropped.
        lines_.insert(f.sectionEnd, line);
    } else {
        lines_ << u'[' + section + u']' << line;
    }
    linesMoved();
    dirty_ = true;
    return true;
}

bool TIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    return WriteString(section, ident, QString::number(value));
}

bool TIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    return WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::WriteFloat(const QString& section, const QString& ident, double value)
{
    return WriteString(section, ident, FormatIniFloat(value));
}

void TIniFile::DeleteKey(const QString& section, const QString& ident)
{
    const Found f = find(section, ident);
    if (f.line >= 0) {
        // Only the first line with this name is removed; a later line with the same name then
        // becomes the one found.
        lines_.removeAt(f.line);
        linesMoved();
        dirty_ = true;
    }
}

QByteArray TIniFile::encode() const
{
    QString text;
    // Every line, including the last, is followed by the newline.
    for (const QString& line : lines_)
        text += line + newline_;
    switch (encoding_) {
    case Encoding::Utf16LE:
        return QByteArray("\xFF\xFE", 2) + QStringEncoder(QStringEncoder::Utf16LE)(text);
    case Encoding::Utf16BE:
        return QByteArray("\xFE\xFF", 2) + QStringEncoder(QStringEncoder::Utf16BE)(text);
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Legacy: {
        // Keep the user's code page only while the bytes read back as written: a value the code page
        // cannot hold, or bytes that happen to form valid UTF-8, would change meaning on the next read.
        const QByteArray legacy = platform::EncodeAnsi(text);
        if (!platform::IsValidUtf8(legacy) && platform::DecodeAnsi(legacy) == text)
            return legacy;
        return QByteArray("\xFF\xFE", 2) + QStringEncoder(QStringEncoder::Utf16LE)(text);
    }
    }
    return {};
}

void TIniFile::UpdateFile()
{
    // Nothing is written when no write changed the lines.
    if (!dirty_)
        return;
    if (!platform::WriteFileAtomic(fileName_, encode()))
        throw EIniFileException(QStringLiteral("Unable to write to %1").arg(fileName_));
    // dirty_ stays set after a failure, so a later UpdateFile or the destructor tries again.
    dirty_ = false;
}

}  // namespace settings
