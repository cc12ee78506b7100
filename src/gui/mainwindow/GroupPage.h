#pragma once

#include <QWidget>

class QVBoxLayout;

// A tab page that is a column of setting groups. Subsystems add their groups
// to the page they belong on; the page keeps them at the top.
class TGroupPage : public QWidget
{
    Q_OBJECT

public:
    explicit TGroupPage(QWidget *parent = nullptr);

    void AddGroup(QWidget *group);

private:
    QVBoxLayout *FLayout = nullptr;
};
