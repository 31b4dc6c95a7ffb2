// SPDX-License-Identifier: MIT
#include "app/finance/settings/FxRateSection.h"

#include "app/finance/BannerView.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kovalt {

// Builds the widgets of the exchange-rate card and keeps them in step with the model. Clicks and
// typing go straight to the model, whose changed() signal brings sync(), and sync() redraws the
// card from the model's state. The section keeps no state of its own beyond the widgets. They must
// all exist before the first sync(), which uses them without null checks, and the model must
// outlive the section because it is held by reference.
FxRateSection::FxRateSection(FinanceSettingsModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("fxRateSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacing);
    column->addWidget(makeCurrentRow());
    column->addWidget(makeModeRow());
    column->addWidget(makeEditor());

    m_loading = new QWidget(this);
    m_loading->setObjectName(QStringLiteral("fxLoadingRow"));
    auto* loading = new QHBoxLayout(m_loading);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(ds::spacingSmall);
    loading->addWidget(new Spinner(14, m_loading));
    loading->addWidget(uiLabel(QStringLiteral("加载汇率设置…"), ds::fontSmall, DSColor::gray400, m_loading));
    loading->addStretch(1);
    column->addWidget(m_loading);

    m_banners = new BannerPair(QStringLiteral("fx"), ds::spacing, this);
    // Closing a banner does not hide it directly: the model drops the text, and the sync() that
    // follows hands the banners the empty one.
    connect(m_banners, &BannerPair::errorDismissed, &m_model, &FinanceSettingsModel::dismissError);
    connect(m_banners, &BannerPair::successDismissed, &m_model, &FinanceSettingsModel::dismissSuccess);
    column->addWidget(m_banners);

    auto* refreshRow = new QHBoxLayout;
    refreshRow->addStretch(1);
    m_refresh = DSButton::ghost(QStringLiteral("刷新"), DSColor::gray500, this);
    m_refresh->setSymbol(QStringLiteral("arrow.clockwise"));
    m_refresh->setSymbolSize(ds::fontSmall);
    m_refresh->setObjectName(QStringLiteral("fxRefresh"));
    connect(m_refresh, &QAbstractButton::clicked, &m_model, &FinanceSettingsModel::refresh);
    refreshRow->addWidget(m_refresh);
    column->addLayout(refreshRow);

    // The signal carries no data, so one slot serves every kind of change. The direct call after
    // it draws what the model already holds.
    connect(&m_model, &FinanceSettingsModel::changed, this, &FxRateSection::sync);
    sync();
}

// The figures and the line beneath them share one widget, so sync() can hide the whole block while
// no latest rate is known.
QWidget* FxRateSection::makeCurrentRow()
{
    m_current = new QWidget(this);
    m_current->setObjectName(QStringLiteral("fxCurrentRow"));
    auto* block = new QVBoxLayout(m_current);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(ds::spacing);
    auto* row = new QHBoxLayout;
    row->setSpacing(ds::spacingCompact);
    row->addWidget(new SymbolLabel(QStringLiteral("arrow.2.squarepath"), ds::fontSmall, DSColor::indigo, m_current));
    row->addWidget(uiLabel(QStringLiteral("当前汇率"), ds::fontSmall, DSColor::gray500, m_current));
    row->addStretch(1);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(ds::spacingHairline);
    m_currentRate = new KitLabel(QString(), Fonts::figures(ds::fontCallout, QFont::Medium), DSColor::gray700, m_current);
    m_currentRate->setObjectName(QStringLiteral("fxCurrentRate"));
    m_currentSource = uiLabel(QString(), ds::fontCaption, DSColor::gray400, m_current);
    m_currentSource->setObjectName(QStringLiteral("fxCurrentSource"));
    // Both labels are aligned right in themselves and in the layout, so the rate and its source
    // end at the same edge whatever their lengths.
    for (KitLabel* label : {m_currentRate, m_currentSource}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        figures->addWidget(label, 0, Qt::AlignRight);
    }
    row->addLayout(figures);
    block->addLayout(row);
    block->addWidget(new Hairline(m_current));
    return m_current;
}

// Icon, mode text and button are created blank because each depends on the model's state; sync()
// fills them. The edit button sits inside this row, so it is out of reach until a setting is
// known, and the editor it opens has that setting to prefill from.
QWidget* FxRateSection::makeModeRow()
{
    m_mode = new QWidget(this);
    m_mode->setObjectName(QStringLiteral("fxModeRow"));
    auto* row = new QHBoxLayout(m_mode);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ds::spacingCompact);
    m_modeIcon = new SymbolLabel(QString(), ds::fontSmall, DSColor::gray400, m_mode);
    // Aligned to the top, so the icon stands beside the first of the two lines rather than between
    // them.
    row->addWidget(m_modeIcon, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(ds::spacingHairline);
    lines->addWidget(uiLabel(QStringLiteral("手动覆盖"), ds::fontSmall, DSColor::gray500, m_mode));
    m_modeText = uiLabel(QString(), ds::fontSmall, DSColor::gray400, m_mode);
    m_modeText->setObjectName(QStringLiteral("fxModeText"));
    lines->addWidget(m_modeText);
    row->addLayout(lines);
    row->addStretch(1);
    m_edit = DSButton::secondary(QString(), ControlSize::Small, m_mode);
    m_edit->setObjectName(QStringLiteral("fxEdit"));
    connect(m_edit, &QAbstractButton::clicked, &m_model, &FinanceSettingsModel::toggleEditing);
    row->addWidget(m_edit);
    return m_mode;
}

// The editor checks nothing itself. Each edit is passed on as raw text, and the model judges it
// when the save is asked for.
QWidget* FxRateSection::makeEditor()
{
    m_editor = new QWidget(this);
    m_editor->setObjectName(QStringLiteral("fxEditor"));
    auto* column = new QVBoxLayout(m_editor);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacing);
    column->addWidget(new Hairline(m_editor));
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(ds::spacingSmall);
    m_rateField = new QLineEdit(m_editor);
    m_rateField->setObjectName(QStringLiteral("fxRateField"));
    m_rateField->setAccessibleName(QStringLiteral("手动汇率"));
    m_rateField->setPlaceholderText(QStringLiteral("1 CNY = ? AUD（如 0.2050）"));
    m_rateField->setFont(Fonts::ui(ds::fontCallout));
    // textEdited fires for the user's edits but not for setText(), so sync() can write the field
    // without the text coming back as an edit.
    connect(m_rateField, &QLineEdit::textEdited, &m_model, &FinanceSettingsModel::setManualRateText);
    fieldRow->addWidget(m_rateField, 1);
    fieldRow->addWidget(uiLabel(QStringLiteral("AUD"), ds::fontSmall, DSColor::gray400, m_editor));
    column->addLayout(fieldRow);
    auto* hint = uiLabel(QStringLiteral("留空并保存 → 恢复自动市场汇率"), ds::fontCaption, DSColor::gray400, m_editor);
    column->addWidget(hint, 0, Qt::AlignHCenter);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(ds::spacing);
    actions->addStretch(1);
    m_saving = new Spinner(14, m_editor);
    m_saving->setObjectName(QStringLiteral("fxSaving"));
    actions->addWidget(m_saving);
    m_restore = DSButton::secondary(QStringLiteral("恢复自动"), ControlSize::Small, m_editor);
    m_restore->setObjectName(QStringLiteral("fxRestore"));
    // This ignores what is in the field: with "0.2050" typed it still sends no rate, just as
    // saving a blank field does.
    connect(m_restore, &QAbstractButton::clicked, &m_model, &FinanceSettingsModel::restoreAutomatic);
    actions->addWidget(m_restore);
    m_save = DSButton::primary(QStringLiteral("保存"), ControlSize::Small, m_editor);
    m_save->setObjectName(QStringLiteral("fxSave"));
    connect(m_save, &QAbstractButton::clicked, &m_model, &FinanceSettingsModel::save);
    actions->addWidget(m_save);
    column->addLayout(actions);
    return m_editor;
}

