// SPDX-License-Identifier: MIT
// Follows one file dialog to its end, for filedialogs::open(). Where the desktop's portal serves
// the dialog, Qt reports the portal failing to show it (the request answered with an error, or a
// response of "other") as a cancel: the watch tells the two apart by the portal's answer and opens
// Qt's own dialog in its place. It deletes the dialog once that has closed for good.
#pragma once

#include <QObject>
#include <QVariantMap>

#include <optional>

class QFileDialog;

namespace kovalt {

class PortalDialogWatch final : public QObject {
    Q_OBJECT
public:
    //! Watches `dialog` (its child) from before it opens; `opened()` follows its open().
    explicit PortalDialogWatch(QFileDialog* dialog);
    //! The dialog was asked to open: the portal serves it, or Qt's own dialog is on screen.
    void opened();

private slots:
    //! org.freedesktop.portal.Request.Response: 0 chosen, 1 cancelled by the user, 2 failed.
    void response(uint code, const QVariantMap& results);

private:
    void finished(int result);
    void settle();

    QFileDialog* m_dialog;
    bool m_listening = false;
    bool m_byPortal = false;
    std::optional<uint> m_response;
};

} // namespace kovalt
