// SPDX-License-Identifier: MIT
// Date editors speak Chinese whatever the system's language, as every date text of the
// application does: the editor and its calendar popup take the zh_CN locale.
#pragma once

class QDateTimeEdit;

namespace kovalt {

void useChineseDates(QDateTimeEdit& edit);

} // namespace kovalt
