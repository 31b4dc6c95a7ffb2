// SPDX-License-Identifier: MIT
// Reading the servers screens as a user sees them: shown texts, cards and their rows.
#pragma once

#include "app/kit/Paint.h"
#include "app/servers/HostCardView.h"

#include <QLabel>

#include <algorithm>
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

//! The host cards under `root`, in the order they are laid out.
inline std::vector<HostCardView*> hostCards(const QWidget* root)
{
    std::vector<HostCardView*> cards;
    for (HostCardView* card : root->findChildren<HostCardView*>()) {
        if (card->isVisibleTo(root))
            cards.push_back(card);
    }
    std::sort(cards.begin(), cards.end(), [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    return cards;
}

} // namespace kovalt::servers::test
