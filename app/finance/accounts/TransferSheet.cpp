// SPDX-License-Identifier: MIT
#include "app/finance/accounts/TransferSheet.h"

#include "app/finance/accounts/FinanceAccountComponents.h"
#include "app/finance/accounts/FinanceAccountSheets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/page/SheetKeyboard.h"
#include "app/kit/text/ViewModifiers.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QHBoxLayout>

#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovalt {
namespace {

//! A field box: filled gray100, or (for the values the sheet fills in) a dashed indigo outline.
class FieldBox : public QWidget {
public:
    // Lays out the form for moving money between two accounts and keeps it in step with its
    // TransferSheetModel, which holds the values. What the user types or picks is written to the
    // model; the model's changed signal leads to refresh(), which rebuilds the account menus and
    // rewrites the widgets, sparing the field being typed in. Confirming starts the model's
    // submit, and the sheet closes on its finished signal, after announcing the transfer. The
    // widgets must exist before the first refresh(), so that call ends the constructor.
    explicit FieldBox(bool dashed) : m_dashed(dashed) { followTheme(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by 0.6, half the pen's width of 1.2, so the outline lies wholly inside the widget
        // and its outer half is not clipped.
        const QRectF r = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
        if (!m_dashed) {
            p.fillPath(roundedPath(QRectF(rect()), 10), DSColor::gray100());
            return;
        }
        QPen pen(withAlpha(DSColor::indigo(), 0.45), 1.2);
        // Qt measures dashes in pen widths. Dividing by 1.2 gives dashes of 5 and gaps of 3 in
        // pixels, and has to follow if the pen's width changes.
        pen.setDashPattern({5 / 1.2, 3 / 1.2});
        p.setPen(pen);
        p.drawPath(roundedPath(r, 10));
    }

private:
    bool m_dashed;
};

//! The face of an account menu: the account's tile, name and currency, or the placeholder.
class PickerFace : public QToolButton {
public:
    explicit PickerFace(QString placeholder) : m_placeholder(std::move(placeholder))
    {
        // A press opens the menu at once; the button has no action of its own.
        setPopupMode(QToolButton::InstantPopup);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The 28 of the account tile plus a padding of 12 above and below, 52 in total;
        // paintEvent() insets by the same 12.
        setFixedHeight(28 + 24);
        // The face is painted by hand and sets no button text, so assistive tools need a name from
        // here.
        setAccessibleName(m_placeholder);
        followTheme(this);
    }
    void setAccount(std::optional<Account> account)
    {
        m_account = std::move(account);
        update();
    }
    const std::optional<Account>& account() const { return m_account; }

protected:
    // Replaces the tool button's own painting entirely, which is why the focus ring and the menu
    // arrow are drawn here too.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedPath(QRectF(rect()), 10), DSColor::gray100());
        paintFocusRing(p, this, QRectF(rect()), 10);
        const QRect r = rect().adjusted(12, 12, -12, -12);
        double x = r.left();
        if (m_account) {
            // QRect::center() rounds down, hence 13 and not 14. In the face of 52 the inner
            // rectangle covers y 12 to 39, its centre is 25, and 25 - 13 = 12 puts the tile of 28
            // exactly at its top.
            AccountIcon::paint(p, QRectF(x, r.center().y() - 13, 28, 28), *m_account);
            x += 28 + 12;
            const QFont nameFont = Fonts::ui(15, QFont::Medium);
            const QFont codeFont = Fonts::ui(11);
            const double nh = QFontMetricsF(nameFont).height();
            const double ch = QFontMetricsF(codeFont).height();
            // Centres name and currency as one block with a gap of 1. With line heights of 18 and
            // 14 the block is 33 high and starts 16.5 above the middle.
            const double top = r.center().y() + 0.5 - (nh + 1 + ch) / 2;
            p.setFont(nameFont);
            p.setPen(DSColor::gray900());
            // The 24 taken off the width keeps the text clear of the chevron, which occupies the
            // last 14, and leaves 10 between them. The name is elided to that same width.
            p.drawText(QRectF(x, top, r.right() - x - 24, nh), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetrics(nameFont).elidedText(m_account->name, Qt::ElideRight, int(r.right() - x - 24)));
            p.setFont(codeFont);
            p.setPen(DSColor::gray400());
            p.drawText(QRectF(x, top + nh + 1, r.right() - x - 24, ch), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("· ") + m_account->currency);
        } else {
            p.setFont(Fonts::ui(15));
            p.setPen(DSColor::gray400());
            p.drawText(QRectF(x, r.top(), r.width() - 24, r.height()), Qt::AlignLeft | Qt::AlignVCenter, m_placeholder);
        }
        Symbols::paint(p, QRectF(r.right() - 14, r.center().y() - 7, 14, 14), u"chevron.down", 12, DSColor::gray400());
    }

private:
    QString m_placeholder;
    std::optional<Account> m_account;
};

KitLabel* fieldLabel(const QString& text)
{
    auto* label = new KitLabel(text, Fonts::ui(ds::fontFootnote, QFont::DemiBold), DSColor::gray500);
    label->setContentsMargins(0, ds::spacing, 0, 5);
    return label;
}

QLineEdit* plainField(const QString& placeholder, const QFont& font)
{
    auto* field = new QLineEdit;
    field->setFrame(false);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setFont(font);
    QPalette p = field->palette();
    // A transparent base lets the FieldBox behind the field show through; otherwise the line edit
    // would paint its own background over it.
    p.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(p);
    return field;
}

//! Writes `text` into `field` without echoing it back as the user's edit.
void showText(QLineEdit* field, const QString& text, const QLineEdit* editing)
{
    // Rewriting the text under the user's cursor would break their typing.
    if (field != editing && field->text() != text) {
        // setText() does not emit textEdited, but it does emit textChanged, which this silences.
        // Equal text is skipped above because setting it again would still move the cursor and
        // clear the undo history.
        const QSignalBlocker block(field);
        field->setText(text);
    }
}

} // namespace

