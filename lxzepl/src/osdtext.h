/*
 * osdtext.h - the encoding of OSD channel titles: cameras before firmware V01.09.45 take
 * them in GBK, later ones in UTF-8 (osdNeedsGbk itself is declared in zepl_params.h).
 */
#pragma once

#include <cstddef>

#include <QByteArray>

// The title of a fixed-width UTF-8 field as the camera takes it: unchanged, or in GBK when
// gbk is set (empty if no GBK codec is available).
QByteArray osdTitleText(const char *title, size_t width, bool gbk);
