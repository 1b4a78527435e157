/*
 * Shows the size of the herd database and copies the herd to a file the user picks, with progress
 * and Cancel. browse() puts the chosen path into a label and save() reads it back from there, so
 * the label's text is the only record of the choice. A server herd goes through HerdCopy, a herd
 * file through DatabaseFiles, and both end in one Outcome that decides whether the window stays
 * open. A saved backup closes it and emits restartNeeded(); leaving without one asks first.
 */
#include "frmBackup.h"

#include "db/appcontext.h"
#include "db/database.h"
#include "db/serverherd.h"
#include "maintenance/core/databasefiles.h"
#include "maintenance/core/herdcopy.h"
#include "progressrun.h"
#include "widgets/centre.h"
#include "widgets/filedialogservice.h"
#include "widgets/focuscolour.h"
#include "widgets/messageservice.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A screen reader says the value itself, and its caption as the description.
QLabel* borderedLabel(QWidget* parent, const QString& name, const QString& caption)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // One line of the font plus 8 pixels, so the box keeps its height while empty, as the target
    // is until a file is chosen.
    label->setMinimumHeight(label->fontMetrics().height() + 8);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAccessibleDescription(caption);
    return label;
}

} // namespace

// Falls back to the path for the data folder when no database is open. Worked out at each call, so
// the size shown and the source copied each follow the database open at that moment.
QString frmBackup::databasePath()
{
    const QString open = Database::currentPath();
    return open.isEmpty() ? Database::pathFor(AppContext::instance().dataFolder()) : open;
}

frmBackup::frmBackup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup Database"));
    FocusColour::setBackground(this, Colours::Window);

    auto* sizeCaption = new QLabel(QStringLiteral("Current Database Size:"), this);
    sizeCaption->setObjectName(QStringLiteral("lblSizeCaption"));
    m_size = borderedLabel(this, QStringLiteral("lblDBSize"), sizeCaption->text());
    m_size->setMinimumWidth(110);

    auto* chooseCaption = new QLabel(
        QStringLiteral("Choose the Backup Directory and filename for the backup file."), this);
    chooseCaption->setObjectName(QStringLiteral("lblChoose"));
    chooseCaption->setWordWrap(true);
    m_browse = new QPushButton(QStringLiteral("Browse  ..."), this);
    m_browse->setObjectName(QStringLiteral("cmdBrowse"));
    chooseCaption->setBuddy(m_browse);

    auto* targetCaption = new QLabel(QStringLiteral("Saving File to:"), this);
    targetCaption->setObjectName(QStringLiteral("lblTargetCaption"));
    m_target = borderedLabel(this, QStringLiteral("lblBackupFile"), targetCaption->text());
    m_target->setMinimumWidth(420);

    auto* saveCaption = new QLabel(QStringLiteral("Select Save "), this);
    saveCaption->setObjectName(QStringLiteral("lblSelectSave"));
    m_save = new QPushButton(QStringLiteral("&Save"), this);
    m_save->setObjectName(QStringLiteral("cmdSave"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    saveCaption->setBuddy(m_save);

    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(sizeCaption);
    sizeRow->addWidget(m_size);
    sizeRow->addStretch(1);
    auto* chooseRow = new QHBoxLayout;
    chooseRow->addWidget(chooseCaption, 1);
    chooseRow->addWidget(m_browse);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveCaption);
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sizeRow);
    layout->addSpacing(8);
    layout->addLayout(chooseRow);
    layout->addSpacing(8);
    layout->addWidget(targetCaption);
    layout->addWidget(m_target);
    layout->addSpacing(8);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(m_browse, &QPushButton::clicked, this, &frmBackup::browse);
    connect(m_save, &QPushButton::clicked, this, &frmBackup::save);
    connect(m_cancel, &QPushButton::clicked, this, &frmBackup::reject);
    setTabOrder(m_browse, m_save);
    setTabOrder(m_save, m_cancel);

    // Load step. What the log holds is moved into the file first, so its size
    // is the herd's.
    Database::checkpoint();
    // A server herd is measured over its connection. QFileInfo gives 0 for a file that does not
    // exist, so a missing database shows as size zero, not as an error.
    m_size->setText(DatabaseFiles::sizeText(Database::isServer()
                                                ? ServerHerd::sizeInBytes(Database::connection())
                                                : QFileInfo(databasePath()).size()));
    // Done once the size text is in, and before centring, which needs the final width and height.
    adjustSize();
    centreWindow(this);
}

void frmBackup::browse()
{
    // A file of that name is overwritten without a question, as the window
    // says; a name without an extension gets ".mdb", so Restore lists it.
    const QString chosen = FileDialogService::withExtension(
        FileDialogService::getSaveFileName(this, QStringLiteral("Backup Database"), QString(),
                                           QStringLiteral("RY 6.0 Database File (*.mdb)"), false),
        QStringLiteral("mdb"));
    // An empty answer leaves an earlier choice standing. On Windows C:/Herd/a.mdb is shown as
    // C:\Herd\a.mdb, and save() turns it back.
    if (!chosen.isEmpty())
        m_target->setText(QDir::toNativeSeparators(chosen));
}

void frmBackup::save()
{
    const QString target = QDir::fromNativeSeparators(m_target->text().trimmed());
    DatabaseFiles::Outcome outcome;
    // With no file chosen no work starts, and the case takes the failure path below, which relies
    // on a new Outcome having ok false.
    if (target.isEmpty()) {
        outcome.error = QStringLiteral("No file was chosen for the backup.");
    } else {
        const QString source = databasePath();
        const bool server = Database::isServer();
        // The lambda fills save()'s own locals by reference and outcome is read straight after the
        // call, so run() must not return before the work has ended.
        ProgressRun::run(
            this,
            QStringLiteral("Saving the backup to %1 ...").arg(QDir::toNativeSeparators(target)),
            true, [&](const DatabaseFiles::Progress& progress) {
                if (!server) {
                    outcome = DatabaseFiles::backup(source, target, progress);
                    return;
                }
                // A server herd is backed up as a herd file, the portable form of any herd.
                const HerdCopy::Outcome copied = HerdCopy::backupServer(target, progress);
                // HerdCopy reports a cancel as a kind of failure; turned into the flag here, so
                // that the tests below serve both ways of copying.
                outcome.ok = copied.ok;
                outcome.cancelled = copied.failure == HerdCopy::Outcome::Failure::Cancelled;
                outcome.error = copied.error;
            });
    }
    // Tested before ok, so a stop the user asked for brings up no error box. The window stays open
    // with the file still chosen.
    if (outcome.cancelled)
        return; // the user stopped it; nothing was written under the chosen name
    if (!outcome.ok) {
        MessageService::inform(QStringLiteral("Error in saving File\n\n%1").arg(outcome.error),
                               QStringLiteral("Saving Error"), MessageService::Critical, this);
        return;
    }
    MessageService::inform(
        QStringLiteral("Saved Backup -- You must re-start Ranchly to continue using."),
        QStringLiteral("Saved Backup.  "), MessageService::Information, this);
    // accept() closes the window without the question reject() asks; the signal goes out after
    // that.
    QDialog::accept();
    emit restartNeeded();
}

// The Cancel button, Escape and the close box all arrive here, as QDialog calls the virtual
// reject() for the last two. The base call must stay qualified: a plain reject() would call this
// method again and repeat the question.
void frmBackup::reject()
{
    if (MessageService::askYesNo(QStringLiteral("You did not complete the backup. Are you sure you "
                                                "want to exit without backing up your database?"),
                                 QStringLiteral("Backup Database"), MessageService::Question, this))
        QDialog::reject();
}
