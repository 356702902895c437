#include "engine/form/vst_form.h"

TvstForm* vstForm = nullptr;

TvstForm::TvstForm(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    vstForm = this;
}
