// SPDX-License-Identifier: MIT
#include "core/store/LoadState.h"

#include "core/client/CancelToken.h"
#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIError.h"
#include "core/client/RelayBearerStore.h"

namespace kovalt {

// Judges the age of loaded data and turns a caught exception into the message and flags a store
// acts on.
bool LoadState::isStale(double staleAfter, const Clock& clock) const
{
    if (!lastRefreshedAt)
        return false;
    // Milliseconds keep the fraction: with a limit of 60, an age of 60.000 is still fresh and
    // 60.001 is stale.
    const double age = double(lastRefreshedAt->msecsTo(clock.now())) / 1000.0;
    return age > staleAfter;
}

LoadError formatLoadError(std::exception_ptr error)
{
    if (!error)
        return {QStringLiteral("未知错误")};
    // Rethrowing recovers the concrete type. Handlers are tried from the top, so the
    // std::exception one must stay below the specific ones.
    try {
        std::rethrow_exception(error);
    } catch (const OrvaneAPIError& e) {
        return {e.userMessage(), e.kind() == OrvaneAPIError::Kind::Unauthorized};
    } catch (const KeychainStore::KeychainError& e) {
        if (e.kind() == KeychainStore::KeychainError::Kind::NotFound)
            return {OrvaneAPIError::unauthorized().userMessage(), true};
        return {e.userMessage()};
    } catch (const RelayBearerStore::StoreError& e) {
        return {e.userMessage()};
    } catch (const Cancelled&) {
        return {QString(), false, true};
    } catch (const std::exception& e) {
        return {QString::fromUtf8(e.what())};
    } catch (...) {
        return {QStringLiteral("未知错误")};
    }
}

} // namespace kovalt
