// SPDX-License-Identifier: MIT
#include "app/finance/settings/TursoConfigSection.h"

#include "app/finance/BannerView.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kovalt {

namespace {

//! A field label with its symbol, 13 px in gray500.
QWidget* tursoFieldLabel(const QString& symbol, const QString& text, QWidget* parent)
{
    auto* label = new QWidget(parent);
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ds::spacingTight);
    row->addWidget(new SymbolLabel(symbol, ds::fontSmall, DSColor::gray500, label));
    row->addWidget(uiLabel(text, ds::fontSmall, DSColor::gray500, label));
    // The stretch takes the spare width, so symbol and text stay together at the left.
    row->addStretch(1);
    return label;
}

} // namespace

// Joins the card to its model in both directions: edits and clicks go to the model, and its
// changed() signal brings sync(). The first sync() comes last because it uses the widgets created
// above it without null checks. The model is held by reference and must outlive the section.
TursoConfigSection::TursoConfigSection(TursoConfigModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("tursoSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacing);
    auto* about = uiLabel(QStringLiteral("配置 quaddle 后端使用的 Turso DB 凭证。保存后服务端需重启生效。"), ds::fontSmall,
                          DSColor::gray500, this);
    about->setWordWrap(true);
    column->addWidget(about);
    column->addWidget(new Hairline(this));
    column->addWidget(makeUrlBlock());
    column->addWidget(makeTokenBlock());

    auto* saveRow = new QHBoxLayout;
    saveRow->setSpacing(ds::spacing);
    saveRow->addStretch(1);
    m_saving = new Spinner(14, this);
    m_saving->setObjectName(QStringLiteral("tursoSaving"));
    saveRow->addWidget(m_saving);
    m_save = DSButton::primary(QStringLiteral("保存配置"), ControlSize::Small, this);
    m_save->setObjectName(QStringLiteral("tursoSave"));
    // No text is passed along: the model has followed both fields edit by edit and saves what it
    // holds.
    connect(m_save, &QAbstractButton::clicked, &m_model, &TursoConfigModel::save);
    saveRow->addWidget(m_save);
    column->addLayout(saveRow);

    m_banners = new BannerPair(QStringLiteral("turso"), ds::spacing, this);
    connect(m_banners, &BannerPair::errorDismissed, &m_model, &TursoConfigModel::dismissError);
    connect(m_banners, &BannerPair::successDismissed, &m_model, &TursoConfigModel::dismissSuccess);
    column->addWidget(m_banners);

    connect(&m_model, &TursoConfigModel::changed, this, &TursoConfigSection::sync);
    sync();
}

QWidget* TursoConfigSection::makeUrlBlock()
{
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacingTight);
    column->addWidget(tursoFieldLabel(QStringLiteral("link"), QStringLiteral("数据库 URL"), block));
    m_url = new QLineEdit(block);
    m_url->setObjectName(QStringLiteral("tursoUrl"));
    m_url->setAccessibleName(QStringLiteral("数据库 URL"));
    m_url->setPlaceholderText(QStringLiteral("libsql://ledger-household.turso.io"));
    m_url->setFont(Fonts::ui(ds::fontCallout));
    // Reports the user's edits only, so when sync() empties the field, setUrl() is not called in
    // return.
    connect(m_url, &QLineEdit::textEdited, &m_model, &TursoConfigModel::setUrl);
    column->addWidget(m_url);
    return block;
}

// The field and its eye button are members because eventFilter() compares against them and treats
// the two as one place for the focus.
QWidget* TursoConfigSection::makeTokenBlock()
{
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacingTight);
    column->addWidget(tursoFieldLabel(QStringLiteral("key"), QStringLiteral("Auth Token"), block));
    auto* row = new QHBoxLayout;
    row->setSpacing(ds::spacingSmall);
    m_token = new QLineEdit(block);
    m_token->setObjectName(QStringLiteral("tursoToken"));
    m_token->setAccessibleName(QStringLiteral("Auth Token"));
    m_token->setPlaceholderText(QStringLiteral("eyJhbGciOiJFZERTQSIs…（Bearer token）"));
    m_token->setFont(Fonts::ui(ds::fontCallout));
    connect(m_token, &QLineEdit::textEdited, &m_model, &TursoConfigModel::setToken);
    // Field and eye are both watched, since the focus can leave the pair from either one.
    m_token->installEventFilter(this);
    row->addWidget(m_token, 1);
    m_eye = DSButton::ghost(QString(), DSColor::gray400, block);
    m_eye->setSymbolSize(ds::fontBody);
    m_eye->setObjectName(QStringLiteral("tursoEye"));
    connect(m_eye, &QAbstractButton::clicked, &m_model, &TursoConfigModel::toggleShowToken);
    m_eye->installEventFilter(this);
    row->addWidget(m_eye);
    column->addLayout(row);
    // States the limits that tursoRefusal() applies; the prefix and the 40 here have to change
    // together with that check.
    column->addWidget(uiLabel(QStringLiteral("Token 必须 ≥ 40 字符，URL 须以 libsql:// 开头"), ds::fontCaption,
                              DSColor::gray400, block));
    return block;
}

bool TursoConfigSection::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees all events of both widgets and acts only on a loss of focus.
    if (event->type() == QEvent::FocusOut && (watched == m_token || watched == m_eye)) {
        // Moving between the field and its eye keeps the token as it is; anywhere else masks it.
        QWidget* next = QApplication::focusWidget();
        // Qt has already recorded the new focus widget when FocusOut arrives. It is null when no
        // widget in the application has the focus, which differs from both and so masks the token
        // too.
        if (next != m_token && next != m_eye)
            m_model.maskToken();
    }
    // The event is passed on rather than swallowed, so the widgets still do their own focus
    // handling.
    return QWidget::eventFilter(watched, event);
}

void TursoConfigSection::sync()
{
    const TursoConfigModel& m = m_model;
    // While the user types, field and model agree and nothing is written, which keeps the cursor
    // in place. After forget() or an accepted save the model's texts are empty, and the fields are
    // cleared here.
    if (m_url->text() != m.url())
        m_url->setText(m.url());
    if (m_token->text() != m.token())
        m_token->setText(m.token());
    // The echo mode changes only what is drawn. text() still returns the real token while it is
    // masked, so the comparison above holds in both modes.
    m_token->setEchoMode(m.showsToken() ? QLineEdit::Normal : QLineEdit::Password);
    m_eye->setSymbol(m.showsToken() ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
    // The name tells what a click will do, not the present state, and the tooltip gives the same
    // words to mouse users.
    m_eye->setAccessibleName(m.eyeAccessibleName());
    m_eye->setToolTip(m.eyeAccessibleName());
    m_saving->setVisible(m.isSaving());
    // Asks only for two non-empty fields and no save in progress. A token of 5 characters
    // therefore enables the button, and the click then brings the refusal with its count.
    m_save->setEnabled(m.canSave());
    m_banners->setMessages(m.error(), m.success());
}

} // namespace kovalt
