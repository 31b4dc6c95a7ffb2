// SPDX-License-Identifier: MIT
#include "app/review/ProposedDeleteCard.h"

#include "app/review/DecisionCard.h"

#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {

// Builds the card for one proposed deletion and keeps its widgets in step with the status. The
// constructor lays out the preview, the warning and the button line once; refresh then sets
// everything that depends on the status, and setStatus stores a new status and runs refresh again.
// A click only emits a signal and leaves the status alone, so the confirm button shows no progress
// until setStatus is called with deleting.
ProposedDeleteCard::ProposedDeleteCard(QUuid eventId, QString domain, std::int64_t targetId, QString preview,
                                       ProposedDeleteStatus status, QWidget* parent)
    : ConfirmationCardFrame(
          [this] { return accentCardLook(DSColor::expense(), toneColor(m_model.statusBadge().second)()); },
          Bar::Square, parent)
    , m_eventId(eventId)
    , m_model{std::move(domain), targetId, std::move(preview), status}
{
    setObjectName(QStringLiteral("proposedDeleteCard"));
    setTitle(m_model.title());

    // Decided once, here: an empty preview gets no label at all, and refresh never touches it.
    if (const QString shown = m_model.previewShown(); !shown.isEmpty()) {
        auto* preview = plainLabel(shown, ds::fontCallout, QFont::Normal, DSColor::gray700, this);
        preview->setObjectName(QStringLiteral("preview"));
        // The model cuts the text at line breaks only, so the height is capped too: with a line
        // spacing of 18 px the label gets at most 18 * 4 + 2 = 74 px.
        preview->setMaximumHeight(QFontMetrics(preview->font()).lineSpacing() * 4 + 2);
        contentLayout()->addWidget(preview);
    }

    auto* warning = new QHBoxLayout;
    warning->setSpacing(4);
    auto* symbol = new KitLabel(Symbols::glyph(u"exclamationmark.triangle.fill"), Fonts::icon(11), DSColor::expense, this);
    warning->addWidget(symbol, 0, Qt::AlignTop);
    const QColor soft = withAlpha(DSColor::expense(), 0.85);
    auto* text = new KitLabel(ProposedDeleteCardModel::kWarning, Fonts::ui(ds::fontFootnote, QFont::Medium),
                              DynamicColor(soft), this);
    text->setObjectName(QStringLiteral("warning"));
    text->setWordWrap(true);
    warning->addWidget(text, 1);
    contentLayout()->addLayout(warning);

    m_buttonLine = new QWidget(this);
    auto* line = new QHBoxLayout(m_buttonLine);
    line->setContentsMargins(0, 4, 0, 0);
    line->setSpacing(8);
    m_confirm = new CapsuleButton(QStringLiteral("trash"), QStringLiteral("确认删除"), DSColor::expense,
                                  DynamicColor(Qt::white), m_buttonLine);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    // While deleting, confirmEnabled is false and no second request goes out, whatever state the
    // button is in.
    connect(m_confirm, &QAbstractButton::clicked, this, [this] {
        if (m_model.confirmEnabled())
            emit confirmRequested();
    });
    line->addWidget(m_confirm);
    m_cancel = new CapsuleButton(QStringLiteral("xmark"), QStringLiteral("取消"), DSColor::gray100, DSColor::gray700,
                                 m_buttonLine);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancel, &QAbstractButton::clicked, this, &ProposedDeleteCard::cancelRequested);
    line->addWidget(m_cancel);
    line->addStretch(1);
    contentLayout()->addWidget(m_buttonLine);
    // Must come last: refresh dereferences the button line and both buttons.
    refresh();
}

void ProposedDeleteCard::setStatus(ProposedDeleteStatus status)
{
    m_model.status = status;
    refresh();
}

void ProposedDeleteCard::refresh()
{
    setBadge(m_model.statusBadge().first);
    // setBadge gets only the text. The tone is read from m_model by the look function handed to
    // the base class, so a repaint is requested for it.
    update();
    // Confirmed and cancelled hide the whole line. Deleting keeps it, with confirm disabled and
    // busy and cancel hidden.
    m_buttonLine->setVisible(m_model.showsButtons());
    m_confirm->setText(m_model.confirmText());
    m_confirm->setAccessibleName(m_model.confirmText());
    m_confirm->setBusy(m_model.confirmBusy());
    m_confirm->setFillOpacity(m_model.confirmBusy() ? 0.6 : 1.0);
    m_confirm->setEnabled(m_model.confirmEnabled());
    m_cancel->setVisible(m_model.showsCancel());
}

} // namespace kovalt
