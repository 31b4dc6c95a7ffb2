// SPDX-License-Identifier: MIT
#include "app/login/LoginView.h"

#include "app/kit/layout/ClearLayout.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/AccountWidgets.h"
#include "app/login/LoginViewModel.h"
#include "core/client/KeychainStore.h"
#include "core/store/Detach.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovalt {

using login::textLabel;

namespace {

// Lays out the sign-in page and keeps it in step with a LoginViewModel, which holds the input, the
// known names, the busy state and the error. Edits go from the fields to the model's setters, and
// the button or the Return key starts its login(). Each changed() signal brings the state back
// through refresh(), which overwrites a field only when its text differs. A successful sign-in
// leaves the page as the signedIn signal, passed on from the model.
constexpr int kMaxWidth = 520;
// Applied on all four sides inside the column, so at the full 520 the fields are 440 wide.
constexpr int kOuterMargin = 40;

QLineEdit* field(const QString& placeholder, const QString& accessibleName, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    // The placeholder disappears once something is typed, while the accessible name goes on
    // identifying the field.
    edit->setAccessibleName(accessibleName);
    edit->setFont(Fonts::ui(14));
    edit->setMinimumHeight(30);
    return edit;
}

} // namespace

LoginView::LoginView(AppState& app, QWidget* parent) : LoginView(app, KeychainStore::shared(), parent) {}

