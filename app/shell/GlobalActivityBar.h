// SPDX-License-Identifier: MIT
// The strip across the top of the window: the running time entry with its ticking elapsed time
// and a stop button, or the capture agent's status with a restart button; a chat button last when
// the caller asks for one.
#pragma once

#include "app/shell/GlobalActivityBarModel.h"

#include <QWidget>

#include <functional>

class QStackedLayout;

namespace kovalt {

class KitLabel;
class PlainRowButton;
namespace login {
class SymbolButton;
}
class SymbolLabel;

class GlobalActivityBar : public QWidget {
    Q_OBJECT
public:
    //! With `showChat` the chat button ends either segment and calls `onChat`.
    GlobalActivityBar(GlobalActivityBarModel& model, bool showChat, std::function<void()> onChat,
                      QWidget* parent = nullptr);
    GlobalActivityBarModel& model() const { return m_model; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    GlobalActivityBarModel& m_model;
    QWidget* m_pulse;
    SymbolLabel* m_statusSymbol;
    KitLabel* m_title;
    KitLabel* m_subtitle;
    KitLabel* m_trailing;
    PlainRowButton* m_stop;
    PlainRowButton* m_restart;
    SymbolLabel* m_restartSymbol;
    login::SymbolButton* m_chat = nullptr;
};

} // namespace kovalt
