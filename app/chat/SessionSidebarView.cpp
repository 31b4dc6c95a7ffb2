// SPDX-License-Identifier: MIT
#include "app/chat/SessionSidebarView.h"

#include "app/chat/ChatDesignTokens.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/editors/DeleteQuestion.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/theme/Symbols.h"
#include "app/kit/page/BasicWidgets.h"
#include "core/chat/SessionsStore.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovalt {

namespace {

//! The 8 × 8 dot in front of a row: the accent when active, grey otherwise.
class StatusDot : public QWidget {
public:
    // The state is fixed for the dot's lifetime; a change of the active session reaches the screen
    // through rebuilt rows.
    StatusDot(bool active, QWidget* parent) : QWidget(parent), m_active(active) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_active ? ChatDesignTokens::accent()() : ChatDesignTokens::idle()());
        painter.drawEllipse(QRectF(rect()));
    }

private:
    bool m_active;
};

// The colour is baked into the pixmap, so an existing icon does not follow a theme change. Menus
// create their icons anew each time they are built.
QIcon symbolIcon(const QString& name, const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    Symbols::paint(painter, QRectF(0, 0, 16, 16), name, 14, color);
    return QIcon(pixmap);
}

} // namespace

const DynamicColor& modelBadgeColor(ChatModel model)
{
    // Static because the function returns references, which must stay valid after the call.
    static const DynamicColor haiku(colorFromHex(u"#0D9488"));
    static const DynamicColor opus(colorFromHex(u"#C2410C"));
    switch (model) {
    case ChatModel::haiku: return haiku;
    case ChatModel::sonnet: return DSColor::indigo;
    case ChatModel::opus: return opus;
    }
    return DSColor::indigo;
}

// ---- ModelBadgeView ------------------------------------------------------------------------------

ModelBadgeView::ModelBadgeView(ChatModel model, int pixelSize, QMargins padding, QWidget* parent)
    : QWidget(parent), m_model(model), m_pixelSize(pixelSize), m_padding(padding)
{
    setObjectName(QStringLiteral("modelBadge"));
    // With a fixed policy, layouts give the badge exactly its sizeHint, so the capsule fits
    // closely around the text.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
    followTheme(this);
}

// Setting the current model again does nothing. A real change needs both calls below:
// updateGeometry because the names differ in width, and update because the colour differs.
void ModelBadgeView::setModel(ChatModel model)
{
    if (m_model == model)
        return;
    m_model = model;
    setAccessibleName(text());
    updateGeometry();
    update();
}

// Must measure with the same font that paintEvent draws with, or the text would not fit the
// capsule. With padding of 5 at the sides and 2 above and below, a text of 30 × 12 gives a badge
// of 40 × 16.
QSize ModelBadgeView::sizeHint() const
{
    const QFontMetrics metrics(Fonts::ui(m_pixelSize, QFont::Medium));
    return {metrics.horizontalAdvance(text()) + m_padding.left() + m_padding.right(),
            metrics.height() + m_padding.top() + m_padding.bottom()};
}

void ModelBadgeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = modelBadgeColor(m_model)();
    // One accent serves both layers: a 12 % tint behind and the full colour for the text.
    painter.fillPath(capsulePath(QRectF(rect())), withAlpha(color, 0.12));
    painter.setPen(color);
    painter.setFont(Fonts::ui(m_pixelSize, QFont::Medium));
    painter.drawText(rect().marginsRemoved(m_padding), Qt::AlignCenter, text());
}

// ---- SessionSidebarView --------------------------------------------------------------------------

