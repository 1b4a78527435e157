#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Every file-open and file-save dialog goes through here; tests queue the
// file name the "user" picks ("" for Cancel).
class FileDialogService {
public:
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                   const QString& filter);
    // confirmOverwrite false: an existing file is chosen without a question
    // (the caller overwrites it, as it says).
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                   const QString& filter, bool confirmOverwrite = true);

    // The name with the extension added when it has none ("b2" -> "b2.mdb").
    static QString withExtension(const QString& fileName, const QString& extension);

    struct Asked {
        bool save;
        QString caption;
        QString folder;
        QString filter;
        bool confirmOverwrite = true;
    };
    static void startRecording();
    static void stopRecording();
    static void queueFileName(const QString& fileName);
    static QList<Asked> takeAsked();
};
