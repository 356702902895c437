#pragma once
// One key of the settings file as the settings table describes it: its type, the reader that takes
// it, the value an absent key stands for and the range a stored number must lie in. How a value is
// read and written by these rules lives here; what it means to the window lives in the table.
#include "settings/ini_file.h"

#include <QString>
#include <QStringList>

#include <limits>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace settings {

// The section that holds every key of the player.
inline const QString kMainSection = QStringLiteral("main");

enum class KeyType {
    Int,
    Bool,
    Text,
    Float,
    TextChain,  // "<key>1", "<key>2", ...: read up to the first one missing or empty
};

// The reader that takes a key: LoadViewSettings while the window is made, LoadSettings when it is
// first shown.
enum class Pass { View, Rest };

// A key's value: bool, int, double, QString or, for a chain, QStringList. No value (monostate) as a
// default means an absent key leaves the state as it is; as a value to write, the key is removed.
using Value = std::variant<std::monostate, bool, int, double, QString, QStringList>;
inline const Value kNoValue{};

// The numbers a reader accepts, both ends included. A stored number outside, or a stored text that
// is no number, is refused; so is an absent key whose default lies outside.
struct Range {
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
    bool limited() const { return lo > -std::numeric_limits<double>::infinity() || hi < std::numeric_limits<double>::infinity(); }
    bool holds(double v) const { return v >= lo && v <= hi; }
};

struct KeySpec {
    const char* key = "";
    KeyType type = KeyType::Int;
    Pass pass = Pass::Rest;
    Value def;
    Range range;
    // Read right after this key of the same pass instead of in table order (a value it depends on).
    const char* readAfter = nullptr;
};

// The value a reader takes: the stored one, or the default when the key is absent. nullopt when it
// is absent without a default, or refused (refused is then set).
std::optional<Value> ReadKey(const TIniFile& f, const KeySpec& spec, bool& refused);

// Writes a value in the key's form. No value removes the key; a chain writes "<key>1".. and removes
// the numbers after the last written one for as long as they are stored.
void WriteKey(TIniFile& f, const KeySpec& spec, const Value& value);

// The order in which a pass reads the rows of a table (a vector of KeySpec-derived rows): table
// order, each row followed at once by the rows that name it in readAfter.
template <class Row>
std::vector<const Row*> ReadingOrder(const std::vector<Row>& rows, Pass pass)
{
    std::vector<const Row*> order;
    auto follow = [&](auto& self, const Row& at) -> void {
        order.push_back(&at);
        for (const Row& r : rows)
            if (r.readAfter && std::string_view(r.readAfter) == at.key)
                self(self, r);
    };
    for (const Row& r : rows)
        if (r.pass == pass && !r.readAfter)
            follow(follow, r);
    return order;
}

}  // namespace settings
