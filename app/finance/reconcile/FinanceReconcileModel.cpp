// SPDX-License-Identifier: MIT
#include "app/finance/reconcile/FinanceReconcileModel.h"

#include "platform/CappedFile.h"
#include "core/finance/CSVExport.h"
#include "core/finance/FinanceStore.h"
#include "core/finance/ReconcileStore.h"
#include "core/records/TrimBlanks.h"
#include "core/store/Detach.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <charconv>
#include <cmath>

namespace kovalt {

namespace {

// Stands between the reconcile views and ReconcileStore: it keeps the chosen tab and spender,
// passes user actions on and turns rows and states into texts and requests. Picking a file reads
// it on a worker thread, then uploads and matches it with the spender chosen at that moment. The
// store's change signal is passed on as the model's own, so views can listen to the model alone.
// Actions check that the store still exists; those awaited by a sheet answer with this error text
// if it does not.
const QString kReconcileActionGone = QStringLiteral("操作失败，请重试");

// Gives the awaiting sheet an ordinary failed reply, so a vanished store needs no separate
// handling there.
StoreReply<RowActionState> storeGone()
{
    StoreReply<RowActionState> reply;
    reply.error = kReconcileActionGone;
    return reply;
}

} // namespace

// Just the reconcile store's signal is forwarded. The finance store serves as the source for
// categories(), which asks it anew on each call.
FinanceReconcileModel::FinanceReconcileModel(ReconcileStore& store, FinanceStore& finance, QObject* parent)
    : QObject(parent), m_store(&store), m_finance(&finance)
{
    connect(&store, &ReconcileStore::changed, this, &FinanceReconcileModel::changed);
}

// Dereferences without a check, so the caller must know that the store still exists.
ReconcileStore& FinanceReconcileModel::store() const
{
    return *m_store;
}

std::vector<FinanceCategory> FinanceReconcileModel::categories() const
{
    return m_finance ? m_finance->categories() : std::vector<FinanceCategory>{};
}

// Choosing the current tab again neither signals nor loads. For a new tab, changed goes out before
// the rules are requested.
void FinanceReconcileModel::setTab(Tab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    emit changed();
    loadRulesIfNeeded();
}

// Applies to the next picked file; a read already under way keeps the spender it started with.
void FinanceReconcileModel::setSpender(const QString& spender)
{
    if (m_spender == spender)
        return;
    m_spender = spender;
    emit changed();
}

void FinanceReconcileModel::appear()
{
    loadRulesIfNeeded();
}

// Loads when the rules tab is open, the list is empty and no load is running. A list that is
// really empty is therefore requested again each time the tab is opened.
void FinanceReconcileModel::loadRulesIfNeeded()
{
    if (m_store && m_tab == Tab::rules && m_store->rules().empty() && !m_store->isLoadingRules())
        detach(m_store->refreshRules(), "reconcile rules");
}

// Runs on a worker thread, so it works from the path alone and touches no model state. The result
// is either the statement or a message ready to show.
std::variant<FinanceReconcileModel::Statement, QString> FinanceReconcileModel::readStatement(const QString& path)
{
    CappedFile read = readFileCappedNow(path, ReconcileStore::kMaxStatementBytes);
    if (const auto* refusal = std::get_if<FileRefusal>(&read)) {
        // Each reason returns its own message, so the line after this block is reached with the
        // bytes present.
        switch (refusal->reason) {
        case FileRefusal::Reason::TooLarge: return QStringLiteral("文件超过 20 MB，请重新选择");
        case FileRefusal::Reason::NotRegularFile: return QStringLiteral("读取文件失败：不是普通文件");
        case FileRefusal::Reason::Unreadable: return QStringLiteral("读取文件失败：") + refusal->detail;
        }
    }
    // Keeps the name without its folder: "/a/b.csv" becomes "b.csv".
    return Statement{std::get<QByteArray>(std::move(read)), QFileInfo(path).fileName()};
}

// The path is taken by value because the coroutine outlives the caller's argument once it
// suspends.
QCoro::Task<void> FinanceReconcileModel::pickFile(QString path)
{
    // Watches for the model being destroyed while the file is read.
    QPointer<FinanceReconcileModel> self(this);
    // Copied before the wait, so changing the spender during the read does not affect this upload.
    const QString spender = m_spender;
    QFuture<std::variant<Statement, QString>> reading = QtConcurrent::run([path] { return readStatement(path); });
    std::variant<Statement, QString> read = co_await reading;
    // The model must be tested first: if it is gone, reading m_store would touch freed memory.
    if (!self || !m_store)
        co_return;
    if (const auto* message = std::get_if<QString>(&read)) {
        m_store->setErrorMessage(*message);
        co_return;
    }
    Statement statement = std::get<Statement>(std::move(read));
    auto matching = m_store->uploadAndMatch(std::move(statement.data), std::move(statement.fileName), spender);
    co_await std::move(matching);
}

void FinanceReconcileModel::filePickFailed(const QString& description)
{
    if (m_store)
        m_store->setErrorMessage(QStringLiteral("选择文件失败：") + description);
}

// On the rules tab this requests the rules again. On the reconcile tab it just clears the message
// and does not repeat the upload.
void FinanceReconcileModel::retry()
{
    if (!m_store)
        return;
    if (m_tab == Tab::rules)
        detach(m_store->refreshRules(), "reconcile rules");
    else
        m_store->setErrorMessage(std::nullopt);
}

// Sends the amount as given; the range check is in parseFixAmount and has to happen before this
// call.
QCoro::Task<StoreReply<RowActionState>> FinanceReconcileModel::fixAmount(FuzzySuggestion suggestion, double amount)
{
    if (!m_store)
        co_return storeGone();
    co_return co_await m_store->fixAmount(suggestion.voice_id, suggestion.bank_ref, amount);
}

QCoro::Task<StoreReply<RowActionState>> FinanceReconcileModel::createFromBank(ReconcileCreateFromBankRequest request)
{
    if (!m_store)
        co_return storeGone();
    co_return co_await m_store->createFromBank(std::move(request));
}

// Started without waiting for the result, unlike the two row actions above, which return their
// reply to the caller.
void FinanceReconcileModel::addRule(const QString& pattern, const QString& matchType, const QString& reason)
{
    if (m_store)
        detach(m_store->addRule(pattern, matchType, reason), "add rule");
}

void FinanceReconcileModel::deleteRule(std::int64_t id)
{
    if (m_store)
        detach(m_store->deleteRule(id), "delete rule");
}

void FinanceReconcileModel::clearResult()
{
    if (m_store)
        m_store->clearResult();
}

QString FinanceReconcileModel::tabLabel(Tab tab)
{
    return tab == Tab::reconcile ? QStringLiteral("对账") : QStringLiteral("规则");
}

// The reconcile tab says 知道了 because retry() merely dismisses the message there.
QString FinanceReconcileModel::retryLabel(Tab tab)
{
    return tab == Tab::reconcile ? QStringLiteral("知道了") : QStringLiteral("重试");
}

// Drops rows that also have a fuzzy suggestion, so they are not listed twice. With unmatched a, b,
// c and a suggestion for b, the result is a, c in the original order.
std::vector<UnmatchedRow> FinanceReconcileModel::unmatchedExcludingFuzzy(const ReconcileMatchResponse& result)
{
    if (result.fuzzy_suggestions.empty())
        return result.unmatched;
    QSet<QString> refs;
    for (const FuzzySuggestion& s : result.fuzzy_suggestions)
        refs.insert(s.bank_ref);
    std::vector<UnmatchedRow> kept;
    for (const UnmatchedRow& row : result.unmatched)
        if (!refs.contains(row.bank_ref))
            kept.push_back(row);
    return kept;
}

QString FinanceReconcileModel::summaryTitle(const ReconcileMatchResponse& result)
{
    return QStringLiteral("对账结果 · 共 %1 行").arg(result.total_csv_rows);
}

std::optional<QString> FinanceReconcileModel::llmLine(const ReconcileMatchResponse& result)
{
    if (result.llm_calls < 1)
        return std::nullopt;
    return QStringLiteral("（本次调用了 %1 次 LLM 辅助匹配）").arg(result.llm_calls);
}

QString FinanceReconcileModel::spenderLabel(const QString& value)
{
    return value == QStringLiteral("split") ? QStringLiteral("拆分") : value;
}

// An unknown code is shown as it came, so a new match method still gets a label.
QString FinanceReconcileModel::viaLabel(const QString& via)
{
    if (via == QStringLiteral("amount-unique"))
        return QStringLiteral("金额唯一匹配");
    if (via == QStringLiteral("amount-pair"))
        return QStringLiteral("金额配对匹配");
    if (via == QStringLiteral("llm"))
        return QStringLiteral("LLM 辅助匹配");
    return via;
}

// Falls back to the number when there is no description: id 17 reads "#17". A description that is
// present but empty is used as it is.
QString FinanceReconcileModel::matchedVoiceLine(const MatchedRow& row)
{
    return QStringLiteral("↔ 语音：") + (row.voice_desc ? *row.voice_desc : u'#' + QString::number(row.voice_id));
}

QString FinanceReconcileModel::fuzzyVoiceLine(const FuzzySuggestion& s)
{
    return QStringLiteral("语音：") + (s.voice_desc ? *s.voice_desc : u'#' + QString::number(s.voice_id));
}

// The dot belongs to the reason, so a row with a reason and no date reads "· reason", and a row
// with neither gives an empty text.
QString FinanceReconcileModel::unmatchedDetail(const UnmatchedRow& row)
{
    QStringList parts;
    if (row.date)
        parts << *row.date;
    if (row.reason && !row.reason->isEmpty())
        parts << QStringLiteral("· ") + *row.reason;
    return parts.join(u' ');
}

QString FinanceReconcileModel::ignoredDetail(const AutoIgnoredRow& row)
{
    QStringList parts;
    if (row.date)
        parts << *row.date;
    if (row.pattern && !row.pattern->isEmpty())
        parts << QStringLiteral("· 命中规则「") + *row.pattern + QStringLiteral("」");
    return parts.join(u' ');
}

// A missing date or description becomes an empty string. The currency is passed on unchanged,
// while createRequest maps it through rowCurrency.
ReconcileIgnoreItem FinanceReconcileModel::ignoreItem(const UnmatchedRow& row)
{
    ReconcileIgnoreItem item;
    item.bank_ref = row.bank_ref;
    item.date = row.date.value_or(QString());
    item.amount = row.amount;
    item.currency = row.currency;
    item.description = row.description.value_or(QString());
    return item;
}

// Translates a row's action state into what the row shows below it. A state that matches none of
// the branches returns the footer with its default values.
FinanceReconcileModel::Footer FinanceReconcileModel::footer(const RowActionState& state)
{
    using R = RowActionState::Resolution;
    Footer f;
    if (std::holds_alternative<RowActionState::Working>(state.value)) {
        f.kind = Footer::Kind::working;
        f.text = QStringLiteral("处理中…");
    } else if (const auto* resolved = std::get_if<RowActionState::Resolved>(&state.value)) {
        f.kind = Footer::Kind::done;
        switch (resolved->resolution) {
        case R::supplemented: f.text = QStringLiteral("已补录"); break;
        case R::amountFixed: f.text = QStringLiteral("已修正金额"); break;
        case R::ignored: f.text = QStringLiteral("已忽略"); break;
        case R::alreadyReconciled: f.text = QStringLiteral("已对账过"); break;
        }
        // An already reconciled row is information, not a success of this action, so it is muted
        // and gets the info symbol instead of the check mark.
        f.muted = resolved->resolution == R::alreadyReconciled;
        f.symbol = f.muted ? QStringLiteral("info.circle.fill") : QStringLiteral("checkmark.circle.fill");
    } else if (std::holds_alternative<RowActionState::Unignored>(state.value)) {
        f.kind = Footer::Kind::done;
        f.text = QStringLiteral("已撤销忽略");
        f.symbol = QStringLiteral("arrow.uturn.backward.circle.fill");
    } else if (const auto* failed = std::get_if<RowActionState::Failed>(&state.value)) {
        f.kind = Footer::Kind::failed;
        f.text = failed->message;
        f.symbol = QStringLiteral("exclamationmark.triangle.fill");
    }
    return f;
}

// Accepts a plain number above 0 and up to 1,000,000 inclusive, with blanks around it. Anything
// else gives nullopt.
std::optional<double> FinanceReconcileModel::parseFixAmount(const QString& text)
{
    QByteArray bytes = trimBlanks(text).toUtf8();
    // from_chars does not accept a leading plus, so one is removed: "+5" becomes "5". In "+-5" and
    // "++5" it stays, which makes the parse fail instead of reading them as -5 or 5.
    if (bytes.startsWith('+') && bytes.size() > 1 && bytes[1] != '-' && bytes[1] != '+')
        bytes.remove(0, 1);
    if (bytes.isEmpty())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // The end test rejects trailing text: "12abc" and "1,200" stop early. from_chars also reads
    // "inf" and "nan", hence the finite test.
    if (error != std::errc() || end != bytes.constData() + bytes.size() || !std::isfinite(value))
        return std::nullopt;
    if (!(value > 0) || value > 1'000'000)
        return std::nullopt;
    return value;
}

QString FinanceReconcileModel::fixAmountPrefill(double bankAmount)
{
    return CSVExport::twoDecimals(bankAmount);
}

// True when the hint about a bad amount should show. An empty field is not treated as an error,
// but one holding just blanks is.
bool FinanceReconcileModel::fixAmountHint(const QString& text)
{
    return !text.isEmpty() && !parseFixAmount(text);
}

// Anything other than exactly "CNY" counts as AUD, an empty currency included.
QString FinanceReconcileModel::rowCurrency(const UnmatchedRow& row)
{
    return row.currency == QStringLiteral("CNY") ? QStringLiteral("CNY") : QStringLiteral("AUD");
}

// Zero and negative amounts fail, and so does NaN, since it compares false.
bool FinanceReconcileModel::rowAmountValid(const UnmatchedRow& row)
{
    return row.amount > 0;
}

// Returns at least one name: without categories the picker still offers 其他.
std::vector<QString> FinanceReconcileModel::categoryNames(const std::vector<FinanceCategory>& categories)
{
    std::vector<QString> names;
    for (const FinanceCategory& c : categories)
        names.push_back(c.name);
    if (names.empty())
        names.push_back(QStringLiteral("其他"));
    return names;
}

// Prefers 其他 wherever it stands in the list, otherwise takes the first name. An empty list also
// yields 其他, matching the fallback in categoryNames.
QString FinanceReconcileModel::initialCategory(const std::vector<QString>& names)
{
    const QString other = QStringLiteral("其他");
    if (names.empty() || std::find(names.begin(), names.end(), other) != names.end())
        return other;
    return names.front();
}

QString FinanceReconcileModel::invalidAmountText(const UnmatchedRow& row)
{
    return QStringLiteral("这笔流水金额为 ") + CSVExport::twoDecimals(row.amount) + QStringLiteral("，不是有效消费金额，无法补录。");
}

// The bank's own description and the typed Chinese one travel in separate fields. Amount and
// reference come straight from the row, so the caller checks rowAmountValid first.
ReconcileCreateFromBankRequest FinanceReconcileModel::createRequest(const UnmatchedRow& row, const QString& category,
                                                                    const QString& spender, const QString& descriptionCN,
                                                                    const QString& note)
{
    ReconcileCreateFromBankRequest r;
    r.bank_ref = row.bank_ref;
    r.date = row.date.value_or(QString());
    r.amount = row.amount;
    r.currency = rowCurrency(row);
    r.description = row.description.value_or(QString());
    r.description_cn = trimBlanks(descriptionCN);
    r.category = category;
    r.spender = spender;
    r.note = trimBlanks(note);
    return r;
}

QString FinanceReconcileModel::matchTypeBadge(const QString& matchType)
{
    if (matchType == QStringLiteral("prefix"))
        return QStringLiteral("前缀");
    if (matchType == QStringLiteral("substring"))
        return QStringLiteral("包含");
    return matchType;
}

// Just "prefix" gets the starts-with text; any other type is described as a substring match.
QString FinanceReconcileModel::addRuleHint(const QString& matchType)
{
    return matchType == QStringLiteral("prefix") ? QStringLiteral("银行流水描述以该关键词开头时自动忽略。")
                                                  : QStringLiteral("银行流水描述包含该关键词时自动忽略。");
}

} // namespace kovalt
