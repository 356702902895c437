#pragma once
// TForm2: the backdrop window behind the main window (blurred desktop or cover).
#include <QWidget>

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    void WMCopyData(const QString& path);
};
