#include "testsupport.h"

#include "db/appcontext.h"
#include "db/database.h"
#include "db/dates.h"
#include "widgets/filedialogservice.h"
#include "widgets/messageservice.h"
#include "widgets/windowopener.h"

#include <QFile>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <QWidget>
#include <QtTest>
#include <cmath>

TestHerd::TestHerd() : m_dir(std::make_unique<QTemporaryDir>())
{
    AppContext::instance().reset();
    AppContext::instance().setDataFolder(m_dir->path());
    const Database::Result r = Database::open(m_dir->path());
    if (!r.ok)
        qFatal("cannot open test database: %s", qPrintable(r.message));
    MessageService::startRecording();
    FileDialogService::startRecording();
    Clock::setToday(QDate());
}

TestHerd::~TestHerd()
{
    WindowOpener::setRunner({});
    Database::close();
}

QString TestHerd::databasePath() const
{
    return Database::pathFor(m_dir->path());
}

QSqlDatabase TestHerd::db() const
{
    return Database::connection();
}

static qint64 insert(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(Database::connection());
    q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("test insert failed: %s", qPrintable(q.lastError().text()));
    return q.lastInsertId().toLongLong();
}

qint64 TestHerd::addPasture(const QString& name, const QString& desc)
{
    return insert(QStringLiteral("INSERT INTO Pasture (PastureName, PastureDesc) VALUES (?, ?)"),
                  {name, desc});
}

qint64 TestHerd::addBreed(const QString& name, const QString& desc)
{
    return insert(QStringLiteral("INSERT INTO Breed (BreedName, BreedDesc) VALUES (?, ?)"),
                  {name, desc});
}

qint64 TestHerd::addEventType(const QString& name, const QString& desc)
{
    return insert(
        QStringLiteral("INSERT INTO EventTypeTable (EventType, EventDescription) VALUES (?, ?)"),
        {name, desc});
}

qint64 TestHerd::addAnimal(const QString& tag, int typeId, qint64 breedId, qint64 pastureId,
                           int status, const QString& description)
{
    return insert(
        QStringLiteral("INSERT INTO AnimalHeader (Tag, TypeCode, Breed, PastureId, SoldCheckbox, "
                       "DiedCheckBox, Description) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {tag, typeId, breedId, pastureId, status == 1 ? 1 : 0, status == 2 ? 1 : 0, description});
}

QVariant TestHerd::scalar(const QString& sql, const QVariantList& binds) const
{
    QSqlQuery q(Database::connection());
    q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

namespace {
double luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double contrast(QRgb a, QRgb b)
{
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}
} // namespace

double paintedTextContrast(QWidget* box)
{
    const QImage image = box->grab().toImage();
    const QPalette::ColorGroup group = box->isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QRgb base = box->palette().color(group, QPalette::Base).rgb();
    double best = 1;
    // Inside the frame: the frame's own lines are no text.
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 4; x < image.width() - 4; ++x)
            best = std::max(best, contrast(base, image.pixel(x, y)));
    return best;
}
