#pragma once

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class TGroupPage;

// The configuration groups that only some connected systems show. Their
// fields belong to the subsystems that use them; here they exist as far as the
// system selection shows, hides, relabels and enables them.
struct TSystemGroups
{
    // Connection tab.
    QGroupBox *WebService = nullptr;
    QLabel *WebUrlLabel = nullptr;
    QLabel *WebUserLabel = nullptr;
    QLabel *WebPasswordLabel = nullptr;
    QPushButton *AliveTest = nullptr;
    QPushButton *VaudisXAdmin = nullptr;
    QLineEdit *ApiService = nullptr;
    // Web-service connection edits and the alive test's result.
    QLineEdit *UrlEdit = nullptr;
    QLineEdit *UserEdit = nullptr;
    QLineEdit *PasswordEdit = nullptr;
    QLabel *AliveResult = nullptr;
    QGroupBox *Ramos = nullptr;
    QGroupBox *Qnt = nullptr;
    QGroupBox *Dracar = nullptr;
    QGroupBox *Wegos = nullptr;
    QPushButton *WegosDebug = nullptr;
    QGroupBox *Volvo = nullptr;
    QPushButton *VolvoMenu = nullptr;

    // Einstellung tab.
    QGroupBox *FileNames = nullptr;
    QLabel *OrderFileLabel = nullptr;
    QLabel *DataFileLabel = nullptr;
    QLineEdit *DataFileEdit = nullptr;
    QLineEdit *OrderFileEdit = nullptr;
    QPushButton *OrderFileSave = nullptr;
    QPushButton *DataFileSave = nullptr;
    QPushButton *StandardValues = nullptr;
    QLabel *DefaultImportLabel = nullptr;
    QLabel *DefaultExportLabel = nullptr;
    QLabel *CompanyLabel = nullptr;
    QLabel *TransactionLabel = nullptr;
    QGroupBox *Delete = nullptr;
    QCheckBox *DeleteAfterDispensing = nullptr;
    QGroupBox *Edv = nullptr;
    QCheckBox *EdvJa = nullptr;
    QGroupBox *ReleaseMode = nullptr;
    QRadioButton *CheckDispensingData = nullptr;
    QRadioButton *AllowAll = nullptr;
    QRadioButton *RefuseAll = nullptr;
    QCheckBox *VismaOnlyOrderNumbers = nullptr;
    QGroupBox *Program = nullptr;
    QCheckBox *Tarvex1000 = nullptr;
    QCheckBox *Watchdog = nullptr;
    QCheckBox *StartMinimized = nullptr;
    QGroupBox *XmlSettings = nullptr;
    QWidget *VaudisXFields = nullptr;
    QLineEdit *SubSystemEdit = nullptr;
    QGroupBox *ExportFolder = nullptr;
    QPushButton *ExportSelect = nullptr;
    QPushButton *ExportSave = nullptr;
    QLineEdit *ExportEdit = nullptr;
    QGroupBox *Cosware = nullptr;
    QLineEdit *CoswareExtension = nullptr;
    QLineEdit *CoswarePrefix = nullptr;
    QLineEdit *CoswareSuffix = nullptr;
    QLabel *CoswareExample = nullptr;

    // Builds the groups onto the two pages (the Einstellung page gets them in
    // two columns inside one container).
    static TSystemGroups Create(TGroupPage *connection, QWidget *einstellungLeft, QWidget *einstellungRight);
};
