#pragma once

#include <QList>
#include <QWidget>

#include "Software.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TMasterData;

// The "Einstellung" tab: product quality per dispensing point, quality names,
// operators and the DMS codes per controller. A thin view over TMasterData.
class TPageSettings : public QWidget
{
    Q_OBJECT

public:
    static constexpr int POINT_COUNT = 10;

    TPageSettings(TMasterData &masterData, QWidget *parent = nullptr);

    // Captions BUTTON_OK and BUTTON_SAVE of the current language.
    void SetButtonCaptions(const QString &ok, const QString &save);
    // Which groups and limits apply follows the connected DMS.
    void SetSoftware(TSoftware software);
    // "Extended Fields": the operator group is shown only then.
    void SetExtendedFields(bool on);
    // The language's word for a point ("Zapfstelle") and the hint pattern
    // of the name length ("(max %1 Zeichen)").
    void SetTexts(const QString &pointWord, const QString &hintPattern);
    // Reloads the shown address, the grid and the operator name.
    void Refresh();

    QChar Address() const { return FAddress; }
    QLabel *AddressLabel() const { return FAddressLabel; }
    QComboBox *PointList(int point) const { return FPointLists.value(point - 1); }
    QPushButton *PointSaveButton(int point) const { return FPointSaves.value(point - 1); }
    QLabel *QualityLabel() const { return FQualityLabel; }
    QLineEdit *DesignationEdit() const { return FDesignation; }
    QLineEdit *QualityNameEdit() const { return FQualityName; }
    QPushButton *QualitySaveButton() const { return FQualitySave; }

    void StepAddress(int delta);
    void StepQuality(int delta);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *CreatePointGroup();
    QWidget *CreateQualityGroup();
    QWidget *CreateOperatorGroup();
    QWidget *CreateXmlGroup();
    void ShowController();
    void ResetSaveCaptions();
    void SavePoint(int point);
    void ShowGridRow(int row);
    void ReloadGrid();
    void SaveQuality();
    void ShowOperator();
    void SaveOperator();
    void SaveXml();

    TMasterData &FMasterData;
    TSoftware FSoftware = pFile;
    QChar FAddress = QLatin1Char('1');
    QString FButtonOk = QStringLiteral("ok");
    QString FButtonSave = QStringLiteral("Speichern");
    QString FDesignationOnFocus;

    QLabel *FAddressLabel = nullptr;
    QList<QComboBox *> FPointLists;
    QList<QPushButton *> FPointSaves;
    QTableWidget *FGrid = nullptr;
    QLabel *FQualityLabel = nullptr;
    QLabel *FDesignationHint = nullptr;
    QLineEdit *FDesignation = nullptr;
    QLineEdit *FQualityName = nullptr;
    QPushButton *FQualitySave = nullptr;
    QGroupBox *FOperatorGroup = nullptr;
    QSpinBox *FOperatorNumber = nullptr;
    QLineEdit *FOperatorName = nullptr;
    QPushButton *FOperatorSave = nullptr;
    QGroupBox *FXmlGroup = nullptr;
    QLineEdit *FCountry = nullptr;
    QLineEdit *FRegion = nullptr;
    QLineEdit *FDealer = nullptr;
    QLineEdit *FBrand = nullptr;
    QLabel *FBrandLabel = nullptr;
    QPushButton *FXmlSave = nullptr;
    QList<QLabel *> FPointCaptions;
    QString FPointWord = QStringLiteral("Zapfstelle");
    QString FHintPattern = QStringLiteral("(max %1 Zeichen)");
};
