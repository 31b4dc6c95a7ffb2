// SPDX-License-Identifier: MIT
#include "app/login/BrellinTokenSetupView.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/page/SheetKeyboard.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/page/AccountWidgets.h"
#include "core/store/Detach.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QShowEvent>
#include <QTextBlock>
#include <QVBoxLayout>

namespace kovalt {

using login::symbolLabel;
using login::textLabel;

namespace {

//! A row on a tinted block: a symbol, a wrapping message, and room after it.
QWidget* messageRow(const QString& symbol, const DynamicColor& tint, KitLabel** text, QWidget* parent)
{
    // The label is handed back through `text`, which is written without a null check, so callers
    // must pass a valid address. The row starts with an empty message.
    auto* row = new login::TintedBlock(tint, 0.08, std::nullopt, parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(symbolLabel(symbol, 14, tint, row), 0, Qt::AlignTop);
    *text = textLabel(QString(), 13, QFont::Normal, DSColor::gray900, row);
    (*text)->setWordWrap(true);
    // The stretch gives the message all the width the symbol leaves, which is what it wraps to.
    layout->addWidget(*text, 1);
    return row;
}

} // namespace

// Builds every widget once and leaves what is shown, enabled or filled in to refresh(). The model
// is a child of the dialog and is destroyed with it. The widget members have no initial values and
// refresh() uses nearly all of them, so it must not be reachable before the last one has been
// assigned; that is why the model is connected at the very end.
BrellinTokenSetupView::BrellinTokenSetupView(BrellinTokenSetupModel::Options options, QWidget* parent)
    : QDialog(parent), m_model(new BrellinTokenSetupModel(std::move(options), this))
{
    setObjectName(QStringLiteral("brellinTokenSetupView"));
    setWindowTitle(QStringLiteral("配置 Brellin Token"));
    setWindowModality(Qt::WindowModal);
    // The size never follows the content, so whatever does not fit has to scroll in the area below
    // the toolbar.
    setFixedSize(kSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Toolbar: close, title, save.
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(ds::marginCompact);
    auto* close = DSButton::ghost(QStringLiteral("关闭"), DSColor::indigo, this);
    close->setObjectName(QStringLiteral("closeButton"));
    // Rejecting the dialog does not cancel a save in progress; its coroutine carries on by itself.
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    SheetKeyboard::setAction(close, SheetKeyboard::Action::Close);
    toolbar->addWidget(close);
    toolbar->addStretch(1);
    toolbar->addWidget(
        textLabel(QStringLiteral("配置 Brellin Token"), ds::fontSmall, QFont::DemiBold, DSColor::gray900, this));
    toolbar->addStretch(1);
    auto* save = DSButton::ghost(QStringLiteral("保存"), DSColor::indigo, this);
    save->setObjectName(QStringLiteral("toolbarSaveButton"));
    m_toolbarSave = save;
    // This button and the one under the paste field share one slot and one enabled state, so they
    // cannot differ in what they do.
    connect(save, &QAbstractButton::clicked, this, &BrellinTokenSetupView::startSave);
    SheetKeyboard::setAction(save, SheetKeyboard::Action::Confirm);
    toolbar->addWidget(save);
    layout->addLayout(toolbar);
    layout->addWidget(login::divider(0, this));

    auto* scroll = scrollingPage(this);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ds::spacingSection, ds::spacingLarge, ds::spacingSection, ds::spacingSection);
    column->setSpacing(ds::spacingLarge);

    // Header
    auto* header = new QVBoxLayout;
    header->setSpacing(ds::spacingCompact);
    header->addWidget(
        textLabel(QStringLiteral("Brellin Token"), ds::fontTitle, QFont::Bold, DSColor::gray900, content));
    auto* explain = textLabel(QStringLiteral("用于把底部输入框的中文句子（例：今天午餐 50）发到 Mac 端 brellin 服务做 AI "
                                             "解析。没设也能用 App，只是少了「记一笔」自动解析这条路。"),
                              ds::fontSmall, QFont::Normal, DSColor::gray500, content);
    explain->setWordWrap(true);
    header->addWidget(explain);
    column->addLayout(header);

    // Where the token comes from
    auto* source = new login::TintedBlock(DSColor::gray50, 1.0, DSColor::gray200, content);
    auto* sourceLayout = new QVBoxLayout(source);
    sourceLayout->setContentsMargins(ds::marginCard);
    sourceLayout->setSpacing(ds::spacingCompact);
    auto* sourceTitle = new QHBoxLayout;
    sourceTitle->setSpacing(ds::spacingCompact);
    sourceTitle->addWidget(symbolLabel(QStringLiteral("key.fill"), ds::fontCallout, DSColor::gray700, source));
    sourceTitle->addWidget(
        textLabel(QStringLiteral("来源：Bitwarden"), ds::fontCallout, QFont::Medium, DSColor::gray700, source));
    sourceTitle->addStretch(1);
    sourceLayout->addLayout(sourceTitle);
    // Read just once, which is enough because the model's relay address has no setter.
    auto* item = textLabel(QStringLiteral("item 名：brellin Bearer (") + m_model->relayHost() + QStringLiteral(")"),
                           ds::fontSmall, QFont::Normal, DSColor::gray500, source);
    // Lets the user select the item name and copy it into a search.
    item->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    sourceLayout->addWidget(item);
    auto* steps = textLabel(QStringLiteral("打开 Bitwarden app → 搜该 item → 复制 password 字段 → 回来粘贴。"), ds::fontSmall,
                            QFont::Normal, DSColor::gray400, source);
    steps->setWordWrap(true);
    sourceLayout->addWidget(steps);
    column->addWidget(source);

    // The stored token
    m_existingBlock = new login::TintedBlock(DSColor::income, 0.08, std::nullopt, content);
    m_existingBlock->setObjectName(QStringLiteral("existingTokenBlock"));
    auto* existing = new QHBoxLayout(m_existingBlock);
    existing->setContentsMargins(ds::marginCompact);
    existing->setSpacing(ds::spacingMedium);
    existing->addWidget(
        symbolLabel(QStringLiteral("checkmark.circle.fill"), ds::fontSubheadline, DSColor::income, m_existingBlock));
    auto* existingTexts = new QVBoxLayout;
    existingTexts->setSpacing(ds::spacingHairline);
    m_existingText = new KitLabel(QString(), Fonts::mono(ds::fontSmall), DSColor::gray700, m_existingBlock);
    m_existingText->setObjectName(QStringLiteral("existingTokenLabel"));
    // Without a fixed plain format, a preview containing characters such as "<" could be taken for
    // rich text and shown wrongly.
    m_existingText->setTextFormat(Qt::PlainText);
    existingTexts->addWidget(m_existingText);
    existingTexts->addWidget(textLabel(QStringLiteral("粘贴新 token 会覆盖；留空保留现有。"), ds::fontFootnote,
                                       QFont::Medium, DSColor::gray400, m_existingBlock));
    existing->addLayout(existingTexts, 1);
    auto* clear = DSButton::ghost(QStringLiteral("清除"), DSColor::warning, m_existingBlock);
    clear->setObjectName(QStringLiteral("clearButton"));
    // The click only starts the work. Its outcome comes back through the model's changed() signal,
    // and a failed clear emits none, so the block then stays visible.
    connect(clear, &QAbstractButton::clicked, this, [this] { detach(m_model->clearExisting(), "clear relay token"); });
    existing->addWidget(clear);
    column->addWidget(m_existingBlock);

    // Paste block
    auto* paste = new QVBoxLayout;
    paste->setSpacing(ds::spacingCompact);
    paste->addWidget(textLabel(QStringLiteral("Token"), ds::fontSmall, QFont::Normal, DSColor::gray500, content));
    // The field keeps no state of its own that matters: its text is copied to the model on each
    // edit and written back from there by refresh().
    m_paste = new QPlainTextEdit(content);
    m_paste->setObjectName(QStringLiteral("pasteTextEdit"));
    m_paste->setPlaceholderText(QStringLiteral("粘贴 Bearer token …"));
    m_paste->setAccessibleName(QStringLiteral("Token"));
    m_paste->setFont(Fonts::mono(ds::fontSmall));
    m_paste->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    paste->addWidget(m_paste);
    auto* saveRow = new QHBoxLayout;
    saveRow->setSpacing(ds::spacingSmall);
    // Shown by refresh() while a save runs, which covers both the store and the probe.
    m_spinner = new Spinner(14, content);
    saveRow->addWidget(m_spinner);
    saveRow->addStretch(1);
    m_saveButton = DSButton::primary(QStringLiteral("保存并验证"), ControlSize::Small, content);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setAccessibleName(QStringLiteral("保存并验证"));
    connect(m_saveButton, &QAbstractButton::clicked, this, &BrellinTokenSetupView::startSave);
    saveRow->addWidget(m_saveButton);
    paste->addLayout(saveRow);
    column->addLayout(paste);

    // Shows whatever saveError() holds, which is either a failed store or the unreachable notice
    // after a successful one. In the second case this row and the success row are visible
    // together.
    m_errorRow = messageRow(QStringLiteral("exclamationmark.triangle.fill"), DSColor::warning, &m_errorText, content);
    m_errorRow->setObjectName(QStringLiteral("errorRow"));
    m_errorText->setObjectName(QStringLiteral("errorLabel"));
    column->addWidget(m_errorRow);
    // Kept apart from the error row because a clear that leaves another token source active is not
    // a failure.
    m_noticeRow = messageRow(QStringLiteral("exclamationmark.triangle.fill"), DSColor::warning, &m_noticeText, content);
    m_noticeRow->setObjectName(QStringLiteral("clearNoticeRow"));
    m_noticeText->setObjectName(QStringLiteral("clearNoticeLabel"));
    column->addWidget(m_noticeRow);
    // A local is enough here: this message is set once and never changes, only the row's
    // visibility does.
    KitLabel* successText = nullptr;
    m_successRow = messageRow(QStringLiteral("checkmark.circle.fill"), DSColor::income, &successText, content);
    m_successRow->setObjectName(QStringLiteral("successRow"));
    successText->setText(QStringLiteral("已保存。可以回去试一笔了。"));
    column->addWidget(m_successRow);
    column->addSpacing(ds::spacingLarge);
    // Takes up the spare height, so the rows stay at the top when the content is shorter than the
    // sheet.
    column->addStretch(1);

    // The scroll area takes ownership of the content here. The column layout is already installed
    // and filled, so its size is known at this point.
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    // Fires for typing and for setPlainText() alike. After a save the model's paste is empty,
    // refresh() empties the editor, and this handler passes "" back; setPastedToken() sees no
    // change and ends the round, while the field shrinks to two lines.
    connect(m_paste, &QPlainTextEdit::textChanged, this, [this] {
        m_model->setPastedToken(m_paste->toPlainText());
        fitPasteField();
    });
    connect(m_model, &BrellinTokenSetupModel::changed, this, &BrellinTokenSetupView::refresh);
    // No signal has fired yet, so the height and the initial state are set by hand.
    fitPasteField();
    refresh();
}

void BrellinTokenSetupView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window. Only a show made by the program reads the store, so opening the sheet again picks up
    // a token changed elsewhere.
    if (!event->spontaneous())
        detach(m_model->loadExistingPreview(), "relay token preview");
}

void BrellinTokenSetupView::startSave()
{
    // No check is needed here, because save() returns at once when canSave() is false.
    detach(m_model->save(), "save relay token");
}

void BrellinTokenSetupView::fitPasteField()
{
    // Two to five lines, growing with the content.
    const QFontMetrics metrics(m_paste->font());
    // An empty document has one line and still gets the height of two; eight lines get the height
    // of five, and the scroll bar covers the rest.
    const int lines = std::clamp(m_paste->document()->lineCount(), 2, 5);
    // The frame and the document margin appear both above and below the text, hence the factor 2.
    // With a frame of 1, a margin of 4 and a line spacing of 16, three lines give 48 + 10 + 2 = 60
    // pixels.
    const int frame = 2 * (m_paste->frameWidth() + int(m_paste->document()->documentMargin()));
    m_paste->setFixedHeight(lines * metrics.lineSpacing() + frame + 2);
}

// Copies the model's whole state into the widgets on each changed(), without asking what changed.
// It must therefore give the same result when run twice in a row.
void BrellinTokenSetupView::refresh()
{
    m_toolbarSave->setEnabled(m_model->canSave());
    m_saveButton->setEnabled(m_model->canSave());
    m_spinner->setVisible(m_model->isSaving());
    // setPlainText() resets the cursor and the undo history, so writing back equal text would
    // disturb the user at every keystroke. In practice the texts differ when the model has cleared
    // the paste.
    if (m_paste->toPlainText() != m_model->pastedToken())
        m_paste->setPlainText(m_model->pastedToken());
    m_existingBlock->setVisible(m_model->existingTokenPreview().has_value());
    // The fallback text is never seen, as the block is hidden in that case.
    m_existingText->setText(QStringLiteral("已有 token：") + m_model->existingTokenPreview().value_or(QString()));
    m_errorRow->setVisible(m_model->saveError().has_value());
    m_errorText->setText(m_model->saveError().value_or(QString()));
    m_noticeRow->setVisible(m_model->clearNotice().has_value());
    m_noticeText->setText(m_model->clearNotice().value_or(QString()));
    // Does not depend on saveError(), since a stored token counts as saved even if the relay did
    // not answer.
    m_successRow->setVisible(m_model->saveSucceeded());
}

} // namespace kovalt
