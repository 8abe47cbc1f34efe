/*
 * qrimage.h - the QR-code picture of a text (a camera's cloud ID or QR text), shared by
 * the main window and the label printer: each module an 8 by 8 pixel block, no quiet zone.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace qrimage {

constexpr int kModulePixels = 8;

// Encodes the text's local 8-bit form (smallest version, error correction H, 8-bit mode)
// into image: light modules in background, dark ones in foreground. False for an empty
// text or when the encoder fails; image is then left as it was.
bool makeQrImage(const QString &text, const QColor &background, const QColor &foreground,
                 QImage &image);

} // namespace qrimage
