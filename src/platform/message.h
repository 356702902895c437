#pragma once
// Every message the player shows goes through ShowMessage, so tests can intercept it.
#include <QString>

#include <functional>

namespace platform {

// Buttons and icons, with the values the player's code uses.
enum MessageFlags : int {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    // the second button (No, or Cancel) answers Return: for questions whose Yes destroys something
    MB_DEFBUTTON2 = 0x100,
};
enum MessageResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

using MessageHandler = std::function<int(const QString& text, const QString& caption, int flags)>;

// Returns the button pressed. Without a handler (a headless run) it returns IDOK, or IDNO for a question.
int ShowMessage(const QString& text, const QString& caption = QString(), int flags = MB_OK);

// Installs the handler (the program: a message box; tests: a recorder). Returns the previous one.
MessageHandler SetMessageHandler(MessageHandler handler);

// Whether a message is being shown: commands from outside wait until it is answered.
bool MessageShowing();

// The program is being closed by the system (a log-out): from now on nobody is there to answer, so
// ShowMessage shows nothing, writes the text to stderr and gives the answer of a headless run; a
// message that was showing answers that way too once its box has been ended.
// ended false undoes it (tests).
void EndMessages(bool ended = true);
bool MessagesEnded();

}  // namespace platform
