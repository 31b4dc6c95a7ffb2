// SPDX-License-Identifier: MIT
// The dashboard's deadline card (the nearest open deadlines, marked done in place) and the undo
// toast the root view lays over the window's bottom edge.
#pragma once

#include "app/kit/cards/DashboardCard.h"

#include <QWidget>

#include <chrono>
#include <cstdint>
#include <optional>

class QPushButton;
class QTimer;
class QVBoxLayout;

namespace kovalt {

class AppState;
class Spinner;
class KitLabel;
class SymbolLabel;

class DDLDashboardCard : public DashboardCard {
    Q_OBJECT
public:
    explicit DDLDashboardCard(AppState& appState, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    AppState& m_appState;
    Spinner* m_spinner;
    QVBoxLayout* m_body;
};

class DDLUndoToast : public QWidget {
    Q_OBJECT
public:
    explicit DDLUndoToast(AppState& appState, QWidget* parent = nullptr);
    //! The toast's place at the bottom centre of `area`.
    QRect placement(const QRect& area) const;
    //! Tests shorten how long an offer shows; the application keeps DDLStore::kUndoWindow.
    void setShowFor(std::chrono::milliseconds window);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppState& m_appState;
    SymbolLabel* m_symbol;
    KitLabel* m_text;
    QPushButton* m_undo;
    QTimer* m_expiry;
    std::int64_t m_token = -1;
    bool m_expired = false;
    std::optional<QString> m_lastError;
    std::optional<QString> m_failure;
};

} // namespace kovalt
