// SPDX-License-Identifier: MIT
#include "app/finance/dashboard/FXRateCard.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/PlainToolTip.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// Shows the exchange-rate model's state in a card. The constructor builds a fixed set of widgets,
// and sync alone fills them: once at the end of construction and again on each change of the
// model. Input runs the other way, with the card's activation starting or stopping the periodic
// refresh and the button asking for a single one; both come back as a state change. Fading a
// colour treats its light and dark variants alike, so the result still follows the theme.
DynamicColor fxCardFaded(const DynamicColor& color, double opacity)
{
    return DynamicColor(withAlpha(color.light(), opacity), withAlpha(color.dark(), opacity));
}

} // namespace

FXRateCard::FXRateCard(FinanceStore& store, QWidget* parent)
    : DashboardCard(parent, 1.0, 0), m_model(new FXRateCardModel(store, this))
{
    setObjectName(QStringLiteral("fxRateCard"));
    setActivation([this](bool shown) { m_model->setShown(shown); });
    // The fixed vertical policy holds the card to its size hint, so its height follows the height
    // sync gives the content.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(ds::spacing, ds::spacing, ds::spacing, ds::spacing);
    column->setSpacing(ds::spacingSmall);

    auto* header = new QHBoxLayout;
    header->setSpacing(ds::spacingCompact);
    header->addWidget(new SymbolLabel(QStringLiteral("arrow.left.arrow.right"), ds::fontCallout, DSColor::gray900, this));
    header->addWidget(new KitLabel(QStringLiteral("实时汇率"), Fonts::ui(ds::fontCallout, QFont::Medium), DSColor::gray900, this));
    header->addStretch(1);
    // Source and time start without text; sync fills them, or hides them when the model has
    // nothing to say.
    m_source = new KitLabel(QString(), Fonts::ui(ds::fontCaption), DSColor::gray400, this);
    m_source->setObjectName(QStringLiteral("fxSource"));
    header->addWidget(m_source);
    m_time = new KitLabel(QString(), Fonts::figures(ds::fontFootnote, QFont::Medium), DSColor::gray400, this);
    m_time->setObjectName(QStringLiteral("fxTime"));
    header->addWidget(m_time);
    m_errorMark = new SymbolLabel(QStringLiteral("exclamationmark.circle.fill"), ds::fontCaption2,
                                  fxCardFaded(DSColor::expense, 0.7), this);
    m_errorMark->setObjectName(QStringLiteral("fxErrorMark"));
    header->addWidget(m_errorMark);
    m_refresh = DSButton::ghost(QString(), DSColor::gray500, this);
    m_refresh->setSymbol(QStringLiteral("arrow.clockwise"));
    m_refresh->setSymbolSize(ds::fontCaption);
    m_refresh->setObjectName(QStringLiteral("fxRefresh"));
    m_refresh->setToolTip(QStringLiteral("刷新"));
    m_refresh->setAccessibleName(QStringLiteral("刷新"));
    connect(m_refresh, &QAbstractButton::clicked, m_model, &FXRateCardModel::refreshNow);
    header->addWidget(m_refresh);
    column->addLayout(header);
    column->addWidget(new Hairline(this));

    // Two pages share this place: the rate with its inverse, and a one-line placeholder for when
    // there is no rate.
    m_content = new QStackedWidget(this);
    m_ratePage = new QWidget(m_content);
    auto* lines = new QVBoxLayout(m_ratePage);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(ds::spacingTight);
    auto* first = new QHBoxLayout;
    first->setSpacing(ds::spacingCompact);
    auto* unit = new KitLabel(QStringLiteral("A$1"), Fonts::ui(ds::fontCallout, QFont::Medium), DSColor::gray500, m_ratePage);
    auto* equals = new KitLabel(QStringLiteral("="), Fonts::ui(ds::fontSmall), DSColor::gray400, m_ratePage);
    m_rate = new KitLabel(QString(), Fonts::figures(ds::fontLargeTitle, QFont::DemiBold), DSColor::gray900, m_ratePage);
    m_rate->setObjectName(QStringLiteral("fxRate"));
    // The three labels use different font sizes, so they are aligned on the baseline to read as
    // one line of text.
    for (KitLabel* label : {unit, equals, m_rate})
        first->addWidget(label, 0, Qt::AlignBaseline);
    first->addStretch(1);
    lines->addLayout(first);
    m_inverse = new KitLabel(QString(), Fonts::figures(ds::fontFootnote, QFont::Medium), DSColor::gray500, m_ratePage);
    m_inverse->setObjectName(QStringLiteral("fxInverse"));
    lines->addWidget(m_inverse);
    m_placeholder = new KitLabel(QString(), Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray400, m_content);
    m_placeholder->setObjectName(QStringLiteral("fxPlaceholder"));
    m_placeholder->setContentsMargins(0, ds::spacingTight, 0, ds::spacingTight);
    m_content->addWidget(m_ratePage);
    m_content->addWidget(m_placeholder);
    column->addWidget(m_content);

    connect(m_model, &FXRateCardModel::changed, this, &FXRateCard::sync);
    followTheme(this);
    // The model loads its snapshot in its own constructor, before the connection above exists, so
    // that change went unheard. Without this call a seeded rate would stay off the card until the
    // next change.
    sync();
}

void FXRateCard::sync()
{
    const FXRateCardModel& m = *m_model;
    const std::optional<QString> source = m.sourceLabel();
    m_source->setText(source.value_or(QString()));
    // A hidden label takes no room in the header. An unknown source tag yields no label text and
    // so hides this one.
    m_source->setVisible(source.has_value());
    const std::optional<QString> time = m.timeText();
    m_time->setText(time.value_or(QString()));
    m_time->setVisible(time.has_value());
    const std::optional<QString> tip = m.errorToolTip();
    // Independent of the rate: a failed refresh keeps the last good quote, so the mark can stand
    // beside a rate that is still shown.
    m_errorMark->setVisible(tip.has_value());
    m_errorMark->setToolTip(plainToolTip(tip.value_or(QString())));
    // Loading shows only as this tint when a rate is present, and the button stays clickable
    // meanwhile.
    m_refresh->setTint(m.state().loading ? fxCardFaded(DSColor::indigo, 0.6) : DSColor::gray500);
    // Both texts come from the same rate: 4.5 gives "¥4.500" here and "¥1 = A$0.2222" below.
    // Without a rate both are empty, and their page is not the current one.
    m_rate->setText(m.rateText());
    m_inverse->setText(m.inverseText());
    m_placeholder->setText(m.placeholderText());
    // Chosen by the presence of a rate alone, so a refresh or an error does not swap a known rate
    // for the placeholder.
    m_content->setCurrentWidget(m.state().rate ? m_ratePage : static_cast<QWidget*>(m_placeholder));
    // A stacked widget's own size hint covers its largest page, which would leave a gap under the
    // placeholder. The height is therefore pinned to the current page, and this has to follow the
    // texts and the page switch, as both affect the hint.
    m_content->setFixedHeight(m_content->currentWidget()->sizeHint().height());
}

} // namespace kovalt
