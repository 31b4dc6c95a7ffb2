// SPDX-License-Identifier: MIT
#include "app/finance/TransactionRow.h"

#include "app/kit/Fonts.h"
#include "app/kit/Paint.h"
#include "app/kit/PlainToolTip.h"
#include "app/kit/Tags.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Takes a plain QColor, so the colour is settled when the dot is made. The fixed size keeps
// layouts from stretching the circle into an ellipse.
class FixedDot : public QWidget {
public:
    FixedDot(QColor color, int side, QWidget* parent) : QWidget(parent), m_color(color) { setFixedSize(side, side); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_color;
};

KitLabel* text(const QString& s, const QFont& font, const DynamicColor& color, QWidget* parent)
{
    auto* label = new KitLabel(s, font, color, parent);
    // Descriptions and account names are data, so characters that look like markup must appear as
    // typed and not be interpreted.
    label->setTextFormat(Qt::PlainText);
    return label;
}

//! One line that elides at the end (or the middle) instead of widening the row.
KitLabel* oneLine(const QString& s, const QFont& font, const DynamicColor& color, QWidget* parent,
                  Qt::TextElideMode mode = Qt::ElideRight, int width = -1)
{
    const QFontMetrics metrics(font);
    // The string is shortened only when a positive width is passed; with the default of -1 the
    // label receives it whole. The tooltip carries the full text in both cases.
    auto* label = text(width > 0 ? metrics.elidedText(s, mode, width) : s, font, color, parent);
    label->setToolTip(plainToolTip(s));
    // With the Ignored policy the layout disregards the text's natural width. A long description
    // therefore cannot widen the row, and the label lives on the space its stretch factor gives
    // it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    return label;
}

QWidget* itemsBadge(std::int64_t count, QWidget* parent)
{
    auto* badge = new QWidget(parent);
    badge->setAttribute(Qt::WA_StyledBackground, false);
    auto* h = new QHBoxLayout(badge);
    h->setContentsMargins(5, 2, 5, 2);
    h->setSpacing(3);
    h->addWidget(text(QStringLiteral("≡"), Fonts::ui(8, QFont::DemiBold), DSColor::indigo, badge));
    h->addWidget(text(QString::number(count), Fonts::figures(10, QFont::DemiBold), DSColor::indigo, badge));
    // The colour is written into the style sheet as text when the badge is built, so it does not
    // change until a new badge is made. name() yields red, green and blue without alpha.
    badge->setStyleSheet(QStringLiteral("background:%1;border-radius:4px;").arg(DSColor::indigoSoft().name()));
    return badge;
}

QWidget* accountChip(const TransactionRow::AccountRef& account, int maxWidth, QWidget* parent)
{
    auto* chip = new QWidget(parent);
    auto* h = new QHBoxLayout(chip);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    h->addWidget(new FixedDot(account.color, 6, chip));
    const QFont font = Fonts::ui(11);
    // The 10 px are the 6 px dot and the 4 px spacing: a chip limited to 100 px leaves 90 px for
    // the name. Eliding in the middle keeps both the start and the end of the name readable.
    const int room = maxWidth - 10;
    h->addWidget(text(QFontMetrics(font).elidedText(account.name, Qt::ElideMiddle, room), font, DSColor::gray500, chip));
    h->addStretch(1);
    chip->setMaximumWidth(maxWidth);
    return chip;
}

} // namespace

