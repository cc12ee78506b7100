#pragma once

class QAbstractButton;
class QString;
class QTabWidget;
class QWidget;

// A component takes part in the translation by carrying the number of its
// text in the language files as the dynamic property "tag". Tab captions have
// no widget of their own: their numbers are kept per tab index on the tab
// widget. Save buttons carry no number; they show the common save caption.
inline constexpr char TAG_PROPERTY[] = "tag";
inline constexpr char TAB_TAGS_PROPERTY[] = "tabTags";
inline constexpr char SAVE_BUTTON_PROPERTY[] = "saveButton";

void SetTag(QWidget *widget, int tag);
int TagOf(const QWidget *widget);
void SetTabTag(QTabWidget *tabs, int index, int tag);
int TabTagOf(const QTabWidget *tabs, int index);
// Inserts a page at index; the numbers of the tabs after it move with them.
void InsertTaggedTab(QTabWidget *tabs, int index, QWidget *page, const QString &caption, int tag);
void MarkSaveButton(QAbstractButton *button);