SessionSidebarView::SessionSidebarView(SessionsStore& sessions, const Clock& clock,
                                       SessionSidebarModel::OnSelect onSelect, QWidget* parent)
    : QWidget(parent), m_model(sessions, clock, std::move(onSelect))
{
    setObjectName(QStringLiteral("sessionSidebar"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = scrollingPage(this);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    // The session rows get a layout of their own, so rebuild can empty it without touching the
    // new-session button that follows in the outer column.
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(2);
    column->addLayout(m_rows);

    auto* create = new PlainRowButton(content);
    create->setObjectName(QStringLiteral("newSession"));
    create->setAccessibleName(QStringLiteral("新会话"));
    auto* createRow = new QHBoxLayout(create);
    createRow->setContentsMargins(16, 8, 16, 8);
    createRow->setSpacing(6);
    createRow->addWidget(new SymbolLabel(QStringLiteral("plus"), 14, ChatDesignTokens::accent(), create));
    createRow->addWidget(new KitLabel(QStringLiteral("新会话"), Fonts::ui(14, QFont::Medium), ChatDesignTokens::accent(), create));
    createRow->addStretch(1);
    // The returned id is not needed here, since the model runs the selection callback itself and
    // the list follows through the changed signal.
    connect(create, &QAbstractButton::clicked, this, [this] { m_model.createSession(); });
    column->addSpacing(6);
    column->addWidget(create);
    column->addStretch(1);
    m_newSession = create;
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // Actions flow from widgets to the model, and results come back through these three signals,
    // so the view never edits its rows in place.
    connect(&m_model, &SessionSidebarModel::changed, this, &SessionSidebarView::rebuild);
    connect(&m_model, &SessionSidebarModel::renameAlertRequested, this, &SessionSidebarView::openRenameDialog);
    connect(&m_model, &SessionSidebarModel::deleteAlertRequested, this, &SessionSidebarView::openDeleteDialog);
    followTheme(this);
    // The signals only report later changes, so the first list has to be built explicitly.
    rebuild();
}

// Recreates the whole list from the model after any change, including a toggle of the archive
// group. Visible sessions come first, then the archive header, then the archived rows if the group
// is open.
void SessionSidebarView::rebuild()
{
    // Rows go later, not now: the store's change may come from a click on one of them.
    clearLayout(m_rows);
    // Emptied together with the layout, so rowFor finds only widgets of the current list.
    m_rowWidgets.clear();
    m_archiveHeader = nullptr;
    // The layout is nested, so its parentWidget is the scrolled content that owns the outer
    // column, not the sidebar itself.
    QWidget* host = m_rows->parentWidget();
    for (const SessionSidebarModel::Row& row : m_model.visibleRows())
        m_rows->addWidget(makeRow(row));

    const std::vector<SessionSidebarModel::Row> archived = m_model.archivedRows();
    // Without archived sessions there is no header either. The model keeps showArchived as it was,
    // so the group returns in the same state once a session is archived.
    if (archived.empty())
        return;
    auto* header = new PlainRowButton(host);
    header->setObjectName(QStringLiteral("archiveGroup"));
    header->setAccessibleName(QStringLiteral("已归档"));
    header->setCheckable(true);
    header->setChecked(m_model.showArchived());
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 10, 16, 6);
    headerRow->setSpacing(4);
    headerRow->addWidget(new KitLabel(QStringLiteral("已归档"), Fonts::ui(11, QFont::DemiBold), SystemColor::secondaryLabel, header));
    headerRow->addStretch(1);
    headerRow->addWidget(new SymbolLabel(m_model.showArchived() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                         11, SystemColor::secondaryLabel, header));
    // The model's flag decides, not the button's checked state. Changing it emits changed, and the
    // rebuild replaces this header with one that has the matching chevron.
    connect(header, &QAbstractButton::clicked, this, [this] { m_model.setShowArchived(!m_model.showArchived()); });
    m_rows->addWidget(header);
    m_archiveHeader = header;
    // Archived rows of a closed group are not created at all, so rowFor returns null for them.
    if (!m_model.showArchived())
        return;
    for (const SessionSidebarModel::Row& row : archived)
        m_rows->addWidget(makeRow(row));
}

// Returns the outer frame for the layout but registers the inner button under the session id,
// because the button carries the click, the menu and the active fill.
QWidget* SessionSidebarView::makeRow(const SessionSidebarModel::Row& row)
{
    QWidget* host = m_rows->parentWidget();
    // The row's insets: 12 on either side, the fill inside them.
    auto* frame = new QWidget(host);
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(12, 0, 12, 0);
    auto* button = new PlainRowButton(frame);
    button->setObjectName(QStringLiteral("sessionRow"));
    button->setProperty("sessionId", row.id);
    button->setProperty("active", row.isActive);
    button->setAccessibleName(row.title);
    if (row.isActive)
        button->setFill(ChatDesignTokens::activeRowFill(), 8);
    frameLayout->addWidget(button);
    m_rowWidgets[row.id] = button;

    auto* line = new QHBoxLayout(button);
    line->setContentsMargins(8, 12, 8, 12);
    line->setSpacing(8);
    line->addWidget(new StatusDot(row.isActive, button), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(4);
    auto* title = new KitLabel(row.title, Fonts::ui(14, QFont::Medium),
                               row.isActive ? ChatDesignTokens::accent() : SystemColor::label, button);
    title->setObjectName(QStringLiteral("sessionTitle"));
    // Ignoring the title's own width keeps a long name from widening the list. The stretch of 1
    // gives it the space that is left, and a pin mark keeps its place beside it.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleLine->addWidget(title, 1);
    if (row.isPinned) {
        auto* pin = new SymbolLabel(QStringLiteral("pin.fill"), 9, ChatDesignTokens::pinTint(), button);
        pin->setObjectName(QStringLiteral("pinMark"));
        titleLine->addWidget(pin);
    }
    texts->addLayout(titleLine);
    auto* detail = new QHBoxLayout;
    detail->setSpacing(4);
    detail->addWidget(new ModelBadgeView(row.model, 10, QMargins(5, 2, 5, 2), button));
    auto* age = new KitLabel(row.relative, Fonts::ui(11), SystemColor::secondaryLabel, button);
    age->setObjectName(QStringLiteral("sessionAge"));
    detail->addWidget(age);
    detail->addStretch(1);
    texts->addLayout(detail);
    line->addLayout(texts, 1);

    // The handlers need their own copy, because the row belongs to a temporary list that is gone
    // when a click arrives.
    const QString id = row.id;
    connect(button, &QAbstractButton::clicked, this, [this, id] { m_model.select(id); });
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    // Capturing the raw button pointer holds because the button is also the sender: once it is
    // destroyed, the connection is gone too.
    connect(button, &QWidget::customContextMenuRequested, this, [this, id, button](const QPoint& at) {
        // The menu belongs to the sidebar rather than to the row, so a rebuild that removes the
        // row does not take an open menu with it.
        QMenu* menu = menuFor(id, this);
        // popup() returns at once, so the menu has to delete itself on closing; otherwise each
        // right click would leave one behind until the sidebar goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(button->mapToGlobal(at));
    });
    return frame;
}

// Null for an unknown id as well as for an archived session whose group is closed.
QWidget* SessionSidebarView::rowFor(const QString& id) const
{
    const auto it = m_rowWidgets.find(id);
    return it == m_rowWidgets.end() ? nullptr : it->second.data();
}

// Looks the row up again by id, so the entries reflect the session's pinned and archived state at
// this moment rather than at the last rebuild. The caller gets a menu that is not yet shown and
// belongs to the given parent.
QMenu* SessionSidebarView::menuFor(const QString& id, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("sessionMenu"));
    std::optional<SessionSidebarModel::Row> row;
    // Both lists are searched whether or not the archive group is open, so a menu can be built for
    // a row that has no widget.
    for (const auto& list : {m_model.visibleRows(), m_model.archivedRows()}) {
        for (const auto& r : list) {
            if (r.id == id)
                row = r;
        }
    }
    // An unknown id gives an empty menu, not null.
    if (!row)
        return menu;
    for (const SessionSidebarModel::MenuItem& item : SessionSidebarModel::menuFor(*row)) {
        if (item.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        // Only the icon takes this colour; the entry's text keeps the menu's own.
        const QColor color = item.destructive ? DSColor::expense() : SystemColor::label();
        QAction* action = menu->addAction(symbolIcon(item.symbol, color), item.label);
        // Copied out because the item list is a temporary that ends with the loop. The dereference
        // relies on the separator check above, as an entry that is not a separator has an action.
        const SessionSidebarModel::Action what = *item.action;
        connect(action, &QAction::triggered, this, [this, what, id] { m_model.perform(what, id); });
    }
    return menu;
}

// Shows a rename prompt without blocking and reports through `done`: the field's text on
// confirmation, even when empty, or nothing on cancel. The returned dialog deletes itself after
// finishing, so callers should not keep a plain pointer beyond that.
QDialog* openSessionRenameDialog(QWidget* parent, const QString& objectName, const QString& message,
                                 const QString& text, std::function<void(std::optional<QString>)> done)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(QStringLiteral("重命名会话"));
    dialog->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(message, dialog));
    auto* field = new QLineEdit(text, dialog);
    field->setObjectName(QStringLiteral("renameField"));
    field->setPlaceholderText(QStringLiteral("会话名称"));
    field->setAccessibleName(QStringLiteral("会话名称"));
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("确认"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("confirmRename"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelRename"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // finished covers both outcomes, so one handler reports and cleans up. The dialog is also the
    // context object, which ends the connection along with it.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, field, done = std::move(done)](int result) {
        done(result == QDialog::Accepted ? std::optional<QString>(field->text()) : std::nullopt);
        // Deletion is deferred because the dialog is still emitting this signal, and `done` above
        // has just read the field.
        dialog->deleteLater();
    });
    dialog->open();
    return dialog;
}

