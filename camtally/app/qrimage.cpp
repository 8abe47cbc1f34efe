// qrimage.cpp - QR symbols from libqrencode painted into an RGB image.
#include "qrimage.h"

#include <QByteArray>
#include <cstring>
#include <qrencode.h>

namespace qrimage {

// The image is built in two passes: the encoder's modules are drawn black on a white RGB buffer,
// then every pixel is recoloured into the caller's colours. The image is assigned only at the end,
// so each early false leaves it as it was.
bool makeQrImage(const QString &text, const QColor &background, const QColor &foreground,
                 QImage &image)
{
    if (text.isEmpty()) {
        return false;
    }
    const QByteArray bytes = text.toLocal8Bit();
    // Version 0 lets the encoder pick the smallest version that fits. With QR_MODE_8 the text is
    // encoded as 8-bit bytes, and the final 1 keeps it case-sensitive. A null result is how the
    // encoder reports failure.
    QRcode *code = QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_H, QR_MODE_8, 1);
    if (code == nullptr) {
        return false;
    }
    const int modules = code->width;
    // For example, a version 1 symbol is 21 modules wide and gives a side of 21 * 8 = 168 pixels.
    const int side = modules * kModulePixels;
    // 24-bit RGB rows without padding, white to start with; dark modules are black.
    QByteArray rgb(side * side * 3, char(255));
    for (int my = 0; my < modules; ++my) {
        for (int mx = 0; mx < modules; ++mx) {
            // Bit 0 of each module byte is set for a dark module; light modules keep the buffer's
            // white.
            if ((code->data[my * modules + mx] & 1) == 0) {
                continue;
            }
            for (int py = 0; py < kModulePixels; ++py) {
                // Byte offset of the module's pixel row: image row (my * 8 + py), column mx * 8,
                // three bytes per pixel, with side pixels per row.
                char *row = rgb.data() + ((my * kModulePixels + py) * side +
                                          mx * kModulePixels) * 3;
                std::memset(row, 0, kModulePixels * 3);
            }
        }
    }
    QRcode_free(code);

    // This wraps the buffer without copying it, and side * 3 as bytes per line matches the
    // unpadded rows.
    QImage picture(reinterpret_cast<const uchar *>(rgb.constData()), side, side, side * 3,
                   QImage::Format_RGB888);
    if (picture.isNull()) {
        return false;
    }
    QImage coloured = picture.copy(); // own the pixels before rgb goes away
    const QRgb white = qRgb(255, 255, 255);
    const QRgb light = background.rgb();
    const QRgb dark = foreground.rgb();
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // The buffer holds only white and black, so this test is enough to split light modules
            // from dark ones.
            coloured.setPixel(x, y, coloured.pixel(x, y) == white ? light : dark);
        }
    }
    image = coloured;
    return true;
}

} // namespace qrimage
