/*
 * Replaces the herd database with one built from a chosen backup, in steps that each can stop the
 * restore. browse() leaves the path in a label, and restoreBackup() reads it there, checks the
 * file and prepares a new herd file before it touches the current herd. From there a file herd is
 * closed and swapped, while a server herd goes through restoreIntoServer(). The long steps run
 * under ProgressRun with a Cancel button, and a completed restore ends in accept(), which skips
 * the reload signals that reject() sends.
 */
#include "frmRestore.h"

#include "db/appcontext.h"
#include "db/database.h"
#include "frmBackup.h"
#include "maintenance/core/databasefiles.h"
#include "maintenance/core/herdcopy.h"
#include "maintenance/core/restorecandidate.h"
#include "progressrun.h"
#include "widgets/centre.h"
#include "widgets/filedialogservice.h"
#include "widgets/focuscolour.h"
#include "widgets/messageservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString ErrorTitle = QStringLiteral("Restore Error");
// Heads the restore's error messages; where a more exact reason is known it follows after a blank
// line.
const QString ErrorText =
    QStringLiteral("Error in Restoring File - Be sure that you have selected the file to restore.");

QLabel* caption(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

frmRestore::frmRestore(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRestore"));
    setWindowTitle(QStringLiteral("Restore Database from Backup"));
    FocusColour::setBackground(this, Colours::Window);

    QFont big = font();
    big.setPointSize(big.pointSize() + 2);
    big.setBold(true);
    auto* one = caption(this, QStringLiteral("lblStep1"), QStringLiteral("1) "));
    one->setFont(big);
    auto* choose =
        caption(this, QStringLiteral("lblChoose"), QStringLiteral("Choose File to Restore"));
    m_browse = new QPushButton(QStringLiteral("Browse  ..."), this);
    m_browse->setObjectName(QStringLiteral("cmdBrowse"));
    choose->setBuddy(m_browse);

    auto* selected = caption(this, QStringLiteral("lblSelectedCaption"),
                             QStringLiteral("File Selected to Restore:"));
    // This label is the sole store of the chosen path: browse() writes it and restoreBackup()
    // reads it back, so its text must stay a bare path.
    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("lblRestoreFile"));
    m_file->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_file->setMinimumWidth(420);
    // Room for one line of text and 8 pixels more, so the box keeps its height while no file is
    // chosen. A line height of 16 gives 24.
    m_file->setMinimumHeight(m_file->fontMetrics().height() + 8);
    m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A screen reader says the chosen file itself, and its caption as the description.
    m_file->setAccessibleDescription(selected->text());

    auto* rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("linRule"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    auto* two = caption(this, QStringLiteral("lblStep2"), QStringLiteral("2) "));
    two->setFont(big);
    auto* press =
        caption(this, QStringLiteral("lblPress"), QStringLiteral("Press to Restore File"));
    m_restore = new QPushButton(QStringLiteral("&Restore Backup"), this);
    m_restore->setObjectName(QStringLiteral("cmdRestore"));
    press->setBuddy(m_restore);
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));

    // Three columns: step number, text, button. The rule spans all three, and the middle one takes
    // the spare width.
    auto* grid = new QGridLayout;
    grid->addWidget(one, 0, 0);
    grid->addWidget(choose, 0, 1);
    grid->addWidget(m_browse, 0, 2);
    grid->addWidget(selected, 1, 1, 1, 2);
    grid->addWidget(m_file, 2, 1, 1, 2);
    grid->addWidget(rule, 3, 0, 1, 3);
    grid->addWidget(two, 4, 0);
    grid->addWidget(press, 4, 1);
    grid->addWidget(m_restore, 4, 2);
    grid->setColumnStretch(1, 1);
    grid->setVerticalSpacing(10);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(m_browse, &QPushButton::clicked, this, &frmRestore::browse);
    connect(m_restore, &QPushButton::clicked, this, &frmRestore::restoreBackup);
    // reject() is virtual, so the button runs the override below, as Escape does.
    connect(m_close, &QPushButton::clicked, this, &frmRestore::reject);
    setTabOrder(m_browse, m_restore);
    setTabOrder(m_restore, m_close);

    // Load step.
    adjustSize();
    // Has to follow adjustSize(), as the centred position depends on the final size.
    centreWindow(this);
}