// Runs on the model's request, after beginRename has stored the target and the starting text that
// fills the field here.
void SessionSidebarView::openRenameDialog()
{
    // A dialog left from an earlier request is discarded, so the new one takes its place.
    if (m_renameDialog)
        m_renameDialog->deleteLater();
    m_renameDialog = openSessionRenameDialog(this, QStringLiteral("renameSessionDialog"), QStringLiteral("输入新的会话名称"),
                                             m_model.renameText(), [this](std::optional<QString> name) {
                                                 if (name) {
                                                     // The text has to reach the model first, because
                                                     // confirmRename reads it from there. An empty name
                                                     // takes this path too, and the model then clears the
                                                     // target without renaming.
                                                     m_model.setRenameText(*name);
                                                     m_model.confirmRename();
                                                 } else {
                                                     // Cancelling still has to tell the model, or its
                                                     // target and alert flag would stay set.
                                                     m_model.cancelRename();
                                                 }
                                             });
}

// The callbacks carry no id because the model already holds the target from askDelete. Each answer
// goes back to the model, which clears that target in both cases.
void SessionSidebarView::openDeleteDialog()
{
    if (m_deleteDialog)
        m_deleteDialog->deleteLater();
    QMessageBox* box = askToDelete(
        this, QStringLiteral("删除会话"), QStringLiteral("会话及其历史记录将被永久删除，无法恢复。"),
        [this] { m_model.confirmDelete(); }, [this] { m_model.cancelDelete(); });
    // The helper creates the box, so its object name can only be set once the box is returned.
    box->setObjectName(QStringLiteral("deleteSessionDialog"));
    m_deleteDialog = box;
}

// Asks for the background colour at every paint, so a repaint after a theme change shows the
// current grey.
void SessionSidebarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DSColor::gray50());
}

} // namespace kovalt
