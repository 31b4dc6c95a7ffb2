// SPDX-License-Identifier: MIT
#include "app/review/ProposedDeleteCardModel.h"

#include <QStringList>

namespace kovalt {

// Turns a deletion's domain, id, preview and status into the texts, tones and button rules of its
// card. The methods compute their results from those fields on each call and cache nothing, so
// assigning a new status is enough to change every answer that depends on it.
const QString ProposedDeleteCardModel::kWarning = QStringLiteral("此操作不可撤销 — 请核对后再确认");

QString ProposedDeleteCardModel::domainLabel() const
{
    if (domain == u"finance")
        return QStringLiteral("财务");
    if (domain == u"time")
        return QStringLiteral("时间");
    return domain;
}

QString ProposedDeleteCardModel::title() const
{
    return QStringLiteral("提议删除 · ") + domainLabel() + QStringLiteral(" #") + QString::number(targetId);
}

std::pair<QString, CardTone> ProposedDeleteCardModel::statusBadge() const
{
    switch (status) {
    case ProposedDeleteStatus::pending:
        return {QStringLiteral("⚠️ 待确认"), CardTone::Expense};
    case ProposedDeleteStatus::deleting:
        return {QStringLiteral("⏳ 删除中"), CardTone::Expense};
    case ProposedDeleteStatus::confirmed:
        return {QStringLiteral("✓ 已删除"), CardTone::Success};
    case ProposedDeleteStatus::cancelled:
        // Leaves the switch for the return below, which also gives the function a result after the
        // last case.
        break;
    }
    return {QStringLiteral("✗ 已取消"), CardTone::Gray500};
}

bool ProposedDeleteCardModel::showsButtons() const
{
    return status == ProposedDeleteStatus::pending || status == ProposedDeleteStatus::deleting;
}

QString ProposedDeleteCardModel::confirmText() const
{
    return confirmBusy() ? QStringLiteral("删除中…") : QStringLiteral("确认删除");
}

QString ProposedDeleteCardModel::previewShown() const
{
    // Line breaks of any kind count; the rest of the text after the fourth line is not shown.
    QString text = preview;
    // The pair goes first; otherwise "\r\n" would become two breaks and count as an extra empty
    // line. A text of "a\r\nb\rc\nd\ne" splits into five lines and comes back as "a\nb\nc\nd".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');
    if (lines.size() <= 4)
        return text;
    return lines.mid(0, 4).join(u'\n');
}

} // namespace kovalt
