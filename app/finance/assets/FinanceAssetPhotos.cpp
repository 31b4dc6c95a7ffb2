// SPDX-License-Identifier: MIT
#include "app/finance/assets/FinanceAssetPhotos.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/editors/FileDialogs.h"
#include "app/kit/layout/FlowLayout.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/html/RemoteImageLoader.h"
#include "app/kit/html/RemoteThumbnail.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Symbols.h"
#include "core/store/Detach.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Builds the photo part of the asset edit sheet and turns its clicks into work for
// PhysicalAssetEditModel. The constructor lays out the thumbnail grid once, from the asset held by
// the model. A delete click or an accepted file choice starts a coroutine on the model through
// detach(), and nothing here waits for its result. The model answers with its changed signal, on
// which refresh() updates the picker button and the spinner. The model is held by reference, so it
// must live as long as the section is in use.
constexpr int kPhotoSide = 80;
//! The delete button sits 6 px outside the thumbnail's top-right corner.
constexpr int kPhotoOverhang = 6;

// The result comes only through `chosen`, which runs from filesSelected once the user accepts the
// dialog. After a cancel it is not called, so a caller must not count on an answer.
void pickImageFiles(QWidget* parent, std::function<void(const QStringList&)> chosen)
{
    const QString start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    auto* dialog = new QFileDialog(parent, QStringLiteral("添加图片"), start,
                                   QStringLiteral("图片 (*.jpg *.jpeg *.png *.webp *.heic *.heif *.gif)"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, std::move(chosen));
    filedialogs::open(dialog);
}

} // namespace

PhotoDeleteButton::PhotoDeleteButton(QWidget* parent) : QAbstractButton(parent)
{
    // Fixing the size makes width() right at once; AssetPhotoSection places the button by it
    // before any layout has run.
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("删除图片"));
}

void PhotoDeleteButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel of inset keeps the antialiased rim inside the widget, which leaves an 18 px disc
    // in the 20 px button.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(255 * 0.55)));
    p.drawEllipse(r);
    p.setFont(Fonts::icon(ds::fontBody));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, Symbols::glyph(u"xmark"));
}

AssetPhotoSection::AssetPhotoSection(PhysicalAssetEditModel& model, RemoteImageLoader* loader, QWidget* parent)
    : QWidget(parent), m_model(model), m_picker(pickImageFiles)
{
    setObjectName(QStringLiteral("assetPhotoSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacingSmall);
    auto hint = [](const QString& text) {
        auto* label = new KitLabel(text, Fonts::ui(ds::fontCaption), DSColor::gray500);
        label->setWordWrap(true);
        return label;
    };
    // A new asset has no id to attach photos to. m_pick and m_spinner stay null on this path and
    // changed is not connected, which is why refresh() tests m_pick.
    if (!model.isEdit()) {
        column->addWidget(hint(QStringLiteral("保存物品后可添加图片。")));
        return;
    }
    const PhysicalAsset& asset = *model.mode();
    if (!asset.images.empty()) {
        auto* grid = new QWidget;
        grid->setObjectName(QStringLiteral("photoGrid"));
        auto* flow = new FlowLayout(8, 8, grid);
        flow->setContentsMargins(0, ds::spacingTight, 0, ds::spacingTight);
        for (const AssetImage& image : asset.images) {
            // Room above and to the right for the overhanging delete button.
            auto* cell = new QWidget;
            cell->setFixedSize(kPhotoSide + kPhotoOverhang, kPhotoSide + kPhotoOverhang);
            auto* thumb = new RemoteThumbnail(loader, kPhotoSide, 8, QStringLiteral("photo"), 28, cell);
            thumb->setObjectName(QStringLiteral("photoThumbnail"));
            thumb->move(0, kPhotoOverhang);
            thumb->setUrl(image.absoluteURL(model.store().imageBase()));
            auto* remove = new PhotoDeleteButton(cell);
            remove->setObjectName(QStringLiteral("photoDeleteButton"));
            // 80 + 6 - 20 = 66, so the button covers x 66 to 86 and y 0 to 20, while the thumbnail
            // covers x 0 to 80 and y 6 to 86.
            remove->move(kPhotoSide + kPhotoOverhang - remove->width(), 0);
            // The id is copied because the click handler runs long after the loop's reference has
            // gone out of scope.
            const std::int64_t imageID = image.id;
            connect(remove, &QAbstractButton::clicked, this,
                    [this, imageID] { detach(m_model.deletePhoto(imageID), "[AssetPhotoSection] delete"); });
            flow->addWidget(cell);
        }
        column->addWidget(grid);
    }
    auto* pickRow = new QHBoxLayout;
    pickRow->setSpacing(ds::spacingSmall);
    m_pick = DSButton::ghost(QStringLiteral("添加图片"), DSColor::indigo);
    m_pick->setObjectName(QStringLiteral("pickPhotosButton"));
    m_pick->setSymbol(QStringLiteral("photo.badge.plus"));
    m_pick->setFont(Fonts::ui(ds::fontCallout, QFont::Medium));
    connect(m_pick, &QAbstractButton::clicked, this, &AssetPhotoSection::pickPhotos);
    pickRow->addWidget(m_pick);
    pickRow->addStretch(1);
    m_spinner = new Spinner(16);
    m_spinner->setObjectName(QStringLiteral("photoSpinner"));
    pickRow->addWidget(m_spinner);
    column->addLayout(pickRow);
    column->addWidget(hint(QStringLiteral("支持 JPEG / PNG / WebP / HEIC，单张最大 10MB。")));
    connect(&m_model, &PhysicalAssetEditModel::changed, this, &AssetPhotoSection::refresh);
    refresh();
}

void AssetPhotoSection::pickPhotos()
{
    if (m_model.uploading() || !m_picker)
        return;
    // The answer may arrive after the sheet was closed, so the callback holds a QPointer and not
    // `this`. It also asks uploading() again, since a run may have started while the dialog was
    // open.
    m_picker(window(), [section = QPointer<AssetPhotoSection>(this)](const QStringList& chosen) {
        if (!section || section->m_model.uploading() || chosen.isEmpty())
            return;
        detach(section->m_model.uploadPhotos(std::vector<QString>(chosen.begin(), chosen.end())),
               "[AssetPhotoSection] upload");
    });
}

void AssetPhotoSection::refresh()
{
    if (!m_pick)
        return;
    const bool busy = m_model.uploading();
    m_pick->setText(busy ? QStringLiteral("上传中…") : QStringLiteral("添加图片"));
    m_pick->setEnabled(!busy);
    m_spinner->setVisible(busy);
}

} // namespace kovalt
