#include "metadata/wma_file.h"

#include "metadata/asf_header.h"
#include "metadata/tag_access.h"

#include <QtEndian>

#include <algorithm>
#include <iterator>

namespace metadata {

bool TWMAFile::ReadFromFile(const QString& path)
{
    Reset();
    AsfHeader header;
    if (!header.Read(path))
        return false;
    Exists = true;
    for (const AsfAttribute& a : header.attributes) {
        if (a.place != AsfAttribute::ExtendedContent || a.type != WmtType::Binary ||
            TrimText(a.name).compare(QLatin1String("WM/Picture"), Qt::CaseInsensitive) != 0)
            continue;
        // Picture type (1 byte), data length (32 bits), MIME type and description, then the data.
        if (a.value.size() < 5)
            break;
        const quint32 length = qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(a.value.constData()) + 1);
        if (quint64(length) + 5 <= quint64(a.value.size())) {
            PicturePosition = a.valueOffset + a.value.size() - length;
            PictureSize = length;
        }
        break;
    }
    return true;
}

namespace {

// The text attributes track information reads, with their fields.
struct TextAttribute {
    const char* name;
    QString TTagsData::*field;
};
constexpr TextAttribute kReadText[] = {
    {"Title", &TTagsData::Title},           {"WM/AlbumArtist", &TTagsData::AlbumArtist},
    {"WM/AlbumTitle", &TTagsData::AlbumTitle}, {"WM/Year", &TTagsData::Year},
    {"WM/TrackNumber", &TTagsData::TrackNumber}, {"WM/Genre", &TTagsData::Genre},
    {"WM/Composer", &TTagsData::Composer},  {"Copyright", &TTagsData::Copyright},
    {"WM/URL", &TTagsData::URL},            {"WM/EncodedBy", &TTagsData::EncodedBy},
    {"Description", &TTagsData::Description}, {"WM/Lyrics", &TTagsData::Lyrics},
    {"Author", &TTagsData::Author},         {"WMFSDKVersion", &TTagsData::SDKVersion}};
// The twelve attributes a write sets, in its order.
constexpr TextAttribute kWritten[] = {
    {"WM/EncodedBy", &TTagsData::EncodedBy}, {"WM/Genre", &TTagsData::Genre},
    {"Author", &TTagsData::Author},          {"WM/Composer", &TTagsData::Composer},
    {"Title", &TTagsData::Title},            {"WM/AlbumTitle", &TTagsData::AlbumTitle},
    {"WM/Year", &TTagsData::Year},           {"WM/TrackNumber", &TTagsData::TrackNumber},
    {"WM/URL", &TTagsData::URL},             {"Copyright", &TTagsData::Copyright},
    {"Description", &TTagsData::Description}, {"WM/Lyrics", &TTagsData::Lyrics}};

}  // namespace

bool ReadWMATags(const QString& path, TTagsData& data)
{
    data = TTagsData();
    AsfMetadataEditor editor;
    if (!editor.Open(path))
        return true;  // a file the editor cannot open gives an empty record
    // An attribute spelt as the field's own name wins over one that matches it only without case,
    // so that what a write sets is what reads back.
    bool exact[std::size(kReadText)] = {};
    const int count = editor.GetAttributeCountEx(0xFFFF);
    for (int i = 0; i < count; ++i) {
        const AsfAttribute* a = editor.GetAttributeByIndexEx(0xFFFF, i);
        const QString name = a->name.toUpper();
        if (a->type == WmtType::String ||
            ((a->type == WmtType::Dword || a->type == WmtType::Word) && name == QLatin1String("WM/TRACKNUMBER"))) {
            // Many taggers store the track as a number.
            for (size_t k = 0; k < std::size(kReadText); ++k) {
                const bool same = a->name == QLatin1String(kReadText[k].name);
                if (a->name.compare(QLatin1String(kReadText[k].name), Qt::CaseInsensitive) == 0 &&
                    (same || !exact[k])) {
                    data.*kReadText[k].field = a->text();
                    exact[k] = exact[k] || same;
                }
            }
        } else if (a->type == WmtType::Bool) {
            if (name == QLatin1String("ISVBR"))
                data.IsVBR = !a->value.isEmpty() && a->value[0] ? -1 : 0;
        } else if (a->type == WmtType::Dword || a->type == WmtType::Word) {
            if (name == QLatin1String("BITRATE"))
                data.Bitrate = quint32(a->number());
        } else if (a->type == WmtType::Qword) {
            if (name == QLatin1String("FILESIZE"))
                data.FileSize = quint32(a->number());
            else if (name == QLatin1String("DURATION"))
                data.Duration = quint32(a->number() / 10000000);
        }
    }
    return true;
}

bool WriteWMATags(const QString& path, const TTagsData& data)
{
    // Only the attributes whose value differs from what the file reads now are written, so the
    // values of a multi-value attribute the user did not edit stay as they are.
    TTagsData current;
    AsfMetadataEditor editor;
    if (!ReadWMATags(path, current) || !editor.Open(path))
        return false;
    bool changed = false;
    for (const auto& [name, field] : kWritten) {
        const QString& value = data.*field;
        if (value == current.*field)
            continue;
        changed = true;
        // The attribute of exactly this name: its first value takes the new one, its other values
        // go. One that matches only without case ("TITLE" beside "Title") is another attribute.
        const QString attribute = QLatin1String(name);
        std::vector<int> found = editor.GetAttributeIndices(0xFFFF, attribute);
        if (!value.isEmpty() && found.empty()) {
            editor.AddAttribute(attribute, WmtType::String, AsfStringValue(value));
            continue;
        }
        if (!value.isEmpty()) {
            editor.ModifyAttribute(found.front(), WmtType::String, AsfStringValue(value));
            found.erase(found.begin());
        }
        std::sort(found.rbegin(), found.rend());
        for (int i : found)
            editor.DeleteAttribute(i);
    }
    return !changed || editor.Flush();
}

}  // namespace metadata
