// SPDX-License-Identifier: MIT
#include "app/mail/detail/MailDetailPane.h"

#include "app/kit/cards/Cards.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"
#include "app/kit/theme/Theme.h"
#include "app/mail/MailChips.h"
#include "app/mail/MailStates.h"
#include "app/mail/detail/MailBodyView.h"
#include "core/mail/MailStore.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kovalt {

namespace {

// Builds the column for one selected mail and keeps it in step with MailDetailModel. Each change
// of the model runs render(), which picks the state and either hands the cached detail to
// showDetail() or takes the cards down. The skeleton and the body live as long as the pane and are
// only shown or hidden, while the header, action bar, AI card and error card are made anew and
// retired as needed. A click in the action bar goes to the model and the store, and comes back as
// another render().
constexpr int kActionMinWidth = 56;
constexpr int kActionSymbol = 18;

//! What the header, the bar and the AI card are made of: a change of anything else (the
//! snippet, say) keeps them.
bool sameFace(const MailDetail& a, const MailDetail& b)
{
    // A field the three cards begin to show must be added here, or they keep its old value. The
    // HTML body is left out because showDetail() hands it over on each call.
    return a.id == b.id && a.title == b.title && a.sender == b.sender && a.sender_addr == b.sender_addr &&
           a.received_at == b.received_at && a.kind == b.kind && a.source == b.source && a.status == b.status &&
           a.is_ad == b.is_ad && a.ai_analysis == b.ai_analysis;
}

QHBoxLayout* tightRow(int spacing)
{
    auto* out = new QHBoxLayout;
    out->setContentsMargins(0, 0, 0, 0);
    out->setSpacing(spacing);
    return out;
}

//! "需要处理" on a faint warning panel.
class ActionRequired : public QWidget {
public:
    explicit ActionRequired(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("mailActionRequired"));
        followTheme(this);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(ds::margins(ds::spacingSmall));
        line->setSpacing(ds::spacingSmall);
        line->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.circle.fill"), ds::fontBody, DSColor::warning));
        line->addWidget(new KitLabel(QStringLiteral("需要处理"), Fonts::ui(ds::fontSmall, QFont::Medium), DSColor::gray700));
        line->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedPath(rect(), ds::radiusSmall), withAlpha(DSColor::warning(), 0.08));
    }
};

//! Takes `piece` off the pane. Later, not now: a click on one of its buttons may be what
//! changed the store.
template <typename W>
void retire(W*& piece)
{
    if (!piece)
        return;
    // Hiding frees the card's room in the layout at once, although the widget stays there until
    // the event loop deletes it. The pointer is cleared through the reference, so a null member
    // means there is no such card and a second call does nothing.
    piece->hide();
    piece->deleteLater();
    piece = nullptr;
}

} // namespace

MailDetailHeader::MailDetailHeader(const MailDetail& detail, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mailDetailHeader"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(ds::spacingSection, ds::radiusCard);
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(ds::spacing);

    auto* title = new KitLabel(detail.title, Fonts::ui(ds::fontHeadline, QFont::DemiBold), DSColor::gray900);
    title->setObjectName(QStringLiteral("mailDetailTitle"));
    title->setWordWrap(true);
    column->addWidget(title);

    QHBoxLayout* from = tightRow(ds::spacing);
    from->addWidget(new MailAvatar(detail.sender));
    auto* names = new QVBoxLayout;
    names->setSpacing(ds::spacingHairline);
    auto* sender = new KitLabel(detail.sender, Fonts::ui(ds::fontCallout, QFont::Medium), DSColor::gray700);
    sender->setObjectName(QStringLiteral("mailDetailSender"));
    names->addWidget(sender);
    auto* address = new KitLabel(detail.sender_addr, Fonts::ui(ds::fontSmall), DSColor::gray500);
    address->setObjectName(QStringLiteral("mailDetailAddress"));
    names->addWidget(address);
    // The stretch gives the names all the width between avatar and time, which keeps the time at
    // the right edge.
    from->addLayout(names, 1);
    auto* received = new KitLabel(detail.formattedReceivedAt(), Fonts::ui(ds::fontCaption), DSColor::gray400);
    received->setObjectName(QStringLiteral("mailDetailReceived"));
    from->addWidget(received);
    column->addLayout(from);

    QHBoxLayout* chips = tightRow(ds::spacingCompact);
    // An ordinary "email" gets no kind chip; any other kind is named before the source.
    if (detail.kind != u"email")
        chips->addWidget(MailChip::kind(detail.kind));
    chips->addWidget(MailChip::source(detail.source));
    chips->addWidget(new MailStatusDot(detail.status));
    chips->addStretch(1);
    column->addLayout(chips);
    outer->addWidget(card);
}

