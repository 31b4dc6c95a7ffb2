// SPDX-License-Identifier: MIT
#include "app/kit/buttons/DateStepper.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/buttons/CapsuleButton.h"

#include <QHBoxLayout>

namespace kovalt {

namespace {

// Lays out two arrows around an optional centre widget, with an optional "今天" button after them,
// and turns clicks into signals. It holds no date: the page moves its own date on stepped() or
// todayRequested(), then calls the setters to bring the buttons into line. Both looks are handled
// as QAbstractButton, so they differ only in how arrow() builds them and in how the forward limit
// shows.
QAbstractButton* arrow(const DateStepper::Options& options, bool forward)
{
    if (options.look == DateStepper::Look::Chips)
        return new CapsuleButton(QString(), CapsuleButton::Look::step(forward));
    DSButton* button = DSButton::icon(forward ? QStringLiteral("chevron.right") : QStringLiteral("chevron.left"));
    if (options.symbolSize > 0)
        button->setSymbolSize(options.symbolSize);
    // "next" at the limit does nothing: it looks it.
    button->setDimmedWhenDisabled(true);
    // DSButton::icon() leaves the accessible name empty, so it is set here.
    button->setAccessibleName(forward ? options.nextName : options.previousName);
    return button;
}

} // namespace

DateStepper::DateStepper(Options options, QWidget* parent) : QWidget(parent), m_look(options.look)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ds::spacing);
    auto* arrows = new QHBoxLayout;
    arrows->setSpacing(options.spacing);
    m_previous = arrow(options, false);
    connect(m_previous, &QAbstractButton::clicked, this, [this] { emit stepped(-1); });
    arrows->addWidget(m_previous, 0, Qt::AlignVCenter);
    if (options.centre)
        arrows->addWidget(options.centre, 0, Qt::AlignVCenter);
    m_next = arrow(options, true);
    connect(m_next, &QAbstractButton::clicked, this, [this] { emit stepped(1); });
    arrows->addWidget(m_next, 0, Qt::AlignVCenter);
    // Adding the inner row to the widget's own layout also makes the arrows and the centre widget
    // children of this stepper.
    row->addLayout(arrows);
    if (options.today) {
        m_today = DSButton::ghost(QStringLiteral("今天"), DSColor::gray500);
        connect(m_today, &QAbstractButton::clicked, this, &DateStepper::todayRequested);
        row->addWidget(m_today, 0, Qt::AlignVCenter);
    }
}

void DateStepper::setCanStepForward(bool can)
{
    // A hidden chip gives up its place in the row, while a disabled icon keeps it and the arrows
    // stay put.
    if (m_look == Look::Chips)
        m_next->setVisible(can);
    else
        m_next->setEnabled(can);
}

void DateStepper::setOnToday(bool onToday)
{
    if (m_today)
        m_today->setVisible(!onToday);
}

void DateStepper::setStepTexts(const QString& previous, const QString& next)
{
    for (auto [button, text] : {std::pair{m_previous, previous}, std::pair{m_next, next}}) {
        button->setText(text);
        // An empty text leaves the earlier accessible name in place.
        if (!text.isEmpty())
            button->setAccessibleName(text);
    }
}

} // namespace kovalt
