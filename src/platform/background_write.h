#pragma once
// Whole-file rewrites (WriteFileAtomic: temporary, fsync, rename) done on one worker thread, so that
// the flush of a large file does not hold up the window. They are done one at a time in the order they
// were handed over: a later write of a file never lands before an earlier one. Code that reads, copies,
// renames or deletes such a file first calls WaitForBackgroundWrites.
#include <QByteArray>
#include <QString>

#include <functional>

class QObject;

namespace platform {

// ok false with the reason when the file could not be written.
using BackgroundWriteDone = std::function<void(bool ok, const QString& reason)>;

// Hands the write over and returns at once. done runs on the thread that handed it over, from its
// event loop or from WaitForBackgroundWrites, unless context was deleted first.
void WriteFileInBackground(const QString& path, QByteArray data, QObject* context, BackgroundWriteDone done);
// The same with the bytes made by make on the writer's thread, in the write's turn.
void WriteFileInBackground(const QString& path, std::function<QByteArray()> make, QObject* context,
                           BackgroundWriteDone done);
// As WriteFileInBackground for a file that must not exist when its turn comes (WriteNewFile): an
// existing one is kept and the write fails.
void WriteNewFileInBackground(const QString& path, QByteArray data, QObject* context, BackgroundWriteDone done);

// Blocks until every write handed over so far is on disk or failed; called on the thread that handed
// them over, it then runs their done calls before returning.
void WaitForBackgroundWrites();

}  // namespace platform
