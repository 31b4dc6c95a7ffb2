// SPDX-License-Identifier: MIT
#include "app/login/AccountSwitcherView.h"

#include "app/kit/layout/ClearLayout.h"
#include "app/kit/page/SheetKeyboard.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"
#include "app/login/AccountSwitcherModel.h"
#include "app/kit/page/AccountWidgets.h"
#include "app/login/RelationManagementView.h"
#include "core/store/Detach.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kovalt {

using login::symbolLabel;
using login::textLabel;

namespace {

// Builds the account dialog and keeps it in step with its model. Clicks and edits only call the
// model; its changed signal leads to refresh(), which rewrites the texts, rebuilds the account
// list if the rows differ, and lets syncSheets() open or hide the add-account and relations
// sheets. The constructor creates the fixed widgets once, while the rows and the two sheets are
// made when the model first asks for them. On dismissRequested the open sheets are hidden and the
// dialog is accepted.
const DynamicColor kWhite{QColor(Qt::white)};

// Fills an empty row button with avatar, name and hint, plus a check mark for the current account.
// The click is connected by rebuildList(), and the widgets are parented to the row, so they are
// deleted with it.
QWidget* userRowContent(login::RowButton* row, const AccountSwitcherModel::Row& account)
{
    auto* layout = row->rowLayout();
    layout->setContentsMargins(24, 12, 24, 12);
    layout->setSpacing(12);
    auto* avatar = new login::Avatar(40, row);
    avatar->set(account.initial, account.isCurrent ? DSColor::indigo : DSColor::gray300, 1.0, kWhite, 16);
    layout->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(account.username, 15, QFont::Normal, DSColor::gray900, row));
    texts->addWidget(account.isCurrent ? textLabel(QStringLiteral("当前账号"), 12, QFont::Medium, DSColor::indigo, row)
                                       : textLabel(QStringLiteral("点击切换"), 12, QFont::Medium, DSColor::gray500, row));
    layout->addLayout(texts);
    layout->addStretch(1);
    if (account.isCurrent)
        layout->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"), 18, DSColor::indigo, row));
    return row;
}

} // namespace

