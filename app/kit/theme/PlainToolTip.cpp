// SPDX-License-Identifier: MIT
#include "app/kit/theme/PlainToolTip.h"

#include <QTextDocument>

namespace kovalt {

// Escapes text into rich text whose lines can wrap.
QString plainToolTip(const QString& text)
{
    // Converted, even empty text would gain paragraph tags.
    if (text.isEmpty())
        return {};
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace kovalt
