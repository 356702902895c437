// The text parsers: playlists, CUE sheets, the settings store and the values read from it, the
// hand-over frame, text decoding, lyrics, and the locations the lists hold (addresses, CUE references).
#include "fuzz_target.h"
#include "engine/equaliser.h"
#include "library/cue_sheet.h"
#include "library/list_test_host.h"
#include "library/playlist_file.h"
#include "library/track_rows.h"
#include "metadata/lrc_text.h"
#include "platform/address.h"
#include "platform/background_write.h"
#include "platform/codepage.h"
#include "platform/safe_file.h"
#include "settings/ini_file.h"
#include "settings/options_logic.h"
#include "settings/setting_key.h"
#include "settings/settings_rules.h"
#include "settings/shortcut.h"
#include "shell/single_instance.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

#include <map>
#include <utility>

namespace {

// A list state whose program folder is the scratch folder.
struct ScratchLists : listtest::Lists {
    listtest::Host host;
    ScratchLists()
    {
        fuzz::ClearScratch();
        s.AppDir = fuzz::ScratchDir() + u'/';
        QDir().mkpath(s.PlaylistsDir());
    }
};

QString Text(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
    return platform::DecodeText(bytes);
}

}  // namespace

// The list loads as the window loads it: the selected row of the list of playlists. A list with nothing
// left is then deleted through the window, as there, not moved to a trash that would fill up run by run.
TAVIX_FUZZ_TARGET(playlist)
{
    ScratchLists l;
    l.s.PlaylistFile = fuzz::ScratchFile("playlists/list.m3u8", data, size);
    controls::ListItem* row = l.lists.Add();
    row->Caption = QStringLiteral("list");
    row->SubItems = QStringList{l.s.PlaylistFile, QString()};
    l.lists.SetItemIndex(row->Index());
    library::LoadPlaylist(l.s, l.host, nullptr);
    platform::WaitForBackgroundWrites();  // the next run's scratch files are its own
    return 0;
}

TAVIX_FUZZ_TARGET(cue)
{
    ScratchLists l;
    library::ImportCueSheet(l.s, l.host, fuzz::ScratchFile("sheet.cue", data, size));
    return 0;
}

// Read, write a few keys, read again: every key that was not written keeps its value.
TAVIX_FUZZ_TARGET(settings)
{
    fuzz::ClearScratch();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString file = fuzz::ScratchFile("tavix.ini", data, size);
    static const QRegularExpression header(QStringLiteral("^\\s*\\[([^\\]\\r\\n]*)\\]"), QRegularExpression::MultilineOption);
    QStringList sections{QStringLiteral("main")};
    for (auto it = header.globalMatch(Text(bytes)); it.hasNext() && sections.size() < 64;)
        sections << it.next().captured(1).trimmed();
    sections.removeDuplicates();

    const QString kDefault = QStringLiteral("\x01absent");
    struct Written {
        QString section, ident, value;
    };
    const Written writes[] = {
        {QStringLiteral("main"), QStringLiteral("volume"), QStringLiteral("75")},
        {QStringLiteral("main"), QStringLiteral("last_title"), QStringLiteral(" Saved \"Title\" ")},
        {QStringLiteral("fuzz new"), QStringLiteral("key"), QStringLiteral("value")},
    };
    std::map<std::pair<QString, QString>, QString> before;
    try {
        settings::TIniFile ini(file);
        for (const QString& section : sections)
            for (const QString& ident : ini.ReadSection(section))
                before[{section, ident}] = ini.ReadString(section, ident, kDefault);
        for (const Written& w : writes)
            if (!ini.WriteString(w.section, w.ident, w.value))
                fuzz::Fail("a plain value was refused", w.ident);
        ini.UpdateFile();
    } catch (const settings::EIniFileException& e) {
        fuzz::Fail("the settings file could not be saved", e.Message);
    }
    settings::TIniFile again(file);
    for (const Written& w : writes) {
        // sections and names match without case, as in the files the player has always kept
        std::erase_if(before, [&](const auto& entry) {
            return entry.first.first.compare(w.section, Qt::CaseInsensitive) == 0 &&
                   entry.first.second.compare(w.ident, Qt::CaseInsensitive) == 0;
        });
        if (again.ReadString(w.section, w.ident, kDefault) != w.value)
            fuzz::Fail("a written value does not read back", w.ident);
    }
    for (const auto& [key, value] : before)
        if (again.ReadString(key.first, key.second, kDefault) != value)
            fuzz::Fail("saving changed a key that was not written",
                       key.first + u'/' + key.second + QStringLiteral(": ") + value + QStringLiteral(" -> ") +
                           again.ReadString(key.first, key.second, kDefault));
    return 0;
}

