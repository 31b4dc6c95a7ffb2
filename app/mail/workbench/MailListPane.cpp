// SPDX-License-Identifier: MIT
#include "app/mail/workbench/MailListPane.h"

#include "app/kit/cards/Cards.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "app/mail/MailChips.h"
#include "app/mail/MailStates.h"
#include "app/mail/workbench/MailRowList.h"
#include "app/mail/workbench/MailWorkbenchModel.h"
#include "app/mail/workbench/MailboxFilterBar.h"
#include "core/mail/MailStore.h"

#include <QAction>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kovalt {

namespace {

// Lays out the left column of the mail workbench and refreshes it from MailWorkbenchModel. The
// constructor builds all the parts once and ends in rebuild(), which then runs on each change of
// the model and at the end of the advertising fade. rebuild() sets the header and banner, picks
// between loading row, empty notice and rows, and refills the row model only when the remembered
// Listed key differs. User input goes the other way: mailbox, selection, folding and refresh are
// sent to the model.
constexpr int kEmptySymbol = 40;
constexpr int kLoadingSpinner = ds::spacingSection;

DynamicColor mailFaded(const DynamicColor& color, double opacity)
{
    // Both variants are faded, so the result still follows the light or dark appearance.
    return DynamicColor(withAlpha(color.light(), opacity), withAlpha(color.dark(), opacity));
}

} // namespace

MailListPane::MailListPane(mail::MailWorkbenchModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("mailListPane"));
    fillWithWindowBackground(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacingNone);

    m_headerSpinner = new Spinner(ds::spacingLarge);
    m_headerSpinner->setObjectName(QStringLiteral("mailHeaderSpinner"));
    PageHeader::Options options;
    options.subtitle = QString();
    options.trailing = m_headerSpinner;
    auto* header = new PageHeader(QStringLiteral("邮报工作台"), std::move(options));
    header->setContentsMargins(ds::spacingLarge, ds::spacingLarge, ds::spacingLarge, ds::spacing);
    m_subtitle = header->subtitleLabel();
    m_subtitle->setObjectName(QStringLiteral("mailHeaderSubtitle"));
    column->addWidget(header);

    m_filterBar = new MailboxFilterBar;
    connect(m_filterBar, &MailboxFilterBar::chosen, &m_model, &mail::MailWorkbenchModel::setMailbox);
    column->addWidget(m_filterBar);
    column->addSpacing(ds::spacingTight);

    m_bannerSlot = new QWidget;
    auto* bannerRow = new QVBoxLayout(m_bannerSlot);
    bannerRow->setContentsMargins(ds::spacingLarge, 0, ds::spacingLarge, ds::spacingSmall);
    column->addWidget(m_bannerSlot);

    m_loadingRow = new QWidget;
    m_loadingRow->setObjectName(QStringLiteral("mailLoadingRow"));
    auto* loading = new QHBoxLayout(m_loadingRow);
    loading->setContentsMargins(0, ds::spacingSection, 0, ds::spacingSection);
    loading->addStretch(1);
    loading->addWidget(new Spinner(kLoadingSpinner));
    loading->addStretch(1);
    column->addWidget(m_loadingRow);

    m_emptyList = new QWidget;
    m_emptyList->setObjectName(QStringLiteral("mailEmptyList"));
    auto* empty = new QVBoxLayout(m_emptyList);
    empty->setContentsMargins(ds::spacingLarge, ds::spacingSection, ds::spacingLarge, 0);
    empty->setSpacing(ds::spacing);
    m_emptySymbol = new SymbolLabel(QStringLiteral("tray"), kEmptySymbol, DSColor::gray300);
    empty->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    m_emptyTitle = new KitLabel(QString(), Fonts::ui(ds::fontCallout), DSColor::gray400);
    m_emptyTitle->setObjectName(QStringLiteral("mailEmptyTitle"));
    m_emptyTitle->setAlignment(Qt::AlignHCenter);
    empty->addWidget(m_emptyTitle);
    m_emptyMessage = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::gray300);
    m_emptyMessage->setObjectName(QStringLiteral("mailEmptyMessage"));
    m_emptyMessage->setAlignment(Qt::AlignHCenter);
    m_emptyMessage->setWordWrap(true);
    empty->addWidget(m_emptyMessage);
    column->addWidget(m_emptyList);

    m_rows = new mail::MailRowsModel(this);
    m_list = new mail::MailRowList(m_rows, m_model.store().clock());
    connect(m_list, &mail::MailRowList::mailChosen, this, [this](std::int64_t id) { m_model.select(id); });
    // The section's mail fades in as it opens and out as it folds (0.2 s, ease-in-out); folding,
    // the rows stay until they are out of sight.
    m_adsFade = new QVariantAnimation(this);
    connect(m_adsFade, &QVariantAnimation::valueChanged, m_list, [this](const QVariant& v) { m_list->setAdsShown(v.toDouble()); });
    // While folding, the rows are still listed. This last rebuild finds the animation stopped, so
    // `folding` turns false and the list is set again without it; otherwise that would wait for
    // the next change of the model.
    connect(m_adsFade, &QAbstractAnimation::finished, this, &MailListPane::rebuild);
    connect(m_list, &mail::MailRowList::adsHeaderToggled, this, [this] {
        // The state wanted after the click, as the model still holds the old one until the last
        // line.
        const bool open = !m_model.showAds();
        const bool turning = m_adsFade->state() == QAbstractAnimation::Running;
        // A click in mid-fade turns round from the opacity reached: opened to 0.4, it folds from
        // 0.4 to 0 rather than jumping to 1 first. At rest it runs the full way.
        m_adsFade->setStartValue(turning ? m_list->adsShown() : open ? 0.0 : 1.0);
        m_adsFade->setEndValue(open ? 1.0 : 0.0);
        Motion::start(*m_adsFade, MotionCurve::easeInOut(0.2));
        // After the start of the fade, not before: a rebuild set off by this call takes "ads off
        // and fade running" for folding. In the other order it would find no fade and list the
        // rows as already folded.
        m_model.setShowAds(open);
    });
    column->addWidget(m_list, 1);
    // Stands in for the list when that is hidden and takes the spare height, so the header and
    // notices stay at the top. rebuild() shows exactly one of the two.
    m_filler = new QWidget;
    m_filler->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    column->addWidget(m_filler, 1);

    auto* refresh = new QAction(QStringLiteral("刷新"), this);
    refresh->setShortcut(QKeySequence::Refresh);
    // The shortcut works only while the focus is in this pane or one of its children.
    refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QAction::triggered, &m_model, &mail::MailWorkbenchModel::refresh);
    addAction(refresh);

    connect(&m_model, &mail::MailWorkbenchModel::changed, this, &MailListPane::rebuild);
    rebuild();
}

