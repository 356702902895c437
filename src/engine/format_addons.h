#pragma once
// The decoders' format families stand in for the format plug-ins. Each built-in format has a name
// whose fragment enables its association check box, and extension masks that feed the list of
// supported files: PluginExts always, AddonExts for formats without a check box of their own.
#include <QString>
#include <QStringList>

#include <vector>

namespace engine {

struct BuiltInFormat {
    QString name;   // "flac", "ape", ... as a plug-in file name would carry it
    QString masks;  // "*.flac"
};
// In scan order; "tak" and "ofr" stand where their decoders are optional.
const std::vector<BuiltInFormat>& BuiltInFormats();

// The association check box a plug-in name enables (first fragment that matches), or empty.
QString AssociationBoxFor(const QString& pluginName);

struct FormatScan {
    QStringList enabledBoxes;
    QString pluginExts;
    QString addonExts;
};
// One accepted plug-in: its box, and each format's masks followed by ";".
void AddFormatPlugin(FormatScan& scan, const QString& pluginName, const QStringList& formatMasks);

// The scan: every built-in format whose masks the decoders read (decoderMasks: "*.ogg;*.flac;...")
// is taken as one plug-in.
FormatScan ScanFormats(const QString& decoderMasks);

}  // namespace engine
