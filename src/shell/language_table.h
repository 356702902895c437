#pragma once
// The start-up text table: one text per row and language for one property of one component. The
// English column is the design text the forms take at construction; the Chinese interfaces assign
// their column at start. Rows run in order, so a copy row reads a text an earlier row assigned.
#include "platform/codepage.h"

#include <QString>

#include <vector>

namespace shell {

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

}  // namespace shell
