/*
 * Stores translation numbers as dynamic properties: one int per widget and, for tab widgets, a
 * list indexed like the tabs.
 */
#include "LanguageTags.h"

#include <QAbstractButton>
#include <QTabWidget>
#include <QVariant>

void SetTag(QWidget *widget, int tag) { widget->setProperty(TAG_PROPERTY, tag); }

int TagOf(const QWidget *widget) { return widget->property(TAG_PROPERTY).toInt(); }

void SetTabTag(QTabWidget *tabs, int index, int tag)
{
    QVariantList tags = tabs->property(TAB_TAGS_PROPERTY).toList();
    // Pads with zeros (untagged) so any index can be set; index 3 on an empty list gives [0, 0, 0,
    // tag].
    while (tags.size() <= index)
        tags.append(0);
    tags[index] = tag;
    tabs->setProperty(TAB_TAGS_PROPERTY, tags);
}

int TabTagOf(const QTabWidget *tabs, int index)
{
    const QVariantList tags = tabs->property(TAB_TAGS_PROPERTY).toList();
    return index < tags.size() ? tags.at(index).toInt() : 0;
}

void MarkSaveButton(QAbstractButton *button) { button->setProperty(SAVE_BUTTON_PROPERTY, true); }

void InsertTaggedTab(QTabWidget *tabs, int index, QWidget *page, const QString &caption, int tag)
{
    QVariantList tags = tabs->property(TAB_TAGS_PROPERTY).toList();
    // Padding to the tab count first keeps the old numbers aligned; insertTab's returned index is
    // used because it may differ from the one requested.
    while (tags.size() < tabs->count())
        tags.append(0);
    const int at = tabs->insertTab(index, page, caption);
    tags.insert(at, tag);
    tabs->setProperty(TAB_TAGS_PROPERTY, tags);
}
