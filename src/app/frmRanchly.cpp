#include "frmRanchly.h"

#include "navigation.h"

namespace {
frmRanchly* g_instance = nullptr;
}

frmRanchly::frmRanchly(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmRanchly"));
    setWindowTitle(QStringLiteral("Ranchly"));
    g_instance = this;
}

frmRanchly::~frmRanchly()
{
    if (g_instance == this)
        g_instance = nullptr;
}

frmRanchly* frmRanchly::instance() { return g_instance; }

void frmRanchly::frmReload() {}

void frmRanchly::navigate(const QString& key)
{
    if (auto action = Navigation::actionFor(key))
        action(this);
}
