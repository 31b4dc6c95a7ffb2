// SPDX-License-Identifier: MIT
#include "app/login/AccountText.h"

#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIError.h"
#include "core/client/RelayBearerStore.h"

#include <QTextBoundaryFinder>

namespace kovalt::login {

QString cleanUsername(const QString& typed)
{
    return trimBlanks(typed).toLower();
}

QString errorDescription(const std::exception& error)
{
    // A credential failure has its own Chinese message; its what() is for logs.
    if (const auto* keychain = dynamic_cast<const KeychainStore::KeychainError*>(&error))
        return keychain->userMessage();
    if (const auto* relay = dynamic_cast<const RelayBearerStore::StoreError*>(&error))
        return relay->userMessage();
    QString text = QString::fromUtf8(error.what());
    if (const auto* api = dynamic_cast<const OrvaneAPIError*>(&error)) {
        // what() names the case and status only; the server's explanation or the transfer's
        // failure text makes the description useful.
        if (api->detail())
            text += QStringLiteral(": ") + *api->detail();
        else if (!api->text().isEmpty())
            text += QStringLiteral(": ") + api->text();
    }
    return text;
}

QString loginFailureText(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const OrvaneAPIError*>(&error)) {
        if (api->kind() == OrvaneAPIError::Kind::Unauthorized)
            return QStringLiteral("用户名或密码错误，请重新输入");
        return api->userMessage();
    }
    return QStringLiteral("登录失败：") + errorDescription(error);
}

QString avatarInitial(const QString& name)
{
    if (name.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return name.left(end < 0 ? name.size() : end).toUpper();
}

} // namespace kovalt::login
