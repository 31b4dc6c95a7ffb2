// SPDX-License-Identifier: MIT
#include "app/finance/import/FinanceImportView.h"

#include "app/finance/BannerView.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/editors/FileDialogs.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"
#include "core/appstate/AppState.h"
#include "core/store/Detach.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace kovalt {

namespace {

//! The empty file area: a dashed outline around the symbol and two lines; a click opens the dialog.
class DropZone : public QAbstractButton {
public:
    explicit DropZone(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("选择 CSV 或 XLSX 账单"));
        setObjectName(QStringLiteral("dropZone"));
        followTheme(this);
        setMinimumHeight(150);
    }
    QSize sizeHint() const override { return {360, 150}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPen pen(DSColor::gray200(), 2);
        pen.setDashPattern({4, 3}); // 8 and 6 px at width 2
        p.setPen(pen);
        p.drawPath(roundedPath(r, 12));
        const int top = 32;
        Symbols::paint(p, QRectF(0, top, width(), 40), u"arrow.down.doc", 36, DSColor::gray300());
        p.setFont(Fonts::ui(ds::fontCallout, QFont::Medium));
        p.setPen(DSColor::gray700());
        p.drawText(QRectF(0, top + 52, width(), 22), Qt::AlignCenter, QStringLiteral("选择 CSV 或 XLSX 账单"));
        p.setFont(Fonts::ui(ds::fontSmall));
        p.setPen(DSColor::gray400());
        p.drawText(QRectF(0, top + 76, width(), 20), Qt::AlignCenter, QStringLiteral("点击选择，或拖拽文件至此"));
    }
};

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    auto apply = [line] {
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, DSColor::gray100());
        line->setPalette(pal);
    };
    apply();
    QObject::connect(&Theme::shared(), &Theme::changed, line, apply);
    return line;
}

//! A label over a control.
QWidget* labeled(const QString& text, QWidget* control, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(uiLabel(text, ds::fontSmall, DSColor::gray500, box));
    column->addWidget(control, 0, Qt::AlignLeft);
    return box;
}

QString rowsKey(const FinanceImportModel& model)
{
    QString key = model.confirmingBatch() ? QStringLiteral("batch;") : QString();
    for (const PendingImport& row : model.store().pendingImports()) {
        key += QString::number(row.id);
        key += model.rows().isConfirming(row.id) ? QStringLiteral("*,") : QStringLiteral(",");
        key += QString::number(qHash(row)) + u';';
    }
    return key;
}

} // namespace

FinanceImportView::FinanceImportView(AppState& app, FinanceReviewCards cards, QWidget* parent)
    : QScrollArea(parent), m_model(new FinanceImportModel(app.finance(), this)), m_cards(std::move(cards))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("financeImportContent"));
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(24, 24, 24, 24);
    m_column->setSpacing(24);
    m_column->addWidget(buildUploadCard());
    m_column->addWidget(buildReviewCard());
    m_column->addStretch(1);
    setWidget(content);

    m_editSheet = new ReviewEditSheet(m_model->rows(), m_cards.editSheet, QStringLiteral("改 LLM 归类草稿"),
                                      QStringLiteral("确认"), this);
    connect(m_model, &FinanceImportModel::changed, this, &FinanceImportView::refresh);
    connect(&app.finance(), &FinanceStore::changed, this, &FinanceImportView::refresh);
    refresh();
}

