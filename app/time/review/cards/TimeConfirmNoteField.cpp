// SPDX-License-Identifier: MIT
#include "app/time/review/cards/TimeConfirmNoteField.h"

#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/PlainToolTip.h"
#include "app/kit/theme/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace kovalt {

namespace {

// Wraps a frameless plain-text editor in a rounded, translucent box and fixes the box's height to
// the laid-out line count. Text changes, layout size changes and resizes all end in fitHeight,
// which takes the count from visibleLines and sets a height only when it differs, so the resize it
// causes settles at once. A flag shared by setText and the textChanged handler keeps text set by
// code from being reported as typing.
constexpr int kNoteInsetX = 12;
constexpr int kNoteInsetY = 8;
constexpr double kNoteFillOpacity = 0.78;

} // namespace

TimeConfirmNoteField::TimeConfirmNoteField(const QString& placeholder, QWidget* parent)
    : QWidget(parent), m_edit(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("timeConfirmNoteField"));
    setToolTip(plainToolTip(QStringLiteral("可选：写下这段真实在做什么；确认后会保存到活动名称")));
    m_edit->setObjectName(QStringLiteral("timeConfirmNotePlainTextEdit"));
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAccessibleName(placeholder);
    m_edit->setFont(Fonts::ui(ds::fontCallout));
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setTabChangesFocus(true);
    m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With no document margin, the layout insets are the padding that fitHeight has to count.
    m_edit->document()->setDocumentMargin(0);
    // Only the base is set: the text colour keeps following the appearance.
    QPalette clear;
    clear.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(clear);
    m_edit->viewport()->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kNoteInsetX, kNoteInsetY, kNoteInsetX, kNoteInsetY);
    layout->addWidget(m_edit);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        fitHeight();
        if (!m_settingText)
            emit textEdited(text());
    });
    // Rewrapping at another width can change the line count while the text stays the same, so
    // textChanged alone would miss it.
    connect(m_edit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitHeight(); });
    followTheme(this);
    fitHeight();
}

QString TimeConfirmNoteField::text() const
{
    return m_edit->toPlainText();
}

void TimeConfirmNoteField::setText(const QString& text)
{
    // Equal text returns early because setPlainText would reset the cursor and the undo history.
    if (text == this->text())
        return;
    // textChanged fires inside setPlainText, so the handler sees the flag: it still fits the
    // height but emits nothing.
    m_settingText = true;
    m_edit->setPlainText(text);
    m_settingText = false;
}

int TimeConfirmNoteField::visibleLines() const
{
    // The plain-text layout measures its document in lines.
    const int lines = int(m_edit->document()->size().height());
    // Five laid-out lines count as 3 and the editor scrolls; a count of 0 still leaves room for
    // one line.
    return std::clamp(lines, 1, kMaxLines);
}

void TimeConfirmNoteField::fitHeight()
{
    const int lineHeight = QFontMetrics(m_edit->font()).lineSpacing();
    // Two lines at a spacing of 16 give 2 * 16 + 2 * 8 + 2 = 50 pixels.
    const int height = visibleLines() * lineHeight + 2 * kNoteInsetY + 2;
    // The minimum is compared too, since a layout may have given the field the right height before
    // it was ever fixed.
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

void TimeConfirmNoteField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitHeight();
}

void TimeConfirmNoteField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.fillPath(roundedPath(r, ds::radiusSmall), withAlpha(SystemColor::controlBackground(), kNoteFillOpacity));
    strokeInside(p, r, ds::radiusSmall, DSColor::gray200(), 1);
}

} // namespace kovalt