void frmRestore::browse()
{
    const QString chosen =
        FileDialogService::getOpenFileName(this, QStringLiteral("Restore Database"), QString(),
                                           QStringLiteral("RY 6.0 Database File (*.mdb)"));
    // An empty name means the file dialog was cancelled; the file chosen before then stays.
    if (!chosen.isEmpty())
        m_file->setText(QDir::toNativeSeparators(chosen));
}

// The order is the safeguard: questions and checks come first, then the new herd is prepared, and
// the current one is replaced last. Up to the server branch, each early return leaves the herd as
// it was and this dialog open for another try.
void frmRestore::restoreBackup()
{
    if (!MessageService::askYesNo(QStringLiteral("Are you sure you want to overwrite the existing "
                                                 "database?  This CAN NOT be Undone!!"),
                                  QStringLiteral("Restore Database"), MessageService::Question,
                                  this))
        return;
    // Undoes the native separators that browse() put in for display, so on Windows C:\Herd\a.mdb
    // becomes C:/Herd/a.mdb again. The text is empty when no file was chosen.
    const QString chosen = QDir::fromNativeSeparators(m_file->text().trimmed());
    if (chosen.isEmpty()) {
        MessageService::inform(ErrorText, ErrorTitle, MessageService::Critical, this);
        return;
    }
    // Decides where the new herd is built and how it is put in place. The process id in the
    // scratch path keeps two running copies of the program apart: process 4120 uses
    // ranchly-restore-4120 in the temporary folder.
    const bool server = Database::isServer();
    // A server herd's new herd is built in a scratch file first, checked as a file's would be.
    const QString database = server ? QDir(QDir::tempPath())
                                          .filePath(QStringLiteral("ranchly-restore-%1/Ranchly.mdb")
                                                        .arg(QCoreApplication::applicationPid()))
                                    : frmBackup::databasePath();
    // mkpath() also succeeds when the folder is already there, so a folder left from an earlier
    // try is no error.
    if (server && !QDir().mkpath(QFileInfo(database).absolutePath())) {
        MessageService::inform(QStringLiteral("%1\n\nNo scratch folder for the restore can be "
                                              "made in %2.\n\nYour herd database was not "
                                              "changed.")
                                   .arg(ErrorText, QDir::toNativeSeparators(QDir::tempPath())),
                               ErrorTitle, MessageService::Critical, this);
        return;
    }
    // A herd that another program holds is not replaced under it.
    const DatabaseFiles::Outcome free =
        server ? DatabaseFiles::Outcome{true, false, {}, {}}
               : DatabaseFiles::checkNotInUse(database, Database::isOpen() &&
                                                            Database::currentPath() == database);
    // checkNotInUse() is asked for a file herd only, and is told whether this program itself has
    // that very file open. For a server herd the outcome is made on the spot.
    if (!free.ok) {
        MessageService::inform(QStringLiteral("%1\n\n%2\n\nYour herd database was not changed.")
                                   .arg(ErrorText, free.error),
                               ErrorTitle, MessageService::Critical, this);
        return;
    }

    // The file is looked at before anything is closed or replaced.
    RestoreCandidate::Verdict verdict;
    // run() hands nothing back, so the job fills verdict through the captured reference. Once
    // Cancel is pressed, progress returns false, which is how check() can learn of it.
    ProgressRun::run(this, QStringLiteral("Checking %1 ...").arg(QDir::toNativeSeparators(chosen)),
                     true, [&](const DatabaseFiles::Progress& progress) {
                         verdict = RestoreCandidate::check(chosen, progress);
                     });
    // Tested before the kind, so that a check cut short is not taken for a finding about the file.
    if (verdict.cancelled)
        return; // nothing was closed or replaced
    if (verdict.kind == RestoreCandidate::Kind::Refused) {
        MessageService::inform(verdict.reason, ErrorTitle, MessageService::Critical, this);
        return;
    }
    const bool legacy = verdict.kind == RestoreCandidate::Kind::Legacy;
    // Asked just for an older program's file, since its herd is converted and not simply copied
    // back. The same flag adds the import summary to the closing message.
    if (legacy &&
        !MessageService::askYesNo(
            QStringLiteral("The file %1 is a herd database of the older Ranchly for Windows. "
                           "Bring its herd in, in place of the current herd?")
                .arg(QDir::toNativeSeparators(chosen)),
            QStringLiteral("Restore Database"), MessageService::Question, this))
        return;

    // The new herd is built from the chosen file and reported in newFile; the swap is a separate
    // step below, so cancelling or failing here costs the user nothing.
    RestoreCandidate::Prepared prepared;
    ProgressRun::run(
        this,
        legacy ? QStringLiteral("Bringing in the herd from %1 ...")
                     .arg(QDir::toNativeSeparators(chosen))
               : QStringLiteral("Reading %1 ...").arg(QDir::toNativeSeparators(chosen)),
        true, [&](const DatabaseFiles::Progress& progress) {
            prepared = RestoreCandidate::prepare(chosen, verdict.kind, database, progress);
        });
    if (prepared.cancelled)
        return; // nothing was replaced
    if (!prepared.ok) {
        MessageService::inform(QStringLiteral("%1\n\n%2\n\nYour herd database was not changed.")
                                   .arg(ErrorText, prepared.error),
                               ErrorTitle, MessageService::Critical, this);
        return;
    }

    // Without this return a server herd would fall through to the file swap below.
    if (server) {
        restoreIntoServer(chosen, prepared, legacy);
        return;
    }
    // Everything that holds the database lets go of it before it is replaced.
    emit restartNeeded();
    // Comes after the signal, so that directly connected slots have let go of the database, and
    // before putInPlace(), which replaces the file.
    Database::close();
    const DatabaseFiles::Outcome placed = DatabaseFiles::putInPlace(prepared.newFile, database);
    if (!placed.ok) {
        MessageService::inform(QStringLiteral("%1\n\n%2").arg(ErrorText, placed.error), ErrorTitle,
                               MessageService::Critical, this);
        // The base version is named on purpose: the override would announce a changed herd and
        // farm, and have screens reload from a database that was just closed.
        QDialog::reject();
        return;
    }
    QString text = QStringLiteral("Backup has been restored.  You must re-start Ranchly");
    if (legacy)
        text +=
            QStringLiteral("\n\nBrought in from %1:\n%2")
                .arg(QDir::toNativeSeparators(chosen), LegacyImport::summary(prepared.imported));
    // The kept copy is mentioned only when putInPlace() gives a path for it.
    if (!placed.keptCopy.isEmpty())
        text += QStringLiteral("\n\nThe database it replaced was kept as %1.")
                    .arg(QDir::toNativeSeparators(placed.keptCopy));
    MessageService::inform(text, QStringLiteral("Restored Backup.  ."), MessageService::Information,
                           this);
    QDialog::accept();
}

