#pragma once
// TvstForm: the window that hosts an effect plug-in's editor. It takes no hand-over from a later instance.
#include <QWidget>

class TvstForm : public QWidget {
    Q_OBJECT
public:
    explicit TvstForm(QWidget* parent = nullptr);
};

extern TvstForm* vstForm;