// Creates the model as a child, lays out header, list, actions and error from top to bottom, then
// connects the model and fills everything in with one refresh().
AccountSwitcherView::AccountSwitcherView(AppState& app, QWidget* parent)
    : QDialog(parent), m_app(app), m_model(new AccountSwitcherModel(app, this))
{
    setObjectName(QStringLiteral("accountSwitcherView"));
    setWindowTitle(QStringLiteral("账号"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(360, 480);
    resize(420, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 20, 24, 14);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(textLabel(QStringLiteral("账号"), 17, QFont::DemiBold, DSColor::gray900, this));
    // Created empty; refresh() sets both text and colour, so the header has one source.
    m_headerLine = textLabel(QString(), 12, QFont::Medium, DSColor::gray500, this);
    m_headerLine->setObjectName(QStringLiteral("headerLine"));
    titles->addWidget(m_headerLine);
    header->addLayout(titles);
    header->addStretch(1);
    auto* close = new login::SymbolButton(QStringLiteral("xmark.circle.fill"), 18, DSColor::gray400, this);
    close->setObjectName(QStringLiteral("closeButton"));
    SheetKeyboard::setAction(close, SheetKeyboard::Action::Close);
    close->setAccessibleName(QStringLiteral("关闭"));
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);
    layout->addWidget(login::divider(0, this));

    // The rows get a host and layout of their own, so rebuildList() can clear them without
    // touching the header or the actions.
    m_listHost = new QWidget(this);
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    layout->addWidget(m_listHost);
    layout->addWidget(login::divider(0, this));

    auto* actions = new QVBoxLayout;
    actions->setContentsMargins(0, 8, 0, 8);
    actions->setSpacing(0);
    auto* add = actionRow(QStringLiteral("person.crop.circle.badge.plus"), QStringLiteral("添加账号"),
                          QStringLiteral("登录另一个 Kovalt 账号到本设备"), false);
    add->setObjectName(QStringLiteral("addAccountRow"));
    // Only the flag is set here. The model's changed signal then brings refresh() and
    // syncSheets(), which build or show the sheet.
    connect(add, &QAbstractButton::clicked, m_model, [this] { m_model->setShowAddUser(true); });
    actions->addWidget(add);
    m_relationsRow = actionRow(QStringLiteral("person.2.fill"), QStringLiteral("关系管理"),
                               QStringLiteral("绑定成员 / 移交管理员 / 共享财务"), false);
    m_relationsRow->setObjectName(QStringLiteral("relationsRow"));
    connect(m_relationsRow, &QAbstractButton::clicked, m_model, [this] { m_model->setShowRelations(true); });
    actions->addWidget(m_relationsRow);
    m_forgetRow = actionRow(QStringLiteral("rectangle.portrait.and.arrow.right"), QStringLiteral("退出当前账号"),
                            QString(), true);
    m_forgetRow->setObjectName(QStringLiteral("forgetRow"));
    // actionRow() gives its second label the object name "subtitle"; searching inside this row
    // alone keeps the equally named labels of the other rows out.
    m_forgetSubtitle = m_forgetRow->findChild<KitLabel*>(QStringLiteral("subtitle"));
    // The removal is asynchronous and not waited for here; its result comes back through changed,
    // or through dismissRequested on success.
    connect(m_forgetRow, &QAbstractButton::clicked, this, [this] { detach(m_model->forgetCurrent(), "forget account"); });
    actions->addWidget(m_forgetRow);
    layout->addLayout(actions);

    m_actionError = textLabel(QString(), 15, QFont::Normal, DSColor::expense, this);
    m_actionError->setObjectName(QStringLiteral("actionErrorLabel"));
    m_actionError->setWordWrap(true);
    m_actionError->setContentsMargins(24, 4, 24, 8);
    layout->addWidget(m_actionError);
    layout->addStretch(1);

    connect(m_model, &AccountSwitcherModel::changed, this, &AccountSwitcherView::refresh);
    // The sheets are children of this dialog, so they are hidden first and the dialog is accepted
    // last. The close button goes through reject() instead.
    connect(m_model, &AccountSwitcherModel::dismissRequested, this, [this] {
        if (m_addSheet)
            m_addSheet->hide();
        if (m_relations)
            m_relations->hide();
        accept();
    });
    // The model has emitted nothing yet, so the first fill is made by hand. It must come after all
    // the widgets above exist, since refresh() uses their pointers without a check, apart from the
    // forget subtitle.
    refresh();
}

// Builds one row of the actions block: icon, title above subtitle, chevron at the right.
// `destructive` only changes the colour of icon and title; the caller sets the object name and
// connects the click.
login::RowButton* AccountSwitcherView::actionRow(const QString& symbol, const QString& title, const QString& subtitle,
                                                 bool destructive)
{
    auto* row = new login::RowButton(this);
    row->setAccessibleName(title);
    auto* layout = row->rowLayout();
    layout->setContentsMargins(24, 10, 24, 10);
    layout->setSpacing(14);
    auto* icon = symbolLabel(symbol, 16, destructive ? DSColor::expense : DSColor::indigo, row);
    // A fixed width makes the titles of all action rows start at the same place, however wide each
    // symbol is.
    icon->setFixedWidth(24);
    layout->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(title, 15, QFont::Normal, destructive ? DSColor::expense : DSColor::gray900, row));
    auto* sub = textLabel(subtitle, 12, QFont::Medium, DSColor::gray500, row);
    // The constructor finds the forget row's subtitle by this name, so renaming it here alone
    // would leave that text empty.
    sub->setObjectName(QStringLiteral("subtitle"));
    texts->addWidget(sub);
    layout->addLayout(texts);
    layout->addStretch(1);
    auto* chevron = new KitLabel(Symbols::glyph(u"chevron.right"), Fonts::icon(11), DSColor::gray400, row);
    layout->addWidget(chevron);
    return row;
}

