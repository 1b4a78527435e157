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
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                   const QString& filter);

    struct Asked {
        bool save;
        QString caption;
        QString folder;
        QString filter;
    };
    static void startRecording();
    static void stopRecording();
    static void queueFileName(const QString& fileName);
    static QList<Asked> takeAsked();
};
