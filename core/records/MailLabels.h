// SPDX-License-Identifier: MIT
// The labels of a mail's kind and source, for a mail row and for the screens that show a bare
// kind or source text.
#pragma once

#include <QString>

namespace kovalt {

//! "邮件", "截止", "成绩", "公告", else the kind itself.
QString mailKindLabel(const QString& kind);
//! "Gmail", "QQ", "墨大", "Canvas" (for "instructure" and "canvas"), else the source itself.
QString mailSourceLabel(const QString& source);

} // namespace kovalt
