// SPDX-License-Identifier: MIT
#include "app/kit/text/ChineseDates.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLocale>

namespace kovalt {

void useChineseDates(QDateTimeEdit& edit)
{
    const QLocale zh(QLocale::Chinese, QLocale::China);
    edit.setLocale(zh);
    // The popup is a window of its own: it does not follow the editor's locale.
    if (edit.calendarPopup())
        edit.calendarWidget()->setLocale(zh);
}

} // namespace kovalt
