#pragma once

#include "csvimportwindow.h"
#include "maintenance/core/animalimport.h"

class QComboBox;
class QListWidget;

// File > Import Animals from CSV: a herd kept in a spreadsheet brought in,
// each column mapped to a field of the animal, every row checked first.
class frmImportAnimals : public CsvImportWindow {
    Q_OBJECT
public:
    explicit frmImportAnimals(QWidget* parent = nullptr);

    // The mapping as the window's controls give it now.
    AnimalImport::Mapping mapping() const;

protected:
    QStringList fieldCaptions() const override;
    bool isDateField(int field) const override;
    bool isNumberField(int field) const override;
    int fieldForHeading(const QString& heading) const override;
    void addChoices(QVBoxLayout* layout) override;
    void fileRead() override;
    void check() override;
    void write(bool goodRowsOnly) override;

private:
    void showPlan(const AnimalImport::Plan& plan);
    bool choicesComplete();

    QComboBox* m_breedForAll = nullptr;
    QComboBox* m_typeForAll = nullptr;
    QComboBox* m_locationForAll = nullptr;
    QListWidget* m_newValues = nullptr;
};
