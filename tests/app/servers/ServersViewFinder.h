// SPDX-License-Identifier: MIT
// Reading the servers screens as a user sees them: shown texts, cards and their rows.
#pragma once

#include "app/kit/theme/Paint.h"
#include "app/servers/HostCardList.h"

#include <QLabel>

#include <QStringList>
#include <QWidget>

namespace kovalt::servers::test {

//! The texts of the shown labels named `objectName` under `root`, in layout order.
inline QStringList shownTexts(const QWidget* root, const QString& objectName = {})
{
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>(objectName)) {
        if (label->isVisibleTo(root))
            texts << label->text();
    }
    return texts;
}

//! The one label named `objectName` under `root` (empty when there is none).
inline QString textOf(const QWidget* root, const QString& objectName)
{
    const auto* label = root->findChild<QLabel*>(objectName);
    return label ? label->text() : QString();
}

//! The shown list of host cards under `root`, if any.
inline HostCardList* hostCardList(const QWidget* root)
{
    for (HostCardList* list : root->findChildren<HostCardList*>()) {
        if (list->isVisibleTo(root))
            return list;
    }
    return nullptr;
}

//! The host cards under `root` as the list paints them, in order.
inline std::vector<HostCard> hostCards(const QWidget* root)
{
    std::vector<HostCard> cards;
    if (const HostCardList* list = hostCardList(root)) {
        for (int row = 0; row < list->cards()->rowCount(); ++row)
            cards.push_back(list->cards()->card(row));
    }
    return cards;
}

//! What assistive technology reads for card `row` of `list`.
inline QString spokenCard(const HostCardList* list, int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    return index.data(Qt::AccessibleTextRole).toString() + QLatin1Char('|') +
           index.data(Qt::AccessibleDescriptionRole).toString();
}

} // namespace kovalt::servers::test
