// SPDX-License-Identifier: MIT
#include "app/kit/page/SheetPlacement.h"

#include "app/kit/theme/Theme.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

namespace kovalt {

namespace {

//! The property of a window that names its top bar.
constexpr const char* kTopBar = "kovaltSheetTopBar";

} // namespace

SheetPlacement::SheetPlacement(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

SheetPlacement::~SheetPlacement()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void SheetPlacement::openBelow(QWidget* bar)
{
    bar->window()->setProperty(kTopBar, QVariant::fromValue(QPointer<QObject>(bar)));
}

QRect SheetPlacement::room(const QWidget* host)
{
    int top = 0;
    const auto bar = qobject_cast<const QWidget*>(host->property(kTopBar).value<QPointer<QObject>>().data());
    if (bar && bar->isVisible() && bar->window() == host)
        top = bar->mapTo(host, QPoint(0, bar->height())).y();
    // A window's geometry is its content area on the screen, without the desktop's frame.
    return host->geometry().adjusted(ds::spacing, top, -ds::spacing, -ds::spacing);
}

void SheetPlacement::place(QDialog* sheet, const QWidget* host)
{
    const QRect space = room(host);
    if (space.isEmpty())
        return;
    // The room holds the whole sheet, the desktop's frame around it too (where it has one yet).
    const QSize frame = sheet->frameGeometry().size() - sheet->size();
    const QSize fits = space.size() - frame;
    sheet->setMinimumSize(sheet->minimumSize().boundedTo(fits));
    sheet->resize(sheet->size().boundedTo(fits));
    sheet->move(space.center().x() - (sheet->width() + frame.width()) / 2, space.top());
}

bool SheetPlacement::eventFilter(QObject* watched, QEvent* event)
{
    // Every event of the application passes here: the type is asked first.
    if (event->type() != QEvent::Show)
        return false;
    auto* sheet = qobject_cast<QDialog*>(watched);
    if (!sheet || !sheet->isWindow() || !sheet->parentWidget())
        return false;
    const QWidget* host = sheet->parentWidget()->window();
    if (host == sheet || !host->isVisible())
        return false;
    place(sheet, host);
    // Once more when the window manager has framed it: its title bar takes room of its own, which
    // is not known before the sheet is on screen.
    QMetaObject::invokeMethod(sheet, [sheet = QPointer<QDialog>(sheet), host = QPointer<const QWidget>(host)] {
        if (sheet && host && sheet->isVisible())
            place(sheet, host);
    }, Qt::QueuedConnection);
    return false;
}

} // namespace kovalt
