#pragma once

#include <functional>

#include <QWidget>

#include "MasterData.h"
#include "Software.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TNetworkUnits;

// The unit tab "Abgabeeinheit": the registry, the selected unit's quality,
// its dealer values and the delete button.
class TPageUnitRequests : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DEALER_FIELD_LENGTH = 8;

    explicit TPageUnitRequests(TNetworkUnits &units, QWidget *parent = nullptr);

    QTableView *ListViewMobidos() const { return FList; }
    // Quality, dealer values and delete: what the administrator lock guards.
    QWidget *UnitControls() const { return FUnitControls; }
    QLabel *LabelMobidosID() const { return FUnitId; }
    QComboBox *cbMobidosQuality() const { return FQuality; }
    QLabel *LabelMobidosProductname() const { return FProductName; }
    QPushButton *ButtonSaveMobidosQuality() const { return FSaveQuality; }
    QWidget *PanelDealer() const { return FDealerPanel; }
    QLineEdit *EditMobidosCountry() const { return FCountry; }
    QLineEdit *EditMobidosRegion() const { return FRegion; }
    QLineEdit *EditMobidosDealer() const { return FDealer; }
    QLineEdit *EditMobidosBrand() const { return FBrand; }
    QPushButton *ButtonSaveMobidosCountry() const { return FSaveDealer; }
    QPushButton *ButtonDeleteMobidosUnit() const { return FDelete; }
    QLabel *LabelDeleteMobidosUnit() const { return FDeleteLabel; }

    void SetSoftware(TSoftware software);
    // Whether the user interface speaks German (the delete question).
    void SetGerman(std::function<bool()> german) { FGerman = std::move(german); }
    // Asks the question; the main window shows a Yes/No warning box.
    void SetConfirm(std::function<bool(const QString &question)> confirm) { FConfirm = std::move(confirm); }
    void SetButtonCaptions(const QString &ok, const QString &save);

    static QString DeleteQuestion(const QString &werknummer, bool german);

    int SelectedRow() const;
    void ShowMobidosData();
    void ButtonSaveMobidosQualityClick();
    void ButtonSaveMobidosCountryClick();
    void ButtonDeleteMobidosUnitClick();

signals:
    // The dealer values of the shown unit (the VAUDIS X release requests use them).
    void DealerValuesShown(const TKmxCodes &codes);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateDealerPanel();
    void ShowEmpty();
    void ShowProductName();
    bool HasDealerValues() const;

    TNetworkUnits &FUnits;
    TSoftware FSoftware = pFile;
    std::function<bool()> FGerman = [] { return true; };
    std::function<bool(const QString &)> FConfirm = [](const QString &) { return false; };
    QString FOkCaption = QStringLiteral("OK");
    QString FSaveCaption = QStringLiteral("ok");
    QTableView *FList = nullptr;
    QWidget *FUnitControls = nullptr;
    QLabel *FUnitId = nullptr;
    QComboBox *FQuality = nullptr;
    QLabel *FProductName = nullptr;
    QPushButton *FSaveQuality = nullptr;
    QWidget *FDealerPanel = nullptr;
    QLineEdit *FCountry = nullptr;
    QLineEdit *FRegion = nullptr;
    QLineEdit *FDealer = nullptr;
    QLineEdit *FBrand = nullptr;
    QPushButton *FSaveDealer = nullptr;
    QPushButton *FDelete = nullptr;
    QLabel *FDeleteLabel = nullptr;
};
