#include "metadata/wma_file.h"

#include "metadata/asf_header.h"
#include "metadata/tag_access.h"
#include "metadata/vorbis_comment.h"

#include <QtEndian>

#include <algorithm>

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

bool ReadWMATags(const QString& path, TTagsData& data)
{
    data = TTagsData();
    AsfMetadataEditor editor;
    if (!editor.Open(path))
        return true;  // a file the editor cannot open gives an empty record
    const int count = editor.GetAttributeCountEx(0xFFFF);
    for (int i = 0; i < count; ++i) {
        const AsfAttribute* a = editor.GetAttributeByIndexEx(0xFFFF, i);
        const QString name = a->name.toUpper();
        if (a->type == WmtType::String) {
            const std::pair<const char*, QString*> fields[] = {
                {"TITLE", &data.Title},         {"WM/ALBUMARTIST", &data.AlbumArtist},
                {"WM/ALBUMTITLE", &data.AlbumTitle}, {"WM/YEAR", &data.Year},
                {"WM/TRACKNUMBER", &data.TrackNumber}, {"WM/GENRE", &data.Genre},
                {"WM/COMPOSER", &data.Composer}, {"COPYRIGHT", &data.Copyright},
                {"WM/URL", &data.URL},           {"WM/ENCODEDBY", &data.EncodedBy},
                {"DESCRIPTION", &data.Description}, {"WM/LYRICS", &data.Lyrics},
                {"AUTHOR", &data.Author},        {"WMFSDKVERSION", &data.SDKVersion}};
            for (const auto& [key, field] : fields)
                if (name == QLatin1String(key))
                    *field = a->text();
        } else if (a->type == WmtType::Bool) {
            if (name == QLatin1String("ISVBR"))
                data.IsVBR = !a->value.isEmpty() && a->value[0] ? -1 : 0;
        } else if (a->type == WmtType::Dword || a->type == WmtType::Word) {
            if (name == QLatin1String("BITRATE"))
                data.Bitrate = quint32(a->number());
            else if (name == QLatin1String("WM/TRACKNUMBER"))
                data.TrackNumber = a->text();  // many taggers store the track as a number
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
    AsfMetadataEditor editor;
    if (!editor.Open(path))
        return false;
    const std::pair<const char*, const QString*> fields[] = {
        {"WM/EncodedBy", &data.EncodedBy}, {"WM/Genre", &data.Genre},         {"Author", &data.Author},
        {"WM/Composer", &data.Composer},   {"Title", &data.Title},            {"WM/AlbumTitle", &data.AlbumTitle},
        {"WM/Year", &data.Year},           {"WM/TrackNumber", &data.TrackNumber}, {"WM/URL", &data.URL},
        {"Copyright", &data.Copyright},    {"Description", &data.Description}, {"WM/Lyrics", &data.Lyrics}};
    for (const auto& [name, value] : fields) {
        const QString attribute = QLatin1String(name);
        std::vector<int> found = editor.GetAttributeIndices(0xFFFF, attribute);
        const QByteArray bytes = AsfStringValue(*value);
        if (value->isEmpty()) {
            std::sort(found.rbegin(), found.rend());
            for (int i : found)
                editor.DeleteAttribute(i);
        } else if (found.empty()) {
            editor.AddAttribute(attribute, WmtType::String, bytes);
        } else {
            for (int i : found)
                editor.ModifyAttribute(i, WmtType::String, bytes);
        }
    }
    return editor.Flush();
}

}  // namespace metadata
