// SPDX-License-Identifier: MIT
#include "app/chat/QueryResultModel.h"

#include <QStringList>

namespace kovalt {

namespace {

// Derives a card's symbol, accent and texts from one stored block, on request and without caching.
// Domains are compared exactly, and an unknown one falls back to the credit card symbol, the
// income accent and plain key=value rows. Row lines read their cells through valueOr, which uses
// the fallback only for a missing key; a key stored with an empty value stays empty.
QString valueOr(const QueryResultModel::Row& row, const char* key, const QString& missing)
{
    const auto it = row.find(QString::fromLatin1(key));
    return it == row.end() ? missing : it->second;
}

} // namespace

QString QueryResultModel::symbol() const
{
    if (m_block.domain == u"time")
        return QStringLiteral("clock");
    if (m_block.domain == u"vault")
        return QStringLiteral("books.vertical");
    return QStringLiteral("creditcard");
}

QueryResultModel::Accent QueryResultModel::accent() const
{
    if (m_block.domain == u"time")
        return Accent::indigo;
    if (m_block.domain == u"vault")
        return Accent::gray700;
    return Accent::income;
}

// Returns a reference into the stored block, so it must not outlive the model.
const QString& QueryResultModel::headline() const
{
    return m_block.summary.isEmpty() ? m_block.title : m_block.summary;
}

std::optional<QString> QueryResultModel::secondLine() const
{
    if (m_block.summary.isEmpty())
        return std::nullopt;
    return m_block.title;
}

std::optional<QString> QueryResultModel::chevron(bool expanded) const
{
    if (!canExpand())
        return std::nullopt;
    return expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
}

QString QueryResultModel::rowSummary(const Row& row) const
{
    return rowSummary(m_block.domain, row);
}

QString QueryResultModel::rowSummary(const QString& domain, const Row& row)
{
    // Stands in for a missing id, date or amount. Other missing cells become empty while their
    // spacing stays: a finance row with only id 7 and amount 12 reads "#7 ?  12" plus four spaces.
    const QString unknown = QStringLiteral("?");
    const QString dot = QStringLiteral("  · ");
    if (domain == u"finance") {
        QString line = QStringLiteral("#") + valueOr(row, "id", unknown) + u' ' + valueOr(row, "date", unknown)
            + QStringLiteral("  ") + valueOr(row, "amount", unknown) + QStringLiteral("  ")
            + valueOr(row, "category", QString()) + QStringLiteral("  ") + valueOr(row, "spender", QString());
        if (const QString desc = valueOr(row, "desc", QString()); !desc.isEmpty())
            line += dot + desc;
        return line;
    }
    if (domain == u"time") {
        QString line = QStringLiteral("#") + valueOr(row, "id", unknown) + u' ' + valueOr(row, "date", unknown) + u' '
            + valueOr(row, "time", QString()) + QStringLiteral("  ") + valueOr(row, "activity", QString())
            + QStringLiteral("  ") + valueOr(row, "duration", QString());
        // A lone em dash counts as no category, just like an empty value.
        if (const QString category = valueOr(row, "category", QString());
            !category.isEmpty() && category != QStringLiteral("\u2014"))
            line += dot + category;
        return line;
    }
    // The map iterates in key order, so b=2 and a=1 come out as "a=1 · b=2".
    QStringList pairs;
    for (const auto& [key, value] : row)
        pairs << key + u'=' + value;
    return pairs.join(QStringLiteral(" · "));
}

} // namespace kovalt
