// SPDX-License-Identifier: MIT
// What the diet cards' tests read off a widget tree: the texts it shows, after the events
// that lay it out have run.
#pragma once

#include "app/kit/text/CapsuleLabel.h"
#include "app/kit/text/LineLimitedLabel.h"

#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace kovalt::test {

inline void settleCards()
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

//! Every text shown under `root` (labels whole, capsules included), in the order the widgets
//! were made.
inline QStringList shownCardTexts(QWidget* root)
{
    QStringList out;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root))
            continue;
        if (auto* limited = qobject_cast<LineLimitedLabel*>(widget))
            out << limited->fullText();
        else if (auto* label = qobject_cast<QLabel*>(widget))
            out << label->text();
        else if (auto* capsule = qobject_cast<CapsuleLabel*>(widget))
            out << capsule->text();
    }
    return out;
}

} // namespace kovalt::test
