// SPDX-License-Identifier: MIT
#pragma once
#include <QString>

class QScrollArea;
class QVBoxLayout;

namespace kovalt {

//! A page's content: a scrolling column at most `maxWidth` wide, centred in what the window gives.
struct TimePageColumn {
    QScrollArea* scroll; //!< what the shell shows
    QVBoxLayout* column; //!< what the page fills
};
TimePageColumn timePageColumn(const QString& objectName, int maxWidth);

} // namespace kovalt
