#pragma once

#include "reports/core/herdscience.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <memory>
#include <optional>

// The rows of the cow/calf reports, read from the herd file and computed with
// the herd figures. Every function takes the connection to read on (reports
// read on a connection of their own) and returns false with the engine's words
// when a statement fails.
namespace CowCalfData {

// The statements the functions below run, for comparison with the sqlite3 shell.
namespace Sql {
QString damAgeTable();
QString cowsWithLatestCalf();
QString weanedCalves();
QString calvings();
QString activeCows();
QString seasonCalves();
QString heifers();
} // namespace Sql

// One active cow with her latest calf (by birth date), for the location lists.
struct CowWithCalf {
    QString location;
    qint64 cowId = 0;
    QString cowTag;
    QDate cowBirth;
    QString cowDescription;
    qint64 calfId = 0; // 0: no calf recorded
    QString calfTag;
    QString calfType;
    HerdScience::SexClass calfSex = HerdScience::SexClass::Unknown;
    QDate calfBirth;
    std::optional<double> calfBirthWeight;
    QString sireTag;
};
// Active cows by location, then tag. A heifer that has calved counts as a cow.
bool cowsWithLatestCalf(const QSqlDatabase& db, QList<CowWithCalf>* rows, QString* error);
// The same, one cow at a time, as the engine gives them.
class CowStream {
public:
    bool start(const QSqlDatabase& db, QString* error);
    bool next(CowWithCalf* row, QString* error); // false at the end, or with *error

private:
    std::unique_ptr<QSqlQuery> m_query;
};

// A weaned calf (one with a weaning date or weight) with its figures.
struct WeanedCalf {
    HerdScience::Calf calf;
    QString typeDesc;
    int weaningYear = 0; // 0 when the weaning date is unknown
    HerdScience::Weaning weaning;
    std::optional<double> ratio;
    std::optional<double> adjusted365;
};
// Every weaned calf of the herd, whatever its status now, ordered by weaning
// year (newest first), sex class, then tag; ratios against its contemporaries.
bool weanedCalves(const QSqlDatabase& db, QList<WeanedCalf>* rows, QString* error);
// The same one contemporary group at a time: the engine sorts the calves,
// and only one group is held while its mean is taken.
class WeanedGroups {
public:
    bool start(const QSqlDatabase& db, QString* error);
    bool next(QList<WeanedCalf>* group, QString* error); // false at the end, or with *error

private:
    bool read(WeanedCalf* calf, int* sexKey);
    std::unique_ptr<QSqlQuery> m_query;
    HerdScience::DamAgeTable m_table;
    bool m_pending = false; // m_next holds the first calf of the next group
    WeanedCalf m_next;
};

// Means of one contemporary group on the weaning report.
struct WeaningGroup {
    int year = 0;
    HerdScience::SexClass sex = HerdScience::SexClass::Unknown;
    int calves = 0;
    int adjusted = 0;
    std::optional<double> meanWeight, meanAge, meanAdjusted205, meanDailyGain;
};
QList<WeaningGroup> weaningGroups(const QList<WeanedCalf>& calves);

// One cow's record as a mother.
struct CowPerformance {
    qint64 cowId = 0;
    QString cowTag;
    QString location;
    std::optional<int> age; // whole years today
    int calvesBorn = 0;
    std::optional<double> averageInterval;
    std::optional<double> averageWeaningWeight;
    std::optional<double> averageAdjusted205;
    std::optional<double> averageRatio;
    int ratedCalves = 0; // calves with a ratio
    QDate lastCalving;
    bool openThisSeason = false;
    bool longInterval = false; // an interval over HerdScience::LongCalvingInterval days
};
// The active cows ranked by their calves' average weaning ratio (cows without
// one last); "this season" is the latest year in which the herd's cows calved.
bool cowPerformance(const QSqlDatabase& db, const QDate& today, QList<CowPerformance>* rows,
                    int* season, QString* error);

// One calving season: the calves born on the ranch (no purchase date) in one year.
struct SeasonStats {
    int year = 0;
    int calves = 0;
    int bulls = 0, steers = 0, heifers = 0, unknownSex = 0;
    int weighed = 0;
    std::optional<double> birthWeightMean, birthWeightMin, birthWeightMax;
    HerdScience::CalvingSeason distribution;
};
// Seasons newest first.
bool calvingSeasons(const QSqlDatabase& db, QList<SeasonStats>* seasons, QString* error);
// The same one season at a time.
class SeasonStream {
public:
    bool start(const QSqlDatabase& db, QString* error);
    bool next(SeasonStats* season, QString* error); // false at the end, or with *error

private:
    std::unique_ptr<QSqlQuery> m_query;
    bool m_pending = false;
};

// A heifer or heifer calf with her own figures where known and her dam's.
struct HeiferCandidate {
    qint64 animalId = 0;
    QString tag;
    QString typeDesc;
    QString location;
    QDate birth;
    QString damTag;
    std::optional<double> adjusted205, ratio, adjusted365;
    bool weaned = false;
    QString notAdjustedReason; // why she has no Adj205, when weaned
    std::optional<double> damAverageRatio;
    int damRatedCalves = 0;
};
// Active heifers (that have not calved) and heifer calves ranked as keep candidates: own ratio,
// then the dam's average ratio, highest first; those without figures last.
bool heiferCandidates(const QSqlDatabase& db, QList<HeiferCandidate>* rows, QString* error);

} // namespace CowCalfData
