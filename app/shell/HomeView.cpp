// SPDX-License-Identifier: MIT
#include "app/shell/HomeView.h"

#include "app/kit/theme/Fonts.h"
#include "app/shell/HomeModel.h"
#include "app/kit/page/BasicWidgets.h"
#include "core/Clock.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// Draws the home page from the data of the home namespace and turns clicks into route changes on
// the shared model. rebuild throws away the child widgets and makes them again from one clock
// reading; arrangeCards then spreads the card buttons over as many columns as the width allows,
// and resizeEvent repeats that step alone. The view keeps pointers into the tree it built, so
// rebuild must refill them whenever it deletes the widgets. Reminder colours arrive as token
// names, and an unknown name falls back to indigo.
const DynamicColor& tokenColor(const QString& name)
{
    if (name == QLatin1String("income"))
        return DSColor::income;
    if (name == QLatin1String("warning"))
        return DSColor::warning;
    return DSColor::indigo;
}

//! The reminders card: control background, radius 12, a 0.5 px border.
class RemindersCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintShellCard(painter, QRectF(rect()), 0.5);
    }
};

//! The coloured bar of a reminder.
class ReminderBar : public QWidget {
public:
    ReminderBar(const DynamicColor& color, QWidget* parent) : QWidget(parent), m_color(color)
    {
        setFixedSize(3, 32);
        // The row is the click target, so the bar lets mouse events through to it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedPath(QRectF(rect()), 2), m_color());
    }

private:
    DynamicColor m_color;
};

} // namespace