// The model is a child of the sheet and goes with it, so the connections below need no separate
// clean-up.
TransferSheet::TransferSheet(FinanceStore& store, QWidget* parent)
    : QDialog(parent), m_model(new TransferSheetModel(store, this))
{
    setWindowTitle(QStringLiteral("转账"));
    setWindowModality(Qt::WindowModal);
    m_compact = applySheetFrame(this, QSize(400, 580));
    fillWithWindowBackground(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = scrollingPage();
    outer->addWidget(scroll, 1);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ds::spacingColumn, ds::spacing, ds::spacingColumn, ds::spacingSection);
    column->setSpacing(0);

    auto* grab = new QWidget;
    grab->setFixedSize(36, 5);
    grab->setObjectName(QStringLiteral("grabBar"));
    grab->setAutoFillBackground(true);
    // A palette stores a fixed colour, so it has to be written again when the theme changes. The
    // connection below has the bar as its context and ends with it.
    const auto colourGrab = [grab] {
        QPalette p = grab->palette();
        p.setColor(QPalette::Window, DSColor::gray300());
        grab->setPalette(p);
    };
    colourGrab();
    connect(&Theme::shared(), &Theme::changed, grab, colourGrab);
    column->addWidget(grab, 0, Qt::AlignHCenter);
    column->addSpacing(ds::spacing);
    auto* title = new KitLabel(QStringLiteral("转账"), Fonts::ui(ds::fontHeadline, QFont::Bold), DSColor::gray900);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(ds::spacingLarge - ds::spacing);

    column->addWidget(fieldLabel(QStringLiteral("从账户")));
    auto* fromFace = new PickerFace(QStringLiteral("选择转出账户"));
    m_fromPicker = fromFace;
    m_fromPicker->setObjectName(QStringLiteral("fromPicker"));
    // setMenu() does not take ownership, so the picker is made the menu's parent. The menu is
    // created once and stays empty until rebuildMenus() fills it.
    m_fromPicker->setMenu(new QMenu(m_fromPicker));
    column->addWidget(m_fromPicker);
    auto* arrow = new KitLabel(Symbols::glyph(u"arrow.down"), Fonts::icon(ds::fontSymbol), DSColor::gray400);
    arrow->setAlignment(Qt::AlignCenter);
    arrow->setContentsMargins(ds::margins(0, ds::spacingTight));
    column->addWidget(arrow);
    column->addWidget(fieldLabel(QStringLiteral("到账户")));
    auto* toFace = new PickerFace(QStringLiteral("选择转入账户"));
    m_toPicker = toFace;
    m_toPicker->setObjectName(QStringLiteral("toPicker"));
    m_toPicker->setMenu(new QMenu(m_toPicker));
    column->addWidget(m_toPicker);

    m_amountLabel = fieldLabel(QStringLiteral("金额"));
    column->addWidget(m_amountLabel);
    auto* amountBox = new FieldBox(false);
    auto* amountRow = new QHBoxLayout(amountBox);
    amountRow->setContentsMargins(ds::marginCard);
    amountRow->setSpacing(ds::spacingSmall);
    m_fromSymbol = new KitLabel(QString(), Fonts::ui(19, QFont::Bold), DSColor::gray400);
    amountRow->addWidget(m_fromSymbol);
    m_amount = plainField(QStringLiteral("0.00"), Fonts::figures(19, QFont::Bold));
    m_amount->setObjectName(QStringLiteral("amountField"));
    amountRow->addWidget(m_amount, 1);
    column->addWidget(amountBox);

    // Rate and received amount share one container, so refresh() can hide the whole group when
    // both accounts have the same currency.
    m_cross = new QWidget;
    auto* cross = new QVBoxLayout(m_cross);
    cross->setContentsMargins(0, 0, 0, 0);
    cross->setSpacing(0);
    auto* rateHeader = new QHBoxLayout;
    rateHeader->setSpacing(ds::spacingTight);
    rateHeader->addWidget(fieldLabel(QStringLiteral("汇率")));
    // Spinner and hint take turns in this header: the spinner while a rate is being fetched, the
    // hint otherwise.
    m_rateSpinner = new Spinner(12);
    rateHeader->addWidget(m_rateSpinner);
    m_rateHint = new KitLabel(QStringLiteral("（自动取价 · 可改）"), Fonts::ui(ds::fontFootnote, QFont::DemiBold),
                              DSColor::gray400);
    m_rateHint->setContentsMargins(0, ds::spacing, 0, 5);
    rateHeader->addWidget(m_rateHint);
    rateHeader->addStretch(1);
    cross->addLayout(rateHeader);
    auto* rateBox = new FieldBox(true);
    auto* rateRow = new QHBoxLayout(rateBox);
    // The row reads as an equation, for example "1 AUD =", the rate, then "CNY"; the two codes are
    // filled in by refresh().
    rateRow->setContentsMargins(ds::marginCard);
    rateRow->setSpacing(ds::spacingSmall);
    m_rateFromCode = new KitLabel(QString(), Fonts::ui(ds::fontCallout), DSColor::gray500);
    rateRow->addWidget(m_rateFromCode);
    m_rate = plainField(QStringLiteral("0.0000"), Fonts::figures(ds::fontCallout));
    m_rate->setObjectName(QStringLiteral("rateField"));
    rateRow->addWidget(m_rate, 1);
    m_rateToCode = new KitLabel(QString(), Fonts::ui(ds::fontCallout), DSColor::gray400);
    rateRow->addWidget(m_rateToCode);
    cross->addWidget(rateBox);
    m_rateError = new KitLabel(QString(), Fonts::ui(ds::fontCaption), DSColor::warning);
    m_rateError->setObjectName(QStringLiteral("rateError"));
    m_rateError->setContentsMargins(0, ds::spacingHairline, 0, 0);
    cross->addWidget(m_rateError);
    auto* toHeader = new QHBoxLayout;
    toHeader->setSpacing(ds::spacingTight);
    toHeader->addWidget(fieldLabel(QStringLiteral("到账金额")));
    auto* toHint = new KitLabel(QStringLiteral("（自动算 · 可改）"), Fonts::ui(ds::fontFootnote, QFont::DemiBold),
                                DSColor::gray400);
    toHint->setContentsMargins(0, ds::spacing, 0, 5);
    toHeader->addWidget(toHint);
    toHeader->addStretch(1);
    cross->addLayout(toHeader);
    auto* toBox = new FieldBox(true);
    auto* toRow = new QHBoxLayout(toBox);
    toRow->setContentsMargins(ds::marginCard);
    toRow->setSpacing(ds::spacingSmall);
    m_toSymbol = new KitLabel(QString(), Fonts::ui(19, QFont::Bold), DSColor::gray400);
    toRow->addWidget(m_toSymbol);
    m_toAmount = plainField(QStringLiteral("0.00"), Fonts::figures(19, QFont::Bold));
    m_toAmount->setObjectName(QStringLiteral("toAmountField"));
    toRow->addWidget(m_toAmount, 1);
    cross->addWidget(toBox);
    column->addWidget(m_cross);

    column->addWidget(fieldLabel(QStringLiteral("备注（可选）")));
    auto* noteBox = new FieldBox(false);
    auto* noteRow = new QHBoxLayout(noteBox);
    noteRow->setContentsMargins(ds::marginCard);
    m_note = plainField(QStringLiteral("例：买礼品卡"), Fonts::ui(ds::fontCallout));
    m_note->setObjectName(QStringLiteral("noteField"));
    noteRow->addWidget(m_note);
    column->addWidget(noteBox);

    column->addStretch(1);

    // The message and the buttons stay under the form, which scrolls: in a short window they were
    // below its fold.
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("transferFooter"));
    auto* foot = new QVBoxLayout(footer);
    foot->setContentsMargins(ds::spacingColumn, 0, ds::spacingColumn, ds::spacingSection);
    foot->setSpacing(0);
    m_submitError = new KitLabel(QString(), Fonts::ui(ds::fontCaption), DSColor::expense);
    m_submitError->setObjectName(QStringLiteral("submitError"));
    m_submitError->setContentsMargins(0, ds::spacingSmall, 0, 0);
    // Wrapping lets a long message grow in height instead of widening the sheet.
    m_submitError->setWordWrap(true);
    foot->addWidget(m_submitError);
    foot->addSpacing(ds::spacing);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(ds::spacing);
    m_cancel = DSButton::secondary(QStringLiteral("取消"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_confirm = DSButton::primary(QStringLiteral("确认转账"));
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    SheetKeyboard::setAction(m_cancel, SheetKeyboard::Action::Close);
    SheetKeyboard::setAction(m_confirm, SheetKeyboard::Action::Confirm);
    // Expanding policies together with the equal stretch below give both buttons the same share of
    // the width.
    m_cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_confirm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_confirm, 1);
    foot->addLayout(buttons);
    outer->addWidget(footer);

    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    // Confirming does not close the sheet. A submit that ends with an error leaves it open, with
    // the message shown above the buttons.
    connect(m_confirm, &QAbstractButton::clicked, m_model, &TransferSheetModel::submit);
    // Ties a field to its setter in the model. textEdited fires for the user's edits but not for
    // setText(), so values written by refresh() do not come back as input.
    const auto typing = [this](QLineEdit* field, std::function<void(const QString&)> write) {
        connect(field, &QLineEdit::textEdited, this, [this, field, write](const QString& text) {
            // Set before the write, because the model may answer with changed during that call;
            // refresh() must already know which field to leave alone.
            m_editing = field;
            write(text);
        });
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            // Leaving a field ends its protection, and the refresh then shows the model's text in
            // it. The comparison skips fields that were left without being edited, and those where
            // another field has since taken over.
            if (m_editing == field) {
                m_editing = nullptr;
                refresh();
            }
        });
    };
    typing(m_amount, [this](const QString& t) { m_model->setFromAmountText(t); });
    typing(m_rate, [this](const QString& t) { m_model->setRateText(t); });
    typing(m_toAmount, [this](const QString& t) { m_model->setToAmountText(t); });
    typing(m_note, [this](const QString& t) { m_model->setNote(t); });
    connect(m_model, &TransferSheetModel::changed, this, &TransferSheet::refresh);
    // transferred is emitted before accept(), so its direct listeners run while the sheet is still
    // open.
    connect(m_model, &TransferSheetModel::finished, this, [this] {
        emit transferred();
        accept();
    });
    refresh();
}

