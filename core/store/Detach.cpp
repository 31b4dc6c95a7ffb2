// SPDX-License-Identifier: MIT
#include "core/store/Detach.h"

#include "core/store/StoreLog.h"

#include <exception>

namespace kovalt {

namespace {

QCoro::Task<void> runDetached(QCoro::Task<void> task, const char* what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        qCWarning(lcStore).noquote() << what << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcStore).noquote() << what << "failed";
    }
}

} // namespace

void detach(QCoro::Task<void> task, const char* what)
{
    // A dropped task keeps running and frees itself when it ends.
    [[maybe_unused]] auto running = runDetached(std::move(task), what);
}

} // namespace kovalt
