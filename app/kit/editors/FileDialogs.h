// SPDX-License-Identifier: MIT
// Where the file dialogs start, how they open, and Qt's own texts (dialog buttons, file dialogs,
// field menus) in Chinese like the rest of the application.
#pragma once

#include <QString>

class QCoreApplication;
class QFileDialog;
class QTranslator;

namespace kovalt::filedialogs {

//! The folder a save dialog starts in: the user's Documents folder, else the home folder.
QString saveFolder();
//! The folder an open dialog starts in: the user's Downloads folder, else the home folder.
QString openFolder();

//! Opens `dialog` window-modal, and deletes it once it has closed for good. Where the desktop's
//! portal serves file dialogs but fails to show this one, Qt's own dialog opens in its place.
void open(QFileDialog* dialog);

//! Installs Qt's Simplified Chinese translations; the translator belongs to `app`. Null when the
//! translations are not installed on this machine (Qt's texts then stay English).
QTranslator* installQtTranslations(QCoreApplication& app);

} // namespace kovalt::filedialogs
