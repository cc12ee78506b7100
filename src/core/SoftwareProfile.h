#pragma once

#include <QList>

#include "Software.h"

// How the transfer flag handed to the serial engine (and stored as
// [Administration] EDV) follows from the selected system.
enum TTransferRule
{
    trCheckBox, // the state of the transfer "ja" box
    trAlwaysOff,
    trAlwaysOn
};

// An extra column of the order list: language text number, width, alignment.
struct TOrderColumn
{
    int TextNumber;
    int Width;
    int Alignment; // Qt::Alignment value
    bool operator==(const TOrderColumn &other) const = default;
};

// Everything the selection of a connected system switches in the window and
// in the serial engine, as data, so that it can be checked per system without
// any window.
struct TSoftwareProfile
{
    bool Web = false; // web-service group (URL, user, password, alive test)
    bool RamosGroup = false; // the Ramos group instead of the web-service group
    bool AliveTest = false; // alive-test button of the web-service group
    bool Files = false; // file names, workshop number, Orders tab, delete-after-dispensing
    bool DataFileName = false; // data-file name inside the file-name group
    int FileNameGroupHeight = 0; // 0: the form's own height
    int WorkshopGroupHeight = 0; // 0: the form's own height
    bool Import = false; // import-folder group and file import timer
    bool ImportAsFileImport = false; // import group titled as file import folder
    bool NetworkTimer = false; // serial engine's 100 ms network timer
    int WorkshopWidth = 4; // padding width of the workshop number
    bool PadOnlyWithoutExtended = false; // pad only while "Extended Fields" is off
    bool ExtendedFieldsBox = false;
    bool VismaOption = false;
    bool XmlSettingsGroup = false;
    bool VaudisXFields = false; // SubSystemName, Brand, "App ID"/"App Key"/"BaseServiceURL"
    bool ExportFolderGroup = false;
    bool EdvGroup = true;
    TTransferRule TransferRule = trCheckBox;
    bool ClearsTransferJa = false; // the transfer "ja" box is unticked on selection
    bool DataFileFollowsTransfer = true; // data-file controls enabled exactly with the transfer flag
    int QualityNameLength = 12;
    bool XmlColumnTitle = false; // data grid export-state column titled "Xml"
    bool XmlTabInDebug = false; // XML tab in debug mode
    bool QntGroup = false;
    bool CostCentreColumn = false;
    bool DracarGroup = false;
    bool CoswareGroup = false;
    bool CheckDispensingData = true; // release mode "check dispensing data" selectable
    bool WegosGroup = false;
    bool VolvoGroup = false;
    bool CompanyLabels = false; // Autoline CSV company and transaction placeholders
    bool CleanUpAfterStart = false;
    QList<TOrderColumn> OrderColumns;
};

TSoftwareProfile SoftwareProfile(TSoftware software);

// The transfer flag for the serial engine given the "ja" box.
bool TransferFlag(TSoftware software, bool jaChecked);

// Hint of the quality-name edit: "(max 12 Zeichen)" or "(max 25 Zeichen)".
QString QualityNameHint(int length);
