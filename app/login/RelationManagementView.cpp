// SPDX-License-Identifier: MIT
#include "app/login/RelationManagementView.h"

#include "app/kit/layout/ClearLayout.h"
#include "app/kit/page/SheetKeyboard.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SectionStatus.h"
#include "app/login/AccountText.h"
#include "app/kit/page/AccountWidgets.h"
#include "core/store/Detach.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kovalt {

using login::symbolLabel;
using login::textLabel;

// Builds the relations dialog from a header, a list area and a bind form, and keeps it in step
// with a RelationManagementModel it owns. User actions go to the model as typed text or detached
// coroutines; the model answers with changed(), and refresh() then copies its whole state into the
// widgets. The list area switches between a spinner, an empty state and the scrolled rows. Showing
// the dialog starts the load, and rows are rebuilt only when the relations differ from those last
// drawn.
RelationManagementView::RelationManagementView(AppState& app, QWidget* parent)
    : QDialog(parent), m_model(new RelationManagementModel(app, this))
{
    setObjectName(QStringLiteral("relationManagementView"));
    setWindowTitle(QStringLiteral("关系管理"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(420, 520);
    resize(520, 520);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(ds::spacingSection, ds::spacingColumn, ds::spacingSection, 14);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(ds::spacingTight);
    titles->addWidget(textLabel(QStringLiteral("关系管理"), ds::fontHeadline, QFont::DemiBold, DSColor::gray900, this));
    titles->addWidget(textLabel(QStringLiteral("绑定成员 → 财务全共享 · 时间/墨大等 per-user 独立"), ds::fontFootnote, QFont::Medium,
                                DSColor::gray500, this));
    header->addLayout(titles);
    header->addStretch(1);
    auto* close = new login::SymbolButton(QStringLiteral("xmark.circle.fill"), ds::fontSymbol, DSColor::gray400, this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAccessibleName(QStringLiteral("关闭"));
    // Closing goes through reject(), the same path QDialog takes for Escape.
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    SheetKeyboard::setAction(close, SheetKeyboard::Action::Close);
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);
    layout->addWidget(login::divider(0, this));

    // List area: spinner, empty state or the list.
    auto* areaHost = new QWidget(this);
    // The three pages share one area and only one is visible at a time; refresh() chooses it from
    // the model's state.
    m_area = new QStackedLayout(areaHost);
    m_loading = new QWidget(areaHost);
    auto* loading = new QHBoxLayout(m_loading);
    loading->setContentsMargins(ds::marginEmpty);
    loading->addWidget(new Spinner(20, m_loading), 0, Qt::AlignCenter);
    m_area->addWidget(m_loading);

    m_empty = new QWidget(areaHost);
    m_empty->setObjectName(QStringLiteral("emptyState"));
    auto* empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(ds::marginEmpty);
    empty->setSpacing(ds::spacingSmall);
    // Equal stretches above and below keep the symbol and its two lines vertically centred.
    empty->addStretch(1);
    empty->addWidget(symbolLabel(QStringLiteral("person.2.slash"), 24, DSColor::gray400, m_empty), 0, Qt::AlignHCenter);
    empty->addWidget(textLabel(QStringLiteral("还没有绑定成员"), ds::fontCallout, QFont::Normal, DSColor::gray500, m_empty), 0,
                     Qt::AlignHCenter);
    empty->addWidget(
        textLabel(QStringLiteral("用下方表单绑定"), ds::fontFootnote, QFont::Medium, DSColor::gray400, m_empty), 0,
        Qt::AlignHCenter);
    empty->addStretch(1);
    m_area->addWidget(m_empty);

    m_scroll = scrollingPage(areaHost);
    auto* listHost = new QWidget(m_scroll);
    // Stays empty here; rebuildList() adds the rows and dividers to this layout.
    m_list = new QVBoxLayout(listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    m_scroll->setWidget(listHost);
    m_area->addWidget(m_scroll);
    // The stretch factor hands spare height to the list area, so the bind form stays at the bottom
    // with its natural height.
    layout->addWidget(areaHost, 1);
    layout->addWidget(login::divider(0, this));

    // Bind form
    auto* form = new QVBoxLayout;
    form->setContentsMargins(ds::margins(ds::spacingSection, ds::spacingLarge));
    form->setSpacing(ds::spacingMedium);
    form->addWidget(textLabel(QStringLiteral("绑定新成员"), ds::fontCallout, QFont::Medium, DSColor::gray900, this));
    auto* hint = textLabel(QStringLiteral("成员需先在 orvane-api 注册账号；绑定后双方共享财务。"), ds::fontFootnote, QFont::Medium,
                           DSColor::gray500, this);
    // Wrapping lets the sentence fit the dialog's minimum width instead of forcing it wider.
    hint->setWordWrap(true);
    form->addWidget(hint);
    auto* bindRow = new QHBoxLayout;
    bindRow->setSpacing(ds::spacingSmall);
    m_bindField = new QLineEdit(this);
    m_bindField->setObjectName(QStringLiteral("bindUsernameLineEdit"));
    m_bindField->setPlaceholderText(QStringLiteral("用户名（如 selka）"));
    m_bindField->setAccessibleName(QStringLiteral("成员用户名"));
    m_bindField->setFont(Fonts::ui(ds::fontBody));
    m_bindField->setMinimumHeight(30);
    bindRow->addWidget(m_bindField, 1);
    m_bindButton = new login::FilledButton(QStringLiteral("绑定"), 6, this);
    m_bindButton->setObjectName(QStringLiteral("bindButton"));
    m_bindButton->setAccessibleName(QStringLiteral("绑定"));
    m_bindButton->setPadding(14, 6);
    bindRow->addWidget(m_bindButton);
    m_bindSpinner = new Spinner(14, this);
    bindRow->addWidget(m_bindSpinner);
    form->addLayout(bindRow);
    m_error = textLabel(QString(), ds::fontCallout, QFont::Normal, DSColor::expense, this);
    m_error->setObjectName(QStringLiteral("relationErrorLabel"));
    m_error->setWordWrap(true);
    form->addWidget(m_error);
    layout->addLayout(form);

    // textEdited fires only for the user's typing, not for setText(), so text written back by
    // refresh() does not return to the model as an edit.
    connect(m_bindField, &QLineEdit::textEdited, m_model, &RelationManagementModel::setBindUsername);
    connect(m_bindButton, &QAbstractButton::clicked, this, [this] { detach(m_model->bindMember(), "bind member"); });
    connect(m_model, &RelationManagementModel::changed, this, &RelationManagementView::refresh);
    // Called once by hand after all widgets exist, because changed() has not fired yet: it shows
    // the spinner page, disables the bind button and hides the error line.
    refresh();
}

void RelationManagementView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; only a show from within the application loads again.
    if (!event->spontaneous())
        detach(m_model->loadProfile(), "load relations");
}

QWidget* RelationManagementView::relationRow(const UserProfile::Relation& relation, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("relationRow"));
    // The id travels with the widget as a 64-bit property, so a row can be matched to its relation
    // without reading its texts.
    row->setProperty("relationId", QVariant::fromValue<qint64>(relation.id));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(24, 12, 24, 12);
    layout->setSpacing(12);
    auto* avatar = new login::Avatar(36, row);
    avatar->set(login::avatarInitial(relation.username), DSColor::indigo, 0.2, DSColor::indigo, 14);
    layout->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* names = new QHBoxLayout;
    names->setSpacing(6);
    names->addWidget(textLabel(relation.display_name, 15, QFont::Normal, DSColor::gray900, row));
    names->addWidget(textLabel(QStringLiteral("@") + relation.username, 12, QFont::Medium, DSColor::gray500, row));
    names->addStretch(1);
    texts->addLayout(names);
    auto* line = textLabel(RelationManagementModel::relationLine(relation), 12, QFont::Medium, DSColor::gray500, row);
    line->setObjectName(QStringLiteral("relationLine"));
    texts->addWidget(line);
    layout->addLayout(texts, 1);
    // Rows for bindings made by the other side end after the texts, without a menu button.
    if (RelationManagementModel::hasMenu(relation)) {
        auto* more = new login::SymbolButton(QStringLiteral("ellipsis.circle"), 16, DSColor::gray500, row);
        more->setObjectName(QStringLiteral("relationMenuButton"));
        more->setAccessibleName(QStringLiteral("更多操作"));
        // The button owns the menu and the row owns the button, so clearing a row also removes its
        // menu.
        auto* menu = new QMenu(more);
        menu->setObjectName(QStringLiteral("relationMenu"));
        // Copied because the actions run long after this call, when the relation reference may no
        // longer be valid.
        const std::int64_t id = relation.id;
        menu->addAction(QStringLiteral("移交管理员"), this, [this, id] { detach(m_model->transferOwnerTo(id), "transfer admin"); });
        menu->addAction(QStringLiteral("移除"), this, [this, id] { detach(m_model->removeMember(id), "remove member"); });
        // popup() returns at once instead of blocking in a nested event loop. The point is the
        // button's lower left corner: for a button 24 high, (0, 24) mapped to the screen.
        connect(more, &QAbstractButton::clicked, menu, [more, menu] { menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
        layout->addWidget(more);
    }
    return row;
}

void RelationManagementView::rebuildList()
{
    const auto relations = m_model->relations();
    // changed() also fires for each typed letter and busy switch; without this comparison all rows
    // would be recreated each time, along with a menu that may be open. An unset m_shown lets the
    // first call through even for an empty list.
    if (m_shown && *m_shown == relations)
        return;
    m_shown = relations;
    // Later: the list may be rebuilt from inside one of its menus.
    clearLayout(m_list);
    QWidget* host = m_scroll->widget();
    for (const auto& relation : relations) {
        m_list->addWidget(relationRow(relation, host));
        // Dividers go between rows only: ids 4, 7 and 9 get one after 4 and one after 7. back() is
        // valid because the loop body runs only for a list with entries.
        if (relation.id != relations.back().id)
            m_list->addWidget(login::divider(60, host));
    }
    // Takes up the remaining height, so that a short list stays at the top.
    m_list->addStretch(1);
}

void RelationManagementView::refresh()
{
    // The profile is tested before the relations, since relations() is empty without a profile too
    // and a running load would otherwise look like having no members.
    if (!m_model->profile())
        m_area->setCurrentWidget(m_loading);
    else if (m_model->relations().empty())
        m_area->setCurrentWidget(m_empty);
    else
        m_area->setCurrentWidget(m_scroll);
    // Runs whichever page is showing, so a missing profile also empties the hidden list and old
    // rows do not linger behind the spinner.
    rebuildList();
    // Written only when different, as after a successful bind clears the name; setting the same
    // text during typing would move the cursor to the end.
    if (m_bindField->text() != m_model->bindUsername())
        m_bindField->setText(m_model->bindUsername());
    m_bindButton->setEnabled(m_model->canBind());
    m_bindSpinner->setVisible(m_model->isBinding());
    m_error->setText(m_model->addError().value_or(QString()));
    // Hidden without an error, so the empty label takes no room in the form.
    m_error->setVisible(m_model->addError().has_value());
}

} // namespace kovalt