// Expects prepared.newFile to lie in the scratch folder made by restoreBackup(), because the whole
// folder around it is deleted here.
void frmRestore::restoreIntoServer(const QString& chosen,
                                   const RestoreCandidate::Prepared& prepared, bool legacy)
{
    HerdCopy::Outcome put;
    ProgressRun::run(this,
                     QStringLiteral("Restoring the herd on %1 ...").arg(Database::serverName()),
                     true, [&](const DatabaseFiles::Progress& progress) {
                         put = HerdCopy::restoreServer(prepared.newFile, progress);
                     });
    // Done before the outcome is looked at, so the scratch folder goes after success, failure and
    // cancelling alike. A new try prepares the herd again.
    QDir(QFileInfo(prepared.newFile).absolutePath()).removeRecursively();
    // Cancelling was the user's own choice, so no message follows and the dialog stays open.
    if (put.failure == HerdCopy::Outcome::Failure::Cancelled)
        return;
    if (!put.ok) {
        MessageService::inform(QStringLiteral("%1\n\n%2\n\nYour herd database was not changed.")
                                   .arg(ErrorText, put.error),
                               ErrorTitle, MessageService::Critical, this);
        return;
    }
    // Sent only after success, unlike the file restore, which sends it before the swap. A failed
    // or cancelled server restore thus leaves the home screen open.
    emit restartNeeded();
    QString text = QStringLiteral("Backup has been restored.  You must re-start Ranchly");
    if (legacy)
        text +=
            QStringLiteral("\n\nBrought in from %1:\n%2")
                .arg(QDir::toNativeSeparators(chosen), LegacyImport::summary(prepared.imported));
    MessageService::inform(text, QStringLiteral("Restored Backup.  ."), MessageService::Information,
                           this);
    QDialog::accept();
}

// Announces the herd and the farm as changed even when nothing was restored, and then closes the
// dialog.
void frmRestore::reject()
{
    emit AppContext::instance().notifier().herdChanged();
    emit AppContext::instance().notifier().farmChanged();
    QDialog::reject();
}
