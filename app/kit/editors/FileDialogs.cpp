// SPDX-License-Identifier: MIT
#include "app/kit/editors/FileDialogs.h"

#include "app/kit/editors/PortalDialogWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>

namespace kovalt::filedialogs {
namespace {

// Never the working folder: the application may have been started from anywhere.
QString existingOrHome(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location);
    // The empty test matters because QDir of an empty path means the working folder, which would
    // pass exists().
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QDir::homePath();
}

} // namespace

QString saveFolder()
{
    return existingOrHome(QStandardPaths::DocumentsLocation);
}

QString openFolder()
{
    return existingOrHome(QStandardPaths::DownloadLocation);
}

void open(QFileDialog* dialog)
{
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false); // the watch deletes it when it is done
    // The watch is created before the dialog opens and told afterwards, so it is already in place
    // while open() runs.
    auto* watch = new PortalDialogWatch(dialog);
    dialog->open();
    watch->opened();
}

QTranslator* installQtTranslations(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    // On failure the caller gets null and no translator is installed, so Qt's own texts stay as
    // they were.
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    // Installing does not take ownership; the application object, as parent, deletes the
    // translator.
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace kovalt::filedialogs
