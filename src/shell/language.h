#pragma once
// Texts that code sets, in English, Simplified Chinese and Traditional Chinese.
#include <QString>

namespace shell {

struct Texts {
    QString cantInitDevice;
    QString cantInitDeviceCaption;
    QString audioFiles;  // open dialog filter labels, without their punctuation
    QString videoFiles;
    QString allFiles;
};

// Simplified is tested first, then Traditional, else English.
const Texts& TextsFor(bool simplifiedChinese, bool traditionalChinese);

}  // namespace shell