void MailListPane::rebuild()
{
    const MailStore& store = m_model.store();
    const LoadState& state = store.state();
    const mail::Mailbox box = m_model.mailbox();
    m_subtitle->setText(mail::headerSubtitle(store.items(), state.isLoading, box));
    m_headerSpinner->setVisible(mail::showsHeaderSpinner(store.items(), state.isLoading));
    showBanner(state.errorMessage);

    // Every change of the store comes here, and a refresh begins and ends with one: thousands of
    // mails are filtered, counted and listed again only when the lists or what the rows show changed.
    const bool listsChanged = !m_listed || m_listed->lists != store.listsRevision() || m_listed->box != box;
    // Under "全部" the rows are the store's own lists; only another mailbox takes a filtered copy.
    const bool everyMail = box == mail::Mailbox::all;
    std::vector<MailItem> filtered;
    std::vector<MailItem> filteredAds;
    const auto filter = [&] {
        if (everyMail)
            return;
        filtered = m_model.shownItems();
        filteredAds = m_model.shownAds();
    };
    // Bound before filter() has run: the references see whatever it puts into the two vectors
    // later. Under "全部" they name the store's lists and nothing is copied.
    const std::vector<MailItem>& shown = everyMail ? store.items() : filtered;
    const std::vector<MailItem>& ads = everyMail ? store.adItems() : filteredAds;
    if (listsChanged) {
        filter();
        m_filterBar->setState(box, store.items());
    }
    // With unchanged lists filter() has not run, so the vectors of another mailbox are still empty
    // here. Their size would read as 0 and bring up the empty notice; the remembered count is used
    // instead. `m_listed` has a value then, because its absence counts as a change.
    const std::size_t shownCount = listsChanged ? shown.size() : m_listed->shown;
    const bool hasAds = listsChanged ? !ads.empty() : m_listed->hasAds;

    const mail::MailListBody body = mail::listBody(shownCount, state.isLoading);
    m_loadingRow->setVisible(body == mail::MailListBody::Loading);
    m_emptyList->setVisible(body == mail::MailListBody::Empty);
    // The notice depends on the mailbox alone and is filled in only when it is about to be seen.
    if (body == mail::MailListBody::Empty) {
        const mail::MailEmptyListFace face = mail::emptyList(box);
        m_emptySymbol->setSymbol(face.icon);
        m_emptySymbol->setColor(mailFaded(mail::toneColor(face.tone), face.opacity));
        m_emptyTitle->setText(face.title);
        m_emptyMessage->setText(face.message);
    }

    const bool folding = !m_model.showAds() && m_adsFade->state() == QAbstractAnimation::Running;
    // Everything setRows() depends on has to be part of this key; a value left out would change
    // without the rows following. An unset `m_listed` differs from any key, so the first call
    // lists.
    const Listed listed{store.listsRevision(), box, shownCount, hasAds, m_model.showAds(), folding, body};
    if (listed != m_listed) {
        // The rows can need a refill with the same lists, as when the advertising section is
        // toggled. The filtered copies were skipped above and are made now.
        if (!listsChanged)
            filter();
        // A named vector lets the conditional below yield a reference; with a temporary in its
        // place, `shown` would be copied.
        static const std::vector<MailItem> none;
        m_rows->setRows(body == mail::MailListBody::Rows ? shown : none, ads, m_model.showAds(), folding);
        m_listed = listed;
    }
    // Kept out of the key, so choosing another mail moves the selection without listing everything
    // again.
    m_rows->setSelectedId(m_model.selectedId());
    // Advertising mail keeps the list visible even without other rows: with no mail and two ads,
    // the empty notice stands above a list that holds the ads section.
    const bool rowsShown = body == mail::MailListBody::Rows || hasAds;
    m_list->setVisible(rowsShown);
    m_filler->setVisible(!rowsShown);
}

void MailListPane::showBanner(const std::optional<QString>& message)
{
    // Each rebuild passes through here, so an unchanged message must leave the banner alone
    // instead of replacing it every time.
    if (message == m_bannerMessage)
        return;
    m_bannerMessage = message;
    if (m_banner) {
        // It may be the banner whose "重试" is running.
        m_banner->hide();
        m_banner->deleteLater();
        m_banner = nullptr;
    }
    if (message) {
        // The callback gets the model's pointer and not the pane or the banner, since the refresh
        // it starts may replace the banner while the callback is still running.
        mail::MailWorkbenchModel* model = &m_model;
        m_banner = new MailErrorBanner(*message, [model] { model->refresh(); });
        m_bannerSlot->layout()->addWidget(m_banner);
    }
    m_bannerSlot->setVisible(message.has_value());
}

} // namespace kovalt
