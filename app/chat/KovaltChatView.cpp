// SPDX-License-Identifier: MIT
#include "app/chat/KovaltChatView.h"

#include "app/chat/ChatBubbleModel.h"
#include "app/chat/ChatBubbles.h"
#include "app/chat/ChatComposer.h"
#include "app/chat/ChatHistoryList.h"
#include "app/review/ChatOldValues.h"
#include "app/chat/ImageZoomView.h"
#include "app/review/PendingCardView.h"
#include "app/review/ProposedDeleteCard.h"
#include "app/chat/QueryResultCard.h"
#include "app/chat/ToolTrailPanel.h"
#include "app/kit/theme/Theme.h"
#include "core/appstate/AppState.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSet>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace kovalt {

namespace {

// Shows the conversation of one store as a list of rows above the tool trail and the composer, and
// keeps it matching the store. Each changed signal runs sync(), which prepares the live widget,
// matches m_rows and the list's keys to the events, refreshes the live row and then lets m_scroll
// ask for a scroll. The list calls back to build, release, estimate and keep rows, and those
// answers come from m_rows, so an event must be stored there before its key is handed over. What
// the user does on a card goes back to the store.
std::vector<QByteArray> thumbnailsOf(const KovaltChatStore& store, const QUuid& id)
{
    const auto& all = store.messageThumbnails();
    const auto it = all.find(id);
    return it == all.end() ? std::vector<QByteArray>{} : it->second;
}

// The none curve gets a value only to complete the switch: apply() sets the scroll bar directly
// for it and does not ask for a curve.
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

//! The two events would give a row of the same height: the texts that size it are equal.
bool sameText(const ChatEvent& a, const ChatEvent& b)
{
    // This check also protects the std::get calls below, which throw when b holds another kind of
    // event than a.
    if (a.index() != b.index())
        return false;
    if (const auto* user = std::get_if<chatevent::UserMessage>(&a))
        return user->text == std::get<chatevent::UserMessage>(b).text;
    if (const auto* answer = std::get_if<chatevent::AssistantText>(&a))
        return answer->text == std::get<chatevent::AssistantText>(b).text;
    if (const auto* error = std::get_if<chatevent::ErrorMessage>(&a))
        return error->message == std::get<chatevent::ErrorMessage>(b).message;
    return true; // cards are sized when they are built
}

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

    m_historyRows = new ChatHistoryModel(this);
    ChatHistoryList::Rows rows;
    rows.build = [this](const ChatHistoryModel::Key& key) { return buildRow(key); };
    rows.release = [this](const ChatHistoryModel::Key& key, QWidget* w) { releaseRow(key, w); };
    rows.estimate = [this](const ChatHistoryModel::Key& key, int width) { return estimateRow(key, width); };
    rows.keep = [this](const ChatHistoryModel::Key& key) { return keepsRow(key); };
    m_history = new ChatHistoryList(m_historyRows, std::move(rows), this);
    m_history->setObjectName(QStringLiteral("chatHistory"));
    // Each appearance scrolls to the last event.
    m_history->setOpensAtEnd(true);
    // The hint lives in the viewport from the start but stays hidden until the list asks for it
    // through buildRow(). releaseRow() hides it again without deleting it.
    m_emptyHint = new EmptyHint(m_history->viewport());
    m_emptyHint->hide();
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
    // The store may already hold a conversation, and no changed signal will come for it, so the
    // rows are filled by hand. No scroll is asked for here; showEvent() does that.
    prepareLiveRow();
    syncRows();
    syncLiveRow();
}

KovaltChatView::~KovaltChatView()
{
    // Closed without telling this half-destroyed view.
    if (m_zoomSheet) {
        // The sheet is a child of this view. Left alone, it would be deleted by the base class
        // destructor, after this class's members are gone.
        m_zoomSheet->disconnect(this);
        delete m_zoomSheet.data();
    }
}

