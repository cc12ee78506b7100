#pragma once

#include "SystemGroupBox.h"

// "Maximo/SAP ERP Empfänger": the receiver and the site ID with their save
// button; the Maximo settings view stores them.
class TQntGroup : public TSystemGroupBox
{
    Q_OBJECT

public:
    explicit TQntGroup(QWidget *parent = nullptr);
};
