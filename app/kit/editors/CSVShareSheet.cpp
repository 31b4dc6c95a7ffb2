// SPDX-License-Identifier: MIT
#include "app/kit/editors/CSVShareSheet.h"

#include "app/kit/page/SectionStatus.h"
#include "app/kit/page/SheetKeyboard.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "platform/SessionBus.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace kovalt {

// Writes a CSV text to a file the first time the sheet is shown, then offers to reveal the file or
// copy its path. The constructor builds two stacked pages, a spinner and the result, and
// writeOnce() fills the second and switches to it. The stored result drives everything after that:
// the buttons act only on a successful one. The clock is held by reference and must outlive the
// sheet. Every way of finishing the dialog runs the dismiss callback.
CSVShareSheet::CSVShareSheet(const QString& csv, std::function<void()> onDismiss, QWidget* parent, const Clock& clock)
    : QDialog(parent)
    , m_csv(csv)
    , m_onDismiss(std::move(onDismiss))
    , m_clock(clock)
    , m_folder(CsvExport::defaultFolder())
    , m_reveal(&CSVShareSheet::revealInFileManager)
    , m_stack(new QStackedLayout(this))
{
    setWindowTitle(QStringLiteral("导出 CSV"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(480); // the height follows the content

    auto* writing = new QWidget;
    auto* writingLayout = new QVBoxLayout(writing);
    writingLayout->setContentsMargins(40, 40, 40, 40);
    writingLayout->addWidget(new Spinner(20), 0, Qt::AlignCenter);
    // The order of adding fixes the page indexes: this one is 0, and writeOnce() switches to the
    // content page as 1.
    m_stack->addWidget(writing);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(16);
    m_headline = new KitLabel(QStringLiteral("CSV 已生成"), Fonts::ui(ds::fontHeadline, QFont::DemiBold), SystemColor::label);
    m_headline->setObjectName(QStringLiteral("headline"));
    m_headline->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_headline);
    m_fileName = new KitLabel(QString(), Fonts::ui(ds::fontCallout), SystemColor::secondaryLabel);
    m_fileName->setObjectName(QStringLiteral("fileName"));
    m_fileName->setAlignment(Qt::AlignCenter);
    m_fileName->setWordWrap(true);
    layout->addWidget(m_fileName);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    m_revealButton = new QPushButton(QStringLiteral("打开所在目录"));
    m_copyButton = new QPushButton(QStringLiteral("复制路径"));
    m_doneButton = new QPushButton(QStringLiteral("完成"));
    for (QPushButton* b : {m_revealButton, m_copyButton, m_doneButton}) {
        b->setAccessibleName(b->text());
        // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
        // then take Return from the button made default below.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    m_doneButton->setDefault(true); // Return closes the sheet
    SheetKeyboard::setAction(m_doneButton, SheetKeyboard::Action::Close);
    row->addStretch(1);
    layout->addLayout(row);
    m_stack->addWidget(content);

    connect(m_revealButton, &QPushButton::clicked, this, [this] {
        // Besides a successful result this needs a revealer, since setRevealer() accepts an empty
        // function.
        if (m_result && !m_result->error && m_reveal)
            m_reveal(m_result->path);
    });
    connect(m_copyButton, &QPushButton::clicked, this, [this] {
        if (!m_result || m_result->error)
            return;
        // One item: the plain path as text.
        auto* data = new QMimeData;
        data->setText(m_result->path);
        // The clipboard takes ownership of the data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
    });
    connect(m_doneButton, &QPushButton::clicked, this, &QDialog::accept);
    // QDialog emits finished for accept and reject alike, so the callback runs for the button and
    // for Escape.
    connect(this, &QDialog::finished, this, [this] {
        if (m_onDismiss)
            m_onDismiss();
    });
}

void CSVShareSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Writing waits for the first show so that setFolder() can still take effect after
    // construction.
    writeOnce();
}

void CSVShareSheet::writeOnce()
{
    // A failed write also leaves a result, so showing the sheet again does not retry it.
    if (m_result)
        return; // the file is written once per sheet
    m_result = CsvExport::write(m_csv, m_folder, m_clock.now());
    if (m_result->error) {
        m_headline->setText(QStringLiteral("CSV 导出失败"));
        m_fileName->setText(*m_result->error);
        // With no file there is nothing to reveal or copy; only the closing button remains.
        m_revealButton->hide();
        m_copyButton->hide();
    } else {
        m_fileName->setText(QFileInfo(m_result->path).fileName());
    }
    m_stack->setCurrentIndex(1);
}

void CSVShareSheet::revealInFileManager(const QString& path)
{
    const QUrl file = QUrl::fromLocalFile(path);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs, not plain paths, hence the file URL.
    call << QStringList{file.toString()} << QString();
    const std::optional<QDBusConnection> bus = sessionbus::connection();
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    if (!bus || !bus->isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    // The call is asynchronous, so the interface stays responsive; no reply within 3000 ms counts
    // as an error and opens the folder. The watcher has no parent and deletes itself when
    // finished, and the lambda copies `folder` because this function has returned by then.
    auto* watcher = new QDBusPendingCallWatcher(bus->asyncCall(call, 3000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (w->isError())
            QDesktopServices::openUrl(folder); // no file manager service: open the folder
    });
}

} // namespace kovalt
