// SPDX-License-Identifier: MIT
#include "app/chat/ConversationPaneView.h"

#include "app/chat/AgentPresenceView.h"
#include "app/chat/ChatDesignTokens.h"
#include "app/chat/KovaltChatView.h"
#include "app/chat/SessionSidebarView.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"
#include "app/kit/page/BasicWidgets.h"
#include "core/chat/KovaltChatStore.h"
#include "core/chat/SessionsStore.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovalt {

namespace {

//! The header strip: control background with a hairline below.
class HeaderBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The hairline covers the last pixel row of the bar, on top of the background, so it must be
    // painted second.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), SystemColor::controlBackground());
        painter.fillRect(QRect(0, height() - 1, width(), 1), DSColor::gray200());
    }
};

//! The session title on one line, cut at the tail when the header is narrow.
class TitleLabel : public KitLabel {
public:
    // The small minimum width lets the layout shrink the title below its full length; elide() then
    // fits the text.
    TitleLabel(QWidget* parent) : KitLabel(QString(), Fonts::ui(17, QFont::DemiBold), SystemColor::label, parent)
    {
        setMinimumWidth(40);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // The size hint is computed from m_full, so the layout must be told of the change even if the
    // label's current width stays. The text is cut for the present width right away, and again in
    // resizeEvent if the layout gives another one.
    void setFullText(const QString& text)
    {
        m_full = text;
        updateGeometry();
        elide();
    }
    const QString& fullText() const { return m_full; }
    // Measures the full title, not the text on display. Otherwise a title once cut would ask only
    // for its shortened width and never grow back. Two pixels are added as slack.
    QSize sizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(m_full) + 2, KitLabel::sizeHint().height()};
    }
    // Fixed at 40 so that the minimum does not follow whatever text is shown at the moment.
    QSize minimumSizeHint() const override { return {40, KitLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        KitLabel::resizeEvent(event);
        elide();
    }

private:
    // Cuts from m_full each time, so a wider header brings back the characters a narrow one
    // dropped.
    void elide() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width())); }

    QString m_full;
};

} // namespace

// Builds the fixed header and two empty slots, then wires the model's signals. The model has
// already chosen its store by the time the body runs, so its first signals were missed; the calls
// to rebuildChatView and refreshHeader at the end make up for that.
ConversationPaneView::ConversationPaneView(AppState& appState, SessionsStore& sessions, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_model(sessions)
{
    setObjectName(QStringLiteral("conversationPane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new HeaderBar(this);
    m_header->setObjectName(QStringLiteral("conversationHeader"));
    auto* header = new QHBoxLayout(m_header);
    // The bottom margin is one pixel larger than the top one, which leaves room for the hairline
    // in the last row.
    header->setContentsMargins(16, 8, 16, 9);
    header->setSpacing(12);

    auto* titleButton = new PlainRowButton(m_header);
    titleButton->setObjectName(QStringLiteral("conversationTitle"));
    titleButton->setToolTip(QStringLiteral("重命名会话"));
    auto* titleRow = new QHBoxLayout(titleButton);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(5);
    m_title = new TitleLabel(titleButton);
    m_title->setObjectName(QStringLiteral("conversationTitleText"));
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(new SymbolLabel(QStringLiteral("pencil"), 10, DSColor::gray400, titleButton));
    // The click goes to the model, which loads the stored title and then emits renameRequested;
    // that signal opens the dialog.
    connect(titleButton, &QAbstractButton::clicked, &m_model, &ConversationPaneModel::beginRename);
    m_titleButton = titleButton;
    header->addWidget(titleButton, 0);
    titleButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    m_badge = new ModelBadgeView(m_model.model(), 12, QMargins(7, 2, 7, 2), m_header);
    header->addWidget(m_badge, 0, Qt::AlignVCenter);
    // Takes up the spare width, so the presence pill and the inspector button sit at the right
    // edge.
    header->addStretch(1);

    // The presence pill sits here; it follows the active store.
    m_presenceSlot = new QHBoxLayout;
    m_presenceSlot->setContentsMargins(0, 0, 0, 0);
    header->addLayout(m_presenceSlot);

    m_inspectorButton = new QToolButton(m_header);
    m_inspectorButton->setObjectName(QStringLiteral("inspectorToggle"));
    m_inspectorButton->setAutoRaise(true);
    m_inspectorButton->setFont(Fonts::icon(18));
    m_inspectorButton->setFixedSize(28, 28);
    m_inspectorButton->setCursor(Qt::PointingHandCursor);
    m_inspectorButton->setToolTip(QStringLiteral("子代理面板"));
    m_inspectorButton->setAccessibleName(QStringLiteral("子代理面板"));
    // Sends the state wanted, not the state reached. m_inspectorShown changes only in
    // setInspectorShown, so the button keeps its look until the owner answers.
    connect(m_inspectorButton, &QToolButton::clicked, this, [this] { emit inspectorToggled(!m_inspectorShown); });
    header->addWidget(m_inspectorButton);
    column->addWidget(m_header);

    m_chatSlot = new QVBoxLayout;
    m_chatSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_chatSlot, 1);

    connect(&m_model, &ConversationPaneModel::changed, this, &ConversationPaneView::refreshHeader);
    connect(&m_model, &ConversationPaneModel::activeSessionChanged, this, &ConversationPaneView::rebuildChatView);
    connect(&m_model, &ConversationPaneModel::renameRequested, this, &ConversationPaneView::openRenameDialog);
    // The button's tint is written into a style sheet as text, so a new theme needs a full
    // refresh.
    connect(&Theme::shared(), &Theme::changed, this, &ConversationPaneView::refreshHeader);
    followTheme(this);
    rebuildChatView();
    refreshHeader();
}

// The label's own text may be cut with an ellipsis; this gives the whole title. The cast holds
// because the constructor makes m_title a TitleLabel.
QString ConversationPaneView::titleText() const
{
    return static_cast<TitleLabel*>(m_title)->fullText();
}

void ConversationPaneView::setInspectorShown(bool shown)
{
    m_inspectorShown = shown;
    refreshHeader();
}

// Reads everything afresh from the model and m_inspectorShown, so it can run at any time after the
// header is built. It serves model changes, theme changes and the inspector toggle alike.
void ConversationPaneView::refreshHeader()
{
    static_cast<TitleLabel*>(m_title)->setFullText(m_model.title());
    m_badge->setModel(m_model.model());
    const QString symbol = m_inspectorShown ? QStringLiteral("sidebar.right.fill") : QStringLiteral("sidebar.right");
    m_inspectorButton->setText(Symbols::glyph(symbol));
    // The button's text is only a glyph, so the symbol's name is kept beside it as a property.
    m_inspectorButton->setProperty("symbol", symbol);
    // The first call of accent() returns something callable, and the second yields the colour
    // itself.
    const QColor tint = m_inspectorShown ? ChatDesignTokens::accent()() : DSColor::gray500();
    m_inspectorButton->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; }")
                                         .arg(tint.name()));
}

