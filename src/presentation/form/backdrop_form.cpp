#include "presentation/form/backdrop_form.h"

#include "shell/form/main_form.h"

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool) {}

void TForm2::WMCopyData(const QString& path)
{
    if (MainForm)
        MainForm->OpenExternalFile(path);
}
