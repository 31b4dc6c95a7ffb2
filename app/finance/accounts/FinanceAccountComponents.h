// SPDX-License-Identifier: MIT
// The small account pieces the account screens share: the icon tile, the list row, the net-worth
// card, and the balance reconcile and cash-flow rows. They show the values they are given.
#pragma once

#include "app/finance/accounts/FinanceAccountComponentsModel.h"
#include "app/kit/theme/Theme.h"

#include <QWidget>

class QPainter;

namespace kovalt {

const DynamicColor& toneColor(Tone tone);

//! A rounded tile in the account colour with its icon text or its kind's symbol.
class AccountIcon : public QWidget {
    Q_OBJECT
public:
    AccountIcon(const Account& account, int size, QWidget* parent = nullptr);
    void setAccount(const Account& account);
    static void paint(QPainter& painter, const QRectF& rect, const Account& account);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Account m_account;
    int m_size;
};

//! Icon, name over subtitle, balance over "未校准基准", and a chevron.
class AccountRow : public QWidget {
    Q_OBJECT
public:
    AccountRow(const Account& account, const QString& subtitle, bool showChevron, QWidget* parent = nullptr);
    //! Draws the row into `rect` (the list's delegate draws the same).
    static void paint(QPainter& painter, const QRect& rect, const Account& account, const QString& subtitle,
                      bool showChevron);
    static constexpr int kHeight = 64;
    QSize sizeHint() const override { return {360, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Account m_account;
    QString m_subtitle;
    bool m_showChevron;
};

//! "资产构成": a proportional bar and a row per part with its yuan equivalent.
class NetWorthHeroCard : public QWidget {
    Q_OBJECT
public:
    NetWorthHeroCard(const NetWorth& netWorth, std::optional<QString> caption = std::nullopt, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NetWorth m_netWorth;
    std::optional<QString> m_caption;
};

//! System balance, last real balance and gap, side by side.
class BalanceReconRow : public QWidget {
    Q_OBJECT
public:
    explicit BalanceReconRow(const Account& account, QWidget* parent = nullptr);
    const std::array<ReconColumn, 3>& columns() const { return m_columns; }
    QSize sizeHint() const override { return {420, 76}; }
    QSize minimumSizeHint() const override { return {240, 76}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<ReconColumn, 3> m_columns;
};

//! Money in, money out and the net of a month.
class CashFlowStatRow : public QWidget {
    Q_OBJECT
public:
    CashFlowStatRow(double inflow, double outflow, double net, const QString& currency, QWidget* parent = nullptr);
    const std::array<FlowTile, 3>& tiles() const { return m_tiles; }
    QSize sizeHint() const override { return {420, 64}; }
    QSize minimumSizeHint() const override { return {240, 64}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<FlowTile, 3> m_tiles;
};

} // namespace kovalt
