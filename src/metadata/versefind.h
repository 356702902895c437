#pragma once
// Loader of the lyrics and cover search plug-in. Loaded on the first search, freed at close; a library
// without both exports counts as absent and leaves downloads off without a message.
#include "metadata/versefind_api.h"

#include <QString>

#include <functional>

class QObject;

namespace metadata {

struct VersefindLibrary {
    void* handle = nullptr;
    SearchLRCProc SearchLRC = nullptr;
    SearchCoverProc SearchCover = nullptr;
    bool loaded() const { return handle != nullptr; }
};

extern VersefindLibrary Versefind;

// The plug-in file in the program folder's plugins/, its name matched without case (the one rule for
// the dialog's download boxes and the searches); empty when there is none or another user could
// have written it (platform::TrustedPluginPath).
QString VersefindFile(const QString& appDir);

// path: the plug-in file (VersefindFile). True when both exports resolved.
bool LoadVersefindLibrary(const QString& path);
void UnloadVersefindLibrary();

// The post-back handle handed to the plug-in: each message it posts runs onMessage on the thread that
// owns receiver (the main window), queued.
const VersefindPostBack* VersefindWindow(QObject* receiver, std::function<void(std::uint32_t)> onMessage);

}  // namespace metadata