QWidget* FinanceImportView::buildUploadCard()
{
    m_reselect = DSButton::ghost(QStringLiteral("重新选择"), DSColor::gray500);
    m_reselect->setObjectName(QStringLiteral("reselect"));
    connect(m_reselect, &QAbstractButton::clicked, m_model, &FinanceImportModel::reset);
    auto* card = new TitledCard(QStringLiteral("上传账单"), m_reselect);
    auto* body = card->contentLayout();
    body->setSpacing(16);

    auto* drop = new DropZone(card);
    connect(drop, &QAbstractButton::clicked, this, &FinanceImportView::openFileDialog);
    m_dropZone = drop;
    body->addWidget(drop);

    m_fileRow = new TintedPanel({DSColor::indigoSoft, 1.0, 0, ds::radiusButton}, card);
    auto* fileLayout = new QHBoxLayout(m_fileRow);
    fileLayout->setContentsMargins(16, 16, 16, 16);
    fileLayout->setSpacing(12);
    m_fileIcon = new KitLabel(QString(), Fonts::icon(28), DSColor::indigo, m_fileRow);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    m_fileName = uiLabel(QString(), ds::fontCallout, DSColor::gray900, m_fileRow, QFont::Medium);
    m_fileName->setObjectName(QStringLiteral("fileName"));
    m_fileSize = uiLabel(QString(), ds::fontSmall, DSColor::gray400, m_fileRow);
    m_fileSize->setObjectName(QStringLiteral("fileSize"));
    names->addWidget(m_fileName);
    names->addWidget(m_fileSize);
    fileLayout->addWidget(m_fileIcon);
    fileLayout->addLayout(names, 1);
    fileLayout->addWidget(new KitLabel(Symbols::glyph(u"checkmark.circle.fill"), Fonts::icon(20), DSColor::success, m_fileRow));
    body->addWidget(m_fileRow);

    m_choiceError = uiLabel(QString(), ds::fontSmall, DSColor::warning, card);
    m_choiceError->setObjectName(QStringLiteral("fileChoiceError"));
    m_choiceError->setWordWrap(true);
    body->addWidget(m_choiceError);

    // Settings and action area, shown while a file is held.
    m_settings = new QWidget(card);
    auto* settings = new QVBoxLayout(m_settings);
    settings->setContentsMargins(0, 0, 0, 0);
    settings->setSpacing(16);
    settings->addWidget(divider(m_settings));
    auto* config = new QVBoxLayout;
    config->setSpacing(12);
    auto* configTitle = uiLabel(QStringLiteral("导入配置"), ds::fontSmall, DSColor::gray400, m_settings);
    config->addWidget(configTitle);
    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(16);
    m_spender = new SegmentedPill({{QStringLiteral("Arvel"), QStringLiteral("Arvel")},
                                   {QStringLiteral("Selka"), QStringLiteral("Selka")},
                                   {QStringLiteral("拆分"), QStringLiteral("split")}},
                                  m_model->spender(), m_settings);
    m_spender->setAccessibleName(QStringLiteral("归属"));
    connect(m_spender, &SegmentedPill::selectionChanged, this,
            [this](const QVariant& v) { m_model->setSpender(v.toString()); });
    m_currency = new SegmentedPill({{QStringLiteral("AUD"), QStringLiteral("AUD")},
                                    {QStringLiteral("CNY"), QStringLiteral("CNY")},
                                    {QStringLiteral("USD"), QStringLiteral("USD")}},
                                   m_model->currency(), m_settings);
    m_currency->setAccessibleName(QStringLiteral("币种"));
    connect(m_currency, &SegmentedPill::selectionChanged, this,
            [this](const QVariant& v) { m_model->setCurrency(v.toString()); });
    auto* rateRow = new QWidget(m_settings);
    auto* rateLayout = new QHBoxLayout(rateRow);
    rateLayout->setContentsMargins(0, 0, 0, 0);
    rateLayout->setSpacing(8);
    m_rateSwitch = new QCheckBox(rateRow);
    m_rateSwitch->setAccessibleName(QStringLiteral("手动设置"));
    m_rateSwitch->setObjectName(QStringLiteral("rateSwitch"));
    connect(m_rateSwitch, &QCheckBox::toggled, m_model, &FinanceImportModel::setUseFxRate);
    m_autoRate = uiLabel(QString(), ds::fontSmall, DSColor::gray400, rateRow);
    m_autoRate->setObjectName(QStringLiteral("autoRate"));
    m_rateField = new QLineEdit(rateRow);
    m_rateField->setObjectName(QStringLiteral("rateField"));
    m_rateField->setAccessibleName(QStringLiteral("汇率"));
    m_rateField->setFixedWidth(80);
    connect(m_rateField, &QLineEdit::textEdited, m_model, &FinanceImportModel::setFxRateText);
    rateLayout->addWidget(m_rateSwitch);
    rateLayout->addWidget(m_autoRate);
    rateLayout->addWidget(m_rateField);
    m_rateBlock = labeled(QStringLiteral("汇率"), rateRow, m_settings);
    pickers->addWidget(labeled(QStringLiteral("归属"), m_spender, m_settings));
    pickers->addWidget(labeled(QStringLiteral("币种"), m_currency, m_settings));
    pickers->addWidget(m_rateBlock);
    pickers->addStretch(1);
    config->addLayout(pickers);
    settings->addLayout(config);
    settings->addWidget(divider(m_settings));

    m_upload = DSButton::primary(QStringLiteral("上传并解析"));
    m_upload->setSymbol(QStringLiteral("arrow.up.doc"));
    m_upload->setObjectName(QStringLiteral("upload"));
    connect(m_upload, &QAbstractButton::clicked, this, &FinanceImportView::startUpload);
    settings->addWidget(m_upload, 0, Qt::AlignLeft);

    m_uploading = new QWidget(m_settings);
    auto* uploadingRow = new QHBoxLayout(m_uploading);
    uploadingRow->setContentsMargins(0, 0, 0, 0);
    uploadingRow->setSpacing(12);
    uploadingRow->addWidget(new Spinner(16, m_uploading));
    uploadingRow->addWidget(uiLabel(QStringLiteral("上传中…"), ds::fontCallout, DSColor::gray700, m_uploading));
    uploadingRow->addStretch(1);
    settings->addWidget(m_uploading);

    m_successPanel = new TintedPanel({DSColor::success, 0.07, 0, ds::radiusButton}, m_settings);
    m_successPanel->setObjectName(QStringLiteral("successPanel"));
    auto* successRow = new QHBoxLayout(m_successPanel);
    successRow->setContentsMargins(12, 12, 12, 12);
    successRow->setSpacing(12);
    successRow->addWidget(new KitLabel(Symbols::glyph(u"checkmark.circle.fill"), Fonts::icon(18), DSColor::success, m_successPanel));
    auto* successText = new QVBoxLayout;
    successText->setSpacing(2);
    successText->addWidget(uiLabel(QStringLiteral("上传成功"), ds::fontCallout, DSColor::gray900, m_successPanel, QFont::Medium));
    m_counts = uiLabel(QString(), ds::fontSmall, DSColor::gray500, m_successPanel);
    m_counts->setObjectName(QStringLiteral("counts"));
    successText->addWidget(m_counts);
    successRow->addLayout(successText, 1);
    auto* again = DSButton::secondary(QStringLiteral("再上传一个"), ControlSize::Small);
    again->setObjectName(QStringLiteral("uploadAnother"));
    connect(again, &QAbstractButton::clicked, m_model, &FinanceImportModel::reset);
    successRow->addWidget(again);
    settings->addWidget(m_successPanel);

    m_failurePanel = new TintedPanel({DSColor::warning, 0.07, 0.25, ds::radiusButton}, m_settings);
    m_failurePanel->setObjectName(QStringLiteral("failurePanel"));
    auto* failureRow = new QHBoxLayout(m_failurePanel);
    failureRow->setContentsMargins(12, 12, 12, 12);
    failureRow->setSpacing(12);
    failureRow->addWidget(new KitLabel(Symbols::glyph(u"exclamationmark.triangle.fill"), Fonts::icon(18), DSColor::warning,
                                       m_failurePanel),
                          0, Qt::AlignTop);
    auto* failureText = new QVBoxLayout;
    failureText->setSpacing(2);
    failureText->addWidget(uiLabel(QStringLiteral("上传失败"), ds::fontCallout, DSColor::gray900, m_failurePanel, QFont::Medium));
    m_failureText = uiLabel(QString(), ds::fontSmall, DSColor::gray700, m_failurePanel);
    m_failureText->setObjectName(QStringLiteral("failureMessage"));
    m_failureText->setWordWrap(true);
    failureText->addWidget(m_failureText);
    failureRow->addLayout(failureText, 1);
    auto* failureButtons = new QVBoxLayout;
    failureButtons->setSpacing(6);
    auto* retry = DSButton::primary(QStringLiteral("重试"), ControlSize::Small);
    retry->setObjectName(QStringLiteral("retryUpload"));
    connect(retry, &QAbstractButton::clicked, this, &FinanceImportView::startUpload);
    auto* cancel = DSButton::secondary(QStringLiteral("取消"), ControlSize::Small);
    cancel->setObjectName(QStringLiteral("cancelFailure"));
    connect(cancel, &QAbstractButton::clicked, m_model, &FinanceImportModel::cancelFailure);
    failureButtons->addWidget(retry);
    failureButtons->addWidget(cancel);
    failureRow->addLayout(failureButtons);
    settings->addWidget(m_failurePanel);

    body->addWidget(m_settings);
    return card;
}

