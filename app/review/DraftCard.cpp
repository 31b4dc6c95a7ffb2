// SPDX-License-Identifier: MIT
#include "app/review/DraftCard.h"

#include "app/review/DecisionCard.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/text/CapsuleLabel.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Symbols.h"
#include "app/kit/text/Tags.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Lays out a draft as a card with a title, an amount, optional details and three buttons, and
// paints the frame behind them. The constructor reads the model once and creates the optional
// widgets only for parts that are present, so the labels do not follow later changes to the model.
// After that only the committing state varies, through setCommitting(). Clicks leave the card as
// signals, and the card itself neither saves nor closes anything.
constexpr int kRadius = 16;
constexpr int kStripe = 3;
constexpr int kPadding = 20;

//! A symbol and a text, as one label.
QWidget* symbolText(const QString& symbol, int symbolSize, const QString& text, const QFont& font,
                    const DynamicColor& color, int gap, QWidget* parent)
{
    // Symbol and text are separate labels because they need different fonts. Their common parent
    // lets the caller name and place them as one widget.
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    row->addWidget(new KitLabel(Symbols::glyph(symbol), Fonts::icon(symbolSize), color, box));
    row->addWidget(new KitLabel(text, font, color, box));
    return box;
}

//! The 4 × 4 dot before a split line.
class Dot : public QWidget {
public:
    explicit Dot(QWidget* parent) : QWidget(parent)
    {
        // A plain QWidget without a layout has no size hint, so the row would have no dependable
        // extent for the dot without a fixed size.
        setFixedSize(4, 4);
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DSColor::indigoSoft());
        p.drawEllipse(rect());
    }
};

} // namespace

