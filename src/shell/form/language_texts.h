#pragma once
// The language table's texts on the windows' components.
#include "controls/control.h"
#include "lang/language_table.h"

// Sets the row's property of its component to the text; a combo box keeps its selection.
void AssignTableText(controls::Control& c, const lang::LanguageRow& row, const QString& text);
