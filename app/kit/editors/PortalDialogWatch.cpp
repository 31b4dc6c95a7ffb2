// SPDX-License-Identifier: MIT
#include "app/kit/editors/PortalDialogWatch.h"

#include "platform/PortalTheme.h"
#include "platform/SessionBus.h"

#include <QDialog>
#include <QFileDialog>

namespace kovalt {

namespace {
constexpr uint kCancelled = 1;
} // namespace

PortalDialogWatch::PortalDialogWatch(QFileDialog* dialog) : QObject(dialog), m_dialog(dialog)
{
    // Listening from before the request goes out, so no answer can pass unseen.
    if (auto bus = portaltheme::servesFileDialogs() ? sessionbus::connection() : std::nullopt)
        m_listening = bus->connect(QString(), QString(), QStringLiteral("org.freedesktop.portal.Request"),
                                   QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
    connect(dialog, &QDialog::finished, this, &PortalDialogWatch::finished);
}

void PortalDialogWatch::opened()
{
    // A dialog the platform serves is never on screen as a widget: Qt marks it so.
    m_byPortal = m_listening && m_dialog->testAttribute(Qt::WA_DontShowOnScreen);
    m_response.reset();
}

void PortalDialogWatch::response(uint code, const QVariantMap&)
{
    if (m_byPortal)
        m_response = code;
}

void PortalDialogWatch::finished(int result)
{
    if (result == QDialog::Accepted || !m_byPortal) {
        m_dialog->deleteLater();
        return;
    }
    // The portal's response reaches this watch in the same turn as Qt's dialog, but perhaps
    // after it: decide once the events already in line have been handled.
    QMetaObject::invokeMethod(this, &PortalDialogWatch::settle, Qt::QueuedConnection);
}

void PortalDialogWatch::settle()
{
    if (m_response == kCancelled) {
        m_dialog->deleteLater();
        return;
    }
    // No dialog came: Qt's own takes its place, with the same title, folder, filters and choice.
    // A new one: the first keeps asking the portal for what was chosen. What is chosen in it
    // reaches the first dialog's connections.
    auto* own = new QFileDialog(m_dialog->parentWidget(), m_dialog->windowTitle(), m_dialog->directory().absolutePath());
    own->setOptions(m_dialog->options() | QFileDialog::DontUseNativeDialog);
    own->setFileMode(m_dialog->fileMode());
    own->setAcceptMode(m_dialog->acceptMode());
    own->setNameFilters(m_dialog->nameFilters());
    own->selectNameFilter(m_dialog->selectedNameFilter());
    own->setDefaultSuffix(m_dialog->defaultSuffix());
    if (const QStringList chosen = m_dialog->selectedFiles(); !chosen.isEmpty())
        own->selectFile(chosen.front());
    connect(own, &QFileDialog::fileSelected, m_dialog, &QFileDialog::fileSelected);
    connect(own, &QFileDialog::filesSelected, m_dialog, &QFileDialog::filesSelected);
    connect(own, &QFileDialog::urlSelected, m_dialog, &QFileDialog::urlSelected);
    connect(own, &QFileDialog::urlsSelected, m_dialog, &QFileDialog::urlsSelected);
    connect(own, &QObject::destroyed, m_dialog, &QObject::deleteLater);
    own->setAttribute(Qt::WA_DeleteOnClose);
    own->setWindowModality(m_dialog->windowModality());
    own->open();
}

} // namespace kovalt
