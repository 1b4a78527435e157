/*
 * Decides from headers, sizes and file times whether a journal or log beside a database can belong
 * to it, and renames one that cannot. setAsideForeign() reads the database's facts once into a
 * Herd, then passes them to a check for each side file; a check answers with a reason, or with an
 * empty text to leave the file alone. Doubtful cases, such as a file that cannot be opened, count
 * as no mismatch. All this reads the files directly, so it has to run before the engine opens the
 * database and plays them.
 */
#include "sidefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SideFiles {

namespace {

const QByteArray JournalMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
// The length is given because the signature includes its closing zero byte, which a plain C string
// would drop.
const QByteArray FileMagic("SQLite format 3\0", 16);

// Reads a big-endian number, the byte order of the fields read here: bytes 0x10 0x00 give 4096.
// The caller makes sure that at + bytes lies within b.
quint32 be(const QByteArray& b, qsizetype at, int bytes = 4)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// What the herd file says of itself.
struct Herd {
    bool exists = false;
    qint64 size = 0;
    bool header = false; // a database header was read
    quint32 pageSize = 0;
    quint32 changeCounter = 0;
    quint32 applicationId = 0;
    QDateTime born; // invalid where the file system does not keep it
};

Herd herdFacts(const QString& path)
{
    Herd h;
    const QFileInfo info(path);
    // These facts are taken before the file is opened, so they hold even when the header cannot be
    // read.
    h.exists = info.exists();
    h.size = info.size();
    h.born = info.birthTime();
    QFile f(path);
    if (!h.exists || !f.open(QIODevice::ReadOnly))
        return h;
    const QByteArray head = f.read(100);
    if (head.size() < 100 || !head.startsWith(FileMagic))
        return h;
    h.header = true;
    h.pageSize = be(head, 16, 2);
    // The field has two bytes and cannot hold 65536, so the format writes 1 for it.
    if (h.pageSize == 1)
        h.pageSize = 65536;
    h.changeCounter = be(head, 24);
    h.applicationId = be(head, 68);
    return h;
}

bool plausiblePageSize(quint32 size)
{
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 5000 & 4999
    // is not.
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

// Page 1 as it was before the change, when the journal holds it. Records
// follow each journal header (one per sector-aligned segment): a page
// number, the page, a checksum.
QByteArray journalPageOne(QFile& journal, quint32 sector, quint32 pageSize)
{
    if (sector < 32 || sector > 65536 || !plausiblePageSize(pageSize))
        return {};
    // The 8 extra bytes are the page number before the page and the checksum after it, 4 each.
    // With 512-byte sectors and 4096-byte pages the first record starts at 512 and the next at 512
    // + 4104 = 4616.
    const qint64 record = qint64(pageSize) + 8;
    qint64 at = sector;
    while (at + 8 <= journal.size()) {
        // A segment header can only start on a sector boundary, but a record may happen to start
        // there too, so the magic decides.
        if (at % sector == 0) {
            journal.seek(at);
            if (journal.read(8) == JournalMagic) {
                at += sector;
                continue;
            }
        }
        if (at + record > journal.size())
            break;
        journal.seek(at);
        const QByteArray r = journal.read(record);
        const quint32 page = be(r, 0);
        if (page == 1)
            return r.mid(4, pageSize);
        // Page numbers start at 1. From 4616 with 512-byte sectors the search goes on at (9 + 1) *
        // 512 = 5120.
        if (page == 0) {
            // Not a record: the next segment starts at the next sector.
            at = (at / sector + 1) * sector;
            continue;
        }
        at += record;
    }
    return {};
}

// Empty when the journal may belong to the herd file; else why it cannot.
QString journalMismatch(const QString& journalPath, const Herd& herd)
{
    QFile journal(journalPath);
    if (!journal.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = journal.read(28);
    // A journal without its header holds no change: the engine passes it by.
    if (head.size() < 28 || !head.startsWith(JournalMagic))
        return {};
    if (!herd.exists || herd.size == 0)
        return QStringLiteral("the herd file it was written for is not there");
    if (!herd.header)
        return {}; // not a database at all: the check that follows refuses the file
    const QDateTime written = QFileInfo(journalPath).lastModified();
    // A file born after the journal was last written cannot be the one it was written for. Without
    // a birth time this test is passed over.
    if (herd.born.isValid() && written.isValid() && herd.born > written)
        return QStringLiteral("the herd file was made after it");
    const quint32 startPages = be(head, 16);
    const quint32 sector = be(head, 20);
    const quint32 pageSize = be(head, 24);
    if (pageSize != herd.pageSize)
        return QStringLiteral("it was written for a file of another page size");
    const QByteArray pageOne = journalPageOne(journal, sector, pageSize);
    if (pageOne.startsWith(FileMagic)) {
        // The kept page holds the counter from before the change, and the file may have been cut
        // off before or after its own was raised. With 41 in the journal, 41 or 42 in the file
        // fits and 43 does not.
        const quint32 counter = be(pageOne, 24);
        if (be(pageOne, 68) != herd.applicationId ||
            (herd.changeCounter != counter && herd.changeCounter != counter + 1))
            return QStringLiteral("it was written for another file (the headers differ)");
        return {};
    }
    // Without page 1 to compare, the page count at the start of the change is the remaining
    // evidence.
    if (herd.size / herd.pageSize < startPages)
        return QStringLiteral("it was written for a larger file");
    return {};
}

// Empty when the log may belong to the herd file; else why it cannot.
QString logMismatch(const QString& logPath, const Herd& herd)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = log.read(32);
    // An empty log, or one without a log's header, holds nothing to play.
    if (head.size() < 32 || (be(head, 0) & 0xFFFFFFFEu) != 0x377f0682u)
        return {};
    if (!herd.exists || herd.size == 0)
        return QStringLiteral("the herd file it was written for is not there");
    if (!herd.header)
        return {};
    const QDateTime written = QFileInfo(logPath).lastModified();
    if (herd.born.isValid() && written.isValid() && herd.born > written)
        return QStringLiteral("the herd file was made after it");
    if (be(head, 8) != herd.pageSize)
        return QStringLiteral("it was written for a file of another page size");
    return {};
}

} // namespace

Outcome setAsideForeign(const QString& databasePath, const QDateTime& now)
{
    Outcome out;
    const Herd herd = herdFacts(databasePath);
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    // Moves one file aside and lists it, or fills in the error and returns false. Names already
    // taken get -2, -3 and so on, so an earlier file kept in the same second stays.
    auto setAside = [&](const QString& file, const QString& why) {
        QString kept = QStringLiteral("%1.set-aside-%2").arg(file, stamp);
        for (int n = 2; QFileInfo::exists(kept); ++n)
            kept = QStringLiteral("%1.set-aside-%2-%3").arg(file, stamp).arg(n);
        if (!QFile::rename(file, kept)) {
            out.ok = false;
            out.error = QStringLiteral("The file %1 beside the herd file cannot belong to it (%2), "
                                       "and it cannot be moved out of the way. Move it to another "
                                       "folder, then start Ranchly again.\n\nNothing was written "
                                       "to the herd file.")
                            .arg(native(file), why);
            return false;
        }
        out.setAside.append({file, kept, why});
        return true;
    };
    const QString journal = databasePath + QStringLiteral("-journal");
    const QString why = journalMismatch(journal, herd);
    // A failed move ends the work at once with ok false, before the log is looked at.
    if (!why.isEmpty() && !setAside(journal, why))
        return out;
    const QString log = databasePath + QStringLiteral("-wal");
    const QString logWhy = logMismatch(log, herd);
    if (!logWhy.isEmpty()) {
        if (!setAside(log, logWhy))
            return out;
        // The index of a log set aside indexes nothing any more.
        QFile::remove(databasePath + QStringLiteral("-shm"));
    }
    return out;
}

QString setAsideText(const QString& databasePath, const QList<SetAside>& setAside)
{
    QStringList parts;
    for (const SetAside& s : setAside) {
        // The ending alone tells the two kinds apart, so s.file must still be the original name,
        // not the kept one.
        const bool journal = s.file.endsWith(QLatin1String("-journal"));
        parts << QStringLiteral("Beside it was %1 %2, which cannot belong to this file: %3. It "
                                "was not played into the herd and is kept as %4.")
                     .arg(journal ? QStringLiteral("the journal of a change that was cut off,")
                                  : QStringLiteral("a log of changes,"),
                          native(s.file), s.why, native(s.kept));
    }
    return QStringLiteral("The herd file %1 was opened as it was stored.\n\n%2")
        .arg(native(databasePath), parts.join(QStringLiteral("\n\n")));
}

bool hasLiveLog(const QString& databasePath)
{
    // 32 bytes is the log's header alone; changes come after it. A missing log has size 0 and
    // gives false.
    return QFileInfo(databasePath + QStringLiteral("-wal")).size() > 32;
}

void removeEmptyLog(const QString& databasePath)
{
    const QString log = databasePath + QStringLiteral("-wal");
    if (QFileInfo::exists(log) && QFileInfo(log).size() <= 32)
        QFile::remove(log);
    // Asked again because the removal can fail: the index goes only once no log is there,
    // including when there was none to begin with.
    if (!QFileInfo::exists(log))
        QFile::remove(databasePath + QStringLiteral("-shm"));
}

} // namespace SideFiles
