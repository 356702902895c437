#pragma once
// Numbers kept as text joined by ",": the settings file's stored orders and the equaliser's gains.
#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

// One number per part, 0 for a part that is no number; none for an empty text.
inline std::vector<int> ParseNumberList(const QString& text)
{
    std::vector<int> numbers;
    if (text.isEmpty())
        return numbers;
    for (const QString& part : text.split(u',')) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        numbers.push_back(ok ? v : 0);
    }
    return numbers;
}

}  // namespace platform