void KovaltChatView::setChatModel(ChatModel model)
{
    // The composer reports its changes here and is set from here in turn. Returning on an equal
    // value ends that circle and keeps chatModelChanged to real changes.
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
        // With the connection cut before close(), the finished handler below does not run for the
        // old sheet and cannot wipe the state of the new one. That is also why this path has to
        // schedule the deletion itself.
        old->disconnect(this);
        old->close();
        old->deleteLater();
    }
    m_zoomImageData = std::move(data);
    if (!m_zoomImageData)
        return;
    auto* sheet = new ImageZoomSheet(*m_zoomImageData, this);
    sheet->setWindowFlag(Qt::Dialog);
    // The sheet takes two thirds of the view but keeps its minimum: a 900 × 540 view gives 600 ×
    // 400, since 360 would be too low.
    sheet->resize(std::max(ImageZoomSheet::kMinimumSide, width() * 2 / 3),
                  std::max(ImageZoomSheet::kMinimumSide, height() * 2 / 3));
    m_zoomSheet = sheet;
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        // Only the sheet that is still current may clear the image data.
        if (m_zoomSheet != sheet)
            return;
        m_zoomSheet = nullptr;
        m_zoomImageData.reset();
        sheet->deleteLater();
    });
    // open() returns at once, so the result comes only through finished(), which must be connected
    // before this.
    sheet->open();
}

QWidget* KovaltChatView::rowFor(const QUuid& eventId) const
{
    // The check against m_rows keeps ids without an event from reaching the list.
    return m_rows.contains(eventId) ? m_history->widgetFor(ChatHistoryModel::eventKey(eventId)) : nullptr;
}

std::vector<QWidget*> KovaltChatView::rows() const
{
    std::vector<QWidget*> out;
    for (const ChatHistoryModel::Key& key : m_historyRows->keys())
        if (key.kind == ChatHistoryModel::Kind::event)
            out.push_back(m_history->widgetFor(key));
    return out;
}

QWidget* KovaltChatView::liveRow() const
{
    return m_history->builtWidget(ChatHistoryModel::Key{ChatHistoryModel::Kind::live, {}});
}

bool KovaltChatView::isScrolling() const
{
    return m_scrollAnimation->state() == QAbstractAnimation::Running;
}

// ---- rows ---------------------------------------------------------------------------------------

void KovaltChatView::sync()
{
    // The order matters. syncRows() can add the live key, and buildRow() answers that key with
    // liveWidget(), which would be null if the bubble or the thinking row had not been made first.
    // Scrolling comes last, when the rows it may aim at are in the list.
    prepareLiveRow();
    syncRows();
    syncLiveRow();
    const auto requests = m_scroll.observe(values());
    // Several requests can come out of one change. Only the last is carried out, as each apply()
    // would stop the animation started by the one before.
    if (!requests.empty())
        apply(requests.back().second);
}

// Chooses what stands at the end of the list: nothing while the agent is idle, the thinking row
// while it has no text yet, and the streaming bubble from the first character on.
QWidget* KovaltChatView::liveWidget() const
{
    if (!m_store.agentLoopActive())
        return nullptr;
    if (!m_store.streamingText().isEmpty())
        return m_streaming;
    return m_thinking;
}

void KovaltChatView::prepareLiveRow()
{
    // Made once each and kept for the next turn.
    const bool active = m_store.agentLoopActive();
    // These conditions must stay in step with liveWidget(): whichever widget it would return has
    // to exist after this method.
    const bool streaming = active && !m_store.streamingText().isEmpty();
    if (streaming && !m_streaming) {
        m_streaming = new StreamingBubble(m_store, m_history->viewport());
        m_streaming->hide();
    }
    if (active && !streaming && !m_thinking) {
        m_thinking = new ThinkingRow(m_store, m_history->viewport());
        m_thinking->hide();
    }
}

