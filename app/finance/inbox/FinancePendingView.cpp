// SPDX-License-Identifier: MIT
#include "app/finance/inbox/FinancePendingView.h"

#include "app/kit/layout/ClearLayout.h"
#include "app/review/ChatOldValues.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Symbols.h"
#include "app/kit/text/ViewModifiers.h"
#include "core/chat/KovaltChatStore.h"
#include "core/appstate/AppState.h"
#include "core/store/Detach.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace kovalt {

namespace {

//! The gap card's surface: control background, a warning bar on the left, a warning outline.
class GapSurface : public QWidget {
public:
    // Puts the chat's proposals and the store's review rows on one scrolling page fed by
    // FinancePendingModel. The constructor builds the fixed frame of header, banner and an empty
    // body; after that the model's changed signal runs refresh(), which rewrites the header and
    // banner, rebuilds the cards when their key differs and opens a redirect alert. Buttons on the
    // cards only call the model or its row actions, and the page follows through the next changed
    // signal. The card and sheet builders come from the host in m_cards and may be empty.
    explicit GapSurface(QWidget* parent) : QWidget(parent) { followTheme(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel comes off each side: a card 200 px wide gets a shape from 0.5 to 199.5.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = roundedPath(r, 16);
        p.fillPath(shape, SystemColor::controlBackground());
        // The 3 px bar is a plain rectangle, so the clip is what rounds its left corners with the
        // card. The restore drops the clip again before the outline is drawn.
        p.save();
        p.setClipPath(shape);
        p.fillRect(QRectF(0, 0, 3, height()), DSColor::warning());
        p.restore();
        strokeInside(p, r, 16, withAlpha(DSColor::warning(), 0.30), 1);
    }
};

//! A count on a grey capsule.
class CountCapsule : public QWidget {
public:
    // The number is fixed for the life of the capsule. A changed count arrives with a new section
    // header from rebuildContent().
    CountCapsule(std::size_t count, QWidget* parent) : QWidget(parent), m_text(QString::number(count))
    {
        setObjectName(QStringLiteral("sectionCount"));
        setAccessibleName(m_text);
        followTheme(this);
    }
    QSize sizeHint() const override
    {
        // The text's width plus 6 px at each end, so a 20 px number makes a 32 px capsule. The
        // font has to stay the one paintEvent() draws with, or the text no longer fits.
        return {QFontMetrics(Fonts::ui(ds::fontFootnote, QFont::Medium)).horizontalAdvance(m_text) + 12, 18};
    }
    const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(capsulePath(QRectF(rect())), DSColor::gray100());
        p.setFont(Fonts::ui(ds::fontFootnote, QFont::Medium));
        p.setPen(DSColor::gray500());
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

} // namespace

// The model is a child of this view and goes with it. A builder missing from `cards` is tolerated:
// rebuildContent() leaves out chat or draft cards it cannot build, and ReviewEditSheet opens
// nothing without its own.
FinancePendingView::FinancePendingView(AppState& app, KovaltChatStore& chat, FinanceReviewCards cards, QWidget* parent,
                                       const Clock& clock)
    : QScrollArea(parent), m_model(new FinancePendingModel(app.finance(), chat, this)), m_cards(std::move(cards))
{
    setObjectName(QStringLiteral("FinancePendingView"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    PageHeader::Options options;
    options.subtitle = FinancePendingModel::subtitle(0);
    m_header = new PageHeader(QStringLiteral("待审核"), options, content);
    column->addWidget(m_header);
    m_banner = new SectionStatusBanner(content, clock);
    m_banner->setRetryLabel(QStringLiteral("重试"));
    // A slot cannot await the model's task, so detach() takes it over under a label. The reload
    // key and showEvent() do the same.
    connect(m_banner, &SectionStatusBanner::retry, this, [this] { detach(m_model->retry(), "inbox retry"); });
    column->addWidget(m_banner);
    // The cards get a widget and layout of their own, so that clearing m_contentLayout never
    // touches the header or the banner. The stretch below it takes up spare height and keeps a
    // short page at the top.
    auto* body = new QWidget(content);
    m_contentLayout = new QVBoxLayout(body);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(16);
    column->addWidget(body);
    column->addStretch(1);
    setWidget(content);

    // The desktop's refresh key stands for pull-to-refresh: review rows first, then the chat's list.
    auto* reload = new QShortcut(QKeySequence::Refresh, this);
    connect(reload, &QShortcut::activated, this, [this] { detach(m_model->refresh(), "inbox refresh"); });

    // Needs the model's row actions and m_cards, so it comes after both are set. The sheet listens
    // to the row actions itself; this view only starts an edit through beginEdit().
    m_editSheet = new ReviewEditSheet(m_model->rows(), m_cards.editSheet, QStringLiteral("改归类草稿"),
                                      QStringLiteral("确认入账"), this);
    // The connection reports later changes only; the direct call after it fills the page with what
    // the model already holds.
    connect(m_model, &FinancePendingModel::changed, this, &FinancePendingView::refresh);
    refresh();
}

// Qt sends this each time the page is shown, not just the first time, so appear() is called
// repeatedly over the life of the view.
void FinancePendingView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    detach(m_model->appear(), "inbox appear");
}

// Runs on each change the model reports, however small. That is affordable because
// rebuildContent() returns early on an unchanged key and syncAlert() does nothing while an alert
// is open.
void FinancePendingView::refresh()
{
    m_header->subtitleLabel()->setText(FinancePendingModel::subtitle(m_model->total()));
    m_banner->setState(m_model->finance().state());
    rebuildContent();
    syncAlert();
}

// Title and capsule are children of the returned row, so deleting the row removes both. The caller
// adds the row to a layout.
QWidget* FinancePendingView::sectionHeader(const QString& title, std::size_t count, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("sectionHeader"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(6);
    auto* name = uiLabel(title, ds::fontCallout, DSColor::gray700, row, QFont::Medium);
    name->setObjectName(QStringLiteral("sectionTitle"));
    layout->addWidget(name);
    layout->addWidget(new CountCapsule(count, row));
    layout->addStretch(1);
    return row;
}

// Rebuilds the cards from scratch, but only when a text key made from the lists and row states
// differs from the last one. Without that check each changed signal would replace the cards under
// the user's pointer and drop keyboard focus.
void FinancePendingView::rebuildContent()
{
    const auto chatItems = m_model->financePending();
    const auto& rows = m_model->finance().pendingImports();
    // With both lists empty the key is "empty;|" when the empty card is due and "|" when it is
    // not, so the switch between the two still rebuilds.
    QString key = m_model->showsEmptyState() ? QStringLiteral("empty;") : QString();
    for (const PendingItem& item : chatItems)
        key += item.id + u',' + QString::number(qHash(item)) + u';';
    // Separates the two lists. It also means the key is never empty, so the first call differs
    // from the initial m_contentKey and always builds.
    key += u'|';
    for (const PendingImport& row : rows) {
        const auto gap = m_model->gapState(row.id);
        // Row 7 with a confirm running and no gap action under way gives "7,<hash>*-;". A row
        // state that cards draw but this key lacks would leave an old card on screen.
        key += QString::number(row.id) + u',' + QString::number(qHash(row)) + (m_model->rows().isConfirming(row.id) ? u'*' : u'-')
            + (gap.working ? u'w' : u'-') + gap.errorMessage.value_or(QString()) + u';';
    }
    if (key == m_contentKey)
        return;
    m_contentKey = key;
    clearLayout(m_contentLayout);
    QWidget* parent = m_contentLayout->parentWidget();
    // With nothing to list and no empty state due, the body simply stays blank.
    if (chatItems.empty() && rows.empty()) {
        if (m_model->showsEmptyState()) {
            auto* empty = new EmptyStateCard(QStringLiteral("checkmark.seal"), QStringLiteral("没有待审核的账"),
                                             QStringLiteral("截图识别、对账揪出的、LLM 自动分类的账会汇到这，等你逐条核。"),
                                             std::nullopt, parent);
            empty->setObjectName(QStringLiteral("inboxEmpty"));
            m_contentLayout->addWidget(empty);
        }
        return;
    }
    // Adds a header and a box below it and returns the box with its layout. Cards in the box are
    // 12 px apart, while headers and boxes on the page are 16 px apart.
    auto group = [&](const QString& title, std::size_t count) {
        m_contentLayout->addWidget(sectionHeader(title, count, parent));
        auto* box = new QWidget(parent);
        auto* cards = new QVBoxLayout(box);
        cards->setContentsMargins(0, 0, 0, 0);
        cards->setSpacing(12);
        m_contentLayout->addWidget(box);
        return std::pair{box, cards};
    };
    if (!chatItems.empty()) {
        auto [box, cards] = group(QStringLiteral("Chat / 批量录入"), chatItems.size());
        box->setObjectName(QStringLiteral("chatGroup"));
        for (const PendingItem& item : chatItems) {
            if (!m_cards.chatCard)
                break;
            ChatCardSpec spec;
            spec.sourceText = item.source_text.value_or(QString());
            // The callbacks run long after chatItems, a local of this function, is gone, so they
            // keep a copy of the id instead of a reference to the item.
            const QString id = item.id;
            spec.onConfirm = [this, id] { m_model->confirmChat(id); };
            spec.onReject = [this, id] { m_model->rejectChat(id); };
            spec.onEdit = [this](const PendingItem& edited) { m_model->applyEditedChat(edited); };
            // Only the finance transactions are given as the source of old values; the two lists
            // before them are left empty.
            spec.oldValues = oldValuesForUpdate(item, {}, {}, m_model->finance().transactions());
            // `spec` ends with this turn of the loop, so a builder has to copy whatever its card
            // uses later.
            cards->addWidget(m_cards.chatCard(item, spec, box));
        }
    }
    if (!rows.empty()) {
        auto [box, cards] = group(QStringLiteral("OCR / 自动归类 / 对账"), rows.size());
        box->setObjectName(QStringLiteral("reviewGroup"));
        for (const PendingImport& row : rows) {
            // Gap cards are built here and need no lent builder. That is why a missing draftCard
            // skips a single row below, where a missing chatCard ends its whole loop.
            if (row.isReconcileGap()) {
                cards->addWidget(gapCard(row, box));
                continue;
            }
            if (!m_cards.draftCard)
                continue;
            DraftCardSpec spec = reviewRowDraftCard(row, m_model->rows().isConfirming(row.id));
            // Each callback holds its own copy of the row, as it runs after the loop. Editing goes
            // straight to the row actions, whose changed signal makes ReviewEditSheet open the
            // dialog.
            spec.onEdit = [this, row] { m_model->rows().beginEdit(row); };
            spec.onConfirm = [this, row] { m_model->confirmRow(row); };
            spec.onSkip = [this, row] { m_model->skipRow(row); };
            cards->addWidget(m_cards.draftCard(spec, box));
        }
    }
}

// Draws a snapshot of the row's gap state. The card is never updated in place: a started action or
// a new error changes the key in rebuildContent(), which makes a new card.
QWidget* FinancePendingView::gapCard(const PendingImport& row, QWidget* parent)
{
    const auto state = m_model->gapState(row.id);
    auto* card = new GapSurface(parent);
    card->setObjectName(QStringLiteral("gapCard"));
    auto* column = new QVBoxLayout(card);
    // The left margin is the usual 20 px plus the 3 px warning bar that GapSurface paints.
    column->setContentsMargins(23, 20, 20, 20);
    column->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(new KitLabel(Symbols::glyph(u"arrow.left.arrow.right"), Fonts::icon(12), DSColor::warning, card));
    heading->addWidget(uiLabel(QStringLiteral("对账缺口"), ds::fontFootnote, DSColor::warning, card, QFont::Medium));
    heading->addStretch(1);
    if (state.working)
        heading->addWidget(new Spinner(14, card));
    column->addLayout(heading);
    // A row without an amount shows as zero.
    auto* amount = new KitLabel(DSFormat::amount(row.amount.value_or(0), row.currency), Fonts::figures(26, QFont::Bold),
                                DSColor::gray900, card);
    amount->setObjectName(QStringLiteral("gapAmount"));
    column->addWidget(amount);
    if (const auto description = FinancePendingModel::gapDescription(row)) {
        auto* text = uiLabel(*description, ds::fontCallout, DSColor::gray700, card);
        text->setObjectName(QStringLiteral("gapDescription"));
        text->setWordWrap(true);
        // Caps the text at two lines: with a line spacing of 20 px the label is at most 42 px
        // high, and longer text is cut off.
        text->setMaximumHeight(QFontMetrics(text->font()).lineSpacing() * 2 + 2);
        column->addWidget(text);
    }
    if (state.errorMessage) {
        auto* error = new QWidget(card);
        auto* errorRow = new QHBoxLayout(error);
        errorRow->setContentsMargins(0, 0, 0, 0);
        errorRow->setSpacing(4);
        errorRow->addWidget(new KitLabel(Symbols::glyph(u"exclamationmark.triangle.fill"), Fonts::icon(11), DSColor::warning, error));
        auto* message = uiLabel(*state.errorMessage, ds::fontCaption, DSColor::warning, error);
        message->setObjectName(QStringLiteral("gapError"));
        message->setWordWrap(true);
        errorRow->addWidget(message, 1);
        column->addWidget(error);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    const PendingImport target = row;
    // Makes one click handler per action, each with its own copy of the row. The handler keeps the
    // bare pointer to the action name, so pass string literals only; a temporary would be gone by
    // the time of the click.
    auto act = [this, target](const char* action) {
        return [this, target, action] { detach(m_model->act(target, QString::fromLatin1(action)), "resolve gap"); };
    };
    auto* settle = DSButton::secondary(QStringLiteral("直接平账"), ControlSize::Small, card);
    settle->setObjectName(QStringLiteral("gapSettle"));
    connect(settle, &QAbstractButton::clicked, this, act("settle"));
    auto* importCsv = DSButton::primary(QStringLiteral("导账单查明细"), ControlSize::Small, card);
    importCsv->setObjectName(QStringLiteral("gapImportCsv"));
    connect(importCsv, &QAbstractButton::clicked, this, act("import_csv"));
    auto* ignore = DSButton::ghost(QStringLiteral("忽略"), DSColor::gray500, card);
    ignore->setObjectName(QStringLiteral("gapIgnore"));
    connect(ignore, &QAbstractButton::clicked, this, act("ignore"));
    // While an action on this gap is running no second one can be started from its card.
    for (DSButton* b : {settle, importCsv, ignore})
        b->setEnabled(!state.working);
    buttons->addWidget(settle);
    buttons->addWidget(importCsv);
    buttons->addStretch(1);
    buttons->addWidget(ignore);
    column->addLayout(buttons);
    return card;
}

// Opens at most one alert. m_alert is a QPointer and turns null when the box is deleted; until
// then a further redirect is left for a later refresh().
void FinancePendingView::syncAlert()
{
    const auto redirect = m_model->pendingRedirect();
    if (!redirect || m_alert)
        return;
    // Copied so that closing the box dismisses the redirect it showed, even if another one is
    // pending by then.
    const std::int64_t row = redirect->first;
    m_alertRow = row;
    m_alert = new QMessageBox(QMessageBox::Information, QStringLiteral("已挂回该账户"),
                              FinancePendingModel::redirectMessage(redirect->second), QMessageBox::NoButton, this);
    m_alert->setObjectName(QStringLiteral("redirectAlert"));
    // The message is shown as written; Qt would otherwise guess whether it is rich text.
    m_alert->setTextFormat(Qt::PlainText);
    m_alert->addButton(QStringLiteral("知道了"), QMessageBox::AcceptRole);
    m_alert->setWindowModality(Qt::WindowModal);
    QPointer<FinancePendingModel> model(m_model);
    QMessageBox* box = m_alert;
    connect(box, &QMessageBox::finished, this, [model, row, box] {
        // Any way of closing the alert forgets the redirect.
        box->deleteLater();
        if (model)
            model->dismissRedirect(row);
    });
    // open() returns at once, unlike exec(), so the answer arrives through the finished handler
    // above.
    m_alert->open();
}

QDialog* FinancePendingView::editSheet() const
{
    return m_editSheet->dialog();
}

} // namespace kovalt
