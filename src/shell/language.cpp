/*
 * Returns the fixed message texts for an interface language. Each set is built once as a
 * function-local static, so the returned reference stays valid for the program's life.
 */
#include "shell/language.h"

namespace shell {

const Texts& TextsFor(platform::UiLanguage language)
{
    // Shared by all three sets, so the write-failure text stays English in every language.
    static const QString unableToWrite = QStringLiteral("Unable to write to %1 (%2)");
    // Values follow the member order of Texts, so a new member needs an entry at the same position
    // in all three sets.
    static const Texts english{
        QStringLiteral("Can't initialize device !"), QStringLiteral("Infomation"),
        QStringLiteral("Audio Files"), QStringLiteral("Video Files"), QStringLiteral("All Files"),
        QStringLiteral("The file is invalid,will be deleted."), unableToWrite,
        QStringLiteral("%1 could not be deleted (%2). It stays where it was."),
        QStringLiteral("Delete %1 selected file(s) for good, starting with \"%2\"?")};
    static const Texts simplified{
        QString::fromUtf8("声卡未安装或被占用, 不能运行 !"), QString::fromUtf8("提示"),
        QString::fromUtf8("音频文件"), QString::fromUtf8("视频文件"), QString::fromUtf8("所有文件"),
        QString::fromUtf8("该文件已失效,即将删除之!"), unableToWrite,
        QString::fromUtf8("无法删除 %1 (%2), 文件仍在原处。"),
        QString::fromUtf8("彻底删除选中的 %1 个文件（第一个是“%2”）吗？")};
    static const Texts traditional{
        QString::fromUtf8("音效卡未安裝或被佔用, 無法運行 !"), QString::fromUtf8("提示"),
        QString::fromUtf8("音訊檔"), QString::fromUtf8("視訊檔"), QString::fromUtf8("所有檔"),
        QString::fromUtf8("該檔案已無效,即將刪除之!"), unableToWrite,
        QString::fromUtf8("無法刪除 %1 (%2), 檔案仍在原處。"),
        QString::fromUtf8("徹底刪除選取的 %1 個檔案（第一個是「%2」）嗎？")};
    switch (language) {
    case platform::UiLanguage::SimplifiedChinese: return simplified;
    case platform::UiLanguage::TraditionalChinese: return traditional;
    // English, and any value the switch does not name, fall through to the English set.
    case platform::UiLanguage::English: break;
    }
    return english;
}

}  // namespace shell
