// SPDX-License-Identifier: MIT
// The screen of one chat session: the scrolling history of its events (one row per event, kept by
// event id and updated in place, so streaming text does not rebuild the list; a row's widget is
// built when it comes near the view), the live row of the running turn, the tool trail and the
// composer. It reads the session's chat store and calls its operations through the cards; it
// keeps only view state.
#pragma once

#include "app/chat/ChatBubbles.h"
#include "app/chat/ChatHistoryList.h"
#include "app/chat/ChatHistoryScroll.h"
#include "app/chat/ImageZoomView.h"
#include "app/kit/layout/KeptHeights.h"
#include "core/chat/KovaltChatStore.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QPropertyAnimation;

namespace kovalt {

class AppState;
class ChatComposer;
class EmptyHint;
class StreamingBubble;
class ThinkingRow;
class ToolTrailPanel;

class KovaltChatView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowSpacing = ChatHistoryList::kRowSpacing;
    static constexpr int kPadding = ChatHistoryList::kPadding;

    KovaltChatView(KovaltChatStore& store, AppState& appState, QWidget* parent = nullptr);
    ~KovaltChatView() override;

    KovaltChatStore& store() const { return m_store; }

    // ---- view state ------------------------------------------------------------------------------
    //! The composer's model choice; this view only keeps it.
    ChatModel chatModel() const { return m_chatModel; }
    void setChatModel(ChatModel model);
    //! The bytes the zoom sheet shows; the sheet is open exactly while they are present.
    const std::optional<QByteArray>& zoomImageData() const { return m_zoomImageData; }
    void setZoomImageData(std::optional<QByteArray> data);
    ImageZoomSheet* zoomSheet() const { return m_zoomSheet; }

    // ---- pieces, for hosts and tests -------------------------------------------------------------
    ChatHistoryList* history() const { return m_history; }
    //! The row of an event, built now if it was not yet; none when the store has no such event.
    QWidget* rowFor(const QUuid& eventId) const;
    //! The rows in list order, each built (a long session otherwise builds only those near the view).
    std::vector<QWidget*> rows() const;
    EmptyHint* emptyHint() const { return m_emptyHint; }
    //! The streaming bubble or the thinking row while a turn runs, else none.
    QWidget* liveRow() const;
    StreamingBubble* streamingBubble() const { return m_streaming; }
    ThinkingRow* thinkingRow() const { return m_thinking; }
    //! Between the history and the composer.
    ToolTrailPanel* toolTrail() const { return m_toolTrail; }
    //! Below everything; its model choice is this view's chatModel.
    ChatComposer* composer() const { return m_composer; }
    //! The last scroll the rules asked for.
    const std::optional<ScrollRequest>& lastScroll() const { return m_lastScroll; }
    //! True while an animated scroll runs.
    bool isScrolling() const;

signals:
    void chatModelChanged(kovalt::ChatModel model);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        std::size_t kind = 0; //!< the event's alternative
        ChatEvent event;      //!< as the row was last shown, or is to be when built
    };

    void sync();
    void syncRows();
    //! The form the live row takes now (thinking, or the streamed text); none between turns.
    QWidget* liveWidget() const;
    void prepareLiveRow();
    void syncLiveRow();
    QWidget* buildRow(const ChatHistoryModel::Key& key);
    void releaseRow(const ChatHistoryModel::Key& key, QWidget* widget);
    int estimateRow(const ChatHistoryModel::Key& key, int width) const;
    bool keepsRow(const ChatHistoryModel::Key& key) const;
    QWidget* build(const ChatEvent& event);
    //! Brings a built row up to the event; false when the row must be built again.
    bool update(Row& row, QWidget* widget, const ChatEvent& event);
    ChatHistoryValues values() const;
    void apply(const ScrollRequest& request);
    //! The scroll bar value that puts the request's row where it asks, after laying rows out.
    std::optional<int> scrollValueFor(const ScrollRequest& request);

    KovaltChatStore& m_store;
    AppState& m_app;
    ChatModel m_chatModel = ChatModel::sonnet;
    std::optional<QString> m_workingPendingId;
    std::optional<QByteArray> m_zoomImageData;
    QPointer<ImageZoomSheet> m_zoomSheet;

    ChatHistoryModel* m_historyRows;
    ChatHistoryList* m_history;
    EmptyHint* m_emptyHint;
    StreamingBubble* m_streaming = nullptr;
    ThinkingRow* m_thinking = nullptr;
    ToolTrailPanel* m_toolTrail;
    ChatComposer* m_composer;

    QHash<QUuid, Row> m_rows;
    //! The estimates of text rows by their text (sessions repeat their short messages), one set
    //! per kind: a layout pass looks up every row, and the text alone is a key made for nothing.
    mutable KeptHeights m_userEstimates;
    mutable KeptHeights m_answerEstimates;
    mutable KeptHeights m_errorEstimates;
    ChatHistoryScroll m_scroll;
    std::optional<ScrollRequest> m_lastScroll;
    QPropertyAnimation* m_scrollAnimation;
};

} // namespace kovalt
