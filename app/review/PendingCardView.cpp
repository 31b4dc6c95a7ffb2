// SPDX-License-Identifier: MIT
#include "app/review/PendingCardView.h"

#include "app/review/DecisionCard.h"
#include "app/review/PendingEditSheet.h"
#include "app/kit/text/CapsuleLabel.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/text/LineLimitedLabel.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/SectionStatus.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Builds the card's body out of what PendingCardModel says about the item, and turns clicks into
// signals. All of the body hangs under one widget, m_body, which rebuild() throws away and makes
// anew on construction and whenever setItem() brings another state; setWorking() leaves it
// standing and just switches the present buttons and the spinner. Confirm and reject go straight
// out as signals. Edit opens a sheet on a PendingEditModel of its own, whose result comes back
// through onSaved() and leaves as edited().
QWidget* detailRow(const QString& label, const QString& value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* name = new KitLabel(label, Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray400, row);
    name->setMinimumWidth(32);
    layout->addWidget(name, 0, Qt::AlignTop);
    // At most two lines: a long sentence must not push the card's buttons out of view.
    auto* text = new LineLimitedLabel(value, Fonts::ui(ds::fontCallout), DSColor::gray700, 2, row);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setObjectName(QStringLiteral("detailValue"));
    layout->addWidget(text, 1, Qt::AlignTop);
    return row;
}

} // namespace

PendingCardView::PendingCardView(PendingItem item, QString sourceText, QString assistantText, bool isWorking,
                                 PendingEditContext editContext, std::optional<PendingCardModel::OldValues> oldValues,
                                 QWidget* parent)
    : ConfirmationCardFrame(
          [this] {
              // The base is constructed before m_model, so the frame gets a function rather than
              // finished colours. It must not be run until the members exist, and it picks up the
              // new tones after setItem() replaces the model.
              return accentCardLook(toneColor(m_model.accentColor())(), toneColor(m_model.statusBadge().second)());
          },
          Bar::Square, parent)
    , m_model(std::move(item), std::move(oldValues))
    , m_sourceText(std::move(sourceText))
    , m_assistantText(std::move(assistantText))
    , m_working(isWorking)
    , m_editContext(std::move(editContext))
{
    setObjectName(QStringLiteral("pendingCard"));
    rebuild();
}

void PendingCardView::setItem(PendingItem item)
{
    // The old values live in the model being replaced, so they are handed on to the new one;
    // without that, the card would lose them after the first edit. The quotation, the agent's text
    // and the working state are members of the card and stay as they are.
    m_model = PendingCardModel(std::move(item), m_model.oldValues());
    rebuild();
}

void PendingCardView::setWorking(bool working)
{
    if (m_working == working)
        return;
    m_working = working;
    // The buttons are null when the item is not pending, and m_edit also when the model shows no
    // edit. The flag is stored either way, and the next rebuild() applies it.
    for (auto* button : {m_confirm, m_reject, m_edit})
        if (button)
            button->setEnabled(!working);
    if (m_spinner)
        m_spinner->setVisible(working);
}