// The model is a child of the view and is destroyed with it. The order in the body matters at the
// end: refresh() uses the widgets made above, so it is connected and called only when they all
// exist.
LoginView::LoginView(AppState& app, KeychainStore& credentials, QWidget* parent)
    : QWidget(parent), m_model(new LoginViewModel(app, credentials, this))
{
    setObjectName(QStringLiteral("loginView"));
    setAutoFillBackground(true);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(this);
    column->setMaximumWidth(kMaxWidth);
    // The column grows first, up to its cap, and the empty stretch after it takes the rest. In a
    // page 800 wide the column gets 520 and the remaining space stays blank beside it.
    outer->addWidget(column, 1);
    outer->addStretch(0);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(kOuterMargin, kOuterMargin, kOuterMargin, kOuterMargin);
    layout->setSpacing(ds::spacingSection);

    // Header
    auto* header = new QVBoxLayout;
    header->setSpacing(ds::spacingCompact);
    header->addWidget(textLabel(QStringLiteral("Kovalt"), 32, QFont::Bold, DSColor::gray900, column));
    header->addWidget(
        textLabel(QStringLiteral("个人 AI 整合 · v1.3"), ds::fontFootnote, QFont::Medium, DSColor::gray500, column));
    // A widget rather than a bare layout, so the icon, the text and the gap above them can be
    // hidden in one call.
    m_authWarning = new QWidget(column);
    m_authWarning->setObjectName(QStringLiteral("authWarning"));
    auto* warning = new QHBoxLayout(m_authWarning);
    warning->setContentsMargins(0, ds::spacingCompact, 0, 0);
    warning->setSpacing(ds::spacingCompact);
    warning->addWidget(
        login::symbolLabel(QStringLiteral("exclamationmark.shield.fill"), ds::fontSmall, DSColor::expense));
    warning->addWidget(
        textLabel(QStringLiteral("session 失效，请重新登录"), ds::fontFootnote, QFont::Medium, DSColor::expense));
    warning->addStretch(1);
    header->addWidget(m_authWarning);
    layout->addLayout(header);

    // Names stored on this device
    m_knownBlock = new QWidget(column);
    m_knownBlock->setObjectName(QStringLiteral("knownNames"));
    auto* known = new QVBoxLayout(m_knownBlock);
    known->setContentsMargins(0, 0, 0, 0);
    known->setSpacing(ds::spacingSmall);
    known->addWidget(textLabel(QStringLiteral("已登过的账号"), ds::fontFootnote, QFont::Medium, DSColor::gray500));
    // Stays empty here; rebuildKnownNames() fills it when the model has names.
    m_knownRow = new QHBoxLayout;
    m_knownRow->setSpacing(ds::spacingSmall);
    known->addLayout(m_knownRow);
    layout->addWidget(m_knownBlock);

    // Fields
    auto* fields = new QVBoxLayout;
    fields->setSpacing(ds::spacingMedium);
    fields->addWidget(textLabel(QStringLiteral("用户名"), ds::fontFootnote, QFont::Medium, DSColor::gray500, column));
    m_username = field(QStringLiteral("arvel / selka / ..."), QStringLiteral("用户名"), column);
    m_username->setObjectName(QStringLiteral("usernameLineEdit"));
    fields->addWidget(m_username);
    fields->addSpacing(ds::spacingTight);
    fields->addWidget(textLabel(QStringLiteral("密码"), ds::fontFootnote, QFont::Medium, DSColor::gray500, column));
    m_password = field(QStringLiteral("密码"), QStringLiteral("密码"), column);
    m_password->setObjectName(QStringLiteral("passwordLineEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    fields->addWidget(m_password);
    layout->addLayout(fields);

    // Button row
    m_loginButton = new login::FilledButton(QStringLiteral("登录"), ds::radiusSmall, column);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_loginButton->setAccessibleName(QStringLiteral("登录"));
    m_loginButton->setMinimumLabelWidth(88);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_loginButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    m_error = textLabel(QString(), ds::fontCallout, QFont::Normal, DSColor::expense, column);
    m_error->setObjectName(QStringLiteral("loginErrorLabel"));
    m_error->setWordWrap(true);
    layout->addWidget(m_error);
    layout->addStretch(1);

    // textEdited reports only the user's own edits, not setText(), so what refresh() writes into
    // the fields is not sent back to the model.
    connect(m_username, &QLineEdit::textEdited, m_model, &LoginViewModel::setUsername);
    connect(m_password, &QLineEdit::textEdited, m_model, &LoginViewModel::setPassword);
    login::pressOnReturn(m_username, m_loginButton);
    // Return in the password field starts a login of its own (the model checks canSubmit only).
    connect(m_password, &QLineEdit::returnPressed, this, &LoginView::startLogin);
    connect(m_loginButton, &QAbstractButton::clicked, this, &LoginView::startLogin);
    connect(m_model, &LoginViewModel::changed, this, &LoginView::refresh);
    // Signal to signal: the view adds nothing and just repeats the model's success to its own
    // listeners.
    connect(m_model, &LoginViewModel::signedIn, this, &LoginView::signedIn);
    refresh();
}

void LoginView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Skips shows caused by the window system, such as restoring a minimized window, so appear()
    // runs only when the program shows the page.
    if (!event->spontaneous())
        m_model->appear();
}

void LoginView::startLogin()
{
    detach(m_model->login(), "login");
}

void LoginView::rebuildKnownNames()
{
    // refresh() comes here on every changed(), so the chips are replaced only if the list differs
    // in content or order. Without this check, a click on a chip that leads to changed() could
    // destroy that chip while its own clicked signal is still being delivered.
    if (m_shownNames == m_model->knownUsernames())
        return;
    m_shownNames = m_model->knownUsernames();
    clearLayout(m_knownRow, {WidgetDeletion::Now});
    for (const QString& name : m_shownNames) {
        auto* chip = new login::NameChip(name, m_knownBlock);
        chip->setObjectName(QStringLiteral("knownNameButton"));
        // `name` is captured by value because the loop variable refers into m_shownNames, which
        // the next rebuild overwrites.
        connect(chip, &QAbstractButton::clicked, m_model, [this, name] { m_model->pickKnownName(name); });
        m_knownRow->addWidget(chip);
    }
    // Added again after each rebuild, so the chips keep their natural width and stay at the start
    // of the row.
    m_knownRow->addStretch(1);
}

void LoginView::refresh()
{
    m_authWarning->setVisible(m_model->showsAuthWarning());
    rebuildKnownNames();
    m_knownBlock->setVisible(!m_model->knownUsernames().isEmpty());
    // setText() moves the cursor to the end. Writing back equal text would make it jump away while
    // the user corrects a letter in the middle of the name.
    if (m_username->text() != m_model->username())
        m_username->setText(m_model->username());
    if (m_password->text() != m_model->password())
        m_password->setText(m_model->password());
    // Valid input alone is not enough: the button is also disabled while a login runs, so it
    // cannot start a second one.
    m_loginButton->setEnabled(m_model->canSubmit() && !m_model->isLoggingIn());
    m_loginButton->setBusy(m_model->isLoggingIn());
    m_error->setText(m_model->loginError().value_or(QString()));
    // Hidden rather than just emptied, so that no blank line is reserved when there is no error.
    m_error->setVisible(m_model->loginError().has_value());
}

} // namespace kovalt
