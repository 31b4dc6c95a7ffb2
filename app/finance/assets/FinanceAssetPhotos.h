// SPDX-License-Identifier: MIT
// The photo section of the physical asset sheet: the stored photos as a grid of thumbnails with
// a delete button each, the picker row and the hint.
#pragma once

#include "app/finance/assets/FinanceAssetSheetsModel.h"

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace kovalt {

class DSButton;
class RemoteImageLoader;
class Spinner;

//! The round "xmark.circle.fill" button over a thumbnail's corner.
class PhotoDeleteButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PhotoDeleteButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class AssetPhotoSection : public QWidget {
    Q_OBJECT
public:
    //! Asks the user for image files and hands on what was chosen; the sheet's file dialog unless
    //! a test replaces it.
    using FilePicker = std::function<void(QWidget* parent, std::function<void(const QStringList&)> chosen)>;

    AssetPhotoSection(PhysicalAssetEditModel& model, RemoteImageLoader* loader, QWidget* parent = nullptr);

    void setFilePicker(FilePicker picker) { m_picker = std::move(picker); }
    DSButton* pickButton() const { return m_pick; }
    //! Opens the picker and uploads what was chosen (the first six).
    void pickPhotos();

private:
    void refresh();

    PhysicalAssetEditModel& m_model;
    DSButton* m_pick = nullptr;
    Spinner* m_spinner = nullptr;
    FilePicker m_picker;
};

} // namespace kovalt
