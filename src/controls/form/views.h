#pragma once
// Qt views of the control objects: they show the state and route the user's actions to the handlers.
#include "controls/control.h"
#include "controls/popup_menu.h"

class QAbstractButton;
class QAction;
class QLabel;
class QSlider;
class QWidget;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;

namespace controls {

// The QAction follows the item's caption, check mark, enabled and visible state; triggering it
// calls MenuItem::click() (which does not toggle by itself).
void BindAction(QAction* action, MenuItem& item);
// A check box, or a toggle button that stands for one (Checked is "down").
void BindCheckBox(QAbstractButton* box, CheckBox& state);
void BindRadioButton(QRadioButton* button, RadioButton& state);
void BindComboBox(QComboBox* box, ComboBox& state);
void BindEdit(QLineEdit* edit, Edit& state);
// A slider's moves by the user reach TrackBar::userMove; the program's moves only show.
void BindTrackBar(QSlider* slider, TrackBar& state);
void BindLabel(QLabel* label, Label& state);
// Any widget that follows a control's visible and enabled state (and, for a label, its rectangle).
void BindVisible(QWidget* widget, Control& state);

// Builds a QMenu view of the menu: each item a bound action, each sub-menu a QMenu of its
// own; aboutToShow runs OnPopup.
QMenu* BuildMenuView(PopupMenu& menu, QWidget* parent);

}  // namespace controls
