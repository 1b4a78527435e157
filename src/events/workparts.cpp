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

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    release();
}

void WaitCursor::release()
{
    if (!m_active)
        return;
    m_active = false;
    QApplication::restoreOverrideCursor();
}

} // namespace WorkParts
