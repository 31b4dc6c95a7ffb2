// SPDX-License-Identifier: MIT
#include "app/login/AccountText.h"

#include "core/client/OrvaneAPIError.h"
#include "core/store/LoadState.h"

#include <QTextBoundaryFinder>

namespace kovalt::login {

// Plain string helpers for the sign-in screens; none keeps state between calls.
QString cleanUsername(const QString& typed)
{
    return trimBlanks(typed).toLower();
}

QString loginFailureText(std::exception_ptr error)
{
    // Rethrowing is how the type behind the pointer is found; a null `error` must not be passed,
    // as rethrowing null is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const OrvaneAPIError& api) {
        if (api.kind() == OrvaneAPIError::Kind::Unauthorized)
            return QStringLiteral("用户名或密码错误，请重新输入");
        return api.userMessage();
    } catch (...) {
    }
    // Exceptions other than OrvaneAPIError end up here.
    return QStringLiteral("登录失败：") + formatLoadError(error).message;
}

QString avatarInitial(const QString& name)
{
    if (name.isEmpty())
        return {};
    // Grapheme boundaries keep a surrogate pair or a combining sequence whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return name.left(end < 0 ? name.size() : end).toUpper();
}

} // namespace kovalt::login
