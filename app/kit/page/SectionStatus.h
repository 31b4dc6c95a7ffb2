// SPDX-License-Identifier: MIT
// The row above a data section that shows its store's loading state, and the card a section
// shows instead of an empty list.
#pragma once

#include "app/kit/page/SectionStatusModel.h"
#include "app/kit/theme/Theme.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;

namespace kovalt {

class KitLabel;
class SymbolLabel;

//! An indeterminate spinner painted in the dimmed text colour, or in a tint (white on a filled
//! button).
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int side = 16, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {m_side, m_side}; }
    void setTint(std::optional<DynamicColor> tint);
    const std::optional<DynamicColor>& tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_side;
    int m_angle = 0;
    QTimer* m_timer;
    std::optional<DynamicColor> m_tint;
};

//! The colours and sizes of a status banner's rows.
struct SectionStatusLook {
    DynamicColor warning;       //!< the error row's symbol, and its fill at 12 %
    DynamicColor loadingFill;   //!< the loading row's fill
    double loadingFillOpacity;
    int symbolSize;
    int spinnerSide;
    int textSize;
    DynamicColor errorText;
    DynamicColor loadingText;
    bool kitRetryButton;        //!< the kit's small secondary button, else a plain push button
    QString retryName;          //!< the retry button's object name

    //! The finance, servers and shell sections' banner.
    static SectionStatusLook section();
    //! The time and body screens' banner: smaller type on the kit's grey and warning tints.
    static SectionStatusLook time();
};

//! Shows the error row (message and retry), the loading row, the stale row ("数据已 12m 未刷新"
//! and "刷新") or nothing, in which case it is hidden and takes no space.
class SectionStatusBanner : public QWidget {
    Q_OBJECT
public:
    explicit SectionStatusBanner(QWidget* parent = nullptr, const Clock& clock = Clock::system(),
                                 SectionStatusLook look = SectionStatusLook::section());

    void setState(const LoadState& state);
    void setRetryLabel(const QString& label);
    SectionStatusRow row() const { return m_row; }

signals:
    //! The error row's retry or the stale row's refresh was clicked.
    void retry();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showRow();

    const Clock& m_clock;
    SectionStatusLook m_look;
    LoadState m_state;
    SectionStatusRow m_row = SectionStatusRow::None;
    // Every row's widgets live as long as the banner and are only shown or hidden: a widget added
    // to a visible banner would appear one event-loop turn late.
    QHBoxLayout* m_layout;
    SymbolLabel* m_warningSymbol;
    SymbolLabel* m_staleSymbol;
    Spinner* m_spinner;
    KitLabel* m_message;
    KitLabel* m_loadingText;
    KitLabel* m_staleText;
    QAbstractButton* m_retry;
    QPushButton* m_refresh;
};

//! The placeholder card of an empty section: a large symbol, a title, an optional message and
//! an optional button.
class EmptyStateCard : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString label;
        std::function<void()> handler;
    };

    EmptyStateCard(const QString& icon, const QString& title, const std::optional<QString>& message = std::nullopt,
                   std::optional<Action> action = std::nullopt, QWidget* parent = nullptr);

    QPushButton* actionButton() const { return m_button; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* m_button = nullptr;
};

} // namespace kovalt
