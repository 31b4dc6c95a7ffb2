// SPDX-License-Identifier: MIT
#include "app/kit/editors/FileDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>

namespace kovalt::filedialogs {
namespace {

// Never the working folder: the application may have been started from anywhere.
QString existingOrHome(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location);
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

QTranslator* installQtTranslations(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace kovalt::filedialogs
