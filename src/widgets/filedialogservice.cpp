#include "filedialogservice.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QQueue>

namespace {
bool g_recording = false;
QQueue<QString> g_names;
QList<FileDialogService::Asked> g_asked;

QString answer(bool save, const QString& caption, const QString& folder, const QString& filter,
               bool confirmOverwrite = true)
{
    g_asked.append({save, caption, folder, filter, confirmOverwrite});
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
                                           const QString& folder, const QString& filter,
                                           bool confirmOverwrite)
{
    if (g_recording)
        return answer(true, caption, folder, filter, confirmOverwrite);
    return QFileDialog::getSaveFileName(parent, caption, folder, filter, nullptr,
                                        confirmOverwrite ? QFileDialog::Options()
                                                         : QFileDialog::DontConfirmOverwrite);
}

QString FileDialogService::withExtension(const QString& fileName, const QString& extension)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') + extension;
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