void PendingCardView::rebuild()
{
    const PendingCardModel& m = m_model;
    setTitle(m.headerText());
    setBadge(m.statusBadge().first);
    // The tones are read through the function given to the frame, so a repaint is asked for here
    // to let them follow the new model.
    update();

    if (m_body) {
        m_body->hide(); // replaced at once, never painted under its successor
        // Deletion waits for the event loop because a slot on confirmRequested() may call
        // setItem(): the clicked button belongs to this body and is still emitting. Until then the
        // hidden body takes no room in the layout.
        m_body->deleteLater();
    }
    // These point into the body just given up. Cleared, they read as null from the accessors and
    // in setWorking() if the new item gets no buttons.
    m_confirm = m_reject = m_edit = nullptr;
    m_spinner = nullptr;
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacingSmall);

    if (!m_sourceText.isEmpty()) {
        auto* quote = new LineLimitedLabel(u'「' + m_sourceText + u'」', Fonts::ui(ds::fontCallout), DSColor::gray500, 4, m_body);
        quote->setTextInteractionFlags(Qt::TextSelectableByMouse);
        quote->setObjectName(QStringLiteral("sourceQuote"));
        column->addWidget(quote);
    }

    auto* headline = new QHBoxLayout;
    headline->setSpacing(12);
    auto* title = new KitLabel(m.headlineText(), Fonts::figures(ds::fontTitle, QFont::DemiBold), DSColor::gray900, m_body);
    title->setObjectName(QStringLiteral("headline"));
    headline->addWidget(title, 0, Qt::AlignBaseline);
    if (const auto tag = m.secondaryTag()) {
        // The colours are passed as a function, not as values, so they are looked up when the
        // label asks for them.
        auto* chip = new CapsuleLabel(*tag, Fonts::ui(ds::fontCallout), QSize(ds::spacingSmall, 3),
                                      [] { return std::pair{DSColor::gray100(), DSColor::gray700()}; }, m_body);
        chip->setObjectName(QStringLiteral("secondaryTag"));
        headline->addWidget(chip, 0, Qt::AlignVCenter);
    }
    if (const auto account = m.accountDisplay()) {
        CapsuleLabel::Look look{Fonts::ui(ds::fontCallout, QFont::Medium), QSizeF(ds::spacingMedium, 3), [] {
            return std::pair{withAlpha(DSColor::indigo(), 0.1), SystemColor::label()};
        }};
        look.outline = DSColor::indigo;
        look.outlineOpacity = 0.25;
        look.symbol = QStringLiteral("arrow.right");
        look.symbolSize = 10;
        look.symbolInk = DSColor::indigo;
        look.symbolOpacity = 0.6;
        auto* chip = new CapsuleLabel(*account, look, m_body);
        chip->setObjectName(QStringLiteral("accountChip"));
        headline->addWidget(chip, 0, Qt::AlignVCenter);
    }
    headline->addStretch(1);
    column->addLayout(headline);

    const auto rows = m.kvRows();
    if (!rows.empty()) {
        auto* list = new QVBoxLayout;
        list->setSpacing(4);
        for (const auto& [label, value] : rows)
            list->addWidget(detailRow(label, value, m_body));
        column->addLayout(list);
    }

    const auto splits = m.splitItems();
    if (!splits.empty()) {
        auto* box = new RoundedBox(DSColor::gray100, 0.5, 6, m_body);
        box->setObjectName(QStringLiteral("splitBox"));
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(6, 4, 6, 4);
        lines->setSpacing(3);
        QFont heading = Fonts::ui(ds::fontFootnote, QFont::Medium);
        heading.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        auto* caption = new KitLabel(QStringLiteral("拆分明细"), heading, DSColor::gray400, box);
        caption->setContentsMargins(0, 2, 0, 0);
        lines->addWidget(caption);
        // The stretch between the two labels pushes the amounts to the right edge, where two fixed
        // decimals keep them lined up: 12.5 reads 12.50.
        for (const auto& [name, amount] : splits) {
            auto* line = new QHBoxLayout;
            line->setSpacing(8);
            line->addWidget(new KitLabel(name, Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray700, box));
            line->addStretch(1);
            line->addWidget(new KitLabel(fixedDecimals(amount, 2), Fonts::figures(ds::fontFootnote, QFont::Medium),
                                         DSColor::gray700, box));
            lines->addLayout(line);
        }
        column->addWidget(box);
    }

    if (!m_assistantText.isEmpty()) {
        auto* note = plainLabel(m_assistantText, ds::fontFootnote, QFont::Medium, DSColor::gray400, m_body);
        // The italic goes onto a copy of the label's font, which keeps the size and weight
        // plainLabel() was given.
        QFont italic = note->font();
        italic.setItalic(true);
        note->setFont(italic);
        note->setObjectName(QStringLiteral("assistantText"));
        column->addWidget(note);
    }

    // An item that is no longer pending gets no action row, so all four pointers stay null.
    if (m.isPending()) {
        auto* actions = new QHBoxLayout;
        actions->setContentsMargins(0, 4, 0, 0);
        actions->setSpacing(8);
        m_confirm = new CapsuleButton(m.confirmIcon(), m.confirmLabel(), toneColor(m.confirmBackground()),
                                      DynamicColor(Qt::white), m_body);
        m_confirm->setObjectName(QStringLiteral("confirmButton"));
        connect(m_confirm, &QAbstractButton::clicked, this, &PendingCardView::confirmRequested);
        actions->addWidget(m_confirm);
        m_reject = new CapsuleButton(QStringLiteral("xmark"), QStringLiteral("撤销"), DSColor::gray100, DSColor::gray700,
                                     m_body);
        m_reject->setObjectName(QStringLiteral("rejectButton"));
        connect(m_reject, &QAbstractButton::clicked, this, &PendingCardView::rejectRequested);
        actions->addWidget(m_reject);
        if (m.showsEdit()) {
            m_edit = new CapsuleButton(QStringLiteral("pencil"), QStringLiteral("改"), DSColor::gray100,
                                       DSColor::gray700, m_body);
            m_edit->setObjectName(QStringLiteral("editButton"));
            connect(m_edit, &QAbstractButton::clicked, this, &PendingCardView::openEditSheet);
            actions->addWidget(m_edit);
        }
        m_spinner = new Spinner(10, m_body);
        m_spinner->setObjectName(QStringLiteral("workingSpinner"));
        m_spinner->setContentsMargins(4, 0, 0, 0);
        actions->addSpacing(4);
        actions->addWidget(m_spinner);
        // Hiding it explicitly matters: a child hidden this way stays hidden when its parent is
        // shown.
        m_spinner->setVisible(m_working);
        actions->addStretch(1);
        column->addLayout(actions);
        // New buttons start enabled. A rebuild in the middle of a request would otherwise offer
        // confirm and reject again while m_working is still set.
        for (auto* button : {m_confirm, m_reject, m_edit})
            if (button)
                button->setEnabled(!m_working);
    }
    contentLayout()->addWidget(m_body);
}