QWidget* FinanceImportView::buildReviewCard()
{
    m_batchRow = new QWidget;
    auto* header = new QHBoxLayout(m_batchRow);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    header->addWidget(new StatusDot(StatusDot::Kind::Pending, m_batchRow));
    m_reviewCount = uiLabel(QString(), ds::fontSmall, DSColor::gray500, m_batchRow);
    m_reviewCount->setObjectName(QStringLiteral("reviewCount"));
    header->addWidget(m_reviewCount);
    header->addStretch(1);
    m_confirmAll = DSButton::primary(QStringLiteral("全部确认"), ControlSize::Small);
    m_confirmAll->setSymbol(QStringLiteral("checkmark.circle"));
    m_confirmAll->setObjectName(QStringLiteral("confirmAll"));
    m_skipAll = DSButton::secondary(QStringLiteral("全部跳过"), ControlSize::Small);
    m_skipAll->setObjectName(QStringLiteral("skipAll"));
    connect(m_confirmAll, &QAbstractButton::clicked, this, [this] { detach(m_model->batchAction(true), "batch confirm"); });
    connect(m_skipAll, &QAbstractButton::clicked, this, [this] { detach(m_model->batchAction(false), "batch skip"); });
    header->addWidget(m_confirmAll);
    header->addWidget(m_skipAll);

    m_reviewCard = new TitledCard(QStringLiteral("待确认"), m_batchRow);
    m_reviewCard->setObjectName(QStringLiteral("reviewCard"));
    m_reviewError = uiLabel(QString(), ds::fontSmall, DSColor::expense, m_reviewCard);
    m_reviewError->setObjectName(QStringLiteral("reviewError"));
    m_reviewError->setWordWrap(true);
    m_reviewCard->contentLayout()->addWidget(m_reviewError);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(8);
    m_reviewCard->contentLayout()->addLayout(m_rowsLayout);
    return m_reviewCard;
}