// Runs after every change, however small, so each step only sets a widget from the model and can
// be repeated without harm.
void FxRateSection::sync()
{
    const FinanceSettingsModel& m = m_model;
    m_current->setVisible(m.fxLatest().has_value());
    // The values are optional and are read only when present; a hidden row keeps its old texts
    // unseen.
    if (m.fxLatest()) {
        m_currentRate->setText(fxCurrentRateText(*m.fxLatest()));
        m_currentSource->setText(QStringLiteral("来源：") + fxSettingsSourceLabel(m.fxLatest()->source));
    }
    m_mode->setVisible(m.fxSetting().has_value());
    if (m.fxSetting()) {
        // The manual flag alone picks icon and colour. The text also looks at the rate, so a
        // manual setting without one gets the raised hand and "已设定".
        const bool manual = m.fxSetting()->manual;
        const DynamicColor& tone = manual ? DSColor::indigo : DSColor::gray400;
        m_modeIcon->setSymbol(manual ? QStringLiteral("hand.raised") : QStringLiteral("autostartstop"));
        m_modeIcon->setColor(tone);
        m_modeText->setText(fxModeText(*m.fxSetting()));
        m_modeText->setColor(tone);
    }
    m_edit->setText(m.editButtonText());
    m_editor->setVisible(m.isEditingRate());
    // setText() moves the cursor to the end and drops the undo history. While the user types, the
    // model already holds the same text, so a digit put into the middle of "0.2050" leaves the
    // cursor where it is. The field is written when the model changed it, as with the prefill or
    // the clearing after a save.
    if (m_rateField->text() != m.manualRateText())
        m_rateField->setText(m.manualRateText());
    m_saving->setVisible(m.isSavingFx());
    // Both buttons start a save, and saveFxRate() drops a second one while the first runs;
    // disabling them makes that visible.
    m_restore->setEnabled(!m.isSavingFx());
    m_save->setEnabled(!m.isSavingFx());
    // With a snapshot on screen a load shows no row here; the disabled refresh button is then the
    // sign that it runs.
    m_loading->setVisible(m.showsLoadingRow());
    m_banners->setMessages(m.fxError(), m.fxSuccess());
    m_refresh->setEnabled(m.canRefresh());
}

} // namespace kovalt
