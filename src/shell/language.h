#pragma once
// Texts that code sets, in English, Simplified Chinese and Traditional Chinese.
#include "platform/codepage.h"

#include <QString>

namespace shell {

struct Texts {
    QString cantInitDevice;
    QString cantInitDeviceCaption;
    QString audioFiles;  // open dialog filter labels, without their punctuation
    QString videoFiles;
    QString allFiles;
    QString invalidPlaylist;  // a list file none of whose entries could be found
    QString unableToWrite;    // %1 the file, %2 the reason
    QString notDeleted;       // %1 the file, %2 the reason: it stays where it was
    QString trueDeleteQuestion;  // %1 the number of files, %2 the first one's name
};

const Texts& TextsFor(platform::UiLanguage language);

}  // namespace shell
