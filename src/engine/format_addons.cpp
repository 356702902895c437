/*
 * Builds the format scan from the decoders' readable extensions. Each built-in format whose first
 * mask the decoders read counts as one plug-in. That plug-in enables its association check box, if
 * its name has one, and adds its masks to PluginExts, and to AddonExts as well when it has no box.
 */
#include "engine/format_addons.h"

namespace engine {

const std::vector<BuiltInFormat>& BuiltInFormats()
{
    // Built once, on the first call; this order is the scan order and so the order of masks in
    // both extension lists.
    static const std::vector<BuiltInFormat> formats{
        {QStringLiteral("aac"), QStringLiteral("*.aac;*.m4a;*.mp4")},
        {QStringLiteral("ac3"), QStringLiteral("*.ac3")},
        {QStringLiteral("alac"), QStringLiteral("*.m4a")},
        {QStringLiteral("ape"), QStringLiteral("*.ape")},
        {QStringLiteral("flac"), QStringLiteral("*.flac")},
        {QStringLiteral("mpc"), QStringLiteral("*.mpc;*.mpp;*.mp+")},
        {QStringLiteral("ofr"), QStringLiteral("*.ofr;*.ofs")},
        {QStringLiteral("opus"), QStringLiteral("*.opus")},
        {QStringLiteral("tak"), QStringLiteral("*.tak")},
        {QStringLiteral("tta"), QStringLiteral("*.tta")},
        {QStringLiteral("wma"), QStringLiteral("*.wma;*.asf")},
        {QStringLiteral("wv"), QStringLiteral("*.wv")},
    };
    return formats;
}

QString AssociationBoxFor(const QString& pluginName)
{
    static const std::pair<const char*, const char*> fragments[] = {
        {"ape", "cbApe"}, {"flac", "cbFlac"}, {"wv", "cbWavPack"}, {"tta", "cbTta"},
        {"mpc", "cbMusepack"}, {"aac", "cbAac"}, {"ac3", "cbAc3"}, {"wma", "cbWma"},
        {"cd", "cbCd"}, {"tak", "cbTak"}, {"alac", "cbAlac"},
    };
    // Substring test where the first match wins; "ofr" and "opus" match no fragment and give an
    // empty box.
    for (const auto& [fragment, box] : fragments)
        if (pluginName.contains(QLatin1String(fragment), Qt::CaseInsensitive))
            return QLatin1String(box);
    return {};
}

void AddFormatPlugin(FormatScan& scan, const QString& pluginName, const QStringList& formatMasks)
{
    const QString box = AssociationBoxFor(pluginName);
    if (!box.isEmpty() && !scan.enabledBoxes.contains(box))
        scan.enabledBoxes.append(box);
    for (const QString& masks : formatMasks) {
        scan.pluginExts += masks + u';';
        if (box.isEmpty())
            scan.addonExts += masks + u';';
    }
}

FormatScan ScanFormats(const QString& decoderMasks)
{
    FormatScan scan;
    const QString have = u';' + decoderMasks.toLower() + u';';
    for (const BuiltInFormat& f : BuiltInFormats()) {
        // Only the first mask is tested, with ";" on both sides so it cannot match inside a longer
        // mask. With decoders "*.OGG;*.m4a", aac (first mask "*.aac") is skipped but alac (first
        // mask "*.m4a") is taken.
        const QString first = f.masks.section(u';', 0, 0).toLower();
        if (have.contains(u';' + first + u';'))
            AddFormatPlugin(scan, f.name, {f.masks});
    }
    return scan;
}

}  // namespace engine