void PendingCardView::openEditSheet()
{
    // One sheet at a time: a second call brings the open one to the front and keeps what was typed
    // there.
    if (m_sheet) {
        m_sheet->raise();
        return;
    }
    // The model belongs to the card: a save still running when the sheet is closed completes and
    // reports (the request is not called off).
    auto* model = new PendingEditModel(m_model.item(), true, m_editContext, this);
    connect(model, &PendingEditModel::saved, this, &PendingCardView::onSaved);
    m_sheet = new PendingEditSheet(model, this);
    // Cleared on closing, not on destruction, so the next click opens a fresh sheet even if the
    // old dialog object still exists.
    connect(m_sheet, &QDialog::finished, this, [this] { m_sheet.clear(); });
    // An idle model goes as soon as the sheet closes. One that is saving waits for saveEnded(),
    // which save() emits after saved(), so closing the sheet from within onSaved() is still in
    // time to connect.
    connect(m_sheet, &QDialog::finished, model, [model] {
        if (!model->saving())
            model->deleteLater();
        else
            connect(model, &PendingEditModel::saveEnded, model, &QObject::deleteLater);
    });
    m_sheet->open();
}

void PendingCardView::onSaved(const PendingItem& item, bool thenConfirm)
{
    // The sheet may have been closed by the user while the save ran, hence the check.
    if (m_sheet)
        m_sheet->accept();
    // The order matters: the host receives the stored item first and is asked to confirm after
    // that, so it confirms the edited version and not the one before.
    emit edited(item);
    if (thenConfirm)
        emit confirmRequested();
}

} // namespace kovalt