TAVIX_FUZZ_TARGET(handover)
{
    const QByteArray frame(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> path = shell::DecodeCopyData(frame);
    if (path && shell::DecodeCopyData(shell::EncodeCopyData(*path)) != path)
        fuzz::Fail("an accepted path does not survive its own frame", *path);
    return 0;
}

TAVIX_FUZZ_TARGET(decodetext)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = platform::DecodeText(bytes);
    if (platform::IsValidUtf8(bytes) && !bytes.contains('\0') && !bytes.startsWith("\xFF\xFE") &&
        !bytes.startsWith("\xFE\xFF") && text != QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes))
        fuzz::Fail("valid UTF-8 was not read as UTF-8");
    return 0;
}

// Lyrics: parse, save (after an offset change, as the user makes one), parse again: the same entries,
// tags and offset. A saved file beyond the size the reader takes (one entry per line can outgrow the
// text it came from) is not compared.
TAVIX_FUZZ_TARGET(lrc)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    metadata::LrcText first = metadata::ParseLrcText(platform::DecodeText(bytes));
    if (first.times.size() != size_t(first.lines.size()) || !std::is_sorted(first.times.begin(), first.times.end()))
        fuzz::Fail("times and lines do not pair up in order");
    first.offset += int(size % 7) - 3;
    const QByteArray saved = metadata::LrcFileBytes(first);
    if (saved.size() > metadata::kMaxLrcBytes)
        return 0;
    const metadata::LrcText again = metadata::ParseLrcText(platform::DecodeText(saved));
    if (again.times != first.times || again.lines != first.lines)
        fuzz::Fail("saved lyrics read back as other lines", QString::fromUtf8(saved));
    if (again.tags != first.tags || again.offset != first.offset || again.savedCandidate != first.savedCandidate)
        fuzz::Fail("saved lyrics read back with other tags or offset", QString::fromUtf8(saved));
    return 0;
}

// A location as the lists hold it: an address by its scheme alone, a CUE reference in its one strict
// form that survives being written again, and names built from it that are safe to use.
TAVIX_FUZZ_TARGET(location)
{
    const QString loc = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (platform::IsAddress(loc) != scheme.match(loc).hasMatch())
        fuzz::Fail("an address told by something else than its scheme", loc);
    platform::CueReference ref;
    if (platform::ParseCueReference(loc, &ref)) {
        if (ref.start < 0 || ref.end < 0 || ref.path.contains(u'|'))
            fuzz::Fail("a CUE reference with a bad part", loc);
        if (platform::LocationFile(loc) != ref.path)
            fuzz::Fail("a CUE reference's file is not its path", loc);
        QString again = ref.path + u'|' + QString::number(ref.start) + u'|' + QString::number(ref.end);
        if (!ref.title.isNull())
            again += u'*' + ref.title;
        platform::CueReference back;
        if (!platform::ParseCueReference(again, &back) || back.path != ref.path || back.start != ref.start ||
            back.end != ref.end || back.title != ref.title)
            fuzz::Fail("a CUE reference written again reads otherwise", loc + QStringLiteral(" -> ") + again);
    } else if (!platform::IsAddress(loc) && platform::LocationFile(loc) != loc) {
        fuzz::Fail("a plain path was cut", loc);
    }
    const library::FileKindContext ctx;
    const library::TFileKind kind = library::GetFileKind(loc, ctx);
    if (platform::IsCueReference(loc) != (kind == library::fkCueTrack))
        fuzz::Fail("a CUE reference's kind", loc);
    library::CaptionFromPath(loc);
    const QString part = platform::SafeFileNamePart(loc);
    if (part.contains(u'/') || part.contains(QChar(0)) || part == u"." || part == u"..")
        fuzz::Fail("a file name part that is not safe", part);
    // a path below the portable drive is stored without it and comes back whole
    const QString root = QStringLiteral("/media/disk/");
    const QString below = QString(loc).remove(u'|');
    const QString local = root + below;
    if (!below.isEmpty() && !below.startsWith(u'/') && !platform::IsAddress(below) &&
        library::ExpandPortablePath(library::MakePortablePath(local, true, root), root) != local)
        fuzz::Fail("a portable path does not expand back", local);
    return 0;
}

constexpr double kStoredFloatPrecision = 1e-14;

