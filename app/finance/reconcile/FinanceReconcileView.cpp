// SPDX-License-Identifier: MIT
#include "app/finance/reconcile/FinanceReconcileView.h"

#include "app/finance/reconcile/AddRuleSheet.h"
#include "app/finance/reconcile/CreateFromBankSheet.h"
#include "app/finance/reconcile/FixAmountSheet.h"
#include "app/finance/reconcile/ReconcileSections.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/editors/FileDialogs.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"
#include "core/appstate/AppState.h"
#include "core/finance/ReconcileStore.h"
#include "core/store/Detach.h"

#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace kovalt {

namespace {

//! A count on a tinted capsule: dot, label, figure.
class SummaryPill : public QWidget {
public:
    // Takes the tint as a callable, not as a finished colour, so each paint asks for the colour
    // that holds at that moment.
    SummaryPill(const QString& text, std::int64_t count, const DynamicColor& tint, QWidget* parent)
        : QWidget(parent), m_label(text), m_count(count), m_tint(tint)
    {
        setObjectName(QStringLiteral("summaryPill"));
        setAccessibleName(text + u' ' + QString::number(count));
        followTheme(this);
    }
    // Adds up the same runs that paintEvent walks: 12 padding, a 7 px dot, a gap of 6, the label,
    // a gap of 6, the figure and 12 padding. With a label 36 wide and a figure 8 wide that is 87
    // by 28. Fonts and gaps must stay equal in both methods, or the figure gets clipped or sits
    // off balance.
    QSize sizeHint() const override
    {
        const int text = QFontMetrics(Fonts::ui(ds::fontCaption)).horizontalAdvance(m_label);
        const int figure = QFontMetrics(Fonts::figures(ds::fontSmall, QFont::Bold)).horizontalAdvance(QString::number(m_count));
        return {12 + 7 + 6 + text + 6 + figure + 12, 28};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A count of zero fades the pill: the fill drops from 0.1 to 0.04 and the figure below
        // turns grey, while the dot keeps its full tint so the category can still be told.
        p.fillPath(capsulePath(QRectF(rect())), withAlpha(m_tint(), m_count > 0 ? 0.1 : 0.04));
        double x = 12;
        p.setBrush(m_tint());
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(x, (height() - 7) / 2.0, 7, 7));
        x += 7 + 6;
        const QFont textFont = Fonts::ui(ds::fontCaption);
        p.setFont(textFont);
        p.setPen(DSColor::gray500());
        const int w = QFontMetrics(textFont).horizontalAdvance(m_label);
        // The rectangle is one pixel wider than the measured label to leave room for rounding. x
        // still advances by w alone, which keeps the total in step with sizeHint.
        p.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
        x += w + 6;
        p.setFont(Fonts::figures(ds::fontSmall, QFont::Bold));
        p.setPen(m_count > 0 ? m_tint() : DSColor::gray400());
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, QString::number(m_count));
    }

private:
    QString m_label;
    std::int64_t m_count;
    DynamicColor m_tint;
};

