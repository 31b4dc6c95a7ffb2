// SPDX-License-Identifier: MIT
#include "app/chat/KovaltChatView.h"

#include "app/chat/ChatBubbles.h"
#include "app/chat/ChatComposer.h"
#include "app/review/ChatOldValues.h"
#include "app/chat/ImageZoomView.h"
#include "app/review/PendingCardView.h"
#include "app/review/ProposedDeleteCard.h"
#include "app/chat/QueryResultCard.h"
#include "app/chat/ToolTrailPanel.h"
#include "app/kit/Theme.h"
#include "core/appstate/AppState.h"

#include <QApplication>
#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace kovalt {

namespace {

std::vector<QByteArray> thumbnailsOf(const KovaltChatStore& store, const QUuid& id)
{
    const auto& all = store.messageThumbnails();
    const auto it = all.find(id);
    return it == all.end() ? std::vector<QByteArray>{} : it->second;
}

QEasingCurve curveOf(ScrollCurve curve)
{
    switch (curve) {
    case ScrollCurve::easeOut:
        return QEasingCurve::OutCubic;
    case ScrollCurve::easeInOut:
        return QEasingCurve::InOutCubic;
    case ScrollCurve::linear:
    case ScrollCurve::none:
        break;
    }
    return QEasingCurve::Linear;
}

//! The history's scroll area. A card button that disables itself when clicked (confirm while the
//! deletion runs) hands the focus on; the plain scroll area would then scroll to the next focusable
//! row, moving the list under the user. Only a focus move the user makes brings its target into view.
class HistoryScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    bool focusNextPrevChild(bool next) override
    {
        if (const QWidget* from = QApplication::focusWidget(); from && !from->isEnabled())
            return QWidget::focusNextPrevChild(next);
        return QScrollArea::focusNextPrevChild(next);
    }
};

} // namespace

KovaltChatView::KovaltChatView(KovaltChatStore& store, AppState& appState, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_app(appState)
{
    setObjectName(QStringLiteral("kovaltChatView"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_history = new HistoryScrollArea(this);
    m_history->setObjectName(QStringLiteral("chatHistory"));
    m_history->setFrameShape(QFrame::NoFrame);
    m_history->setWidgetResizable(true);
    m_history->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_history->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_history->viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("chatHistoryContent"));
    m_content->setAutoFillBackground(false);
    m_list = new QVBoxLayout(m_content);
    m_list->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_list->setSpacing(kRowSpacing);
    m_emptyHint = new EmptyHint(m_content);
    m_list->addWidget(m_emptyHint);
    m_list->addStretch(1);
    m_history->setWidget(m_content);
    stack->addWidget(m_history, 1);

    m_toolTrail = new ToolTrailPanel(m_store, this);
    stack->addWidget(m_toolTrail);
    m_composer = new ChatComposer(m_store, this);
    m_composer->setChatModel(m_chatModel);
    connect(m_composer, &ChatComposer::chatModelChanged, this, &KovaltChatView::setChatModel);
    stack->addWidget(m_composer);

    m_scrollAnimation = new QPropertyAnimation(m_history->verticalScrollBar(), "value", this);
    // Rows above the target can change height while the list moves: land on where it is now.
    connect(m_scrollAnimation, &QAbstractAnimation::finished, this, [this] {
        if (!m_lastScroll)
            return;
        if (const std::optional<int> value = scrollValueFor(*m_lastScroll))
            m_history->verticalScrollBar()->setValue(*value);
    });

    connect(&m_store, &KovaltChatStore::changed, this, &KovaltChatView::sync);
    syncRows();
    syncLiveRow();
}

KovaltChatView::~KovaltChatView()
{
    // Closed without telling this half-destroyed view.
    if (m_zoomSheet) {
        m_zoomSheet->disconnect(this);
        delete m_zoomSheet.data();
    }
}

void KovaltChatView::setChatModel(ChatModel model)
{
    if (model == m_chatModel)
        return;
    m_chatModel = model;
    m_composer->setChatModel(model);
    emit chatModelChanged(model);
}

void KovaltChatView::setZoomImageData(std::optional<QByteArray> data)
{
    if (m_zoomSheet) {
        // Closing clears the state through finished(); a new image opens a new sheet.
        ImageZoomSheet* old = m_zoomSheet;
        m_zoomSheet = nullptr;
        old->disconnect(this);
        old->close();
        old->deleteLater();
    }
    m_zoomImageData = std::move(data);
    if (!m_zoomImageData)
        return;
    auto* sheet = new ImageZoomSheet(*m_zoomImageData, this);
    sheet->setWindowFlag(Qt::Dialog);
    sheet->resize(std::max(ImageZoomSheet::kMinimumSide, width() * 2 / 3),
                  std::max(ImageZoomSheet::kMinimumSide, height() * 2 / 3));
    m_zoomSheet = sheet;
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (m_zoomSheet != sheet)
            return;
        m_zoomSheet = nullptr;
        m_zoomImageData.reset();
        sheet->deleteLater();
    });
    sheet->open();
}