// Replaces the whole list when the rows differ from those last shown. A switch changes them twice
// if it fails: the mark moves to the target at the start and back at the end.
void AccountSwitcherView::rebuildList()
{
    const auto rows = m_model->rows();
    // changed is also emitted for each edit in the add form, and equal rows end the work here.
    // m_shownRows starts without a value, so even an empty first list gets past this test and
    // receives its label.
    if (m_shownRows && *m_shownRows == rows)
        return;
    m_shownRows = rows;
    // Later: a row may be rebuilt from inside its own click.
    clearLayout(m_list);
    if (rows.empty()) {
        auto* empty = textLabel(QStringLiteral("尚无已登账号 — 用下方「添加账号」登录"), 15, QFont::Normal,
                                DSColor::gray400, m_listHost);
        empty->setObjectName(QStringLiteral("emptyListLabel"));
        empty->setWordWrap(true);
        empty->setContentsMargins(20, 20, 20, 20);
        m_list->addWidget(empty);
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto* row = new login::RowButton(m_listHost);
        row->setObjectName(QStringLiteral("accountRow"));
        row->setProperty("username", rows[i].username);
        row->setAccessibleName(rows[i].username);
        userRowContent(row, rows[i]);
        // The click handler keeps its own copy of the name, as `rows` is gone when this method
        // returns. tapRow() takes it by value too, so the name lasts even when the clicked row is
        // replaced during the switch.
        const QString name = rows[i].username;
        connect(row, &QAbstractButton::clicked, this, [this, name] { detach(m_model->tapRow(name), "switch account"); });
        m_list->addWidget(row);
        // No divider follows the last row: accounts a, b and c get one after a and one after b.
        // The test compares names, so it counts on each stored name being there once.
        if (rows[i].username != rows.back().username)
            m_list->addWidget(login::divider(60, m_listHost));
    }
}

// Runs on every changed signal, so each step must be cheap and harmless to repeat with unchanged
// state.
void AccountSwitcherView::refresh()
{
    m_headerLine->setText(m_model->headerLine());
    m_headerLine->setColor(m_model->hasCurrentUser() ? DSColor::gray500 : DSColor::gray400);
    rebuildList();
    // Managing relations and signing out both need a current account. During a switch the target
    // counts as one, so the rows stay visible throughout.
    m_relationsRow->setVisible(m_model->hasCurrentUser());
    m_forgetRow->setVisible(m_model->hasCurrentUser());
    // findChild() returns null if no label has the expected name.
    if (m_forgetSubtitle)
        m_forgetSubtitle->setText(m_model->forgetSubtitle());
    m_actionError->setText(m_model->actionError().value_or(QString()));
    // Hidden rather than just empty, so that the label and its margins take no room in the layout.
    m_actionError->setVisible(m_model->actionError().has_value());
    syncSheets();
}

