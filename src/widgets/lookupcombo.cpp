#include "lookupcombo.h"

#include "messageservice.h"

#include <QComboBox>

bool fillLookupCombo(QComboBox* combo, const LookupList& list)
{
    combo->clear();
    for (const LookupRow& row : list.rows)
        combo->addItem(row.name, row.id);
    combo->setCurrentIndex(-1);
    if (!list.ok)
        MessageService::readFailed(list.error, combo->window());
    return list.ok;
}
