/*
 * Reads and writes the small little-endian state file kept beside an effect plug-in. It also
 * derives captions, the stored list item and state-file paths from names. Decoding stops at the
 * first part the bytes do not hold and keeps what it has read so far. Encoding writes the program,
 * the count and each float's raw bits, so decoding that output with a large enough paramCount
 * gives the same state back.
 */
#include "engine/effects.h"

#include "platform/safe_file.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {
constexpr int kWord = 4;
constexpr int kHeader = 2 * kWord;

qint32 Word(const QByteArray& b, int at)
{
    quint32 v = 0;
    // Shifts in the highest byte first, so the byte at `at` ends lowest: bytes 01 00 00 00 give 1.
    // Callers check that at + 4 bytes exist.
    for (int i = kWord - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return qint32(v);
}

void PutWord(QByteArray& b, quint32 v)
{
    for (int i = 0; i < kWord; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}
}  // namespace

TVstState DecodeVstState(const QByteArray& bytes, int paramCount)
{
    TVstState s;
    // A short file keeps Program at -1 and Params empty.
    if (bytes.startsWith("CcnK") || bytes.size() < kWord)
        return s;
    s.Program = Word(bytes, 0);
    if (bytes.size() < kHeader)
        return s;
    const qint64 n = Word(bytes, kWord);
    // The count must fit in the bytes after the header. A 16-byte file holds two values, so a
    // count of 3 returns the program with no Params.
    if (n < 0 || n > (bytes.size() - kHeader) / kWord)
        return s;
    // A negative paramCount counts as 0, and values beyond paramCount are skipped.
    const int used = int(std::min<qint64>(n, std::max(paramCount, 0)));
    s.Params.resize(size_t(used));
    for (int i = 0; i < used; ++i) {
        const quint32 raw = quint32(Word(bytes, kHeader + i * kWord));
        // memcpy moves the raw bits into the float without violating aliasing rules.
        std::memcpy(&s.Params[size_t(i)], &raw, kWord);
    }
    return s;
}

QByteArray EncodeVstState(const TVstState& state)
{
    QByteArray b;
    PutWord(b, quint32(state.Program));
    PutWord(b, quint32(state.Params.size()));
    for (float v : state.Params) {
        quint32 raw = 0;
        std::memcpy(&raw, &v, kWord);
        PutWord(b, raw);
    }
    return b;
}

bool WriteVstState(const QString& path, const TVstState& state)
{
    platform::SafeRewrite file(path);
    return file.open() && file.write(EncodeVstState(state)) && file.commit();
}

QString EffectCaption(const QString& bundleName, const QString& uri, bool several)
{
    QString caption = bundleName;
    if (caption.endsWith(kVstExt, Qt::CaseInsensitive))
        caption.chop(kVstExt.size());
    if (!several)
        return caption;
    // With neither '/' nor '#', cut is -1 and the whole URI is appended: "Delay.lv2" with
    // "urn:x#mono" gives "Delay.mono".
    const qsizetype cut = std::max(uri.lastIndexOf(u'/'), uri.lastIndexOf(u'#'));
    return caption + u'.' + uri.mid(cut + 1);
}

int StoredItem(const QStringList& captions, const QString& storedPath, const QString& ext)
{
    if (captions.isEmpty())
        return -1;
    if (storedPath.isEmpty())
        return 0;
    const QString name = QFileInfo(storedPath).fileName();
    for (int i = 0; i < captions.size(); ++i)
        if (QString::compare(captions[i] + ext, name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString StateFileOf(const QString& pluginPath)
{
    const QFileInfo f(pluginPath);
    // completeBaseName drops only the last suffix: "a.b.lv2" gives "a.b.fxp".
    return f.path() + u'/' + f.completeBaseName() + kStateExt;
}

QString DspStateFileOf(const QString& pluginPath, int module)
{
    const QFileInfo f(pluginPath);
    // For example, "plugins/dsp/x.so" with module 2 gives "plugins/dsp/x.2.fxp".
    return f.path() + u'/' + f.completeBaseName() + u'.' + QString::number(module) + kStateExt;
}

}  // namespace engine