//! The rule's match type on an indigo capsule.
class MatchTypeBadge : public QWidget {
public:
    MatchTypeBadge(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
    {
        setObjectName(QStringLiteral("matchTypeBadge"));
        setAccessibleName(text);
        followTheme(this);
    }
    const QString& text() const { return m_text; }
    // The 12 added to the text width leaves 6 on either side, because paintEvent centres the text:
    // a text 24 wide gives a badge of 36 by 18. Both methods have to use the same font for that to
    // hold.
    QSize sizeHint() const override
    {
        return {QFontMetrics(Fonts::ui(ds::fontCaption2, QFont::DemiBold)).horizontalAdvance(m_text) + 12, 18};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(capsulePath(QRectF(rect())), DSColor::indigoSoft());
        p.setFont(Fonts::ui(ds::fontCaption2, QFont::DemiBold));
        p.setPen(DSColor::indigo());
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// Tells refresh whether the result widgets on screen still fit the store's result. Two absent
// results are equal, and one absent is different. The counts are compared before the row lists, so
// most differences are found cheaply. A field that is added to the response and shown has to be
// added here too, or a change in it alone leaves the old widgets standing.
bool sameResult(const std::optional<ReconcileMatchResponse>& a, const std::optional<ReconcileMatchResponse>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return a->total_csv_rows == b->total_csv_rows && a->matched_count == b->matched_count
        && a->unmatched_count == b->unmatched_count && a->auto_ignored_count == b->auto_ignored_count
        && a->fuzzy_count == b->fuzzy_count && a->llm_calls == b->llm_calls && a->matched == b->matched
        && a->unmatched == b->unmatched && a->auto_ignored == b->auto_ignored
        && a->fuzzy_suggestions == b->fuzzy_suggestions;
}

} // namespace

// Builds the fixed widgets once; afterwards refresh only updates them and rebuilds the result and
// the rule rows. The model is a child of the view, so callbacks owned by the view's children can
// hold it as a plain pointer.
FinanceReconcileView::FinanceReconcileView(AppState& app, QWidget* parent, const Clock& clock)
    : QScrollArea(parent), m_model(new FinanceReconcileModel(app.reconcile(), app.finance(), this))
{
    setObjectName(QStringLiteral("FinanceReconcileView"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(this);
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(24, 24, 24, 24);
    m_centre = centre;
    auto* columnBox = new QWidget(content);
    // The column takes the width it is offered up to 760, and the two stretches share what is
    // left. With 952 px between the margins, 96 px stay free on each side.
    columnBox->setMaximumWidth(760);
    centre->addStretch(0);
    centre->addWidget(columnBox, 1);
    centre->addStretch(0);
    m_tabColumn = new QVBoxLayout(columnBox);
    m_tabColumn->setContentsMargins(0, 0, 0, 0);
    m_tabColumn->setSpacing(20);

    // The options carry the Tab value as an int. The handler casts it back and refresh selects by
    // the same int, so the enum's numbers are the one link between the pill and the model.
    m_tabs = new SegmentedPill({{FinanceReconcileModel::tabLabel(Tab::reconcile), int(Tab::reconcile)},
                                {FinanceReconcileModel::tabLabel(Tab::rules), int(Tab::rules)}},
                               int(Tab::reconcile), columnBox);
    m_tabs->setObjectName(QStringLiteral("reconcileTabs"));
    m_tabs->setAccessibleName(QStringLiteral("视图"));
    connect(m_tabs, &SegmentedPill::selectionChanged, this, [this](const QVariant& v) { setTab(Tab(v.toInt())); });
    m_tabColumn->addWidget(m_tabs, 0, Qt::AlignLeft);

    m_banner = new SectionStatusBanner(columnBox, clock);
    m_banner->setObjectName(QStringLiteral("reconcileBanner"));
    connect(m_banner, &SectionStatusBanner::retry, m_model, &FinanceReconcileModel::retry);
    m_tabColumn->addWidget(m_banner);

    m_reconcileTab = new QWidget(columnBox);
    auto* reconcile = new QVBoxLayout(m_reconcileTab);
    reconcile->setContentsMargins(0, 0, 0, 0);
    reconcile->setSpacing(20);
    reconcile->addWidget(buildUploadCard(m_reconcileTab));
    m_progress = new QWidget(m_reconcileTab);
    m_progress->setObjectName(QStringLiteral("matchProgress"));
    auto* progress = new QHBoxLayout(m_progress);
    progress->setContentsMargins(0, 20, 0, 20);
    progress->setSpacing(12);
    progress->addStretch(1);
    progress->addWidget(new Spinner(16, m_progress));
    progress->addWidget(uiLabel(QStringLiteral("正在解析账单并匹配… (5 阶段流水线)"), ds::fontSmall, DSColor::gray500, m_progress));
    progress->addStretch(1);
    reconcile->addWidget(m_progress);
    m_tabColumn->addWidget(m_reconcileTab);

    m_rulesTab = buildRulesTab(columnBox);
    m_tabColumn->addWidget(m_rulesTab);
    m_tabColumn->addStretch(1);
    // QScrollArea installs itself as an event filter on the widget set here, which is what makes
    // eventFilter see the content's layout requests. The size hints also rely on this call, since
    // they use widget() without a null check.
    setWidget(content);

    // Connected after all widgets exist, because refresh touches the tabs, the banner, both tab
    // pages and the buttons without checking them. The direct call then brings the page to the
    // model's present state, as no change signal has arrived yet.
    connect(m_model, &FinanceReconcileModel::changed, this, &FinanceReconcileView::refresh);
    refresh();
}

// Builds the card whose button, picker and file line refresh later switches by the store's state,
// so it has to run before the first refresh.
QWidget* FinanceReconcileView::buildUploadCard(QWidget* parent)
{
    m_reupload = DSButton::ghost(QStringLiteral("重新上传"), DSColor::gray500);
    m_reupload->setObjectName(QStringLiteral("reupload"));
    connect(m_reupload, &QAbstractButton::clicked, m_model, &FinanceReconcileModel::clearResult);
    auto* card = new TitledCard(QStringLiteral("上传银行账单"), m_reupload, parent);
    auto* body = card->contentLayout();
    body->setSpacing(16);
    auto* intro = uiLabel(QStringLiteral("支持 CBA 导出的 CSV 或微信账单 XLSX。匹配后已对上的行会自动入账。"), ds::fontSmall,
                        DSColor::gray500, card);
    intro->setWordWrap(true);
    body->addWidget(intro);
    auto* spenderRow = new QHBoxLayout;
    spenderRow->setSpacing(12);
    spenderRow->addWidget(uiLabel(QStringLiteral("付款人"), ds::fontSmall, DSColor::gray500, card));
    std::vector<SegmentedPill::Option> options;
    // The option's value is what the model stores, and only its label is translated: "split" is
    // kept as the value while the pill reads "拆分".
    for (const QString& value : {QStringLiteral("Arvel"), QStringLiteral("Selka"), QStringLiteral("split")})
        options.push_back({FinanceReconcileModel::spenderLabel(value), value});
    m_spenderPicker = new SegmentedPill(options, m_model->spender(), card);
    m_spenderPicker->setObjectName(QStringLiteral("spenderPicker"));
    m_spenderPicker->setAccessibleName(QStringLiteral("付款人"));
    connect(m_spenderPicker, &SegmentedPill::selectionChanged, this, [this](const QVariant& v) { setSpender(v.toString()); });
    spenderRow->addWidget(m_spenderPicker);
    spenderRow->addStretch(1);
    body->addLayout(spenderRow);
    m_pick = DSButton::primary(QStringLiteral("选择账单文件…"));
    m_pick->setSymbol(QStringLiteral("doc.badge.plus"));
    m_pick->setObjectName(QStringLiteral("pickStatement"));
    connect(m_pick, &QAbstractButton::clicked, this, &FinanceReconcileView::openFileDialog);
    body->addWidget(m_pick, 0, Qt::AlignLeft);
    auto* fileRow = new QWidget(card);
    auto* fileLine = new QHBoxLayout(fileRow);
    fileLine->setContentsMargins(0, 0, 0, 0);
    fileLine->setSpacing(4);
    fileLine->addWidget(new KitLabel(Symbols::glyph(u"doc.text"), Fonts::icon(11), DSColor::gray400, fileRow));
    m_fileLine = uiLabel(QString(), ds::fontCaption, DSColor::gray400, fileRow);
    m_fileLine->setObjectName(QStringLiteral("lastFileName"));
    fileLine->addWidget(m_fileLine, 1);
    body->addWidget(fileRow);
    // The row is kept, not just the label, so that refresh hides the icon together with the text
    // while no file name is known.
    m_fileRow = fileRow;
    return card;
}

// Only m_rulesContent is emptied and refilled by rebuildRules; the card's title, its add button
// and the introduction stay as built here.
QWidget* FinanceReconcileView::buildRulesTab(QWidget* parent)
{
    m_addRule = DSButton::ghost(QStringLiteral("新增"), DSColor::gray500);
    m_addRule->setSymbol(QStringLiteral("plus"));
    m_addRule->setObjectName(QStringLiteral("addRule"));
    connect(m_addRule, &QAbstractButton::clicked, this, &FinanceReconcileView::openAddRuleSheet);
    auto* card = new TitledCard(QStringLiteral("自动忽略规则"), m_addRule, parent);
    card->setObjectName(QStringLiteral("rulesCard"));
    card->contentLayout()->setSpacing(12);
    auto* intro = uiLabel(QStringLiteral("命中关键词的银行流水（转账 / 利息 / 手续费等）会在每次上传时自动跳过，不计入消费。"),
                        ds::fontSmall, DSColor::gray500, card);
    intro->setWordWrap(true);
    card->contentLayout()->addWidget(intro);
    m_rulesContent = new QWidget(card);
    m_rulesLayout = new QVBoxLayout(m_rulesContent);
    m_rulesLayout->setContentsMargins(0, 0, 0, 0);
    m_rulesLayout->setSpacing(0);
    card->contentLayout()->addWidget(m_rulesContent);
    return card;
}

// Runs at every show, so the scroll bar policy follows the place the view has now, even if it was
// moved to another parent in between.
void FinanceReconcileView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Inside another scroll area the screen is as tall as its content: a bar of its own would
    // only flash while the layouts above it catch up. On its own it scrolls as usual.
    bool embedded = false;
    // Looking at the direct parent would not do: the content of a scroll area sits below its
    // viewport, and further containers may lie in between. The walk ends at the first scroll area
    // found or at the top of the parent chain.
    for (QWidget* up = parentWidget(); up && !embedded; up = up->parentWidget())
        embedded = qobject_cast<QAbstractScrollArea*>(up) != nullptr;
    const Qt::ScrollBarPolicy policy = embedded ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    setVerticalScrollBarPolicy(policy);
    setHorizontalScrollBarPolicy(policy);
    // Lets the model load the rules if the rules tab is the one being shown and it has none yet.
    m_model->appear();
}

// The margins are set before the geometry is announced, because they narrow the text and so change
// the height that minimumSizeHint works out.
void FinanceReconcileView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    const int m = marginFor(viewport()->width());
    m_centre->setContentsMargins(m, m, m, m);
    // Another width wraps the content to another height.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

// The preferred height equals the minimum height, so a host has no reason to make the view shorter
// or taller than its content; only the width comes from the content's own hint.
QSize FinanceReconcileView::sizeHint() const
{
    return {widget()->sizeHint().width(), minimumSizeHint().height()};
}

QSize FinanceReconcileView::minimumSizeHint() const
{
    // A minimum, not a preferred height: a host's scroll area follows its content's minimum, so
    // embedded there the screen is as tall as its content and its own scroll bar stays away.
    const QWidget* content = widget();
    // Before the first layout the viewport may have no width yet, so the content's preferred width
    // stands in. The width matters because wrapped texts get taller as it shrinks. The view has no
    // frame, so the content's height can be used as the view's height without an addition.
    const int width = viewport()->width() > 0 ? viewport()->width() : content->sizeHint().width();
    const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    return {QScrollArea::minimumSizeHint().width(), height};
}

// The event is only observed, then handed on: QScrollArea needs the same layout request to resize
// its content, so swallowing it here would leave the content at its old size.
bool FinanceReconcileView::eventFilter(QObject* watched, QEvent* event)
{
    // The content grew or shrank (a result came in, a section opened): the host lays out again.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

// The dialog does not block. ExistingFile limits it to one file, and the chosen path reaches
// pickFile through the signal.
void FinanceReconcileView::openFileDialog()
{
    auto* dialog = new QFileDialog(this, QStringLiteral("选择账单文件"), filedialogs::openFolder(),
                                   QStringLiteral("账单 (*.csv *.xlsx *.txt);;CSV (*.csv);;XLSX (*.xlsx);;文本 (*.txt)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::fileSelected, this, &FinanceReconcileView::pickFile);
    filedialogs::open(dialog);
}

void FinanceReconcileView::filePickFailed(const QString& description)
{
    m_model->filePickFailed(description);
}

// Starts the model's task without waiting for it; progress and outcome come back through changed()
// and refresh. The model takes the path by value, so the task keeps its own copy after this
// reference has gone.
void FinanceReconcileView::pickFile(const QString& path)
{
    detach(m_model->pickFile(path), "statement upload");
}

// Brings every widget in line with the model and its store. It runs on each changed(), whatever
// the cause, so the costly parts, the result and the rule list, are rebuilt only when their data
// differs from what is shown.
void FinanceReconcileView::refresh()
{
    const ReconcileStore& store = m_model->store();
    const Tab tab = m_model->tab();
    m_tabs->setSelection(int(tab));
    // The picker is left alone when it already shows the model's value, so a change that began in
    // the picker is not written back to it.
    if (m_spenderPicker->selection().toString() != m_model->spender())
        m_spenderPicker->setSelection(m_model->spender());
    m_banner->setState(store.state());
    m_banner->setRetryLabel(FinanceReconcileModel::retryLabel(tab));
    m_reconcileTab->setVisible(tab == Tab::reconcile);
    m_rulesTab->setVisible(tab == Tab::rules);

    const auto& result = store.matchResult();
    m_reupload->setVisible(result.has_value());
    // While one statement is being matched no second one can be picked with this button.
    m_pick->setEnabled(!store.isMatching());
    const auto& fileName = store.lastUploadedFileName();
    m_fileRow->setVisible(fileName.has_value());
    if (fileName)
        m_fileLine->setText(*fileName);
    m_progress->setVisible(store.isMatching());
    // The flag makes the first refresh go through rebuildResult even though an absent result
    // equals the empty m_shownResult.
    if (!m_resultBuilt || !sameResult(m_shownResult, result))
        rebuildResult();
    // Comes after the possible rebuild, since m_result may be a new widget or null by now. During
    // a match the old result is hidden, not deleted, so it can reappear unchanged if the store
    // still holds it afterwards.
    if (m_result)
        m_result->setVisible(!store.isMatching());
    m_addRule->setEnabled(!store.isMutatingRule());
    rebuildRules();
}

// Replaces the whole result block instead of patching it. The copy in m_shownResult is taken
// first: it is what the next refresh compares against and what the widgets below are filled from.
void FinanceReconcileView::rebuildResult()
{
    m_resultBuilt = true;
    m_shownResult = m_model->store().matchResult();
    if (m_result) {
        // deleteLater acts only once control is back in the event loop. Hiding the old block now
        // keeps it from taking up space beside the new one until then.
        m_result->hide();
        m_result->deleteLater();
        m_result = nullptr;
    }
    if (!m_shownResult)
        return;
    const ReconcileMatchResponse& r = *m_shownResult;
    m_result = new QWidget(m_reconcileTab);
    m_result->setObjectName(QStringLiteral("matchResult"));
    auto* column = new QVBoxLayout(m_result);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    auto* summary = new Card(24, 16, m_result);
    summary->setObjectName(QStringLiteral("resultSummary"));
    summary->contentLayout()->setSpacing(12);
    auto* title = uiLabel(FinanceReconcileModel::summaryTitle(r), ds::fontHeadline, DSColor::gray700, summary, QFont::DemiBold);
    title->setObjectName(QStringLiteral("summaryTitle"));
    summary->contentLayout()->addWidget(title);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->addWidget(new SummaryPill(QStringLiteral("已匹配"), r.matched_count, DSColor::success, summary), 0, 0);
    grid->addWidget(new SummaryPill(QStringLiteral("模糊建议"), r.fuzzy_count, DSColor::warning, summary), 0, 1);
    // The pill shows the response's own count, while the section below leaves out rows that also
    // have a near match. With 5 unmatched rows, 2 of them with a suggestion, the pill reads 5 and
    // the section gets 3.
    grid->addWidget(new SummaryPill(QStringLiteral("未匹配"), r.unmatched_count, DSColor::expense, summary), 1, 0);
    grid->addWidget(new SummaryPill(QStringLiteral("自动忽略"), r.auto_ignored_count, DSColor::gray400, summary), 1, 1);
    // The empty third column takes the spare width, so the pills stay together at the left.
    grid->setColumnStretch(2, 1);
    summary->contentLayout()->addLayout(grid);
    if (const auto llm = FinanceReconcileModel::llmLine(r))
        summary->contentLayout()->addWidget(uiLabel(*llm, ds::fontCaption, DSColor::gray400, summary));
    column->addWidget(summary);

    // The sections keep these callbacks, so they hold a guarded pointer that turns null when the
    // view is destroyed, and a late call then does nothing.
    QPointer<FinanceReconcileView> self(this);
    column->addWidget(makeMatchedSection(r.matched, m_result));
    ReconcileStore& store = m_model->store();
    column->addWidget(makeFuzzySection(r.fuzzy_suggestions, store, [self](const FuzzySuggestion& s) {
        if (self)
            self->openFixSheet(s);
    }, m_result));
    column->addWidget(makeUnmatchedSection(FinanceReconcileModel::unmatchedExcludingFuzzy(r), store,
                                           [self](const UnmatchedRow& row) {
                                               if (self)
                                                   self->openSupplementSheet(row);
                                           },
                                           m_result));
    column->addWidget(makeAutoIgnoredSection(r.auto_ignored, store, m_result));
    // The cast holds because the constructor gave this tab a QVBoxLayout. Adding at the end puts
    // the result below the upload card and the progress row.
    static_cast<QVBoxLayout*>(m_reconcileTab->layout())->addWidget(m_result);
}

// Sums up what the list shows in one string and rebuilds only when that string changes, so
// unrelated changes leave the rows and their buttons in place.
void FinanceReconcileView::rebuildRules()
{
    const ReconcileStore& store = m_model->store();
    // A rule with id 7, pattern "Fee", type "contains" and no reason adds "7|Fee|contains|;". A
    // missing and an empty reason give the same text, which fits the rows, as they draw neither.
    // Anything new shown in a row must go into this key as well.
    QString key = store.isLoadingRules() ? QStringLiteral("loading") : QString();
    for (const ReconcileRule& rule : store.rules())
        key += QString::number(rule.id) + u'|' + rule.pattern + u'|' + rule.match_type + u'|' + rule.reason.value_or(QString()) + u';';
    // Without rules and without a load the key is empty, just like a key that was never set. The
    // count check makes the first pass build the empty card all the same.
    if (key == m_rulesKey && m_rulesLayout->count() > 0)
        return;
    m_rulesKey = key;
    clearLayout(m_rulesLayout);
    // While loading, the spinner stands alone, even if the store still has rules; they are drawn
    // when the loading mark leaves the key.
    if (store.isLoadingRules()) {
        auto* loading = new QWidget(m_rulesContent);
        loading->setObjectName(QStringLiteral("rulesLoading"));
        auto* row = new QHBoxLayout(loading);
        row->setContentsMargins(0, 12, 0, 12);
        row->setSpacing(8);
        row->addWidget(new Spinner(14, loading));
        row->addWidget(uiLabel(QStringLiteral("加载规则…"), ds::fontSmall, DSColor::gray400, loading));
        row->addStretch(1);
        m_rulesLayout->addWidget(loading);
        return;
    }
    const auto& rules = store.rules();
    if (rules.empty()) {
        QPointer<FinanceReconcileView> self(this);
        auto* empty = new EmptyStateCard(QStringLiteral("slash.circle"), QStringLiteral("还没有自动忽略规则"),
                                         QStringLiteral("添加一条，例如把「Transfer to」设为前缀匹配，转账就不会再当成消费。"),
                                         EmptyStateCard::Action{QStringLiteral("新增规则"), [self] {
                                                                    if (self)
                                                                        self->openAddRuleSheet();
                                                                }},
                                         m_rulesContent);
        empty->setObjectName(QStringLiteral("rulesEmpty"));
        m_rulesLayout->addWidget(empty);
        return;
    }
    // The list is known not to be empty here, so back() is valid. The id marks the last row, which
    // gets no line below it.
    const std::int64_t lastId = rules.back().id;
    for (const ReconcileRule& rule : rules) {
        auto* row = new QWidget(m_rulesContent);
        row->setObjectName(QStringLiteral("ruleRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        line->setSpacing(12);
        auto* text = new QVBoxLayout;
        text->setSpacing(3);
        auto* top = new QHBoxLayout;
        top->setSpacing(6);
        auto* pattern = new KitLabel(rule.pattern, Fonts::mono(ds::fontBody, QFont::Medium), DSColor::gray900, row);
        pattern->setObjectName(QStringLiteral("rulePattern"));
        top->addWidget(pattern);
        top->addWidget(new MatchTypeBadge(FinanceReconcileModel::matchTypeBadge(rule.match_type), row));
        top->addStretch(1);
        text->addLayout(top);
        if (rule.reason && !rule.reason->isEmpty())
            text->addWidget(uiLabel(*rule.reason, ds::fontCaption, DSColor::gray400, row));
        line->addLayout(text, 1);
        auto* remove = DSButton::ghost(QString(), DSColor::expense, row);
        remove->setSymbol(QStringLiteral("trash"));
        remove->setSymbolSize(13);
        remove->setObjectName(QStringLiteral("deleteRule"));
        remove->setAccessibleName(QStringLiteral("删除规则 ") + rule.pattern);
        // The id is copied because the rule reference points into the store's list, which may have
        // changed by the time the button is clicked.
        const std::int64_t id = rule.id;
        connect(remove, &QAbstractButton::clicked, m_model, [model = m_model, id] { model->deleteRule(id); });
        line->addWidget(remove);
        m_rulesLayout->addWidget(row);
        if (rule.id != lastId) {
            m_rulesLayout->addWidget(new Hairline(m_rulesContent));
        }
    }
}

// Opens the sheet for one near match. A sheet still present is scheduled for deletion first, so
// m_fixSheet tracks only the newest.
void FinanceReconcileView::openFixSheet(const FuzzySuggestion& suggestion)
{
    if (m_fixSheet)
        m_fixSheet->deleteLater();
    // The sheets are children of the view, as the model is: neither outlives the other.
    FinanceReconcileModel* model = m_model;
    QPointer<FinanceReconcileView> self(this);
    m_fixSheet = new FixAmountSheet(
        suggestion, [model, suggestion](double amount) { return model->fixAmount(suggestion, amount); },
        [self] {
            if (!self || !self->m_fixSheet)
                return;
            FixAmountSheet* sheet = self->m_fixSheet;
            // The member is cleared before the sheet goes, so a second close call stops at the
            // check above and refresh or a new opening never meets a sheet that is on its way out.
            self->m_fixSheet = nullptr;
            sheet->hide();
            sheet->deleteLater();
        },
        this);
    m_fixSheet->open();
}

// Works like openFixSheet, for an unmatched row. The spender and the categories are read from the
// model at the moment of opening.
void FinanceReconcileView::openSupplementSheet(const UnmatchedRow& row)
{
    if (m_supplementSheet)
        m_supplementSheet->deleteLater();
    FinanceReconcileModel* model = m_model;
    QPointer<FinanceReconcileView> self(this);
    m_supplementSheet = new CreateFromBankSheet(
        row, m_model->spender(), m_model->categories(),
        [model](ReconcileCreateFromBankRequest request) { return model->createFromBank(std::move(request)); },
        [self] {
            if (!self || !self->m_supplementSheet)
                return;
            CreateFromBankSheet* sheet = self->m_supplementSheet;
            self->m_supplementSheet = nullptr;
            sheet->hide();
            sheet->deleteLater();
        },
        this);
    m_supplementSheet->open();
}

// Reached both from the card's add button and from the empty list's action.
void FinanceReconcileView::openAddRuleSheet()
{
    if (m_addRuleSheet)
        m_addRuleSheet->deleteLater();
    FinanceReconcileModel* model = m_model;
    QPointer<FinanceReconcileView> self(this);
    // Kept in a variable because two callbacks need it: cancelling calls it directly, and
    // submitting calls it after the rule has been passed on.
    auto close = [self] {
        if (!self || !self->m_addRuleSheet)
            return;
        AddRuleSheet* sheet = self->m_addRuleSheet;
        self->m_addRuleSheet = nullptr;
        sheet->hide();
        sheet->deleteLater();
    };
    m_addRuleSheet = new AddRuleSheet(
        [model, close](const QString& pattern, const QString& matchType, const QString& reason) {
            // addRule returns nothing to wait for, so this sheet closes at once, unlike the other
            // two, whose callbacks hand back a task with the store's answer. The new rule appears
            // through changed() and rebuildRules.
            model->addRule(pattern, matchType, reason);
            close();
        },
        close, this);
    m_addRuleSheet->open();
}

} // namespace kovalt