QWidget* KovaltChatView::rowFor(const QUuid& eventId) const
{
    const auto it = m_rows.constFind(eventId);
    return it == m_rows.cend() ? nullptr : it->widget;
}

std::vector<QWidget*> KovaltChatView::rows() const
{
    std::vector<QWidget*> out;
    out.reserve(m_order.size());
    for (const QUuid& id : m_order)
        out.push_back(rowFor(id));
    return out;
}

QWidget* KovaltChatView::liveRow() const
{
    if (m_streaming && !m_streaming->isHidden())
        return m_streaming;
    if (m_thinking && !m_thinking->isHidden())
        return m_thinking;
    return nullptr;
}

bool KovaltChatView::isScrolling() const
{
    return m_scrollAnimation->state() == QAbstractAnimation::Running;
}

// ---- rows ---------------------------------------------------------------------------------------

void KovaltChatView::sync()
{
    syncRows();
    syncLiveRow();
    const auto requests = m_scroll.observe(values());
    if (!requests.empty())
        apply(requests.back().second);
}

void KovaltChatView::syncRows()
{
    // Called on every change of the store, streaming text included: rows are matched by id and
    // updated in place; only a row whose event changed shape is built again.
    const auto& events = m_store.events();
    std::vector<QUuid> order;
    order.reserve(events.size());
    QSet<QUuid> seen;
    seen.reserve(qsizetype(events.size()));
    for (const ChatEvent& event : events) {
        const QUuid id = eventId(event);
        if (seen.contains(id))
            continue; // ids are unique in a store; a repeat gets no row of its own
        seen.insert(id);
        order.push_back(id);
        auto row = m_rows.find(id);
        if (row == m_rows.end()) {
            m_rows.insert(id, Row{event.index(), build(event), event});
            continue;
        }
        if (row->kind == event.index() && update(*row, event))
            continue;
        QWidget* fresh = build(event);
        delete m_list->replaceWidget(row->widget, fresh);
        fresh->show();
        row->widget->hide();
        row->widget->deleteLater();
        *row = Row{event.index(), fresh, event};
    }
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (seen.contains(it.key())) {
            ++it;
            continue;
        }
        m_list->removeWidget(it->widget);
        it->widget->hide();
        it->widget->deleteLater();
        it = m_rows.erase(it);
    }

    if (order != m_order) {
        // Rows stand after the empty hint, in list order; the live row and the stretch follow.
        for (std::size_t i = 0; i < order.size(); ++i) {
            QWidget* w = m_rows.find(order[i])->widget;
            if (m_list->indexOf(w) != int(i) + 1) {
                m_list->removeWidget(w);
                m_list->insertWidget(int(i) + 1, w);
            }
            w->show();
        }
        m_order = std::move(order);
    }
    m_emptyHint->setVisible(events.empty());
}

QWidget* KovaltChatView::build(const ChatEvent& event)
{
    return std::visit(
        [this](const auto& e) -> QWidget* {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, chatevent::UserMessage>) {
                auto* row = new UserMessageRow(e.text, thumbnailsOf(m_store, e.id), m_content);
                connect(row, &UserMessageRow::thumbnailClicked, this,
                        [this](const QByteArray& data) { setZoomImageData(data); });
                return row;
            } else if constexpr (std::is_same_v<E, chatevent::PendingEmitted>) {
                const bool working = m_workingPendingId && *m_workingPendingId == e.item.id;
                auto* card = new PendingCardView(e.item, e.sourceText, e.assistantText, working,
                                                 PendingEditContext::of(m_app, &m_store),
                                                 oldValuesForUpdate(e.item, m_app), m_content);
                const QString id = e.item.id;
                QPointer<KovaltChatStore> store(&m_store);
                connect(card, &PendingCardView::confirmRequested, this, [store, id] {
                    if (store)
                        store->confirm(id);
                });
                connect(card, &PendingCardView::rejectRequested, this, [store, id] {
                    if (store)
                        store->reject(id);
                });
                connect(card, &PendingCardView::edited, this, [store](const PendingItem& saved) {
                    if (store)
                        store->applyEditedPending(saved);
                });
                return card;
            } else if constexpr (std::is_same_v<E, chatevent::AssistantText>) {
                return new AssistantTextBubble(e.text, m_content);
            } else if constexpr (std::is_same_v<E, chatevent::ErrorMessage>) {
                return new ErrorRow(e.message, m_content);
            } else if constexpr (std::is_same_v<E, chatevent::QueryResult>) {
                return new QueryResultCard(e.block, m_content);
            } else {
                auto* card = new ProposedDeleteCard(e.id, e.domain, e.targetId, e.preview, e.status, m_content);
                const QUuid id = e.id;
                QPointer<KovaltChatStore> store(&m_store);
                connect(card, &ProposedDeleteCard::confirmRequested, this, [store, id] {
                    if (store)
                        store->confirmProposedDelete(id);
                });
                connect(card, &ProposedDeleteCard::cancelRequested, this, [store, id] {
                    if (store)
                        store->cancelProposedDelete(id);
                });
                return card;
            }
        },
        event);
}

