#pragma once

#include <QObject>
#include <QString>

class QAbstractButton;

// A save button shows the "OK" caption after a successful save and the save
// caption again once it loses the focus.
class TSaveButtonCaption : public QObject
{
    Q_OBJECT

public:
    explicit TSaveButtonCaption(QAbstractButton *button);

    void SetCaptions(const QString &ok, const QString &save);
    void ShowSaved();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;

    QAbstractButton *FButton = nullptr;
    QString FOk = QStringLiteral("OK");
    QString FSave;
};
