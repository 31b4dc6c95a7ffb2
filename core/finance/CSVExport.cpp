// SPDX-License-Identifier: MIT
#include "core/finance/CSVExport.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <set>

namespace kovalt::CSVExport {

namespace {

// Key for transactions without a category. One whose category is literally this text lands in the
// same sum.
const QString kOther = QStringLiteral("其他");

// std::to_chars ignores the locale, so the decimal sign is a point everywhere. With a precision it
// rounds to that many places; without one it writes the fewest digits that read back as the same
// double. The buffer holds even the largest double, which has 309 digits before the point.
QString fixed(double value, std::optional<int> precision)
{
    char buffer[512];
    const std::to_chars_result r = precision
                                       ? std::to_chars(buffer, buffer + sizeof buffer, value,
                                                       std::chars_format::fixed, *precision)
                                       : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // A number that does not fit gives an empty text, not a cut one that would read as another
    // amount.
    if (r.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

QString money(double value)
{
    return QStringLiteral("A$") + twoDecimals(value);
}

// A difference of exactly 0 still counts as within budget. 20 gives "✓ A$20.00" and -5 gives "⚠
// -A$5.00": the minus is written before the currency sign, so the number itself goes in without
// one.
QString status(double difference)
{
    if (difference >= 0)
        return QStringLiteral("✓ A$") + twoDecimals(difference);
    return QStringLiteral("⚠ -A$") + twoDecimals(std::fabs(difference));
}

// A Markdown table cell: a "|" would end the cell and a line break the table.
void appendCell(QString& out, const QString& text)
{
    // Only the text added here is cleaned. The bars already in `out` are the table's own and must
    // stay.
    const qsizetype start = out.size();
    out += text;
    for (qsizetype i = start; i < out.size(); ++i) {
        const char16_t c = out[i].unicode();
        // Each character is replaced by exactly one other, so the length and the loop's index
        // hold. The bar becomes its full-width look-alike, and a CR LF pair becomes two spaces.
        if (c == '|')
            out[i] = QChar(0xFF5C);
        else if (c == '\r' || c == '\n')
            out[i] = QLatin1Char(' ');
    }
}

QString cell(const QString& text)
{
    QString out;
    appendCell(out, text);
    return out;
}

// Without an `amount_aud` the plain amount counts as it stands; `fx_rate` is not applied here.
double audOf(const Transaction& t)
{
    return t.amount_aud.value_or(t.amount);
}

// The union of the budget and actual keys, by code point after canonical normalisation.
std::vector<QString> categoryList(const std::map<QString, double>& budgets, const std::map<QString, double>& actuals)
{
    // The sort key sits beside the original name because the callers look the amounts up by that
    // original. Code points are used since QString compares UTF-16 units, which would put
    // characters beyond U+FFFF before those from U+E000 on.
    std::vector<std::pair<QList<uint>, QString>> keyed;
    std::set<QString> seen;
    auto add = [&](const QString& name) {
        // Duplicates are judged on the text as written, so two spellings that normalise alike both
        // keep their row. Their keys are then equal and the pair comparison falls back to the
        // names, which keeps the order fixed.
        if (seen.insert(name).second)
            keyed.emplace_back(name.normalized(QString::NormalizationForm_C).toUcs4(), name);
    };
    for (const auto& [name, amount] : budgets)
        add(name);
    for (const auto& [name, amount] : actuals)
        add(name);
    std::sort(keyed.begin(), keyed.end());
    std::vector<QString> names;
    names.reserve(keyed.size());
    for (auto& [key, name] : keyed)
        names.push_back(std::move(name));
    return names;
}

// A category found in only one of the two maps counts as 0 in the other: a budget of 50 with
// nothing spent leaves a difference of 50.
double valueOr0(const std::map<QString, double>& map, const QString& key)
{
    const auto it = map.find(key);
    return it == map.end() ? 0.0 : it->second;
}

} // namespace

QString shortestForm(double value)
{
    // Whole numbers come back without a point, so 12 turns into "12.0" while 0.1 stays "0.1".
    QString text = fixed(value, std::nullopt);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString twoDecimals(double value)
{
    return fixed(value, 2);
}

QString escape(const QString& field)
{
    if (field.isEmpty())
        return field;
    QString out = field;
    const QChar first = out.front();
    // The TAB goes in before the quoting below, so that it ends up inside the quotes as part of
    // the field: =A1,B1 becomes a quote, a TAB, =A1,B1 and a quote.
    if (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
        first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r'))
        out.prepend(QLatin1Char('\t'));
    if (out.contains(QLatin1Char(',')) || out.contains(QLatin1Char('"')) || out.contains(QLatin1Char('\n')) ||
        out.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the outer pair is added, or that pair would be doubled
        // too. The field say "hi" becomes "say ""hi""".
        out.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        out = QLatin1Char('"') + out + QLatin1Char('"');
    }
    return out;
}

std::map<QString, double> computeActuals(const std::vector<Transaction>& transactions)
{
    std::map<QString, double> actuals;
    // A key seen for the first time starts at 0, so 10 and 5 in one category give 15, and a
    // negative amount lowers the sum. A category that is present but empty keeps its own key.
    for (const Transaction& t : transactions)
        actuals[t.category.value_or(kOther)] += audOf(t);
    return actuals;
}

QString transactionsToCSV(const std::vector<Transaction>& transactions)
{
    // The column names must stay in step with the `fields` array below, since nothing but position
    // ties a value to its name.
    QString out = QStringLiteral("id,date,amount,currency,fx_rate,amount_aud,category,spender,description,"
                                 "description_cn,note,source,confirmation_status,reconciled_with\n");
    out.reserve(out.size() + qsizetype(transactions.size()) * 96);
    // The numbers are the export's own digits, never a formula: written as they are, so that a
    // spreadsheet reads a negative amount as a number. Every text goes through the escape.
    const auto text = [](const std::optional<QString>& v) { return escape(v.value_or(QString())); };
    // An absent number leaves the field empty, which keeps it apart from a real zero, written
    // "0.0".
    const auto number = [](const std::optional<double>& v) { return v ? shortestForm(*v) : QString(); };
    for (const Transaction& t : transactions) {
        const QString fields[] = {QString::number(t.id),         text(t.date),
                                  shortestForm(t.amount),        text(t.currency),
                                  number(t.fx_rate),             number(t.amount_aud),
                                  text(t.category),              text(t.spender),
                                  text(t.desc),                  text(t.desc_cn),
                                  text(t.note),                  text(t.source),
                                  text(t.confirmation_status),   text(t.reconciled_with)};
        bool firstField = true;
        for (const QString& f : fields) {
            if (!firstField)
                out += QLatin1Char(',');
            firstField = false;
            out += f;
        }
        out += QLatin1Char('\n');
    }
    return out;
}

QString budgetSummaryCSV(const std::map<QString, double>& budgets, const std::vector<Transaction>& transactions,
                         const QString& month)
{
    const std::map<QString, double> actuals = computeActuals(transactions);
    const QString monthField = escape(month);
    QString out = QStringLiteral("month,category,budget_aud,actual_aud,difference\n");
    double actualTotal = 0;
    for (const QString& name : categoryList(budgets, actuals)) {
        const double budget = valueOr0(budgets, name);
        const double actual = valueOr0(actuals, name);
        // The loop covers the keys of both maps, so spending in categories without a budget is in
        // the total as well.
        actualTotal += actual;
        out += monthField + QLatin1Char(',') + escape(name) + QLatin1Char(',') + twoDecimals(budget) +
               QLatin1Char(',') + twoDecimals(actual) + QLatin1Char(',') + twoDecimals(budget - actual) +
               QLatin1Char('\n');
    }
    double budgetTotal = 0;
    for (const auto& [name, amount] : budgets)
        budgetTotal += amount;
    // The totals are rounded only here, from the unrounded sums, so they can differ from the sum
    // of the printed rows: two budgets of 0.004 each print as 0.00 and total 0.01.
    out += monthField + QStringLiteral(",TOTAL,") + twoDecimals(budgetTotal) + QLatin1Char(',') +
           twoDecimals(actualTotal) + QLatin1Char(',') + twoDecimals(budgetTotal - actualTotal) + QLatin1Char('\n');
    return out;
}

QString markdownReport(const std::vector<Transaction>& transactions, const std::map<QString, double>& budgets,
                       const QString& month, const QDateTime& generatedAt)
{
    // Summed on the same basis as computeActuals(), so the summary and the budget table speak of
    // the same money.
    double total = 0;
    for (const Transaction& t : transactions)
        total += audOf(t);
    QString out;
    out.reserve(1024 + qsizetype(transactions.size()) * 64);
    out += QStringLiteral("# 消费报告 ") + month + QStringLiteral("\n\n");
    // The Z in the format is a fixed letter, not a computed zone. Without toUTC() a local time
    // would be labelled as UTC.
    out += QStringLiteral("生成时间：") + generatedAt.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")) +
           QStringLiteral("\n\n");
    out += QStringLiteral("## 摘要\n\n| 项目 | 值 |\n|------|-----|\n");
    out += QStringLiteral("| 月份 | ") + cell(month) + QStringLiteral(" |\n");
    out += QStringLiteral("| 总支出 (AUD) | ") + money(total) + QStringLiteral(" |\n");
    out += QStringLiteral("| 交易笔数 | ") + QString::number(transactions.size()) + QStringLiteral(" 笔 |\n\n");

    // With no budgets the whole section is left out, heading included.
    if (!budgets.empty()) {
        const std::map<QString, double> actuals = computeActuals(transactions);
        out += QStringLiteral("## 预算执行\n\n| 分类 | 预算 | 实际 | 差额 |\n|------|------|------|------|\n");
        double actualTotal = 0;
        for (const QString& name : categoryList(budgets, actuals)) {
            const double budget = valueOr0(budgets, name);
            const double actual = valueOr0(actuals, name);
            actualTotal += actual;
            out += QStringLiteral("| ") + cell(name) + QStringLiteral(" | ") + money(budget) + QStringLiteral(" | ") +
                   money(actual) + QStringLiteral(" | ") + status(budget - actual) + QStringLiteral(" |\n");
        }
        double budgetTotal = 0;
        for (const auto& [name, amount] : budgets)
            budgetTotal += amount;
        out += QStringLiteral("| **合计** | **") + money(budgetTotal) + QStringLiteral("** | **") + money(actualTotal) +
               QStringLiteral("** | **") + status(budgetTotal - actualTotal) + QStringLiteral("** |\n\n");
    }

    out += QStringLiteral("## 明细\n\n| 日期 | 金额 | 币种 | 分类 | 消费人 | 描述 |\n"
                          "|------|------|------|------|--------|------|\n");
    std::vector<const Transaction*> rows;
    rows.reserve(transactions.size());
    for (const Transaction& t : transactions)
        rows.push_back(&t);
    // Highest id first, equal ids in list order. Sorting pointers leaves the caller's list
    // untouched and copies no transaction; they stay valid because the list outlives this call.
    std::stable_sort(rows.begin(), rows.end(), [](const Transaction* a, const Transaction* b) { return a->id > b->id; });
    const QString dash = QStringLiteral("—");
    const QString aud = QStringLiteral("AUD");
    const QLatin1StringView open("| ");
    const QLatin1StringView between(" | ");
    for (const Transaction* t : rows) {
        // A `desc_cn` that is present wins even when it is empty; the dash appears only when both
        // texts are absent. All three choices are const QStrings, so the reference binds without a
        // copy.
        const QString& description = t->desc_cn ? *t->desc_cn : t->desc ? *t->desc : dash;
        out += open;
        appendCell(out, t->date);
        out += between;
        // The amount in its own currency, named in the next column, whereas the sections above add
        // up AUD amounts.
        out += twoDecimals(t->amount);
        out += between;
        appendCell(out, t->currency ? *t->currency : aud);
        out += between;
        appendCell(out, t->category ? *t->category : dash);
        out += between;
        appendCell(out, t->spender ? *t->spender : dash);
        out += between;
        appendCell(out, description);
        out += QLatin1StringView(" |\n");
    }
    return out;
}

QCoro::Task<bool> writeInBackground(QString path, std::function<QString()> build)
{
    // A QPromise cannot be copied, so the worker's lambda shares it. That also keeps it alive
    // until the worker is done, even if the waiting coroutine is gone by then.
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> done = promise->future();
    promise->start();
    // `path` and `build` are captured by value because the worker may outlive this frame. `build`
    // runs on the worker thread, so whatever it reads must not change meanwhile.
    QThreadPool::globalInstance()->start([promise, path, build] {
        QSaveFile file(path);
        bool ok = file.open(QIODevice::WriteOnly);
        if (ok) {
            const QByteArray bytes = build().toUtf8();
            // QSaveFile writes to a temporary file and replaces the target only in commit(). A
            // short write skips the commit, so a file already at `path` stays as it was.
            ok = file.write(bytes) == bytes.size() && file.commit();
        }
        promise->addResult(ok);
        promise->finish();
    });
    const bool ok = co_await done;
    co_return ok;
}

} // namespace kovalt::CSVExport