bool KovaltChatView::update(Row& row, const ChatEvent& event)
{
    const bool same = std::visit(
        [&](const auto& e) -> bool {
            using E = std::decay_t<decltype(e)>;
            const auto& was = std::get<E>(row.event);
            if constexpr (std::is_same_v<E, chatevent::UserMessage>) {
                const auto* shown = static_cast<UserMessageRow*>(row.widget);
                const auto thumbs = thumbnailsOf(m_store, e.id);
                const std::size_t shownThumbs = shown->thumbnailRow() ? shown->thumbnailRow()->buttons().size() : 0;
                return was.text == e.text && shownThumbs == thumbs.size();
            } else if constexpr (std::is_same_v<E, chatevent::PendingEmitted>) {
                if (was.sourceText != e.sourceText || was.assistantText != e.assistantText)
                    return false;
                auto* card = static_cast<PendingCardView*>(row.widget);
                if (card->model().oldValues() != oldValuesForUpdate(e.item, m_app))
                    return false;
                if (!(was.item == e.item)) {
                    card->setItem(e.item); // in place: an open edit sheet stays with its card
                    row.event = event;
                }
                return true;
            } else if constexpr (std::is_same_v<E, chatevent::AssistantText>) {
                return was.text == e.text;
            } else if constexpr (std::is_same_v<E, chatevent::ErrorMessage>) {
                return was.message == e.message;
            } else if constexpr (std::is_same_v<E, chatevent::QueryResult>) {
                return was.block == e.block;
            } else {
                if (was.domain != e.domain || was.targetId != e.targetId || was.preview != e.preview)
                    return false;
                if (was.status != e.status) {
                    static_cast<ProposedDeleteCard*>(row.widget)->setStatus(e.status);
                    row.event = event;
                }
                return true;
            }
        },
        event);
    return same;
}

void KovaltChatView::syncLiveRow()
{
    const bool active = m_store.agentLoopActive();
    const bool streaming = active && !m_store.streamingText().isEmpty();
    const int liveIndex = m_list->count() - 1; // before the stretch
    if (streaming && !m_streaming) {
        m_streaming = new StreamingBubble(m_store, m_content);
        m_list->insertWidget(liveIndex, m_streaming);
    }
    if (active && !streaming && !m_thinking) {
        m_thinking = new ThinkingRow(m_store, m_content);
        m_list->insertWidget(m_list->count() - 1, m_thinking);
    }
    if (m_streaming) {
        if (streaming)
            m_streaming->refresh();
        m_streaming->setVisible(streaming);
    }
    if (m_thinking) {
        if (active && !streaming)
            m_thinking->refresh();
        m_thinking->setVisible(active && !streaming);
    }
}

// ---- scrolling ----------------------------------------------------------------------------------

ChatHistoryValues KovaltChatView::values() const
{
    const auto& events = m_store.events();
    ChatHistoryValues v;
    v.eventCount = events.size();
    if (!events.empty())
        v.lastEventId = eventId(events.back());
    v.agentLoopActive = m_store.agentLoopActive();
    v.streamingText = m_store.streamingText();
    v.isLoadingHistory = m_store.isLoadingHistory();
    v.newTurnScrollAnchor = m_store.newTurnScrollAnchor();
    v.historyDidLoad = m_store.historyDidLoad();
    v.jumpToPendingTick = m_store.jumpToPendingTick();
    v.firstPendingEventID = m_store.firstPendingEventID();
    return v;
}

void KovaltChatView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (const auto request = m_scroll.appear(values()))
        apply(*request);
}

void KovaltChatView::settleLayout()
{
    // Rows added or changed since the last pass: lay them out now, so positions are final.
    m_list->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int width = m_history->viewport()->width();
    const int height = m_list->hasHeightForWidth() ? m_list->totalHeightForWidth(width)
                                                   : m_list->totalSizeHint().height();
    m_content->resize(width, std::max(height, m_history->viewport()->height()));
}

std::optional<int> KovaltChatView::scrollValueFor(const ScrollRequest& request)
{
    QWidget* target = request.eventId ? rowFor(*request.eventId) : static_cast<QWidget*>(m_streaming);
    if (!target)
        return std::nullopt;
    settleLayout();
    const int top = target->mapTo(m_content, QPoint(0, 0)).y();
    const int viewport = m_history->viewport()->height();
    const int goal = request.anchor == ScrollAnchor::center ? top + target->height() / 2 - viewport / 2
                                                            : top + target->height() - viewport;
    const QScrollBar* bar = m_history->verticalScrollBar();
    return std::clamp(goal, bar->minimum(), bar->maximum());
}

void KovaltChatView::apply(const ScrollRequest& request)
{
    m_lastScroll = request;
    const std::optional<int> value = scrollValueFor(request);
    if (!value)
        return;
    QScrollBar* bar = m_history->verticalScrollBar();
    m_scrollAnimation->stop();
    if (request.curve == ScrollCurve::none || request.durationMs <= 0 || !isVisible()) {
        bar->setValue(*value);
        return;
    }
    m_scrollAnimation->setDuration(request.durationMs);
    m_scrollAnimation->setEasingCurve(curveOf(request.curve));
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(*value);
    m_scrollAnimation->start();
}

} // namespace kovalt
