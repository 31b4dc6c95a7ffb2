// SPDX-License-Identifier: MIT
// The text a tooltip puts on screen, for tests that read tooltips.
#pragma once

#include <QString>
#include <QTextDocument>

namespace kovalt::test {

//! A tooltip that looks like rich text is rendered; anything else shows as it is written.
inline QString shownToolTip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

} // namespace kovalt::test
