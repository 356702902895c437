#include "settings/form/options_form.h"

#include "shell/form/main_form.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    Form1 = this;
    setWindowTitle(QStringLiteral("Options"));
    cbAddon.Caption = QStringLiteral("Add-on formats");
    cbAddon.setEnabled(false);
    cbVideo.setEnabled(false);
    cbOther.setEnabled(false);
    cbClick.Caption = QStringLiteral("Click");
    cbDblClick.Caption = QStringLiteral("Double click");
    cbGlobal.Caption = QStringLiteral("Global");
}

void TForm1::ApplyStartFixups()
{
    if (cbGlobal.Tag == 2)
        cbGlobal.setCaption(lbLocal.Hint);
    if (cbEQ.Tag == 1)
        cbEQ.setChecked(true);
    if (cbFormFitImage.Tag == 2) {
        const QString caption = cbFormFitImage.Caption;
        cbFormFitImage.setCaption(cbFormFitImage.Hint);
        cbFormFitImage.Hint = caption;
    }
    cbTrayClk.setCaption(cbClick.Caption);
    cbTrayDblClk.setCaption(cbDblClick.Caption);
    auto copyItems = [](ComboBox& to, const ComboBox& from) {
        const int keep = to.itemIndex();
        to.setItems(from.Items);
        to.setItemIndex(keep);
    };
    copyItems(cmbDblClick, cmbClick);
    copyItems(cmbTrayDblClk, cmbTrayClk);
    copyItems(cmbLeft, cmbRight);
    copyItems(cmbDown, cmbUp);
    lbBack2.Hint = lbBack1.Hint;
    lbPlaying2.Hint = lbPlaying1.Hint;
    lbFore2.Hint = lbFore1.Hint;
    lbSelected2.Hint = lbSelected1.Hint;
    lbHighlight2.Hint = lbHighlight1.Hint;
    cbHighlightEnabled.Hint = lbSelected1.Hint;
}

void TForm1::WMCopyData(const QString& path)
{
    if (MainForm)
        MainForm->OpenExternalFile(path);
}
