// SPDX-License-Identifier: MIT
// An image pasted into the chat input: the bytes sent to the agent (already downscaled and
// encoded) and the thumbnail shown in the input bar and above the sent message.
#pragma once

#include <QImage>
#include <QString>
#include <QUuid>

namespace kovalt {

struct PastedImage {
    QUuid id = QUuid::createUuid(); //!< new for every paste
    QString mediaType;              //!< "image/png" or "image/jpeg"
    QString base64;                 //!< standard Base64 with padding, no line breaks
    QImage thumbnail;               //!< the image as decoded, fitted inside 1024 × 1024

    //! Records are the same paste when their ids are; the other fields are not compared.
    bool operator==(const PastedImage& other) const { return id == other.id; }
};

} // namespace kovalt
