// SPDX-License-Identifier: MIT
// Turns a finished CSV text into a private file the user can take elsewhere: written once when the
// sheet first shows, then its name with "打开所在目录", "复制路径" and "完成". A failed write
// shows why instead of offering a file that is not there.
#pragma once

#include "app/kit/editors/CsvExport.h"
#include "core/Clock.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace kovalt {

class CSVShareSheet : public QDialog {
    Q_OBJECT
public:
    //! Shows the file in the desktop's file manager.
    using Revealer = std::function<void(const QString& path)>;

    CSVShareSheet(const QString& csv, std::function<void()> onDismiss, QWidget* parent = nullptr,
                  const Clock& clock = Clock::system());

    //! Where the file goes (the private export folder by default).
    void setFolder(const QString& folder) { m_folder = folder; }
    void setRevealer(Revealer revealer) { m_reveal = std::move(revealer); }

    //! Set once the file was written (or failed).
    const std::optional<CsvExport::Result>& result() const { return m_result; }
    QPushButton* revealButton() const { return m_revealButton; }
    QPushButton* copyButton() const { return m_copyButton; }
    QPushButton* doneButton() const { return m_doneButton; }

    //! The default revealer: the file manager's ShowItems over D-Bus, else the folder opened.
    static void revealInFileManager(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void writeOnce();

    QString m_csv;
    std::function<void()> m_onDismiss;
    const Clock& m_clock;
    QString m_folder;
    Revealer m_reveal;
    std::optional<CsvExport::Result> m_result;
    QStackedLayout* m_stack;
    QLabel* m_fileName;
    QLabel* m_headline;
    QPushButton* m_revealButton;
    QPushButton* m_copyButton;
    QPushButton* m_doneButton;
};

} // namespace kovalt
