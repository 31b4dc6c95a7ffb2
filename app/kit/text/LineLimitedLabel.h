// SPDX-License-Identifier: MIT
// A plain-text label that wraps to at most a given number of lines; the last line that fits ends
// with "…" when text is left over. The whole text stays in the tooltip and the accessible name.
#pragma once

#include "app/kit/theme/Paint.h"

namespace kovalt {

//! The lines `text` takes in `font` at `width`: at most `maxLines`, the last one cut with "…" when
//! text is left. A line break of the text starts a new line.
QStringList limitedLines(const QString& text, const QFont& font, int width, int maxLines);

class LineLimitedLabel : public KitLabel {
    Q_OBJECT
public:
    LineLimitedLabel(const QString& text, const QFont& font, const DynamicColor& color, int maxLines,
                     QWidget* parent = nullptr);

    const QString& fullText() const { return m_full; }
    //! The lines shown at `width`: at most maxLines, the last one cut with "…" when text is left.
    QStringList linesAt(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    QString m_full;
    int m_maxLines;
};

} // namespace kovalt
