#pragma once
// The application object: whatever escapes an event handler is caught here; nothing is shown,
// changed settings are saved, and the player goes on.
#include <QApplication>

class TavixApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};