void KovaltChatView::syncRows()
{
    // Called on every change of the store, streaming text included: rows are matched by id and
    // updated in place; only a row whose event changed shape is built again. A row not built yet
    // only takes the new event.
    const auto& events = m_store.events();
    std::vector<ChatHistoryModel::Key> keys;
    keys.reserve(events.size() + 1);
    // Serves twice: it skips repeated ids in the loop, and afterwards it tells which entries of
    // m_rows no longer have an event.
    QSet<QUuid> seen;
    seen.reserve(qsizetype(events.size()));
    std::vector<QUuid> rebuilt;
    std::vector<QUuid> changed;
    for (const ChatEvent& event : events) {
        const QUuid id = eventId(event);
        if (seen.contains(id))
            continue; // ids are unique in a store; a repeat gets no row of its own
        seen.insert(id);
        keys.push_back(ChatHistoryModel::eventKey(id));
        auto row = m_rows.find(id);
        if (row == m_rows.end()) {
            // A new event is only recorded. Its widget is made later, when the list calls
            // buildRow().
            m_rows.insert(id, Row{event.index(), event});
            continue;
        }
        QWidget* built = m_history->builtWidget(ChatHistoryModel::eventKey(id));
        // Without a widget there is nothing to update, but the estimated height may be out of
        // date. Only a change in the text that sizes the row asks for a new measurement.
        if (!built) {
            if (!sameText(row->event, event))
                changed.push_back(id);
            *row = Row{event.index(), event};
            continue;
        }
        // The kind is compared first because update() reads the stored event as the same type as
        // the new one. When update() returns true it has already stored whatever it changed, so
        // the row is left alone here.
        if (row->kind == event.index() && update(*row, built, event))
            continue;
        *row = Row{event.index(), event};
        // The rebuild waits until the new keys are set. By then m_rows holds the new event, which
        // is what buildRow() reads.
        rebuilt.push_back(id);
    }
    // Entries go before the keys do. Should the list still ask about a vanished event, keepsRow()
    // answers false and estimateRow() 0.
    for (auto it = m_rows.begin(); it != m_rows.end();)
        it = seen.contains(it.key()) ? std::next(it) : m_rows.erase(it);
    // The hint goes first and the live row last. Events A, B and a repeated A with a running agent
    // give A, B, live; no events with a running agent give the hint, then live.
    if (events.empty())
        keys.insert(keys.begin(), ChatHistoryModel::Key{ChatHistoryModel::Kind::emptyHint, {}});
    if (m_store.agentLoopActive())
        keys.push_back(ChatHistoryModel::Key{ChatHistoryModel::Kind::live, {}});
    m_historyRows->setKeys(std::move(keys));
    for (const QUuid& id : rebuilt)
        m_history->rebuild(ChatHistoryModel::eventKey(id));
    for (const QUuid& id : changed)
        m_history->remeasure(ChatHistoryModel::eventKey(id));
    if (events.empty())
        m_history->widgetFor(ChatHistoryModel::Key{ChatHistoryModel::Kind::emptyHint, {}});
}

QWidget* KovaltChatView::buildRow(const ChatHistoryModel::Key& key)
{
    switch (key.kind) {
    case ChatHistoryModel::Kind::emptyHint:
        return m_emptyHint;
    case ChatHistoryModel::Kind::live:
        return liveWidget();
    case ChatHistoryModel::Kind::event:
        break;
    }
    // The event is a copy taken from m_rows and lives only during this call, so build() must not
    // keep references into it.
    return build(m_rows.value(key.id).event);
}

// Event rows are deleted later, not at once, because a card's own signal may have led here through
// the store, and the card has to outlive that signal.
void KovaltChatView::releaseRow(const ChatHistoryModel::Key& key, QWidget* widget)
{
    widget->hide();
    // The hint and the two live rows stay for the next time they show.
    if (key.kind == ChatHistoryModel::Kind::event)
        widget->deleteLater();
}

bool KovaltChatView::keepsRow(const ChatHistoryModel::Key& key) const
{
    // The hint and the live rows are single widgets held by this view, not built from an event, so
    // they are not given up for being out of sight.
    if (key.kind != ChatHistoryModel::Kind::event)
        return true;
    // Cards hold what the user did to them (an open sheet, a row list opened); long texts and
    // thumbnails are few and costly to measure without building.
    const auto row = m_rows.constFind(key.id);
    if (row == m_rows.cend())
        return false;
    // Plain user messages, short answers and errors may be dropped, since m_rows holds all it
    // takes to build them again. A user message with thumbnails, a long answer and every card
    // stay.
    return std::visit(
        [this, &key](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, chatevent::UserMessage>)
                return !thumbnailsOf(m_store, key.id).empty();
            else if constexpr (std::is_same_v<E, chatevent::AssistantText>)
                return ChatBubbleModel::isLongText(e.text);
            else if constexpr (std::is_same_v<E, chatevent::ErrorMessage>)
                return false;
            else
                return true;
        },
        row->event);
}

