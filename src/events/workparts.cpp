/*
 * Selects a drop-down entry by the id in its item data; id 0 always means no choice.
 */
#include "workparts.h"

#include "widgets/focuscolour.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace WorkParts {

void chooseId(QComboBox* box, qint64 id)
{
    box->setCurrentIndex(id == 0 ? -1 : box->findData(id));
}

} // namespace WorkParts
