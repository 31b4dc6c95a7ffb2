// SPDX-License-Identifier: MIT
#pragma once

#include <QMainWindow>

namespace kovalt {

//! The application's one main window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize kDefaultSize{1100, 720};

    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace kovalt