DraftCard::DraftCard(DraftCardModel model, QWidget* parent)
    : QWidget(parent)
    , m_model(std::move(model))
{
    setObjectName(QStringLiteral("draftCard"));
    followTheme(this);
    // The constructor reads through m_model because the parameter has been moved from and can no
    // longer be relied on for its contents.
    const DraftCardModel& m = m_model;
    auto* column = new QVBoxLayout(this);
    // The left margin is 3 + 20 = 23, so the content clears the painted stripe and keeps the same
    // padding as on the other sides.
    column->setContentsMargins(kStripe + kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(ds::spacing);

    auto* header = new QHBoxLayout;
    QFont titleFont = Fonts::ui(ds::fontFootnote, QFont::Medium);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    auto* title = new KitLabel(m.title.toUpper(), titleFont, DSColor::indigo, this);
    title->setObjectName(QStringLiteral("draftTitle"));
    header->addWidget(title);
    header->addStretch(1);
    // Without a confidence text no badge is made, and the title has the row to itself.
    if (const auto confidence = m.confidenceText()) {
        auto* badge = symbolText(QStringLiteral("sparkles"), 9, *confidence, Fonts::figures(ds::fontCaption, QFont::Medium),
                                 DSColor::indigo, 3, this);
        badge->setObjectName(QStringLiteral("confidence"));
        header->addWidget(badge);
    }
    column->addLayout(header);

    auto* amountRow = new QHBoxLayout;
    QFont amountFont = Fonts::figures(ds::fontDisplay, QFont::Bold);
    amountFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    auto* amount = new KitLabel(m.amountText(), amountFont, m.amountIsIncome() ? DSColor::income : DSColor::gray900, this);
    amount->setObjectName(QStringLiteral("amount"));
    amountRow->addWidget(amount, 0, Qt::AlignBaseline);
    amountRow->addStretch(1);
    // showsCategory() has to imply that category holds a value, since it is dereferenced without a
    // further check. The same goes for showsDescription() and description below.
    if (m.showsCategory()) {
        auto* chip = new CapsuleLabel(*m.category, Fonts::ui(ds::fontFootnote, QFont::Medium),
                                      QSize(ds::spacingMedium, ds::spacingTight),
                                      [] { return std::pair{DSColor::indigoSoft(), DSColor::gray700()}; }, this);
        chip->setObjectName(QStringLiteral("category"));
        amountRow->addWidget(chip, 0, Qt::AlignVCenter);
    }
    column->addLayout(amountRow);

    if (m.showsDescription()) {
        auto* description = plainLabel(*m.description, ds::fontCallout, QFont::Normal, DSColor::gray700, this);
        description->setObjectName(QStringLiteral("description"));
        // Caps the text at the height of two lines plus 2 pixels of slack. With a line spacing of
        // 20 that is 20 * 2 + 2 = 42, and text beyond that height is not visible.
        description->setMaximumHeight(QFontMetrics(description->font()).lineSpacing() * 2 + 2);
        column->addWidget(description);
    }

    if (m.showsSplitBox()) {
        auto* box = new RoundedBox(DSColor::gray50, 1.0, 8, this);
        box->setObjectName(QStringLiteral("splitBox"));
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(ds::margins(ds::spacingMedium, ds::spacingSmall));
        lines->setSpacing(ds::spacingTight);
        auto* head = new QHBoxLayout;
        auto* count = symbolText(QStringLiteral("list.bullet"), ds::fontCaption, m.itemCountText(),
                                 Fonts::ui(ds::fontCaption), DSColor::gray500, ds::spacingTight, box);
        count->setObjectName(QStringLiteral("itemCount"));
        head->addWidget(count);
        head->addStretch(1);
        if (const auto warning = m.sumWarning()) {
            auto* w = new KitLabel(*warning, Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::warning, box);
            w->setObjectName(QStringLiteral("sumWarning"));
            head->addWidget(w);
        }
        lines->addLayout(head);
        auto* rows = new QVBoxLayout;
        rows->setSpacing(ds::spacingHairline);
        // The model decides which items get a row. moreItemsText() below supplies a closing line
        // when there is one to show.
        for (const auto& item : m.shownItems()) {
            auto* row = new QHBoxLayout;
            row->setSpacing(ds::spacingSmall);
            row->addWidget(new Dot(box), 0, Qt::AlignVCenter);
            auto* name = new KitLabel(item.name, Fonts::ui(ds::fontCaption), DSColor::gray700, box);
            name->setObjectName(QStringLiteral("itemName"));
            row->addWidget(name);
            row->addStretch(1);
            // The stretch before it can shrink to nothing, so this fixed gap keeps a long name
            // from touching the amount.
            row->addSpacing(ds::spacingCompact);
            row->addWidget(new KitLabel(m.itemAmountText(item), Fonts::figures(ds::fontCaption, QFont::Medium),
                                        DSColor::gray700, box));
            rows->addLayout(row);
        }
        lines->addLayout(rows);
        if (const auto more = m.moreItemsText()) {
            auto* label = new KitLabel(*more, Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray400, box);
            label->setObjectName(QStringLiteral("moreItems"));
            lines->addWidget(label);
        }
        column->addWidget(box);
    }

    auto* meta = new QHBoxLayout;
    meta->setSpacing(ds::spacing);
    if (m.date) {
        auto* date = symbolText(QStringLiteral("calendar"), ds::fontCaption, *m.date, Fonts::ui(ds::fontCaption),
                                DSColor::gray500, ds::spacingTight, this);
        date->setObjectName(QStringLiteral("date"));
        meta->addWidget(date);
    }
    if (m.spender) {
        auto* tag = new SpenderTag(*m.spender, false, this);
        tag->setObjectName(QStringLiteral("spender"));
        meta->addWidget(tag);
    }
    // Holds the date and the spender at the left edge. With neither present the row is simply
    // empty.
    meta->addStretch(1);
    column->addLayout(meta);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, ds::spacingHairline, 0, 0);
    actions->setSpacing(ds::spacingSmall);
    m_skip = DSButton::ghost(QStringLiteral("跳过"), DSColor::gray500, this);
    m_skip->setObjectName(QStringLiteral("skipButton"));
    // Each button's click is passed straight on as a signal of the card, so the code that handles
    // the signal decides what follows, including when to call setCommitting().
    connect(m_skip, &QAbstractButton::clicked, this, &DraftCard::skipRequested);
    actions->addWidget(m_skip);
    m_edit = DSButton::secondary(QStringLiteral("改字段"), ControlSize::Small, this);
    m_edit->setObjectName(QStringLiteral("editButton"));
    connect(m_edit, &QAbstractButton::clicked, this, &DraftCard::editRequested);
    actions->addWidget(m_edit);
    actions->addStretch(1);
    m_spinner = new Spinner(14, this);
    actions->addWidget(m_spinner);
    m_confirm = DSButton::primary(m.confirmLabel, ControlSize::Small, this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setSymbol(QStringLiteral("checkmark"));
    connect(m_confirm, &QAbstractButton::clicked, this, &DraftCard::confirmRequested);
    actions->addWidget(m_confirm);
    column->addLayout(actions);
    // Uses both m_spinner and m_confirm, so it has to come after they are created. For a card that
    // starts idle it is also what hides the spinner.
    setCommitting(m.isCommitting);
}

void DraftCard::setCommitting(bool committing)
{
    // The flag in the model is kept in step with the widgets. While committing, the spinner shows
    // and the confirm button is disabled, so a repeated click emits no second confirmRequested.
    // The skip and edit buttons are left as they are.
    m_model.isCommitting = committing;
    m_spinner->setVisible(committing);
    m_confirm->setEnabled(!committing);
}

void DraftCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = roundedPath(rect(), kRadius);
    p.fillPath(shape, SystemColor::controlBackground());
    p.setClipPath(shape); // the card is clipped to its shape: the bar follows the corners
    p.fillRect(QRectF(0, 0, kStripe, height()), DSColor::indigo());
    // Clipping ends before the outline is drawn, so the clip edge cannot cut into its antialiased
    // pixels. The outline comes last and therefore lies over the stripe as well as the background.
    p.setClipping(false);
    strokeInside(p, rect(), kRadius, withAlpha(DSColor::indigo(), 0.18), 1);
}

} // namespace kovalt
