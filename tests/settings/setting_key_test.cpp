// One settings key by its row: what a reader takes, refuses or leaves alone, how a value and a chain
// are written, and the order in which a pass reads.
#include "settings/setting_key.h"
#include "support/test_support.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace settings;
using testsupport::TempDir;
using testsupport::WriteAll;

namespace {

// A settings file holding these lines under [main], as the player's own files look.
QString StoredFile(const TempDir& dir, const QString& lines)
{
    // The file sits in the case's own temporary folder, so each case reads a fresh file and never
    // sees another case's keys.
    const QString path = dir.file("tavix.ini");
    // The header, the given lines and a closing CRLF are encoded as UTF-16LE after two leading
    // bytes. An empty lines argument still leaves a [main] section with no keys, which is how the
    // absent-key cases are built.
    WriteAll(path, QByteArray("\xFF\xFE", 2) + QStringEncoder(QStringEncoder::Utf16LE)(QStringLiteral("[main]\r\n") + lines + QStringLiteral("\r\n")));
    return path;
}

// Results are compared through value_or(kAbsent), so a read that yields nothing matches an
// expected kAbsent. As a spec's default, kAbsent means the spec has none.
const Value kAbsent;  // stands for nullopt in the cases below

}  // namespace

// Each row names the stored line, the spec, the value taken and whether the reader refused. For
// example, 'k=7' against the range 1 to 6 takes nothing and refuses. An absent key whose default 0
// lies outside 1 to 600 refuses too, so the default is range-checked as well.
TEST(SettingKey, ReaderTakesRefusesOrLeavesAlone)
{
    // A default-constructed Range is what the rows 'without a range' use. There, text that is no
    // number falls back to the default instead of being refused.
    const Range any;
    struct Case {
        const char* what;
        const char* stored;  // "k=..." or empty for an absent key
        KeyType type;
        Value def;
        Range range;
        Value taken;  // kAbsent: nothing taken
        bool refused;
    } cases[] = {
        {"absent number takes its default", "", KeyType::Int, 1, {1, 6}, 1, false},
        {"absent number whose default lies outside", "", KeyType::Int, 0, {1, 600}, kAbsent, true},
        {"stored number out of range", "k=7", KeyType::Int, 1, {1, 6}, kAbsent, true},
        {"stored text that is no number, with a range", "k=abc", KeyType::Int, 0, {0, 1}, kAbsent, true},
        {"stored text that is no number, without a range", "k=abc", KeyType::Int, 5, any, 5, false},
        {"hexadecimal as the store reads it", "k=0x3", KeyType::Int, 1, {1, 6}, 3, false},
        {"no default: absent leaves the state", "", KeyType::Int, kAbsent, {1, 4}, kAbsent, false},
        {"no default: no number leaves the state", "k=x", KeyType::Int, kAbsent, any, kAbsent, false},
        {"flag that is no number takes its default", "k=yes", KeyType::Bool, true, any, true, false},
        {"flag of any other number is on", "k=2", KeyType::Bool, false, any, true, false},
        {"text stored blank is empty, not the default", "k=   ", KeyType::Text, QStringLiteral("60"), any, QString(), false},
        {"text absent without default", "", KeyType::Text, kAbsent, any, kAbsent, false},
        {"float in range", "k=0.25", KeyType::Float, 1.0, {0, 1}, 0.25, false},
        {"float out of range", "k=1.5", KeyType::Float, 1.0, {0, 1}, kAbsent, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const TIniFile f(StoredFile(dir, QString::fromLatin1(c.stored)));
        KeySpec spec;
        spec.key = "k";
        spec.type = c.type;
        spec.def = c.def;
        spec.range = c.range;
        // refused starts false, so rows expecting false check that it still ends false.
        bool refused = false;
        const std::optional<Value> v = ReadKey(f, spec, refused);
        EXPECT_EQ(v.value_or(kAbsent), c.taken) << c.what;
        EXPECT_EQ(refused, c.refused) << c.what;
    }
}

// Key p holds p1, an empty p2 and p3. Key q holds q1 to q3, no q4, and q5. Both specs are text
// chains with no default.
TEST(SettingKey, AChainIsReadToItsFirstGapAndWrittenOverItsStaleNumbers)
{
    TempDir dir;
    const QString path = StoredFile(dir, "p1=One:1\r\np2=\r\np3=Three:3\r\nq1=A\r\nq2=B\r\nq3=C\r\nq5=E");
    KeySpec p{"p", KeyType::TextChain, Pass::Rest, kAbsent, {}};
    KeySpec q{"q", KeyType::TextChain, Pass::Rest, kAbsent, {}};
    {
        TIniFile f(path);
        bool refused = false;
        // p2 is empty, so reading stops after p1 and p3 is never reached.
        EXPECT_EQ(ReadKey(f, p, refused), Value(QStringList{"One:1"})) << "an empty value ends the chain";
        // q4 is missing, so q5 is not part of the chain.
        EXPECT_EQ(ReadKey(f, q, refused), Value(QStringList{"A", "B", "C"})) << "a missing number ends the chain";
        // A one-element chain writes q1=X and removes the older numbers q2 and q3 up to the gap.
        WriteKey(f, q, QStringList{"X"});
        // kNoValue written to the plain text key p1 removes it.
        WriteKey(f, KeySpec{"p1", KeyType::Text, Pass::Rest, kAbsent, {}}, kNoValue);
        // UpdateFile runs before this TIniFile leaves its scope. The second TIniFile below reads
        // the file anew, so the checks rely on the changes being written.
        f.UpdateFile();
    }
    const TIniFile f(path);
    EXPECT_EQ(f.ReadSection(kMainSection), QStringList({"p2", "p3", "q1", "q5"}))
        << "q2 and q3 are removed up to the gap; q5 beyond it stays, and no value removes p1";
    EXPECT_EQ(f.ReadString(kMainSection, "q1", ""), "X");
}

// Trace for the View pass: x belongs to Rest and is left out, and a and c are read in table order.
// b waits for d, so it follows d. e waits for b, so it follows b before f, the other key waiting
// for d. Result: a, c, d, b, e, f.
TEST(SettingKey, APassReadsInTableOrderWithDependentKeysRightAfterTheirKey)
{
    struct Row : KeySpec {};
    // Builds a row with only its key, its pass and the key it must be read after; after stays null
    // for a row with no dependency.
    auto row = [](const char* key, Pass pass, const char* after = nullptr) {
        Row r;
        r.key = key;
        r.pass = pass;
        r.readAfter = after;
        return r;
    };
    const std::vector<Row> rows = {
        row("a", Pass::View), row("b", Pass::View, "d"), row("c", Pass::View), row("x", Pass::Rest),
        row("d", Pass::View), row("e", Pass::View, "b"), row("f", Pass::View, "d"),
    };
    QStringList order;
    // ReadingOrder yields pointers into rows, so rows must outlive the loop.
    for (const Row* r : ReadingOrder(rows, Pass::View))
        order << r->key;
    EXPECT_EQ(order, QStringList({"a", "c", "d", "b", "e", "f"}));
}
