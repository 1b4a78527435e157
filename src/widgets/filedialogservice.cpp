#include "filedialogservice.h"

#include <QFileDialog>
#include <QQueue>

namespace {
bool g_recording = false;
QQueue<QString> g_names;
QList<FileDialogService::Asked> g_asked;

QString answer(bool save, const QString& caption, const QString& folder, const QString& filter)
{
    g_asked.append({save, caption, folder, filter});
    return g_names.isEmpty() ? QString() : g_names.dequeue();
}
} // namespace

QString FileDialogService::getOpenFileName(QWidget* parent, const QString& caption,
                                           const QString& folder, const QString& filter)
{
    if (g_recording)
        return answer(false, caption, folder, filter);
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString FileDialogService::getSaveFileName(QWidget* parent, const QString& caption,
                                           const QString& folder, const QString& filter)
{
    if (g_recording)
        return answer(true, caption, folder, filter);
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

void FileDialogService::startRecording()
{
    g_recording = true;
    g_names.clear();
    g_asked.clear();
}

void FileDialogService::stopRecording()
{
    g_recording = false;
}
void FileDialogService::queueFileName(const QString& fileName)
{
    g_names.enqueue(fileName);
}

QList<FileDialogService::Asked> FileDialogService::takeAsked()
{
    QList<Asked> out;
    out.swap(g_asked);
    return out;
}