int KovaltChatView::estimateRow(const ChatHistoryModel::Key& key, int width) const
{
    if (key.kind != ChatHistoryModel::Kind::event)
        return 0; // built at once, then measured
    // Until a row is built: what its text needs, or a card's usual height. Building it measures.
    const auto row = m_rows.constFind(key.id);
    if (row == m_rows.cend())
        return 0;
    // The estimates place rows that have no widget yet, so they also decide where a scroll aims. A
    // wrong guess is made good once the row is built: apply() aims again after a jump, and the
    // animation's end handler does so after a smooth scroll. The fixed numbers are for content
    // whose height does not follow from its text alone.
    return std::visit(
        [this, &key, width](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, chatevent::UserMessage>)
                return thumbnailsOf(m_store, key.id).empty()
                           ? m_userEstimates.height(e.text, width, [&] { return UserMessageRow::estimatedHeight(e.text, width, &BubbleTextSizes::shared()); })
                           : 120;
            else if constexpr (std::is_same_v<E, chatevent::AssistantText>)
                return ChatBubbleModel::isLongText(e.text)
                           ? AssistantTextBubble::kLongMaxHeight + 40
                           : m_answerEstimates.height(e.text, width, [&] { return AssistantTextBubble::estimatedHeight(e.text, width, &BubbleTextSizes::shared()); });
            else if constexpr (std::is_same_v<E, chatevent::ErrorMessage>)
                return m_errorEstimates.height(e.message, width, [&] { return ErrorRow::estimatedHeight(e.message, width, &BubbleTextSizes::shared()); });
            else if constexpr (std::is_same_v<E, chatevent::QueryResult>)
                return 80;
            else if constexpr (std::is_same_v<E, chatevent::PendingEmitted>)
                return 200;
            else
                return 140;
        },
        row->event);
}