MailActionButton::MailActionButton(const mail::MailActionFace& face, QWidget* parent)
    : QAbstractButton(parent), m_face(face)
{
    setText(face.label);
    setAccessibleName(face.label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    trackKeyboardFocus(this);
    // Fixed in both directions, so a button keeps its sizeHint() and the action bar scrolls
    // instead of squeezing it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTheme(this);
}

QSize MailActionButton::sizeHint() const
{
    const QFontMetrics metrics(Fonts::ui(ds::fontFootnote, QFont::Medium));
    // Caption plus padding on both sides, but not under kActionMinWidth: a sum of 48 gives 56, a
    // sum of 70 stays 70. The height adds up the same steps that paintEvent() lays out from the
    // top, so change the two together.
    const int width = int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * ds::spacingSmall;
    return {std::max(kActionMinWidth, width),
            ds::spacingSmall + kActionSymbol + ds::spacingTight + metrics.height() + ds::spacingSmall};
}

void MailActionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1 px pen is centred on its path, so the outline is moved in by half a pixel: for a width
    // of 56 it runs from 0.5 to 55.5 and the pen covers 0 to 56. On the bare rect, half the line
    // would be clipped.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillPath(roundedPath(r, ds::radiusSmall), isDown() ? DSColor::gray100() : SystemColor::controlBackground());
    p.setPen(QPen(DSColor::gray200(), 1));
    p.drawPath(roundedPath(r, ds::radiusSmall));
    paintFocusRing(p, this, QRectF(rect()), ds::radiusSmall);
    const QRectF symbol(0, ds::spacingSmall, width(), kActionSymbol);
    Symbols::paint(p, symbol, m_face.icon, kActionSymbol, mail::toneColor(m_face.tone)());
    p.setFont(Fonts::ui(ds::fontFootnote, QFont::Medium));
    p.setPen(DSColor::gray600());
    p.drawText(QRectF(0, symbol.bottom() + ds::spacingTight, width(), height() - symbol.bottom() - ds::spacingTight),
               Qt::AlignHCenter | Qt::AlignTop, text());
}