// Builds one of two layouts from the same row model: three stacked lines when compact, otherwise a
// single line of columns. The choice is made once here, so switching layouts takes a new row.
TransactionRow::TransactionRow(const Transaction& tx, const std::optional<FinanceCategory>& category,
                               const QColor& categoryColor, const std::optional<AccountRef>& account,
                               const std::optional<QString>& currentUsername, const QDate& today, bool compact,
                               QWidget* parent)
    : QWidget(parent), m_tx(tx)
{
    setObjectName(QStringLiteral("txRow"));
    // The cast gives QVariant Qt's own 64-bit type, whatever std::int64_t is on the platform.
    setProperty("txId", qlonglong(tx.id));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    const TransactionRowModel m = TransactionRowModel::make(tx, category, today);
    const DynamicColor& amountColor = m.isIncome ? DSColor::income : DSColor::gray900;
    // Both tags are made before the branch because each layout uses them. They start as children
    // of the row, and the regular layout moves them into its owner box.
    auto* owner = new OwnerTag(tx.owner, currentUsername, tx.split_ratio, this);
    auto* direction = new DirectionTag(tx.direction, this);

    if (compact) {
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(ds::marginCard);
        v->setSpacing(ds::spacingCompact);
        auto* line1 = new QHBoxLayout;
        line1->setSpacing(ds::spacing);
        auto* left = new QVBoxLayout;
        left->setSpacing(1);
        auto* primary = text(m.primaryDesc, Fonts::ui(ds::fontCallout), DSColor::gray900, this);
        // Only the main description may wrap, which lets a compact row grow in height instead of
        // cutting the text.
        primary->setWordWrap(true);
        left->addWidget(primary);
        if (m.secondaryDesc)
            left->addWidget(oneLine(*m.secondaryDesc, Fonts::ui(ds::fontCaption), DSColor::gray400, this));
        // The stretch gives the descriptions all spare width, while the amounts on the right keep
        // their natural size.
        line1->addLayout(left, 1);
        auto* right = new QVBoxLayout;
        right->setSpacing(1);
        right->addWidget(text(m.mainAmount, Fonts::figures(ds::fontCallout, QFont::DemiBold), amountColor, this), 0,
                         Qt::AlignRight);
        if (m.secondAmount)
            right->addWidget(text(*m.secondAmount, Fonts::figures(ds::fontCaption2), DSColor::gray400, this), 0,
                             Qt::AlignRight);
        line1->addLayout(right);
        v->addLayout(line1);

        auto* line2 = new QHBoxLayout;
        line2->setSpacing(5);
        line2->addWidget(direction);
        if (m.nature)
            line2->addWidget(new NatureTag(m.nature, this));
        line2->addWidget(new FixedDot(categoryColor, 7, this));
        // The breadcrumb is the one flexible part of this line, so it gives way first when the
        // tags and badge need room.
        line2->addWidget(oneLine(m.categoryBreadcrumb, Fonts::ui(ds::fontCaption), DSColor::gray700, this), 1);
        if (m.itemsBadge)
            line2->addWidget(itemsBadge(*m.itemsBadge, this));
        line2->addSpacing(ds::spacingTight);
        line2->addWidget(owner);
        v->addLayout(line2);

        auto* line3 = new QHBoxLayout;
        line3->setSpacing(ds::spacingSmall);
        line3->addWidget(text(m.displayDate, Fonts::figures(ds::fontCaption), DSColor::gray500, this));
        // The small grey dot separates date and account, so it is added only when there is an
        // account to follow it.
        if (account) {
            line3->addWidget(new FixedDot(DSColor::gray300(), 3, this));
            line3->addWidget(accountChip(*account, 110, this));
        }
        line3->addStretch(1);
        v->addLayout(line3);
        // The row already has its layout. Going on would try to install a second one, which Qt
        // refuses.
        return;
    }

    // The description is the only flexible column. The others are fixed at 88, 130, 100, 100 and
    // 120 px, 538 in total, so a row 900 px wide leaves it 362 px less the margins and five gaps.
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(ds::marginRow);
    h->setSpacing(ds::spacingLarge);
    auto* date = text(m.displayDate, Fonts::figures(ds::fontFootnote, QFont::Medium), DSColor::gray500, this);
    date->setFixedWidth(88);
    h->addWidget(date);

    auto* desc = new QVBoxLayout;
    desc->setSpacing(1);
    auto* descRow = new QHBoxLayout;
    descRow->setSpacing(ds::spacingCompact);
    descRow->addWidget(oneLine(m.primaryDesc, Fonts::ui(ds::fontCallout), DSColor::gray900, this), 1);
    if (m.itemsBadge)
        descRow->addWidget(itemsBadge(*m.itemsBadge, this));
    desc->addLayout(descRow);
    if (m.secondaryDesc)
        desc->addWidget(oneLine(*m.secondaryDesc, Fonts::ui(ds::fontCaption), DSColor::gray400, this));
    h->addLayout(desc, 1);

    auto* categoryBox = new QWidget(this);
    // The fixed box keeps the later columns aligned from row to row, whatever the breadcrumb's
    // length and whether or not a nature tag is present.
    categoryBox->setFixedWidth(130);
    auto* cat = new QHBoxLayout(categoryBox);
    cat->setContentsMargins(0, 0, 0, 0);
    cat->setSpacing(ds::spacingCompact);
    cat->addWidget(new FixedDot(categoryColor, 8, categoryBox));
    cat->addWidget(
        oneLine(m.categoryBreadcrumb, Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray700, categoryBox), 1);
    if (m.nature)
        cat->addWidget(new NatureTag(m.nature, categoryBox));
    h->addWidget(categoryBox);

    const QFont noAccountFont = Fonts::ui(ds::fontFootnote);
    QWidget* accountBox = account ? accountChip(*account, 100, this)
                                  : static_cast<QWidget*>(text(QStringLiteral("—"), noAccountFont, DSColor::gray300, this));
    // Fixing the width covers both cases: the chip, which otherwise has only a maximum of 100, and
    // the dash shown when there is no account.
    accountBox->setFixedWidth(100);
    h->addWidget(accountBox);

    auto* ownerBox = new QWidget(this);
    ownerBox->setFixedWidth(100);
    auto* own = new QHBoxLayout(ownerBox);
    own->setContentsMargins(0, 0, 0, 0);
    own->setSpacing(5);
    // The tags were created under the row itself. They must be children of ownerBox, since its
    // layout positions widgets inside that box.
    direction->setParent(ownerBox);
    owner->setParent(ownerBox);
    own->addWidget(direction);
    own->addWidget(owner);
    own->addStretch(1);
    h->addWidget(ownerBox);

    auto* amountBox = new QWidget(this);
    amountBox->setFixedWidth(120);
    auto* amounts = new QVBoxLayout(amountBox);
    amounts->setContentsMargins(0, 0, 0, 0);
    amounts->setSpacing(1);
    amounts->addWidget(text(m.mainAmount, Fonts::figures(ds::fontBody, QFont::DemiBold), amountColor, amountBox), 0,
                       Qt::AlignRight);
    if (m.secondAmount)
        amounts->addWidget(text(*m.secondAmount, Fonts::figures(ds::fontCaption2), DSColor::gray400, amountBox), 0,
                           Qt::AlignRight);
    h->addWidget(amountBox);
}

// A tap counts on release of the left button and only inside the row, so a user can cancel by
// dragging away. An unset onTap is skipped.
void TransactionRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
        onTap();
}

void TransactionRow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* edit = menu.addAction(QStringLiteral("编辑"));
    QAction* remove = menu.addAction(QStringLiteral("删除"));
    // exec() blocks until the menu closes and returns null when it is dismissed, which matches
    // neither action. Editing runs the same callback as a tap.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == edit && onTap)
        onTap();
    else if (chosen == remove && onDelete)
        onDelete();
}

void TransactionRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // The flag is all that paintEvent() reads, and update() only schedules the repaint, so the
    // flag is set first.
    m_hovering = true;
    update();
}

void TransactionRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovering = false;
    update();
}

void TransactionRow::paintEvent(QPaintEvent*)
{
    // Without the hover nothing is painted and the parent's background shows through. The hover
    // fill lies beneath the labels, as child widgets are drawn after their parent.
    if (!m_hovering)
        return;
    QPainter p(this);
    p.fillRect(rect(), DSColor::gray50());
}

} // namespace kovalt