QWidget* KovaltChatView::build(const ChatEvent& event)
{
    // Each kind of event has its own widget, made as a child of the list's viewport. Signals are
    // connected here, so a rebuilt row is wired up again without further steps.
    return std::visit(
        [this](const auto& e) -> QWidget* {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, chatevent::UserMessage>) {
                auto* row = new UserMessageRow(e.text, thumbnailsOf(m_store, e.id), m_history->viewport());
                connect(row, &UserMessageRow::thumbnailClicked, this,
                        [this](const QByteArray& data) { setZoomImageData(data); });
                return row;
            } else if constexpr (std::is_same_v<E, chatevent::PendingEmitted>) {
                // The flag is read when the card is made, so a card built anew for the pending
                // item being worked on shows that state from the start.
                const bool working = m_workingPendingId && *m_workingPendingId == e.item.id;
                auto* card = new PendingCardView(e.item, e.sourceText, e.assistantText, working,
                                                 PendingEditContext::of(m_app, &m_store),
                                                 oldValuesForUpdate(e.item, m_app), m_history->viewport());
                // The id is copied for the lambdas because the event belongs to the caller and is
                // gone before the user can press a button.
                const QString id = e.item.id;
                // The lambdas hold a guarded pointer instead of using m_store, so a signal from a
                // card that arrives after the store has been destroyed does nothing.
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
                return new AssistantTextBubble(e.text, m_history->viewport());
            } else if constexpr (std::is_same_v<E, chatevent::ErrorMessage>) {
                return new ErrorRow(e.message, m_history->viewport());
            } else if constexpr (std::is_same_v<E, chatevent::QueryResult>) {
                return new QueryResultCard(e.block, m_history->viewport());
            } else {
                // The one kind left is a proposed delete. It is known to the store by the event's
                // id, while a pending card uses its item's id.
                auto* card = new ProposedDeleteCard(e.id, e.domain, e.targetId, e.preview, e.status, m_history->viewport());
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

// Returns true when the widget already shows the event or could be changed in place, and false
// when the row must be built again. Whenever it changes the widget it must also store the event in
// the row, because the caller does not.
bool KovaltChatView::update(Row& row, QWidget* widget, const ChatEvent& event)
{
    const bool same = std::visit(
        [&](const auto& e) -> bool {
            using E = std::decay_t<decltype(e)>;
            // The type is right only because the caller compared the kinds. The reference points
            // into row.event, so it must not be read once row.event has been assigned below.
            const auto& was = std::get<E>(row.event);
            if constexpr (std::is_same_v<E, chatevent::UserMessage>) {
                const auto* shown = static_cast<UserMessageRow*>(widget);
                const auto thumbs = thumbnailsOf(m_store, e.id);
                // Thumbnails are kept in the store beside the event, so the text alone cannot tell
                // whether the row is current. If two have arrived and the row shows none, it is
                // rebuilt.
                const std::size_t shownThumbs = shown->thumbnailRow() ? shown->thumbnailRow()->buttons().size() : 0;
                return was.text == e.text && shownThumbs == thumbs.size();
            } else if constexpr (std::is_same_v<E, chatevent::PendingEmitted>) {
                if (was.sourceText != e.sourceText || was.assistantText != e.assistantText)
                    return false;
                auto* card = static_cast<PendingCardView*>(widget);
                // The old values are handed over when the card is made and come from the app's
                // state, so they can change while the event stays the same. A difference needs a
                // new card.
                if (card->model().oldValues() != oldValuesForUpdate(e.item, m_app))
                    return false;
                if (!(was.item == e.item)) {
                    card->setItem(e.item); // in place: an open edit sheet stays with its card
                    // Without this the next sync would compare with the old item again and set the
                    // same item once more on each change of the store.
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
                // Only the status can change on a standing card; another target or preview needs a
                // new one.
                if (was.domain != e.domain || was.targetId != e.targetId || was.preview != e.preview)
                    return false;
                if (was.status != e.status) {
                    static_cast<ProposedDeleteCard*>(widget)->setStatus(e.status);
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
    const ChatHistoryModel::Key key{ChatHistoryModel::Kind::live, {}};
    QWidget* wanted = liveWidget();
    // While the agent is idle syncRows() has left out the live key, so there is no row to refresh
    // or measure.
    if (!wanted)
        return;
    // The content is refreshed before the row is measured below, so the height taken is that of
    // the new text.
    if (m_streaming && wanted == m_streaming)
        m_streaming->refresh();
    if (m_thinking && wanted == m_thinking)
        m_thinking->refresh();
    // The row changes form (thinking, then text) or grows with the text.
    if (m_history->builtWidget(key) != wanted)
        m_history->rebuild(key);
    else
        m_history->remeasure(key);
    m_history->widgetFor(key);
}

// ---- scrolling ----------------------------------------------------------------------------------

ChatHistoryValues KovaltChatView::values() const
{
    const auto& events = m_store.events();
    ChatHistoryValues v;
    v.eventCount = events.size();
    // With no events lastEventId stays at its default, as there is no last event to name.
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
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. The view was not opened anew then, so the reader's place is left as it is.
    if (event->spontaneous())
        return;
    if (const auto request = m_scroll.appear(values()))
        apply(*request);
}

// Turns a request into a scroll bar value from where the target lies at this moment, so calling it
// again later can give another answer. It gives nothing when the target has no place in the list
// or when a request without an id finds no streaming text on show.
std::optional<int> KovaltChatView::scrollValueFor(const ScrollRequest& request)
{
    // The streaming row is the live row while it shows the text.
    ChatHistoryModel::Key key{ChatHistoryModel::Kind::live, {}};
    if (request.eventId)
        key = ChatHistoryModel::eventKey(*request.eventId);
    else if (!m_streaming || liveWidget() != m_streaming)
        return std::nullopt;
    const std::optional<QRect> target = m_history->contentRect(key);
    if (!target)
        return std::nullopt;
    const int viewport = m_history->viewport()->height();
    // For a target at 1000 that is 200 high in a 600 px viewport, centring gives 1000 + 100 - 300
    // = 800, and aligning the lower edges gives 1000 + 200 - 600 = 600.
    const int goal = request.anchor == ScrollAnchor::center ? target->top() + target->height() / 2 - viewport / 2
                                                            : target->top() + target->height() - viewport;
    const QScrollBar* bar = m_history->verticalScrollBar();
    // Targets near either end cannot be centred: a goal of -150 becomes the minimum, and one past
    // the end becomes the maximum.
    return std::clamp(goal, bar->minimum(), bar->maximum());
}

void KovaltChatView::apply(const ScrollRequest& request)
{
    // Kept for the handler that runs when the animation finishes, which works out the target's
    // place afresh.
    m_lastScroll = request;
    const std::optional<int> value = scrollValueFor(request);
    if (!value)
        return;
    QScrollBar* bar = m_history->verticalScrollBar();
    // Stopping an animation early does not emit finished(), so the handler does not jump to the
    // new target in between.
    m_scrollAnimation->stop();
    if (request.curve == ScrollCurve::none || request.durationMs <= 0 || !isVisible()) {
        // Rows built on arrival take their real heights: aim again until the target stands still.
        std::optional<int> goal = value;
        // If the last row was taken as 140 px high and turns out to be 200 once built, the first
        // pass ends 60 px short and the second makes that up. The loop stops as soon as the goal
        // equals the bar's value, and after three passes in any case.
        for (int round = 0; round < 3 && goal && *goal != bar->value(); ++round) {
            bar->setValue(*goal);
            goal = scrollValueFor(request);
        }
        return;
    }
    m_scrollAnimation->setDuration(request.durationMs);
    m_scrollAnimation->setEasingCurve(curveOf(request.curve));
    // Starting from the bar's present value lets a scroll that was interrupted go on from where it
    // stands. The end value is fixed for the whole run, and the finish handler corrects it if rows
    // have changed height meanwhile.
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(*value);
    m_scrollAnimation->start();
}

} // namespace kovalt