MailActionBar::MailActionBar(const MailDetail& detail, mail::MailDetailModel& model, QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("mailActionBar"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row grows to the pane's width, but its Fixed buttons keep it from shrinking below their
    // sum; what does not fit is scrolled, without a bar.
    setWidgetResizable(true);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(ds::spacingSmall, 0, ds::spacingSmall, 0);
    line->setSpacing(ds::spacingSmall);
    for (const mail::MailActionFace& face : mail::actionButtons(detail.status, detail.is_ad)) {
        auto* button = new MailActionButton(face);
        const mail::MailAction action = face.action;
        // The model is the context object, so the connection ends with it. `action` is captured by
        // value because `face` belongs to a list that is gone after the loop.
        connect(button, &QAbstractButton::clicked, &model, [&model, action] { model.perform(action); });
        line->addWidget(button);
        m_buttons.push_back(button);
    }
    line->addStretch(1);
    setWidget(content);
    // Taken once the buttons are in, since their height is the row's height; a scroll area would
    // otherwise claim a height of its own.
    setFixedHeight(content->sizeHint().height());
}

MailAICard::MailAICard(const MailDetail& detail, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mailAICard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(ds::spacingLarge, ds::radiusCard);
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(ds::spacing);
    outer->addWidget(card);
    // Without an analysis the card ends after this one line. The return must stay ahead of the
    // dereference below, which needs a value.
    if (!detail.ai_analysis) {
        QHBoxLayout* none = tightRow(ds::spacingSmall);
        none->addWidget(new SymbolLabel(QStringLiteral("sparkles"), ds::fontSmall, DSColor::gray400));
        none->addWidget(new KitLabel(QStringLiteral("AI 暂无分析（重开邮件可重试）"), Fonts::ui(ds::fontSmall), DSColor::gray500), 1);
        column->addLayout(none);
        return;
    }
    const MailAnalysis& analysis = *detail.ai_analysis;
    QHBoxLayout* top = tightRow(ds::spacingSmall);
    top->addWidget(new SymbolLabel(QStringLiteral("sparkles"), ds::fontBody, DSColor::indigo));
    top->addWidget(new KitLabel(QStringLiteral("AI 分析"), Fonts::ui(ds::fontCallout, QFont::Medium), DSColor::indigo));
    top->addStretch(1);
    top->addWidget(MailChip::priority(analysis.priority));
    top->addWidget(MailChip::type(analysis.type));
    column->addLayout(top);
    auto* summary = new KitLabel(analysis.summary, Fonts::ui(ds::fontCallout), DSColor::gray700);
    summary->setObjectName(QStringLiteral("mailAISummary"));
    summary->setWordWrap(true);
    // An empty summary still takes its line.
    summary->setMinimumHeight(summary->fontMetrics().height());
    column->addWidget(summary);
    if (analysis.action_required)
        column->addWidget(new ActionRequired);
}

MailDetailPane::MailDetailPane(MailStore& store, QWidget* parent)
    : QScrollArea(parent), m_model(new mail::MailDetailModel(store, this))
{
    setObjectName(QStringLiteral("mailDetailPane"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fillWithWindowBackground(this);
    auto* content = new QWidget;
    fillWithWindowBackground(content);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(ds::margins(ds::spacingColumn));
    m_column->setSpacing(ds::spacingColumn);
    m_skeleton = new MailDetailSkeleton;
    m_column->addWidget(m_skeleton);
    m_body = new MailBodyView;
    m_column->addWidget(m_body);
    // Takes up the spare height, so a short column stays at the top. The cards are later inserted
    // by index, above the skeleton and the body.
    m_column->addStretch(1);
    setWidget(content);

    connect(m_body, &MailBodyView::remoteImagesAllowed, m_model, &mail::MailDetailModel::allowRemoteImages);
    connect(m_model, &mail::MailDetailModel::changed, this, &MailDetailPane::render);
    // Sets the first state, before any signal: without a mail both the skeleton and the body get
    // hidden. It must come last, as render() uses the column and both widgets.
    render();
}

void MailDetailPane::setMailId(std::optional<std::int64_t> id)
{
    m_model->setMailId(id);
}

void MailDetailPane::render()
{
    const mail::MailDetailContent content = m_model->content();
    // Not null whenever the content is Detail: both calls look the same id up in the same cache,
    // and nothing changes it in between.
    const MailDetail* detail = m_model->detail();
    if (content == mail::MailDetailContent::Detail)
        showDetail(*detail);
    else {
        retire(m_header);
        retire(m_actions);
        retire(m_ai);
        // Forgotten together with the cards. If it were kept, the same mail coming back would pass
        // for already shown, and showDetail() would leave the header, bar and AI card missing.
        m_shown.reset();
    }
    m_body->setVisible(content == mail::MailDetailContent::Detail);
    m_skeleton->setVisible(content == mail::MailDetailContent::Skeleton);

    const QString message = content == mail::MailDetailContent::Error ? m_model->errorMessage() : QString();
    // The card stays as long as the error and its text do. A retry turns the content into Skeleton
    // while the mail loads, which takes the card down; if the load fails again, a new card is made
    // even for the same text.
    if (m_error && (content != mail::MailDetailContent::Error || message != m_errorShown))
        retire(m_error);
    if (content == mail::MailDetailContent::Error && !m_error) {
        // Pressing the button can lead through the store back to render() and retire this very
        // card, so the callback holds the model and nothing of the card.
        m_error = new MailDetailError(message, [model = m_model] { model->reload(); });
        m_errorShown = message;
        m_column->insertWidget(0, m_error);
    }
}

void MailDetailPane::showDetail(const MailDetail& detail)
{
    // Rebuilding only on a visible difference spares the cards on unrelated store changes. When
    // "完成" sets the status to "done", the statuses differ and the new bar comes without that
    // button.
    if (!m_shown || !sameFace(*m_shown, detail)) {
        retire(m_header);
        retire(m_actions);
        retire(m_ai);
        m_header = new MailDetailHeader(detail);
        m_actions = new MailActionBar(detail, *m_model);
        m_ai = new MailAICard(detail);
        // Counted from the top, so the new cards go above everything else. Retired ones may still
        // sit in the layout and are pushed down, but being hidden they take no room.
        m_column->insertWidget(0, m_header);
        m_column->insertWidget(1, m_actions);
        m_column->insertWidget(2, m_ai);
        // A copy, because `detail` refers to the store's cache entry: held by pointer, an entry
        // changed in place would be compared with itself and never look different.
        m_shown = detail;
    }
    // Outside the condition, since a new permission or HTML body can arrive while the cards stay
    // as they are.
    m_body->setBody(detail.html_body, m_model->remoteAllowed());
}

} // namespace kovalt
