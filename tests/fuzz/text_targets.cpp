// The text parsers: playlists, CUE sheets, the settings store, the hand-over frame, text decoding.
#include "fuzz_target.h"
#include "library/cue_sheet.h"
#include "library/list_test_host.h"
#include "library/playlist_file.h"
#include "platform/codepage.h"
#include "settings/ini_file.h"
#include "shell/single_instance.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>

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

TAVIX_FUZZ_TARGET(playlist)
{
    ScratchLists l;
    l.s.PlaylistFile = fuzz::ScratchFile("playlists/list.m3u8", data, size);
    library::LoadPlaylist(l.s, l.host);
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
        if (again.ReadString(w.section, w.ident, kDefault) != w.value.trimmed())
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
