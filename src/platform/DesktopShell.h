#pragma once

#include <QString>

// What only a desktop session offers; the headless service links none of it.

// Opens a document, folder or URL with the desktop's handler.
bool OpenDocument(const QString &pathOrUrl);

// Opens a folder in the file manager.
bool OpenFolder(const QString &folder);