void FinanceImportView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    detach(m_model->appear(), "import appear");
}

void FinanceImportView::openFileDialog()
{
    auto* dialog = new QFileDialog(this, QStringLiteral("选择账单"), filedialogs::openFolder(),
                                   QStringLiteral("账单 (*.csv *.xlsx);;CSV (*.csv);;XLSX (*.xlsx)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::fileSelected, this, &FinanceImportView::pickFile);
    filedialogs::open(dialog);
}

void FinanceImportView::pickFile(const QString& path)
{
    detach(m_model->chooseFile(path), "bill file read");
}

void FinanceImportView::startUpload()
{
    QPointer<FinanceImportView> self(this);
    auto run = [](QPointer<FinanceImportView> view, FinanceImportModel* model) -> QCoro::Task<void> {
        QPointer<FinanceImportModel> guard(model);
        co_await model->performUpload();
        if (view && guard)
            emit view->uploadFinished(guard->uploadPhase());
    };
    detach(run(self, m_model), "bill upload");
}

void FinanceImportView::refresh()
{
    const FinanceImportModel& m = *m_model;
    const bool hasName = m.selectedFileName().has_value();
    const bool hasData = m.selectedFileData().has_value();
    m_reselect->setVisible(hasName);
    m_dropZone->setVisible(!hasName);
    m_fileRow->setVisible(hasName);
    if (hasName) {
        m_fileIcon->setText(Symbols::glyph(FinanceImportModel::fileSymbol(*m.selectedFileName())));
        m_fileName->setText(*m.selectedFileName());
        m_fileSize->setVisible(hasData);
        if (hasData)
            m_fileSize->setText(FinanceImportModel::fileSizeLabel(m.selectedFileData()->size()));
    }
    const bool showChoiceError = m.fileChoiceError().has_value() && !hasData;
    m_choiceError->setVisible(showChoiceError);
    if (showChoiceError)
        m_choiceError->setText(*m.fileChoiceError());

    m_settings->setVisible(hasData);
    if (m_spender->selection().toString() != m.spender())
        m_spender->setSelection(m.spender());
    if (m_currency->selection().toString() != m.currency())
        m_currency->setSelection(m.currency());
    m_rateBlock->setVisible(m.showsRateRow());
    m_rateSwitch->setChecked(m.useFxRate());
    m_autoRate->setVisible(!m.useFxRate());
    m_autoRate->setText(FinanceImportModel::autoRateText(m.latestFxRate()));
    m_rateField->setVisible(m.useFxRate());
    m_rateField->setPlaceholderText(FinanceImportModel::ratePlaceholder(m.latestFxRate()));
    if (m_rateField->text() != m.fxRateText())
        m_rateField->setText(m.fxRateText());

    const UploadPhase& phase = m.uploadPhase();
    m_upload->setVisible(phase.isIdle());
    m_upload->setEnabled(hasData);
    m_uploading->setVisible(phase.isUploading());
    m_successPanel->setVisible(phase.success() != nullptr);
    if (phase.success())
        m_counts->setText(FinanceImportModel::countsLine(*phase.success()));
    m_failurePanel->setVisible(phase.failed() != nullptr);
    if (phase.failed())
        m_failureText->setText(phase.failed()->message);

    refreshReview();
}

void FinanceImportView::refreshReview()
{
    const auto& rows = m_model->store().pendingImports();
    m_reviewCard->setVisible(!rows.empty());
    m_reviewCount->setText(FinanceImportModel::countText(rows.size()));
    m_confirmAll->setVisible(rows.size() >= 2);
    m_skipAll->setVisible(rows.size() >= 2);
    m_confirmAll->setEnabled(!m_model->confirmingBatch());
    m_skipAll->setEnabled(!m_model->confirmingBatch());
    const auto error = m_model->reviewError();
    m_reviewError->setVisible(error.has_value());
    if (error)
        m_reviewError->setText(*error);

    const QString key = rowsKey(*m_model);
    if (key == m_rowsKey)
        return;
    m_rowsKey = key;
    clearLayout(m_rowsLayout);
    if (m_model->confirmingBatch()) {
        auto* progress = new QWidget(m_reviewCard);
        progress->setObjectName(QStringLiteral("batchProgress"));
        auto* row = new QHBoxLayout(progress);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(new Spinner(16, progress));
        row->addWidget(uiLabel(QStringLiteral("批量处理中…"), ds::fontCallout, DSColor::gray700, progress));
        row->addStretch(1);
        m_rowsLayout->addWidget(progress);
        return;
    }
    if (!m_cards.draftCard)
        return;
    for (const PendingImport& row : rows) {
        DraftCardSpec spec = reviewRowDraftCard(row, m_model->rows().isConfirming(row.id));
        spec.onEdit = [this, row] { m_model->rows().beginEdit(row); };
        spec.onConfirm = [this, row] { m_model->confirmRow(row); };
        spec.onSkip = [this, row] { m_model->skipRow(row); };
        QWidget* card = m_cards.draftCard(spec, m_reviewCard);
        card->setProperty("pendingId", QVariant::fromValue<qlonglong>(row.id));
        m_rowsLayout->addWidget(card);
    }
}

QDialog* FinanceImportView::editSheet() const
{
    return m_editSheet->dialog();
}

} // namespace kovalt