void TransferSheet::rebuildMenus()
{
    const auto fill = [this](QToolButton* face, const std::vector<Account>& accounts, bool source) {
        QMenu* menu = face->menu();
        // Clearing also deletes the old actions, which the menu owns, together with their
        // connections; without it the entries would pile up on each refresh.
        menu->clear();
        for (const Account& a : accounts) {
            // The id is copied for the lambda, because the account reference is gone by the time
            // the user picks an entry.
            const std::int64_t id = a.id;
            menu->addAction(TransferSheetModel::menuEntry(a), this, [this, id, source] {
                if (source)
                    m_model->chooseFrom(id);
                else
                    m_model->chooseTo(id);
            });
        }
    };
    fill(m_fromPicker, m_model->fromChoices(), true);
    fill(m_toPicker, m_model->toChoices(), false);
}

// Brings the widgets in line with the model, whatever changed. It only reads from the model, so it
// can be called at any time once the form is built.
void TransferSheet::refresh()
{
    rebuildMenus();
    const std::optional<Account> from = m_model->fromAccount();
    const std::optional<Account> to = m_model->toAccount();
    // The cast is valid because the constructor builds both pickers as PickerFace.
    static_cast<PickerFace*>(m_fromPicker)->setAccount(from);
    static_cast<PickerFace*>(m_toPicker)->setAccount(to);
    m_amountLabel->setText(m_model->amountLabel());
    m_fromSymbol->setText(from ? DSFormat::symbol(from->currency) : QString());
    // Without an account there is no symbol; hiding the label also removes its space and spacing
    // from the row.
    m_fromSymbol->setVisible(from.has_value());
    showText(m_amount, m_model->fromAmountText(), m_editing);
    m_cross->setVisible(m_model->isCrossCurrency());
    m_rateSpinner->setVisible(m_model->isFetchingRate());
    m_rateHint->setVisible(!m_model->isFetchingRate());
    // The rate's left side needs both accounts: from AUD it reads "1 AUD =", and with either one
    // missing it is emptied and hidden.
    m_rateFromCode->setText(from && to ? QStringLiteral("1 ") + from->currency + QStringLiteral(" =") : QString());
    m_rateFromCode->setVisible(from && to);
    showText(m_rate, m_model->rateText(), m_editing);
    m_rateToCode->setText(to ? to->currency : QString());
    m_rateToCode->setVisible(to.has_value());
    m_rateError->setText(m_model->rateErrorMessage().value_or(QString()));
    m_rateError->setVisible(m_model->rateErrorMessage().has_value());
    m_toSymbol->setText(to ? DSFormat::symbol(to->currency) : QString());
    m_toSymbol->setVisible(to.has_value());
    // While the user types the amount sent, this field is not the one being edited, so a received
    // amount recalculated by the model appears here at once.
    showText(m_toAmount, m_model->toAmountText(), m_editing);
    showText(m_note, m_model->note(), m_editing);
    m_submitError->setText(m_model->submitError().value_or(QString()));
    m_submitError->setVisible(m_model->submitError().has_value());
    // Also disabled while a submit runs, so a second click cannot start the same transfer again.
    m_confirm->setEnabled(m_model->canSubmit() && !m_model->isSubmitting());
}

} // namespace kovalt
