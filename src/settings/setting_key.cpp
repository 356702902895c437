/*
 * Turns a row of the settings table into reads and writes of one key in the main section of a
 * TIniFile. ReadKey returns the typed value, falling back to the row's default, and sets refused
 * when a stored or default number breaks the row's range, so the caller can have the file
 * rewritten; WriteKey mirrors the types and removes the key for an empty value. A text chain is
 * kept as numbered keys: name1, name2 and so on.
 */
#include "settings/setting_key.h"

namespace settings {

namespace {

// A default holding monostate means the row has none, and an absent key then reads as nothing.
bool hasDefault(const KeySpec& k) { return !std::holds_alternative<std::monostate>(k.def); }

// Integers are widened to double, so one range check serves both number types.
std::optional<double> storedNumber(const QString& text, KeyType type)
{
    if (type == KeyType::Float) {
        double v = 0;
        return ParseIniFloat(text, &v) ? std::optional(v) : std::nullopt;
    }
    int v = 0;
    return ParseIniInteger(text, &v) ? std::optional(double(v)) : std::nullopt;
}

Value asNumber(double v, KeyType type) { return type == KeyType::Float ? Value(v) : Value(int(v)); }

double defaultNumber(const KeySpec& k)
{
    // Called only once hasDefault holds; the default must hold the variant type matching the row's
    // KeyType, or std::get throws.
    return k.type == KeyType::Float ? std::get<double>(k.def) : double(std::get<int>(k.def));
}

}  // namespace

std::optional<Value> ReadKey(const TIniFile& f, const KeySpec& k, bool& refused)
{
    const QString name = QString::fromLatin1(k.key);
    if (k.type == KeyType::TextChain) {
        QStringList chain;
        // Example: with x1=a, x2=b and x3 empty, key x reads as {a, b}; a chain is never refused
        // and is empty when x1 is missing.
        for (int n = 1; f.ValueExists(kMainSection, name + QString::number(n)); ++n) {
            const QString v = f.ReadString(kMainSection, name + QString::number(n), QString());
            if (v.isEmpty())
                break;
            chain << v;
        }
        return chain;
    }
    const bool stored = f.ValueExists(kMainSection, name);
    const QString text = f.ReadString(kMainSection, name, QString());
    switch (k.type) {
    case KeyType::Text:
        return stored ? std::optional<Value>(text) : hasDefault(k) ? std::optional(k.def) : std::nullopt;
    case KeyType::Bool: {
        // a stored value that is no number counts as absent, as the store's own ReadBool has it
        const std::optional<double> v = stored ? storedNumber(text, KeyType::Int) : std::nullopt;
        if (v)
            return Value(*v != 0);
        return hasDefault(k) ? std::optional(k.def) : std::nullopt;
    }
    default: {
        const std::optional<double> v = stored ? storedNumber(text, k.type) : std::nullopt;
        // Unparsable text is refused only for a row with a limited range; otherwise it reads like
        // an absent key and takes the default, and that default must pass the range as well.
        if (stored && !v && k.range.limited()) {
            refused = true;
            return std::nullopt;
        }
        if (!v && !hasDefault(k))
            return std::nullopt;
        const double n = v ? *v : defaultNumber(k);
        if (!k.range.holds(n)) {
            refused = true;
            return std::nullopt;
        }
        // int(n) is exact here, because an Int value always came from an int.
        return asNumber(n, k.type);
    }
    }
}

void WriteKey(TIniFile& f, const KeySpec& k, const Value& value)
{
    const QString name = QString::fromLatin1(k.key);
    if (std::holds_alternative<std::monostate>(value)) {
        f.DeleteKey(kMainSection, name);
        return;
    }
    switch (k.type) {
    case KeyType::Int: f.WriteInteger(kMainSection, name, std::get<int>(value)); break;
    case KeyType::Bool: f.WriteBool(kMainSection, name, std::get<bool>(value)); break;
    case KeyType::Text: f.WriteString(kMainSection, name, std::get<QString>(value)); break;
    case KeyType::Float: f.WriteFloat(kMainSection, name, std::get<double>(value)); break;
    case KeyType::TextChain: {
        // Example: two values over stored x1..x4 write x1 and x2, then delete x3 and x4, stopping
        // at the first number not stored.
        int n = 1;
        for (const QString& v : std::get<QStringList>(value))
            f.WriteString(kMainSection, name + QString::number(n++), v);
        for (; f.ValueExists(kMainSection, name + QString::number(n)); ++n)
            f.DeleteKey(kMainSection, name + QString::number(n));
        break;
    }
    }
}

}  // namespace settings
