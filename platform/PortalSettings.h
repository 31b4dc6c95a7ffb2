// SPDX-License-Identifier: MIT
// One setting of the desktop portal (org.freedesktop.portal.Settings), read once and followed
// while it changes (whether the desktop animates, for one).
#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariant>

namespace kovalt {

class PortalSetting : public QObject {
    Q_OBJECT
public:
    PortalSetting(QString group, QString key, QObject* parent = nullptr);

    //! Asks the portal for the value (asynchronously: a desktop without a portal must not hold up
    //! the first window) and listens for its changes. Only a configured session bus is asked;
    //! without one, or without a portal on it, valueChanged never comes.
    void follow();

    //! The portal wraps a value in one or two variants, depending on its version.
    static QVariant unwrap(QVariant value);

signals:
    //! The value the portal answered or sent, unwrapped.
    void valueChanged(const QVariant& value);

private slots:
    //! The portal's SettingChanged signal: group, key and the value in a variant. The whole
    //! message, since QtDBus cannot match a slot that takes a QDBusVariant by its type's name.
    void onSettingChanged(const QDBusMessage& message);

private:
    QString m_group;
    QString m_key;
    bool m_following = false;
    bool m_changed = false; //!< a change was signalled: a later answer to the first question is older
};

} // namespace kovalt
