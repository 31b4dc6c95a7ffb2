// SPDX-License-Identifier: MIT
#include "app/kit/text/LineLimitedLabel.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace kovalt {

// Breaks a text into a limited number of lines for a given width and shows them in a label that
// does no wrapping of its own. The label keeps the whole text in m_full and works out its lines,
// height and hints from that, not from what is on display. fit() runs on construction and after
// each resize, joins the lines for the current width and hands them to the base label. Repeated
// resizing therefore never cuts an already cut text.
QStringList limitedLines(const QString& text, const QFont& font, int width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    // Margins wider than the widget can make the width zero or negative. A line limit of 0 would
    // never equal the count tested in the loop, so the number of lines would be unbounded.
    width = std::max(width, 1);
    maxLines = std::max(1, maxLines);
    // Most texts fit on one line: that needs no line breaking.
    const bool breaks = std::any_of(text.begin(), text.end(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
    if (!breaks && QFontMetricsF(font).horizontalAdvance(text) <= width)
        return {text.trimmed()};
    const QFontMetrics metrics(font);
    QString laid = text;
    // QTextLayout does not break at '\n', only at the separator character. Replacing one character
    // by one keeps all positions valid.
    laid.replace(u'\n', QChar::LineSeparator); // a break of the text itself starts a new line
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the text length is read, as it decides where the line ends.
        line.setLineWidth(width);
        // With maxLines 2 and one line stored, 1 + 1 == 2 marks this as the last line. It is cut
        // only if text remains after it.
        const bool last = int(lines.size()) + 1 == maxLines;
        const int end = line.textStart() + line.textLength();
        if (last && end < laid.size()) {
            // Everything left, on one line, cut to the width.
            const QString rest = laid.mid(line.textStart()).simplified();
            lines.push_back(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.push_back(laid.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

LineLimitedLabel::LineLimitedLabel(const QString& text, const QFont& font, const DynamicColor& color, int maxLines,
                                   QWidget* parent)
    : KitLabel(QString(), font, color, parent), m_full(text), m_maxLines(std::max(1, maxLines))
{
    // The breaks are made here, so the label itself never wraps them again.
    setWordWrap(false);
    // Never taller than its lines, however much room the layout has.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setToolTip(Qt::convertFromPlainText(text));
    setAccessibleName(text);
    fit();
}

QStringList LineLimitedLabel::linesAt(int width) const
{
    return limitedLines(m_full, font(), width, m_maxLines);
}

int LineLimitedLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // An empty text yields no lines but still takes the height of one.
    const int lines = std::max<int>(1, int(linesAt(width - m.left() - m.right()).size()));
    return lines * fontMetrics().lineSpacing() + m.top() + m.bottom();
}

QSize LineLimitedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    // The advance is rounded to whole pixels: 80.4 becomes 80, too narrow for the text, and the
    // extra pixel makes it 81.
    const int natural = fontMetrics().horizontalAdvance(m_full) + m.left() + m.right() + 1;
    const int width = this->width() > 0 ? std::min(this->width(), natural) : natural;
    return {natural, heightForWidth(width)};
}

QSize LineLimitedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(QStringLiteral("……")) + m.left() + m.right(),
            fontMetrics().lineSpacing() + m.top() + m.bottom()};
}

void LineLimitedLabel::resizeEvent(QResizeEvent* event)
{
    KitLabel::resizeEvent(event);
    fit();
}

void LineLimitedLabel::fit()
{
    const QMargins m = contentsMargins();
    const int width = this->width() > 0 ? this->width() - m.left() - m.right() : fontMetrics().horizontalAdvance(m_full) + 1;
    const QString shown = linesAt(width).join(u'\n');
    // Setting the text can lead to a new layout and another resize, so unchanged lines must end
    // the cycle here.
    if (shown != text()) {
        setText(shown);
        updateGeometry();
    }
}

} // namespace kovalt
