// SPDX-License-Identifier: MIT
#include "tests/app/Screenshots.h"

#include "app/kit/Theme.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace kovalt::test {

QString screenshot(QWidget* widget, const QString& area, const QString& name, const ShotOptions& options)
{
    const QString root = qEnvironmentVariable("KOVALT_SCREENSHOTS");
    if (root.isEmpty())
        return {};
    const QString folder = root + u'/' + area;
    if (!QDir().mkpath(folder))
        return {};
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
    QApplication::processEvents();
    // Nothing may be cut off: every shown child lies inside its parent.
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (!child->isVisible() || !child->parentWidget() || child->isWindow())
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
