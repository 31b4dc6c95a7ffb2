// SPDX-License-Identifier: MIT
// What a query result card shows for one block: the domain's symbol and accent, the headline and
// second line, the chevron, and one compact text line per row. QtCore only.
#pragma once

#include "core/chat/SharedChatTypes.h"

#include <QString>

#include <map>
#include <optional>

namespace kovalt {

class QueryResultModel {
public:
    enum class Accent { indigo, gray700, income };
    using Row = std::map<QString, QString>;

    explicit QueryResultModel(QueryResultBlock block) : m_block(std::move(block)) {}

    const QueryResultBlock& block() const { return m_block; }
    //! "clock" for "time", "books.vertical" for "vault", "creditcard" for every other domain.
    QString symbol() const;
    Accent accent() const;
    //! The summary, or the title when there is no summary.
    const QString& headline() const;
    //! The title under a summary; none without one.
    std::optional<QString> secondLine() const;
    bool canExpand() const { return !m_block.rows.empty(); }
    //! "chevron.down" while open, "chevron.right" while closed; none for a block without rows.
    std::optional<QString> chevron(bool expanded) const;
    QString rowSummary(const Row& row) const;
    //! The line of `row` in a block of `domain`; values are shown exactly as stored.
    static QString rowSummary(const QString& domain, const Row& row);

private:
    QueryResultBlock m_block;
};

} // namespace kovalt
