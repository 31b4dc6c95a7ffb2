// SPDX-License-Identifier: MIT
#include "app/time/capture/TimeCaptureHealthBanner.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/theme/Paint.h"
#include "platform/AccessibilitySettings.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {

// Without a model the banner creates one as its own child. A model passed in is kept as a plain
// pointer and not reparented, so it has to outlive the banner. The title, hint and restart label
// start empty; refreshRestart and setHealth fill them at the end of the constructor.
TimeCaptureHealthBanner::TimeCaptureHealthBanner(TimeCaptureHealthBannerModel* model,
                                                 std::function<void()> openSettings, QWidget* parent)
    : TintedPanel(parent),
      m_model(model ? model : new TimeCaptureHealthBannerModel({}, {}, this)),
      m_openSettings(openSettings ? std::move(openSettings) : [] { openAccessibilitySettings(); }),
      m_title(uiLabel(QString(), ds::fontCallout, DSColor::warning, this, QFont::Medium)),
      m_hint(uiLabel(QString(), ds::fontSmall, DSColor::gray500, this)),
      m_restart(DSButton::ghost(QString(), DSColor::gray500, this)),
      m_settings(DSButton::ghost(QStringLiteral("打开设置"), DSColor::gray500, this))
{
    setLook({DSColor::warning, 0.10, 0.25});
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(ds::marginCard);
    row->setSpacing(ds::spacingSmall);
    row->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), ds::fontFootnote, DSColor::warning, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(ds::spacingHairline);
    texts->addWidget(m_title);
    texts->addWidget(m_hint);
    m_hint->setWordWrap(true);
    // Two lines at most.
    m_hint->setMaximumHeight(m_hint->fontMetrics().lineSpacing() * 2 + 2);
    // The stretch gives the texts all spare width, which keeps the buttons at the far edge.
    row->addLayout(texts, 1);
    row->addSpacing(ds::spacingSmall);
    row->addWidget(m_restart);
    row->addWidget(m_settings);

    m_title->setObjectName(QStringLiteral("timeCaptureHealthTitle"));
    m_restart->setObjectName(QStringLiteral("timeCaptureHealthRestartButton"));
    m_restart->setSymbol(QStringLiteral("arrow.clockwise"));
    m_restart->setToolTip(QStringLiteral("重启 Arvel Time Agent 并重新读取采集状态"));
    m_restart->setAccessibleName(QStringLiteral("重启 Arvel Time Agent"));
    m_settings->setObjectName(QStringLiteral("timeCaptureHealthSettingsButton"));
    m_settings->setSymbol(QStringLiteral("gearshape.fill"));
    m_settings->setAccessibleName(QStringLiteral("打开辅助功能设置"));
    // The button's tip is fixed to the accessibility text, because its action does not depend on
    // the issue; the panel's own tooltip follows the issue in setHealth.
    const QString accessibilityTip = captureHealthTexts(TimeCaptureHealthIssue::Accessibility).tooltip;
    m_settings->setToolTip(accessibilityTip);
    m_settings->setAccessibleDescription(accessibilityTip);

    connect(m_restart, &QAbstractButton::clicked, m_model, &TimeCaptureHealthBannerModel::restartAgent);
    // Calls through the member, which the initializer list has filled with either the caller's
    // function or the default.
    connect(m_settings, &QAbstractButton::clicked, this, [this] { m_openSettings(); });
    // A click goes straight to the model, and its progress comes back through this signal, which
    // updates the button's label and enabled state.
    connect(m_model, &TimeCaptureHealthBannerModel::changed, this, &TimeCaptureHealthBanner::refreshRestart);
    refreshRestart();
    // No reading has arrived yet, which counts as Missing, so the warning stands until the owner
    // passes a healthy reading.
    setHealth(std::nullopt, QDateTime::currentDateTimeUtc());
}

void TimeCaptureHealthBanner::setHealth(const std::optional<TimeCaptureHealth>& health, const QDateTime& now)
{
    m_issue = TimeCaptureHealth::issue(health, now);
    setVisible(m_issue.has_value());
    // A healthy reading leaves the old texts in place; the panel is hidden, and the next issue
    // overwrites them before they matter.
    if (!m_issue)
        return;
    const TimeCaptureHealthTexts texts = captureHealthTexts(*m_issue);
    m_title->setText(texts.title);
    m_hint->setText(texts.hint);
    setToolTip(texts.tooltip);
    m_settings->setVisible(texts.showsSettings);
}

void TimeCaptureHealthBanner::refreshRestart()
{
    m_restart->setText(m_model->restartLabel());
    // Disabled while a restart runs, so a second click cannot start another one on top of it.
    m_restart->setEnabled(!m_model->isRestartingAgent());
    // The label's width may have changed, so the layout is asked to measure the button again.
    m_restart->updateGeometry();
}

} // namespace kovalt
