// The system's output volume: the default PulseAudio sink, else the ALSA "Master" control.
#include "shell/form/main_form.h"

#include <QProcess>
#include <QRegularExpression>

#include <cmath>

namespace {

// Runs a sound-server tool with fixed arguments (no shell) and a time limit.
bool runTool(const QString& program, const QStringList& args, QString* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(1500)) {
        p.kill();
        p.waitForFinished(200);
        return false;
    }
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool firstPercent(const QString& text, float* v)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+)%")).match(text);
    if (!m.hasMatch())
        return false;
    *v = m.captured(1).toFloat() / 100.0f;
    return true;
}

// The default PulseAudio sink, else the ALSA "Master" control.
bool systemVolumeGet(float* v)
{
    QString out;
    if (runTool(QStringLiteral("pactl"), {QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")}, &out)
        && firstPercent(out, v))
        return true;
    return runTool(QStringLiteral("amixer"), {QStringLiteral("-M"), QStringLiteral("get"), QStringLiteral("Master")}, &out)
           && firstPercent(out, v);
}

bool systemVolumeSet(float v)
{
    const QString pct = QString::number(int(std::lround(v * 100))) + u'%';
    return runTool(QStringLiteral("pactl"), {QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), pct})
           || runTool(QStringLiteral("amixer"), {QStringLiteral("-q"), QStringLiteral("-M"), QStringLiteral("set"),
                                                 QStringLiteral("Master"), pct});
}

bool systemMuteToggle()
{
    return runTool(QStringLiteral("pactl"), {QStringLiteral("set-sink-mute"), QStringLiteral("@DEFAULT_SINK@"),
                                             QStringLiteral("toggle")})
           || runTool(QStringLiteral("amixer"), {QStringLiteral("-q"), QStringLiteral("set"), QStringLiteral("Master"),
                                                 QStringLiteral("toggle")});
}

}  // namespace

void TMainForm::BindSystemVolume()
{
    SystemVolume.get = systemVolumeGet;
    SystemVolume.set = systemVolumeSet;
    SystemVolume.toggleMute = systemMuteToggle;
}
