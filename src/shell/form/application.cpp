/*
 * Wraps every event dispatch so that an exception from a handler goes to the main form's exception
 * handler, with the exception's message or an empty text, and the event then counts as unhandled.
 */
#include "shell/form/application.h"

#include "shell/form/main_form.h"

#include <exception>

bool TavixApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (MainForm)
            MainForm->ApplicationEvents1Exception(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        if (MainForm)
            MainForm->ApplicationEvents1Exception(QString());
    }
    return false;
}
