#pragma once
// TForm1: the options dialog. Created at start and kept until exit; its controls are the settings
// store of the running program (committed text in Hint, on/off in ShowHint, number or index in Tag).
#include "controls/control.h"

#include <QWidget>

using controls::CheckBox;
using controls::ComboBox;
using controls::Edit;
using controls::Label;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    // Start-up fix-ups of captions and item lists that follow other controls.
    void ApplyStartFixups();
    // A hand-over from a later instance that reached this window.
    void WMCopyData(const QString& path);

    Label lbFore1{"lbFore1"}, lbFore2{"lbFore2"}, lbLocal{"lbLocal"};
    Label lbBack1{"lbBack1"}, lbPlaying1{"lbPlaying1"}, lbSelected1{"lbSelected1"}, lbHighlight1{"lbHighlight1"};
    Label lbBack2{"lbBack2"}, lbPlaying2{"lbPlaying2"}, lbSelected2{"lbSelected2"}, lbHighlight2{"lbHighlight2"};
    CheckBox cbAddon{"cbAddon"}, cbAutoplay{"cbAutoplay"}, cbList{"cbList"}, cbWin10{"cbWin10"};
    CheckBox cbSystray{"cbSystray"}, cbGlobal{"cbGlobal"}, cbEQ{"cbEQ"}, cbFormFitImage{"cbFormFitImage"};
    CheckBox cbTrayClk{"cbTrayClk"}, cbTrayDblClk{"cbTrayDblClk"}, cbClick{"cbClick"}, cbDblClick{"cbDblClick"};
    CheckBox cbHighlightEnabled{"cbHighlightEnabled"}, cbVideo{"cbVideo"}, cbOther{"cbOther"};
    ComboBox cmbClick{"cmbClick"}, cmbDblClick{"cmbDblClick"}, cmbTrayClk{"cmbTrayClk"}, cmbTrayDblClk{"cmbTrayDblClk"};
    ComboBox cmbRight{"cmbRight"}, cmbLeft{"cmbLeft"}, cmbUp{"cmbUp"}, cmbDown{"cmbDown"};
};

extern TForm1* Form1;
