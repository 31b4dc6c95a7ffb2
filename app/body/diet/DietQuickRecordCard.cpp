// SPDX-License-Identifier: MIT
#include "app/body/diet/DietQuickRecordCard.h"

#include "app/body/BodyWidgets.h"
#include "app/body/diet/DietWorkbenchShared.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {

namespace {
namespace quickrecord {

// Builds a single-line sentence entry with a round submit button and an error line beneath it.
// Edits, return and button clicks leave as signals, and the owner answers by calling setState,
// which passes the text, the busy flag and the message on to the field, the circle and the error
// row. The circle holds two separate flags, lit and working: the first picks its fill, the second
// swaps the arrow for a spinner.
constexpr int kCircle = 30;      // the icon tile and the submit circle
constexpr int kArrowSize = 12;   // the submit circle's arrow
constexpr int kSpinnerSide = 14; // the submit circle's spinner

} // namespace quickrecord
} // namespace

// ---- submit circle --------------------------------------------------------------------------------

DietSubmitCircle::DietSubmitCircle(QWidget* parent)
    : QAbstractButton(parent), m_spinner(new Spinner(quickrecord::kSpinnerSide, this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    trackKeyboardFocus(this);
    setFixedSize(sizeHint());
    m_spinner->setTint(DynamicColor(QColor(Qt::white)));
    // Placed by hand, as the circle has no layout: (30 - 14) / 2 = 8 pixels from the left and the
    // top. The fixed size set above keeps this offset right.
    m_spinner->move((quickrecord::kCircle - quickrecord::kSpinnerSide) / 2, (quickrecord::kCircle - quickrecord::kSpinnerSide) / 2);
    m_spinner->hide();
    followTheme(this);
}

QSize DietSubmitCircle::sizeHint() const
{
    return {quickrecord::kCircle, quickrecord::kCircle};
}

void DietSubmitCircle::setLit(bool lit)
{
    if (lit == m_lit)
        return;
    m_lit = lit;
    update();
}

void DietSubmitCircle::setWorking(bool working)
{
    if (working == m_working)
        return;
    m_working = working;
    // The spinner is a child widget that draws itself over the circle, so paintEvent only has to
    // leave the arrow out while it shows.
    m_spinner->setVisible(working);
    update();
}

void DietSubmitCircle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // The fill follows m_lit and not isEnabled(): during a parse setState disables the button, yet
    // it stays indigo behind the white spinner.
    p.fillPath(capsulePath(r), m_lit ? DSColor::indigo() : DSColor::gray300());
    paintFocusRing(p, this, r, r.height() / 2);
    if (!m_working)
        Symbols::paint(p, r, u"arrow.right", quickrecord::kArrowSize, Qt::white);
}

// ---- card -----------------------------------------------------------------------------------------

DietQuickRecordCard::DietQuickRecordCard(QWidget* parent) : Card(ds::spacingSection, ds::radiusCard, parent)
{
    setObjectName(QStringLiteral("dietQuickRecordCard"));
    contentLayout()->setSpacing(ds::spacing);
    auto* row = new QHBoxLayout;
    row->setSpacing(ds::spacing);
    auto* icon = new TintBadge(quickrecord::kCircle, ds::radiusField, DSColor::indigoSoft, 1.0, QStringLiteral("fork.knife"),
                               ds::fontCallout);
    icon->setSymbolColor(DSColor::indigo);
    row->addWidget(icon, 0, Qt::AlignVCenter);

    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("dietQuickField"));
    m_field->setPlaceholderText(QStringLiteral("早餐吃了酸奶加 6 个夏威夷果"));
    m_field->setAccessibleName(QStringLiteral("一句话记录饮食"));
    m_field->setFont(Fonts::ui(ds::fontCallout));
    m_field->setFrame(false);
    // QLineEdit emits textEdited for the user's typing but not for setText, so setState can write
    // the field without sending the text back to the owner.
    connect(m_field, &QLineEdit::textEdited, this, &DietQuickRecordCard::textEdited);
    connect(m_field, &QLineEdit::returnPressed, this, &DietQuickRecordCard::submitted);
    row->addWidget(m_field, 1, Qt::AlignVCenter);

    m_submit = new DietSubmitCircle;
    m_submit->setObjectName(QStringLiteral("dietQuickSubmit"));
    m_submit->setAccessibleName(QStringLiteral("生成饮食待确认卡"));
    // Shares one signal with return in the field. It carries no text, so a receiver takes the
    // sentence from the earlier textEdited signals or from field().
    connect(m_submit, &QAbstractButton::clicked, this, &DietQuickRecordCard::submitted);
    row->addWidget(m_submit, 0, Qt::AlignVCenter);
    contentLayout()->addLayout(row);

    m_errorRow = new QWidget;
    auto* errorLine = new QHBoxLayout(m_errorRow);
    errorLine->setContentsMargins(0, 0, 0, 0);
    errorLine->setSpacing(ds::spacingCompact);
    errorLine->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle"), ds::fontSmall, DSColor::expense),
                         0, Qt::AlignTop);
    m_error = DietCards::textLine(QString(), ds::fontSmall, DSColor::expense);
    m_error->setObjectName(QStringLiteral("dietQuickError"));
    errorLine->addWidget(m_error, 1);
    m_errorRow->hide();
    contentLayout()->addWidget(m_errorRow);
    // Comes last because setState touches the field, the circle and the error row, which must all
    // exist by now.
    setState(QString(), false, std::nullopt);
}

void DietQuickRecordCard::setState(const QString& text, bool isWorking, const std::optional<QString>& errorText)
{
    // setText would move the cursor to the end. An owner that hands each edit straight back would
    // otherwise disturb typing in the middle of the sentence.
    if (m_field->text() != text)
        m_field->setText(text);
    m_field->setEnabled(!isWorking);
    // Trimming serves this test alone: three spaces count as blank, but the field keeps them as
    // typed.
    const bool sentence = !text.trimmed().isEmpty();
    m_submit->setLit(sentence);
    m_submit->setWorking(isWorking);
    // Needs both conditions. A sentence with a parse running gives lit but disabled; blank text
    // with no parse gives grey and disabled.
    m_submit->setEnabled(sentence && !isWorking);
    m_error->setText(errorText.value_or(QString()));
    // Visibility follows whether a message was given, not its length: an empty but present string
    // still shows the row with its icon.
    m_errorRow->setVisible(errorText.has_value());
}

} // namespace kovalt