// Swaps the chat view for one on the active store. The old view is taken out and hidden at once,
// since deleteLater would leave it visible until the event loop runs, and the pointer is cleared
// so that a missing store leaves no stale view behind.
void ConversationPaneView::rebuildChatView()
{
    KovaltChatStore* store = m_model.activeStore();
    if (m_chatView) {
        m_chatSlot->removeWidget(m_chatView);
        m_chatView->hide();
        m_chatView->deleteLater();
        m_chatView = nullptr;
    }
    if (!store)
        return;
    auto* view = new KovaltChatView(*store, m_appState, this);
    view->setObjectName(QStringLiteral("conversationView"));
    m_chatSlot->addWidget(view);
    m_chatView = view;
    // The pill is kept: it goes on watching with the new store.
    if (auto* presence = qobject_cast<AgentPresenceView*>(m_presence)) {
        presence->setStore(*store);
    } else {
        m_presence = new AgentPresenceView(*store, m_header);
        m_presenceSlot->addWidget(m_presence);
    }
}

// The model has filled renameText() before it emits the signal that leads here. A dialog left from
// an earlier request is discarded, so m_renameDialog refers to the newest one.
void ConversationPaneView::openRenameDialog()
{
    if (m_renameDialog)
        m_renameDialog->deleteLater();
    m_renameDialog = openSessionRenameDialog(this, QStringLiteral("renameConversationDialog"),
                                             QStringLiteral("给这个会话起个名字"), m_model.renameText(),
                                             [this](std::optional<QString> name) {
                                                 // An empty optional means cancelled. A blank name is
                                                 // still a name here and goes through confirmRename,
                                                 // which ignores it.
                                                 if (name) {
                                                     // Must come before confirmRename, which reads the
                                                     // name from this field.
                                                     m_model.setRenameText(*name);
                                                     m_model.confirmRename();
                                                 } else {
                                                     m_model.cancelRename();
                                                 }
                                             });
}

void ConversationPaneView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show caused by the application counts as the pane appearing and tries to
    // derive a title.
    if (!event->spontaneous())
        m_model.appeared();
}

void ConversationPaneView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Fills the whole pane, so the chat slot has a background even while no store, and therefore
    // no chat view, is there.
    painter.fillRect(rect(), SystemColor::windowBackground());
}

} // namespace kovalt
