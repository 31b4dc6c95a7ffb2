// SPDX-License-Identifier: MIT
#include "tests/app/Screenshots.h"

#include "app/kit/theme/Theme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace kovalt::test {

namespace {

//! More than any page nests its layouts.
constexpr int kLayoutSettlePasses = 24;

//! The background the shot starts from, with nothing drawn on it.
QImage blankLike(const QPixmap& shot)
{
    QPixmap blank(shot.size());
    blank.setDevicePixelRatio(shot.devicePixelRatio());
    blank.fill(SystemColor::windowBackground());
    return blank.toImage();
}

} // namespace

QString screenshot(QWidget* widget, const QString& area, const QString& name, const ShotOptions& options)
{
    // Rendered and checked on every run; written only when a folder is named.
    Theme::shared().setOverride(options.dark ? Appearance::Dark : Appearance::Light);
    QApplication::processEvents();
    if (!widget->isVisible())
        widget->show();
    QSize size = options.size;
    if (size.isEmpty()) {
        size = widget->sizeHint().expandedTo(QSize(200, 10));
        if (widget->hasHeightForWidth())
            size.setHeight(std::max(size.height(), widget->heightForWidth(size.width())));
    }
    widget->resize(size);
    if (widget->layout())
        widget->layout()->activate();
    size = widget->size(); // a widget's own minimum or fixed size wins over the asked one
    // A layout change climbs one parent per pass of posted events (events posted during a pass wait
    // for the next), so a change just made deep in the page takes as many passes as it is deep.
    for (int pass = 0; pass < kLayoutSettlePasses; ++pass)
        QApplication::processEvents();
    // Nothing may be cut off: every shown child lies inside its parent.
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (!child->isVisible() || !child->parentWidget() || child->isWindow())
            continue;
        // Content inside a scroll area scrolls rather than being cut off.
        auto* area = qobject_cast<QAbstractScrollArea*>(child->parentWidget()->parentWidget());
        if (area && area->viewport() == child->parentWidget())
            continue;
        EXPECT_TRUE(child->parentWidget()->rect().contains(child->geometry()))
            << name.toStdString() << ": " << child->metaObject()->className() << " "
            << child->objectName().toStdString() << " is clipped";
    }
    // A margin of window background around the widget, so card shadows show.
    constexpr int margin = 12;
    QPixmap pixmap((size + QSize(2 * margin, 2 * margin)) * options.ratio);
    pixmap.setDevicePixelRatio(options.ratio);
    pixmap.fill(SystemColor::windowBackground());
    {
        QPainter painter(&pixmap);
        widget->render(&painter, QPoint(margin, margin), QRegion(), QWidget::DrawChildren);
    }
    // A grab of nothing shows nothing.
    EXPECT_FALSE(size.isEmpty()) << name.toStdString() << ": the widget has no size";
    EXPECT_FALSE(pixmap.isNull()) << name.toStdString();
    EXPECT_NE(pixmap.toImage(), blankLike(pixmap)) << name.toStdString() << ": nothing was drawn";
    const QString root = qEnvironmentVariable("KOVALT_SCREENSHOTS");
    const QString folder = root + u'/' + area;
    if (root.isEmpty() || !QDir().mkpath(folder))
        return {};
    const QString file = folder + u'/' + name + QStringLiteral(".png");
    EXPECT_TRUE(pixmap.save(file)) << file.toStdString();
    return file;
}

void kitScreenshots(QWidget* widget, const QString& name, QSize size)
{
    for (const bool dark : {false, true}) {
        for (const double ratio : {1.0, 2.0}) {
            const QString suffix = QStringLiteral("-%1@%2x").arg(dark ? u"dark" : u"light").arg(int(ratio));
            screenshot(widget, QStringLiteral("kit"), name + suffix, {dark, ratio, size});
        }
    }
    Theme::shared().setOverride(Appearance::Light);
}

} // namespace kovalt::test
