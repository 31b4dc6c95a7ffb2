// SPDX-License-Identifier: MIT
// What the mail workbench shows in place of content: the detail column's placeholder, the
// detail's skeleton and error card, and the list's one-line error banner. They hold no state and
// read no store: the view placing them passes the message and the retry.
#pragma once

#include <QRectF>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace kovalt {

class KitLabel;

//! "选择邮件查看详情" under an open envelope, centred in whatever space it is given.
class MailEmptyDetail : public QWidget {
    Q_OBJECT
public:
    explicit MailEmptyDetail(QWidget* parent = nullptr);
};

//! A grey bar 14 px high covering `widthRatio` of the width it is given, from the leading edge.
class SkeletonLine : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonLine(double widthRatio, QWidget* parent = nullptr);
    //! The bar as painted in the current width.
    QRectF barRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_ratio;
};

//! Three still bars (80, 50, 30 %) and a spinner with "正在加载邮件详情…", in two cards.
class MailDetailSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit MailDetailSkeleton(QWidget* parent = nullptr);
};

//! The detail's error card: "加载失败", the message as given, and "重试" (never disabled).
class MailDetailError : public QWidget {
    Q_OBJECT
public:
    MailDetailError(const QString& message, std::function<void()> retry, QWidget* parent = nullptr);
    QAbstractButton* retryButton() const { return m_retry; }
    KitLabel* messageLabel() const { return m_message; }

private:
    KitLabel* m_message;
    QAbstractButton* m_retry;
};

//! The list's error banner: the message as given, then "重试" at the trailing end (never disabled).
class MailErrorBanner : public QWidget {
    Q_OBJECT
public:
    MailErrorBanner(const QString& message, std::function<void()> retry, QWidget* parent = nullptr);
    QAbstractButton* retryButton() const { return m_retry; }
    KitLabel* messageLabel() const { return m_message; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KitLabel* m_message;
    QAbstractButton* m_retry;
};

} // namespace kovalt
