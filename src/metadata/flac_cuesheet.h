#pragma once
// The CUESHEET metadata block of a FLAC file (what `metaflac --import-cuesheet-from` writes): its
// tracks and index points as the text of a CUE sheet, so that one reader splits every sheet.
#include <QByteArray>
#include <QString>

namespace metadata {

// TRACK and INDEX lines, behind one FILE line naming `fileName`, for the block's body. Offsets are
// samples at `sampleRate`, written as minutes, seconds and frames of 1/75 s. The lead-out track is
// left out. Empty when the body is cut short, names no track, or the rate is unknown.
QString CueSheetFromBlock(const QByteArray& body, qint32 sampleRate, const QString& fileName);

}  // namespace metadata
