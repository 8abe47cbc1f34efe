/*
 * bodytables.h - the index-to-text tables of the settings bodies (OSD positions, date and
 * time formats, languages, time zones), as the camera firmware names them.
 */
#pragma once

// Each returns the entry's text, or null with a warning for an index outside the table:
// the forms offer only valid entries, so such an index is a caller fault and the body
// is not built rather than sent with a guessed value.
const char *osdPositionText(int index);
const char *dateFormatText(int index);
const char *timeFormatText(int index);
const char *languageText(int index); // some entries are the empty text, sent as such
const char *timeZoneText(int index);
