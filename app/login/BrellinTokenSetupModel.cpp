// SPDX-License-Identifier: MIT
#include "app/login/BrellinTokenSetupModel.h"

#include "app/login/AccountText.h"
#include "core/client/CancelToken.h"
#include "core/client/RelayBearerStore.h"
#include "core/store/LoadState.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTextBoundaryFinder>

#include <vector>

namespace kovalt {

namespace {

// Shorter tokens would show too large a share of themselves around the ellipsis.
constexpr qsizetype kShortestShownToken = 24;

// Cuts `text` at grapheme boundaries, so a surrogate pair or a letter with combining marks counts
// as one part. "abc" has boundaries at 1, 2 and 3 and gives three parts; an empty text gives none.
std::vector<QString> graphemes(const QString& text)
{
    std::vector<QString> parts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // toNextBoundary() returns -1 once the end is passed, which stops the loop.
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        parts.push_back(text.mid(start, next - start));
        start = next;
    }
    return parts;
}

QString joined(std::vector<QString>::const_iterator begin, std::vector<QString>::const_iterator end)
{
    QString text;
    for (auto it = begin; it != end; ++it)
        text += *it;
    return text;
}

} // namespace

const QString BrellinTokenSetupModel::kUnreachableNotice =
    QStringLiteral("Token 已保存。但 brellin 当前不可达（Mac 可能离线），下一笔时会重试。");

// The store is held by reference, so one passed in must outlive the model and also a save still
// running after the model is gone.
BrellinTokenSetupModel::BrellinTokenSetupModel(Options options, QObject* parent)
    : QObject(parent),
      m_store(options.store ? *options.store : RelayBearerStore::shared()),
      m_relayBase(std::move(options.relayBase)),
      m_probeTimeout(options.probeTimeout),
      m_onSaved(std::move(options.onSaved))
{
}

QString BrellinTokenSetupModel::preview(const QString& token)
{
    const std::vector<QString> parts = graphemes(token);
    // This check also keeps the iterator arithmetic below in range: with at least 24 parts, the
    // first 4 and last 4 exist and cannot overlap. A 24-part token leaves 16 parts hidden.
    if (qsizetype(parts.size()) < kShortestShownToken)
        return QStringLiteral("•••••");
    return joined(parts.begin(), parts.begin() + 4) + QStringLiteral("…") + joined(parts.end() - 4, parts.end());
}

void BrellinTokenSetupModel::setPastedToken(const QString& value)
{
    // Stops the echo when the editor reports text that the model itself has just put there.
    if (value == m_pastedToken)
        return;
    m_pastedToken = value;
    emit changed();
}

bool BrellinTokenSetupModel::canSave() const
{
    return !login::trimBlanks(m_pastedToken).isEmpty() && !m_isSaving;
}

QCoro::Task<void> BrellinTokenSetupModel::loadExistingPreview()
{
    // The model can be destroyed while the store is awaited. The QPointer then turns null, and
    // members must not be touched after resuming until it is checked.
    QPointer<BrellinTokenSetupModel> self(this);
    RelayBearerStore& store = m_store;
    QString token;
    try {
        token = co_await store.bearer();
    } catch (const std::exception&) {
        co_return; // no token anywhere, or the store failed: nothing to show
    }
    if (!self)
        co_return;
    m_existingTokenPreview = preview(token);
    emit changed();
}

QCoro::Task<void> BrellinTokenSetupModel::save()
{
    if (!canSave())
        co_return;
    // The busy flag is set before the first suspension, so a second call made meanwhile is turned
    // away by canSave().
    QPointer<BrellinTokenSetupModel> self(this);
    m_isSaving = true;
    m_saveError.reset();
    m_saveSucceeded = false;
    m_clearNotice.reset();
    emit changed();

    const QString token = m_pastedToken.trimmed();
    // trimmed() removes every kind of whitespace at the ends, line breaks included, so it can
    // empty a paste that canSave() let through. The busy flag has to be released on this way out
    // too.
    if (token.isEmpty()) {
        m_isSaving = false;
        emit changed();
        co_return;
    }

    // Saving is not tied to the sheet: the probe and onSaved still run when it has closed.
    RelayBearerStore& store = m_store;
    // These copies live in the coroutine frame, because the members vanish with the model.
    const std::function<void()> onSaved = m_onSaved;
    const QUrl relayBase = m_relayBase;
    const std::chrono::milliseconds timeout = m_probeTimeout;

    std::optional<QString> storeFailure;
    try {
        co_await store.store(token);
    } catch (...) {
        storeFailure = QStringLiteral("保存失败：") + formatLoadError(std::current_exception()).message;
    }
    // A failed store keeps the paste for another try and skips both the probe and onSaved.
    if (storeFailure) {
        if (!self)
            co_return;
        m_saveError = std::move(storeFailure);
        m_isSaving = false;
        emit changed();
        co_return;
    }

    QNetworkAccessManager network; // the frame's own, so the probe outlives a closed sheet
    const std::optional<int> status = co_await RelayProbe::healthStatus(network, relayBase, token, timeout);
    if (self) {
        // Success means stored, not reachable: with a failed probe, both this flag and the notice
        // in m_saveError are set.
        m_saveSucceeded = true;
        m_existingTokenPreview = preview(token);
        m_pastedToken.clear();
        m_isSaving = false;
        if (!RelayProbe::isReachable(status))
            m_saveError = kUnreachableNotice;
        emit changed();
    }
    // Outside the `self` check on purpose of the copy above, so whatever the callback captures
    // must be valid even after the sheet is gone.
    if (onSaved)
        onSaved();
}

QCoro::Task<void> BrellinTokenSetupModel::clearExisting()
{
    QPointer<BrellinTokenSetupModel> self(this);
    RelayBearerStore& store = m_store;
    // If this throws, the exception goes to the awaiting caller and the preview stays as it was.
    co_await store.clear();
    if (!self)
        co_return;
    m_existingTokenPreview.reset();
    m_saveSucceeded = false;
    m_saveError.reset();
    // Asked only after clearing, since the answer must describe what is left: a token from the
    // environment or the fallback file.
    switch (store.remainingSource()) {
    case RelayBearerStore::Remaining::None:
        m_clearNotice.reset();
        break;
    case RelayBearerStore::Remaining::Environment:
        m_clearNotice = QStringLiteral("已清除本机保存的 token，但环境变量 BRELLIN_BEARER 仍提供一个 token，仍会被使用。");
        break;
    case RelayBearerStore::Remaining::FallbackFile:
        m_clearNotice = QStringLiteral("已清除本机保存的 token，但 ~/.config/brellin/bearer 里仍有一个 token，仍会被使用。");
        break;
    }
    emit changed();
}

} // namespace kovalt
