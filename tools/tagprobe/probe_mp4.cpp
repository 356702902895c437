// tagprobe format "mp4": the item list, its text items read the way track information reads ".m4a"
// files, and the first cover's place in the file.
#include "metadata/mp4_tag.h"
#include "probe.h"

using namespace metadata;

namespace {

int ReadMp4(const QString& file, QTextStream& out)
{
    TMP4Tag& tag = GlobalMP4Tag();
    const int rc = tag.LoadFromFile(file);
    if (rc != 0 && rc != 1)
        return 1;
    QString fields[6];
    static const char* const keys[6] = {"ARTIST", "TITLE", "ALBUM", "TRACK", "GENRE", "DATE"};
    for (const QString& item : MP4TextItems(tag)) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 4)
            continue;  // keys of fewer than four characters are not looked at
        const QString key = item.left(eq).toUpper();
        for (int k = 0; k < 6; ++k)
            if (key == QLatin1String(keys[k]))
                fields[k] = item.mid(eq + 1);
    }
    tagprobe::PrintCommon(out, fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
    tagprobe::PrintField(out, QStringLiteral("Items"), QString::number(tag.Count()));
    for (const auto& atom : tag.Atoms) {
        if (SameAtomID(atom->AtomID, QStringLiteral("covr")) && !atom->DataAtoms.empty()) {
            const TMP4AtomData& d = *atom->DataAtoms.front();
            tagprobe::PrintField(out, QStringLiteral("PictureOffset"), QString::number(d.PayloadPosition));
            tagprobe::PrintField(out, QStringLiteral("PictureSize"), QString::number(d.Payload.size()));
            break;
        }
    }
    return 0;
}

const bool registered = tagprobe::RegisterProbeFormat({"mp4", &ReadMp4, nullptr});

}  // namespace
