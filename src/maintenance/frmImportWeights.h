#pragma once

#include "csvimportwindow.h"
#include "maintenance/core/weightimport.h"

class QDateEdit;

// File > Import Weights: a scale file's weighings, each line matched to one
// active animal by its tag or EID, kept as the animals' weighing history.
class frmImportWeights : public CsvImportWindow {
    Q_OBJECT
public:
    explicit frmImportWeights(QWidget* parent = nullptr);

    WeightImport::Mapping mapping() const;

protected:
    QStringList fieldCaptions() const override;
    bool isDateField(int field) const override;
    bool isNumberField(int field) const override;
    int fieldForHeading(const QString& heading) const override;
    void addChoices(QVBoxLayout* layout) override;
    void check() override;
    void write(bool goodRowsOnly) override;

private:
    void showPlan(const WeightImport::Plan& plan);

    QDateEdit* m_dateForAll = nullptr;
};
