#pragma once
// Showing a file in the desktop's file manager, selected.
#include <QString>

namespace platform {

// Asks the session's file manager (org.freedesktop.FileManager1.ShowItems) to show the file; when no
// file manager answers, the file's folder is opened instead. The path goes only into a URI; no shell.
void ShowInFolder(const QString& path);

}  // namespace platform
