/*
 * session_table.h - the process-wide tables of open codec sessions, keyed by their FFmpeg
 * codec context. FFmpeg's callbacks only hand us the codec context; the tables lead from it
 * back to the session. Each kind has its own table under its own reader/writer lock.
 */
#pragma once

enum session_kind_e {
    SESSION_VIDEO_DECODER = 0,
    SESSION_AUDIO_DECODER = 1,
    SESSION_AUDIO_ENCODER = 2
};

// Registers session under key; false when the key is already registered (left unchanged).
bool session_table_add(session_kind_e kind, const void *key, void *session);

// Unregisters key; returns its session, or nullptr when it was not registered.
void *session_table_remove(session_kind_e kind, const void *key);

// The session registered under key, or nullptr. Takes the table's lock for reading.
void *session_table_find(session_kind_e kind, const void *key);
