#include "lookupcombo.h"

#include "db/database.h"

#include <QComboBox>
#include <QSqlQuery>
#include <QSqlRecord>

void fillLookupCombo(QComboBox* combo, const QString& sql, const QString& idField,
                     const QString& textField)
{
    combo->clear();
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    if (q.exec(sql)) {
        const int id = q.record().indexOf(idField);
        const int text = q.record().indexOf(textField);
        while (q.next())
            combo->addItem(q.value(text).toString(), q.value(id));
    }
    combo->setCurrentIndex(-1);
}

void fillLookupCombo(QComboBox* combo, const QList<std::pair<qint64, QString>>& entries)
{
    combo->clear();
    for (const auto& [id, text] : entries)
        combo->addItem(text, id);
    combo->setCurrentIndex(-1);
}