HomeView::HomeView(RootViewModel& model, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_model(model), m_clock(clock)
{
    setObjectName(QStringLiteral("homeView"));
    rebuild();
}

void HomeView::rebuild()
{
    // A QWidget keeps its first layout and refuses a second, so the old one has to go before the
    // new QVBoxLayout is made.
    delete layout();
    // Direct children only: each takes its own descendants with it, and a recursive list would
    // still hold pointers to widgets already deleted with their parents.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    m_cards.clear();
    // arrangeCards clamps its count to at least 1, so 0 never matches and the new buttons are
    // placed even when the width is unchanged.
    m_columns = 0;

    // Read once, so the greeting's hour and the reminders' date belong to the same local moment
    // even around midnight.
    const QDateTime now = m_clock.now().toLocalTime();
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(20);
    page->addSpacing(20);

    auto* heading = new KitLabel(QStringLiteral("Kovalt"), Fonts::ui(36, QFont::Bold), DSColor::gray900, this);
    heading->setObjectName(QStringLiteral("homeTitle"));
    heading->setAlignment(Qt::AlignCenter);
    page->addWidget(heading);
    auto* greeting = new KitLabel(home::welcomeSubtitle(now.time().hour()), Fonts::ui(15), DSColor::gray500, this);
    greeting->setObjectName(QStringLiteral("homeGreeting"));
    greeting->setAlignment(Qt::AlignCenter);
    greeting->setWordWrap(true);
    m_greeting = greeting;
    page->addWidget(greeting);

    auto* gridHost = new QWidget(this);
    m_grid = new QGridLayout(gridHost);
    m_grid->setContentsMargins(32, 0, 32, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(12);
    for (const home::QuickCard& card : home::quickCards()) {
        auto* button = new PlainRowButton(gridHost);
        button->setObjectName(QStringLiteral("quickCard"));
        button->setAccessibleName(card.title);
        button->setShellCard(true);
        button->setMinimumWidth(180);
        button->setMaximumWidth(240);
        auto* column = new QVBoxLayout(button);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(6);
        for (auto [text, font, colour] : {std::tuple{card.icon, Fonts::ui(30), &DSColor::gray900},
                                          std::tuple{card.title, Fonts::ui(15, QFont::Medium), &DSColor::gray900},
                                          std::tuple{card.subtitle, Fonts::ui(12, QFont::Medium), &DSColor::gray500}}) {
            auto* label = new KitLabel(text, font, *colour, button);
            // Clicks on the text must reach the button beneath, which is what emits clicked.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(label);
        }
        // The lambda outlives the temporary vector behind card, so it keeps its own copy of the
        // route.
        const KovaltRoute target = card.target;
        connect(button, &QAbstractButton::clicked, this, [this, target] { m_model.setRoute(target); });
        m_cards.push_back(button);
    }
    page->addWidget(gridHost);
    arrangeCards();

    auto* remindersHost = new QWidget(this);
    auto* hostLayout = new QVBoxLayout(remindersHost);
    hostLayout->setContentsMargins(32, 0, 32, 0);
    auto* card = new RemindersCard(remindersHost);
    card->setObjectName(QStringLiteral("homeReminders"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(12, 12, 12, 12);
    cardLayout->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new SymbolLabel(QStringLiteral("bell.badge"), 15, DSColor::gray900, card));
    header->addWidget(new KitLabel(QStringLiteral("复盘提醒"), Fonts::ui(15, QFont::Medium), DSColor::gray900, card));
    header->addStretch(1);
    cardLayout->addLayout(header);
    cardLayout->addWidget(new Hairline(card));
    auto* list = new QVBoxLayout;
    list->setSpacing(7);
    for (const home::HomeReminder& reminder : home::activeReminders(now.date())) {
        auto* row = new PlainRowButton(card);
        row->setObjectName(QStringLiteral("reminderRow"));
        row->setAccessibleName(reminder.title);
        row->setProperty("sub", reminder.sub);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        rowLayout->addWidget(new ReminderBar(tokenColor(reminder.color), row));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        for (auto [text, font, colour] : {std::tuple{reminder.title, Fonts::ui(13, QFont::DemiBold), &DSColor::gray900},
                                          std::tuple{reminder.subtitle, Fonts::ui(12, QFont::Medium), &DSColor::gray500}}) {
            auto* label = new KitLabel(text, font, *colour, row);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(label);
        }
        rowLayout->addLayout(texts);
        rowLayout->addStretch(1);
        auto* go = new PlainRowButton(row);
        go->setFill(DSColor::indigoSoft, -1);
        // The pill only looks like a button: mouse events pass through it and its label to the
        // row, which handles the click.
        go->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* goLayout = new QHBoxLayout(go);
        goLayout->setContentsMargins(8, 3, 8, 3);
        goLayout->addWidget(new KitLabel(QStringLiteral("去看 \u203A"), Fonts::ui(12, QFont::Medium), DSColor::indigo, go));
        rowLayout->addWidget(go);
        // Copied for the lambda, as with the cards; the value becomes the sub-screen of the
        // Reports route, such as viewer-weekly.
        const QString sub = reminder.sub;
        connect(row, &QAbstractButton::clicked, this,
                [this, sub] { m_model.setRoute(KovaltRoute::organRoute(OrganID::Reports, sub)); });
        list->addWidget(row);
    }
    cardLayout->addLayout(list);
    hostLayout->addWidget(card);
    m_reminders = card;
    page->addWidget(remindersHost);
    page->addSpacing(24);
    page->addStretch(1);
}

void HomeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeCards();
}

void HomeView::arrangeCards()
{
    if (!m_grid)
        return;
    // Adaptive columns of 180 to 240 px with 12 px between them, the row centred.
    const int available = std::max(0, width() - 64);
    // n columns need n * 180 + (n - 1) * 12 px, hence the 12 added before dividing by 192. The 64
    // px taken off above are the grid's two side margins. At width 700, 636 px remain and 648 /
    // 192 gives 3 columns; at width 300, 248 / 192 gives 1; at width 1200 the quotient 5 is cut to
    // the four cards.
    const int columns = std::clamp((available + 12) / (180 + 12), 1, static_cast<int>(m_cards.size()));
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Each button leaves its old cell before it gets a new one; removeWidget does not delete it.
    for (QWidget* card : m_cards)
        m_grid->removeWidget(card);
    // Filled row by row: with 3 columns the fourth card, index 3, lands at row 1, column 0.
    for (std::size_t i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    m_grid->setAlignment(Qt::AlignHCenter);
}

} // namespace kovalt
