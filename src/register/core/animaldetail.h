#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

// Loading, saving and deleting one animal for the Cattle Detail window.
namespace AnimalDetail {

// One animal as the detail window shows it: its AnimalHeader fields plus the
// names of its type, breed and location.
struct Record {
    qint64 animalId = 0;
    qint64 typeCode = 0;
    qint64 breed = 0;
    QString typeDesc;
    QString breedName;
    QString pastureName;
    QVariant tag, dob, sireId, damId, color, dateAcquired, purchasePrice, genealogyCode,
        description, grade, dateDied, soldDate, sellPrice, birthWeight, weaningWeight,
        yearlingWeight, weaningDate, user1, user2;
    bool sold = false;
    bool died = false;
    // The row's version when it was read: a save writes only while it is still the stored one.
    qint64 rowVersion = 0;
};

// Changed: another seat (or another window) changed the animal since it was
// read; nothing was written.
enum class Outcome { Done, Missing, Failed, Changed };

// Reads the animal with its type, breed and location. Missing when no such
// animal is stored or one of those three rows is gone. On the program's
// connection unless another (another seat's) is given.
Outcome load(qint64 animalId, Record* out, QString* error = nullptr,
             QSqlDatabase db = QSqlDatabase());

// A date field of the window: its text box, and the picker shown in its place
// once the box took the focus.
struct DateEntry {
    bool pickerShown = false;
    QDate picked;
    QString boxText;
};

// What a date field stores: the picked date while the picker shows, else
// Null for an emptied box, else nothing (the stored value stays).
std::optional<QVariant> dateToStore(const DateEntry& entry);

enum class Status { None, Sold, Died, ReturnToActive };

// The window's entries at Save, as texts the way the boxes hold them.
struct Edits {
    qint64 typeId = 0;
    qint64 breedId = 0;
    QString tag;
    DateEntry weaningDate, purchaseDate, dob;
    QString birthWeight, weaningWeight, yearlingWeight;
    QString grade, purchasePrice, description, color, user1, user2, eid;
    Status status = Status::None;
    QString sellPrice;
    DateEntry soldDate, dateDied;
    QString sireId, damId; // the id labels
};

struct FieldWrite {
    QString field;
    QVariant value;
    bool operator==(const FieldWrite&) const = default;
};

// The fields Save writes, in order, with their values; fields that stay as
// stored are left out. False with a message for a number that cannot be read.
bool buildWrites(const Edits& edits, QList<FieldWrite>* writes, QString* error);

// Writes the edits to the record's animal in one statement, if its row is
// still the version the record was read at; record->rowVersion is then the
// stored one, so the same record can be saved again. Changed (with the
// message naming the seat and the time of the change) when the row was
// changed since; Missing when the animal is no longer stored; Failed (with
// the reason) when input or the database refuses. Only Done writes anything.
Outcome save(Record* record, const Edits& edits, QString* error = nullptr,
             QSqlDatabase db = QSqlDatabase());

// Done when the animal is stored, Missing when not, Failed (with the engine's
// words) when the read itself failed.
Outcome find(qint64 animalId, QString* error = nullptr);
bool exists(qint64 animalId);

// Deletes the animal's own row only: its events and its offspring's parent
// ids stay as they are.
Outcome remove(qint64 animalId, QString* error = nullptr);

// What the parent labels show for a stored parent id.
struct ParentLabels {
    QString tag;
    QString description;
    QString error; // the engine's words when the parent could not be read
};
// An id that is empty or not above 0 shows nothing; a parent no longer stored
// shows its id as the tag. A failed read shows nothing and says why.
ParentLabels parentLabels(const QVariant& parentId);

} // namespace AnimalDetail