// Called once, by syncSheets(), when the form is first shown. The sheet is then only hidden and
// shown again, so its widgets and connections are kept. Texts, enabled state and error are filled
// in by syncSheets() right after.
void AccountSwitcherView::buildAddSheet()
{
    m_addSheet = new QDialog(this);
    m_addSheet->setObjectName(QStringLiteral("addAccountSheet"));
    m_addSheet->setWindowTitle(QStringLiteral("添加账号"));
    m_addSheet->setWindowModality(Qt::WindowModal);
    m_addSheet->setMinimumSize(380, 280);
    auto* layout = new QVBoxLayout(m_addSheet);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(18);

    auto* title = new QHBoxLayout;
    title->addWidget(textLabel(QStringLiteral("添加账号"), 17, QFont::DemiBold, DSColor::gray900, m_addSheet));
    title->addStretch(1);
    auto* close = new login::SymbolButton(QStringLiteral("xmark.circle.fill"), 16, DSColor::gray400, m_addSheet);
    close->setObjectName(QStringLiteral("closeButton"));
    SheetKeyboard::setAction(close, SheetKeyboard::Action::Close);
    close->setAccessibleName(QStringLiteral("关闭"));
    connect(close, &QAbstractButton::clicked, m_model, [this] { m_model->setShowAddUser(false); });
    title->addWidget(close);
    layout->addLayout(title);

    auto* note = textLabel(QStringLiteral("登录另一个 Kovalt 账号（arvel / selka / ...）。Token 存到本设备 Keychain。"), 12,
                           QFont::Medium, DSColor::gray500, m_addSheet);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* fields = new QVBoxLayout;
    fields->setSpacing(8);
    m_addUsername = new QLineEdit(m_addSheet);
    m_addUsername->setObjectName(QStringLiteral("addUsernameLineEdit"));
    m_addUsername->setPlaceholderText(QStringLiteral("用户名"));
    m_addUsername->setAccessibleName(QStringLiteral("用户名"));
    m_addPassword = new QLineEdit(m_addSheet);
    m_addPassword->setObjectName(QStringLiteral("addPasswordLineEdit"));
    m_addPassword->setPlaceholderText(QStringLiteral("密码"));
    m_addPassword->setAccessibleName(QStringLiteral("密码"));
    m_addPassword->setEchoMode(QLineEdit::Password);
    for (QLineEdit* edit : {m_addUsername, m_addPassword}) {
        edit->setFont(Fonts::ui(14));
        edit->setFixedHeight(30);
        fields->addWidget(edit);
    }
    layout->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    m_addButton = new login::FilledButton(QStringLiteral("登录并切换"), 6, m_addSheet);
    m_addButton->setObjectName(QStringLiteral("addAccountButton"));
    m_addButton->setAccessibleName(QStringLiteral("登录并切换"));
    m_addButton->setPadding(12, 6);
    buttons->addWidget(m_addButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    m_addError = textLabel(QString(), 15, QFont::Normal, DSColor::expense, m_addSheet);
    m_addError->setObjectName(QStringLiteral("addErrorLabel"));
    m_addError->setWordWrap(true);
    layout->addWidget(m_addError);
    layout->addStretch(1);

    // textEdited reports only the user's typing, not setText(), so the values syncSheets() writes
    // into the fields do not come back to the model as edits.
    connect(m_addUsername, &QLineEdit::textEdited, m_model, &AccountSwitcherModel::setAddUsername);
    connect(m_addPassword, &QLineEdit::textEdited, m_model, &AccountSwitcherModel::setAddPassword);
    connect(m_addButton, &QAbstractButton::clicked, this, [this] { detach(m_model->addUser(), "add account"); });
    login::pressOnReturn(m_addUsername, m_addButton);
    login::pressOnReturn(m_addPassword, m_addButton);
    // Escape or the window's own close button close the sheet the same way as its close button.
    connect(m_addSheet, &QDialog::rejected, m_model, [this] { m_model->setShowAddUser(false); });
}

// Brings both sheets in line with the model's flags. The add sheet is made once and reused; the
// relations sheet is made anew for each opening and dropped when it finishes.
void AccountSwitcherView::syncSheets()
{
    if (m_model->showAddUser() && !m_addSheet)
        buildAddSheet();
    if (m_addSheet) {
        // setText() moves the cursor to the end, so it runs only when the texts differ. After
        // typing, the model already holds the field's text and the cursor stays put; after a
        // successful add, the model's empty value clears the field.
        if (m_addUsername->text() != m_model->addUsername())
            m_addUsername->setText(m_model->addUsername());
        if (m_addPassword->text() != m_model->addPassword())
            m_addPassword->setText(m_model->addPassword());
        // canAdd() changes with each keystroke and while a login runs, so the button is disabled
        // until both fields hold text and again during the add.
        m_addButton->setEnabled(m_model->canAdd());
        m_addButton->setBusy(m_model->isAddingUser());
        m_addError->setText(m_model->addError().value_or(QString()));
        m_addError->setVisible(m_model->addError().has_value());
        // Visibility is compared first, so repeated refreshes do nothing. After Escape the sheet
        // is already hidden when rejected arrives, and hide() itself emits no rejected, so the
        // model is not called back from here.
        if (m_model->showAddUser() && !m_addSheet->isVisible())
            m_addSheet->show();
        else if (!m_model->showAddUser() && m_addSheet->isVisible())
            m_addSheet->hide();
    }

    // The pointer doubles as the sign that the sheet is open: refreshes that come while it is set
    // make no second one.
    if (m_model->showRelations() && !m_relations) {
        m_relations = new RelationManagementView(m_app, this);
        connect(m_relations, &QDialog::finished, m_model, [this] {
            // Deleted later because the dialog is still emitting its own finished signal. The flag
            // is cleared as well; left set, it would make the next refresh open a new sheet at
            // once.
            m_relations->deleteLater();
            m_relations = nullptr;
            m_model->setShowRelations(false);
        });
        m_relations->show();
    }
}

} // namespace kovalt
