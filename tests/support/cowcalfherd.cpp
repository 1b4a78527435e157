#include "cowcalfherd.h"

#include "testsupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

struct Animal {
    const char* tag;
    int type;
    const char* location; // "N" North, "S" South
    int status;           // 0 active, 1 sold
    const char* dob;
    const char* bought;
    const char* dam;
    const char* sire;
    double birthWeight; // 0: none
    const char* weaned;
    double weaningWeight; // 0: none
    const char* yearlingDate;
    double yearlingWeight;
};

// Weaned 09/27/2025 unless said otherwise. Age of dam is rounded to whole years.
// B1 bull calf: 03/01 -> 09/27 = 210 days; dam C2 (02/20/2023) 740 days = 2 y, +60.
//    (580 - 80) / 210 * 205 + 80 + 60 = 628.10
// B3 bull calf: 210 days; dam C3 (03/20/2015) 3634 days = 10 y, +0.
//    (560 - 90) / 210 * 205 + 90 = 548.81
//    Bulls 2025: mean 588.45, ratios 106.7 (B1) and 93.3 (B3).
// B2 bull calf: 04/30 -> 09/27 = 150 days: not adjusted.
// H1 heifer calf: 03/10 -> 09/27 = 201 days; dam C1 (04/01/2019) 2170 days = 6 y, +0.
//    (500 - 70) / 201 * 205 + 70 = 508.56
// H3 heifer calf (sold): 03/15 -> 09/27 = 196 days; dam C7 (02/01/2011) 14 y, +18.
//    (470 - 68) / 196 * 205 + 68 + 18 = 506.46
//    Heifers 2025: mean 507.51, ratios 100.2 (H1) and 99.8 (H3).
// H2 heifer calf: no dam: not adjusted.
// HY heifer: 03/01/2024 -> 09/27/2024 = 210 days; dam C6 (05/01/2016) 7.8 y = 8, +0.
//    (450 - 70) / 210 * 205 + 70 = 440.95, alone in heifers 2024: ratio 100.0.
//    Yearling 700 lb on 03/01/2025, 155 days after weaning:
//    (700 - 450) / 155 * 160 + 440.95 = 699.0
// C3 calved 03/10/2023, 04/16/2024 (403 days: long), 03/01/2025 (319 days): average 361.0.
const Animal Herd[] = {
    {"S9", 2, "N", 0, "2018-05-01", "2019-01-10", nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
    {"C1", 1, "N", 0, "2019-04-01", "2020-01-10", nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
    {"C2", 3, "S", 0, "2023-02-20", "2023-10-01", nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
    {"C3", 1, "N", 0, "2015-03-20", "2016-01-10", nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
    {"C5", 1, "S", 0, "2018-01-01", "2019-01-10", nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
    {"C6", 1, "N", 0, "2016-05-01", "2017-01-10", nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
    {"C7", 1, "S", 1, "2011-02-01", "2012-01-10", nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
    {"X1", 4, "N", 1, "2023-03-10", nullptr, "C3", nullptr, 75, nullptr, 0, nullptr, 0},
    {"X2", 4, "N", 1, "2024-04-16", nullptr, "C3", nullptr, 78, nullptr, 0, nullptr, 0},
    {"HY", 3, "N", 0, "2024-03-01", nullptr, "C6", nullptr, 70, "2024-09-27", 450, "2025-03-01",
     700},
    {"B1", 8, "S", 0, "2025-03-01", nullptr, "C2", "S9", 80, "2025-09-27", 580, nullptr, 0},
    {"B3", 8, "N", 0, "2025-03-01", nullptr, "C3", "S9", 90, "2025-09-27", 560, nullptr, 0},
    {"B2", 8, "S", 0, "2025-04-30", nullptr, "C5", nullptr, 85, "2025-09-27", 400, nullptr, 0},
    {"H1", 5, "N", 0, "2025-03-10", nullptr, "C1", nullptr, 70, "2025-09-27", 500, nullptr, 0},
    {"H3", 5, "S", 1, "2025-03-15", nullptr, "C7", nullptr, 68, "2025-09-27", 470, nullptr, 0},
    {"H2", 5, "N", 0, "2025-03-05", nullptr, nullptr, nullptr, 72, "2025-09-27", 520, nullptr, 0},
};

QVariant text(const char* s)
{
    return s ? QVariant(QString::fromLatin1(s)) : QVariant(QMetaType(QMetaType::QString));
}

QVariant number(double v)
{
    return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Double));
}

} // namespace

QHash<QString, qint64> addCowCalfHerd(TestHerd& herd)
{
    const qint64 breed = herd.addBreed("Angus");
    const qint64 north = herd.addPasture("North");
    const qint64 south = herd.addPasture("South");
    QHash<QString, qint64> ids;
    for (const Animal& a : Herd) {
        const QString tag = QString::fromLatin1(a.tag);
        const qint64 id =
            herd.addAnimal(tag, a.type, breed, a.location[0] == 'N' ? north : south, a.status);
        ids.insert(tag, id);
        QSqlQuery q(herd.db());
        q.prepare("UPDATE AnimalHeader SET DOB = ?, DateAcquired = ?, DamId = ?, SireId = ?, "
                  "BirthWeight = ?, WeaningDate = ?, WeaningWeight = ?, YearlingWtDate = ?, "
                  "YearlingWeight = ? WHERE AnimalId = ?");
        q.addBindValue(text(a.dob));
        q.addBindValue(text(a.bought));
        q.addBindValue(a.dam ? QVariant(ids.value(a.dam))
                             : QVariant(QMetaType(QMetaType::LongLong)));
        q.addBindValue(a.sire ? QVariant(ids.value(a.sire))
                              : QVariant(QMetaType(QMetaType::LongLong)));
        q.addBindValue(number(a.birthWeight));
        q.addBindValue(text(a.weaned));
        q.addBindValue(number(a.weaningWeight));
        q.addBindValue(text(a.yearlingDate));
        q.addBindValue(number(a.yearlingWeight));
        q.addBindValue(id);
        if (!q.exec())
            qFatal("cow-calf herd: %s", qPrintable(q.lastError().text()));
    }
    return ids;
}
