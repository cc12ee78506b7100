#pragma once

#include <QWidget>

#include "Software.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;

// Administration page with the list of connectable systems (RadioGroupVersion).
class TPageSoftware : public QWidget
{
    Q_OBJECT

public:
    explicit TPageSoftware(QWidget *parent = nullptr);

    QGroupBox *RadioGroupVersion() const { return FGroup; }
    QRadioButton *Entry(int ordinal) const;
    int ItemIndex() const;
    // Selects an entry without raising EntryClicked.
    void SetItemIndex(int ordinal);

signals:
    void EntryClicked(int ordinal);

private:
    QGroupBox *FGroup = nullptr;
    QButtonGroup *FButtons = nullptr;
};