// Option values as the settings file stores them: a number of a key is taken only within the key's
// range and reads back as written; the texts the rules split come back whole.
TAVIX_FUZZ_TARGET(options)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = bytes.indexOf('\n');
    const QString value = QString::fromUtf8(cut < 0 ? bytes : bytes.left(cut));
    const QString rest = cut < 0 ? QString() : QString::fromUtf8(bytes.mid(cut + 1));
    fuzz::ClearScratch();
    const QString file = fuzz::ScratchFile("tavix.ini", reinterpret_cast<const uint8_t*>("[main]\r\n"), 8);
    const settings::KeySpec specs[] = {
        {"i", settings::KeyType::Int, settings::Pass::Rest, 5, {0, 100}},
        {"n", settings::KeyType::Int, settings::Pass::Rest, -1, {}},
        {"f", settings::KeyType::Float, settings::Pass::Rest, 0.5, {0, 1}},
        {"b", settings::KeyType::Bool, settings::Pass::Rest, false, {}},
        {"t", settings::KeyType::Text, settings::Pass::Rest, QString(), {}},
    };
    try {
        settings::TIniFile ini(file);
        for (const settings::KeySpec& spec : specs) {
            ini.WriteString(settings::kMainSection, QString::fromLatin1(spec.key), value);
            bool refused = false;
            const std::optional<settings::Value> v = settings::ReadKey(ini, spec, refused);
            if (!v)
                continue;
            if (const int* i = std::get_if<int>(&*v); i && !spec.range.holds(*i))
                fuzz::Fail("a number outside its key's range was taken", value);
            if (const double* d = std::get_if<double>(&*v); d && (!std::isfinite(*d) || !spec.range.holds(*d)))
                fuzz::Fail("a number outside its key's range was taken", value);
            settings::WriteKey(ini, spec, *v);
            bool again = false;
            const std::optional<settings::Value> back = settings::ReadKey(ini, spec, again);
            // a number is stored to 15 significant digits, as the settings file always held it
            const double* d = std::get_if<double>(&*v);
            const double* dBack = back ? std::get_if<double>(&*back) : nullptr;
            const bool nearlySame = d && dBack && std::abs(*dBack - *d) <= kStoredFloatPrecision * std::max(1.0, std::abs(*d));
            if (!back || (*back != *v && !nearlySame))
                fuzz::Fail("a value taken does not read back as written", value);
        }
    } catch (const settings::EIniFileException& e) {
        fuzz::Fail("the settings file could not be written", e.Message);
    }
    const std::vector<int> order = settings::ParseStoredOrder(value);
    if (settings::IsPermutation(order) && settings::ParseStoredOrder(settings::JoinOrder(order)) != order)
        fuzz::Fail("a stored order does not survive being written", value);
    const settings::PresetValue preset = settings::SplitPreset(value);
    if (preset.hasColon && preset.caption + u':' + preset.gains != value)
        fuzz::Fail("a preset value does not split into its parts", value);
    engine::ParseEqGains(preset.gains);
    const settings::HotKeyValue key = settings::SplitHotKey(value);
    if (key.hasBar && key.global + u'|' + key.local != value)
        fuzz::Fail("a hot-key value does not split into its parts", value);
    if (const int code = settings::TextToShortCut(value); code && settings::TextToShortCut(settings::ShortCutToText(code)) != code)
        fuzz::Fail("a shortcut does not survive its own text", value);
    const int step = settings::CheckedStep(value, 1, 6, 3);
    if (step < 1 || step > 6)
        fuzz::Fail("a step outside its bounds", value);
    const settings::BufferValue buffer = settings::ParseBufferText(value);
    if (buffer.ms < 50 || buffer.ms > 5000)
        fuzz::Fail("an output buffer outside its bounds", value);
    // the minutes as typed (the caller keeps them within a day's bounds)
    const settings::AutoShutTime shut = settings::AutoShutMinutes(value);
    if (shut.resetText != (shut.minutes == 60))
        fuzz::Fail("the default minutes are not told apart", value);
    int w = 0, h = 0;
    for (const QString& part : rest.split(u','))
        (w ? h : w) = part.toInt();
    constexpr int kStrip = 19;
    const settings::StoredSize fitted
        = settings::FitStoredSize(w, h, size % 2, 1 + size % 3, size % 5 == 0, QSize(1920, 1040), kStrip);
    if (fitted.apply && (fitted.w < kStrip || fitted.h < kStrip))
        fuzz::Fail("a stored window size brought to nothing", rest);
    return 0;
}
