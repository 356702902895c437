#pragma once
// The interface's texts in English, Simplified Chinese and Traditional Chinese. The rows give one
// property of one component: the forms take the English column at construction, and the Chinese
// interfaces assign their column at start. Rows run in order, so a copy row reads a text an earlier
// row assigned. The messages are the texts code shows or composes itself.
#include "platform/codepage.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace lang {

enum class TextWindow { Main, Options, Vst };
enum class TextProperty { Caption, Hint, Item };

struct LanguageRow {
    TextWindow window;
    QString component;
    TextProperty property;
    int item;  // the item index of a combo box's list; -1 otherwise
    QString english, simplified, traditional;
    // A copy row takes the same property of this main-window component where its text is empty.
    QString copyFrom;
    // The caption is a name the user may have given and the settings stored (a built-in equaliser
    // preset the user changed); such a name is kept.
    bool storedName = false;
};

const std::vector<LanguageRow>& LanguageTable();
// The row's literal text in a language; empty when the row copies in that language.
const QString& RowText(const LanguageRow& row, platform::UiLanguage language);
// The literal text of a component's property (a combo box's first item) in a language; empty without a row.
QString TableText(TextWindow window, const QString& component, TextProperty property, platform::UiLanguage language);
// A combo box's list in a language, item by item.
QStringList TableItems(TextWindow window, const QString& component, platform::UiLanguage language);

// Texts code shows or composes itself rather than a component's property.
enum class Message {
    CantInitDevice,
    InformationCaption,  // a message box's caption
    AudioFiles,          // open dialog filter labels, without their punctuation
    VideoFiles,
    AllFiles,
    InvalidPlaylist,     // a list file none of whose entries could be found
    UnableToWrite,       // %1 the file, %2 the reason
    NotDeleted,          // %1 the file, %2 the reason: it stays where it was
    TrueDeleteQuestion,  // %1 the number of files, %2 the first one's name
    LyricsChangedQuestion,
    CreateFolderQuestion,
    BrowseFolder,  // the options window's title while it shows the folder tree
    Video,         // the vision item's caption while a video plays
    Transparency,  // the sliders' names
    ImageTransparency,
    ImageBlur,
    AlignLeft,  // the text samples' alignment, in its cycle's order
    AlignCenter,
    AlignRight,
    AutoPlay,  // the auto-execute boxes and menu item, by the playing state
    AutoStop,
    AutoShut,
    AutoStopAtEnd,
    AutoShutAtEnd,
    AutoStopMenu,
    AutoShutMenu,
    AutoPlayMenu,
    InvalidStream,
    Connecting,
    RepeatOff,  // the repeat button's cycle
    RepeatOn,
    TrackPlay,
    TrackRepeat,
    NameSeparator,   // between a menu item's name and what it shows now
    AddFolderTitle,  // the options window's title by the panel it shows
    EqualiserTitle,
    AppearanceTitle,
    OptionsTitle,
    FindTitle,
    AutoExecuteTitle,
    LayoutTitle,
    Count
};
QString MessageText(Message message, platform::UiLanguage language);

}  // namespace lang
