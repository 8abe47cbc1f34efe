/*
 * hmessageparse.h - parsers of the JSON answers cameras send: the LAN search answer, the
 * codec report of a live stream, the Wi-Fi and cellular signal tests and the storage report.
 *
 * Every parser takes the text with its length (it need not be terminated), looks keys up
 * in any case, and writes fields as it reads them, so a failed parse may leave the output
 * partly filled. A value of the wrong JSON type counts as a missing key; numbers are read
 * through their integer value (true reads as 1, out-of-range numbers saturate).
 */
#pragma once

#include "lxzepl/zepl_params.h"

class HMessageParse {
public:
    // 0 when every required key is present, -1 otherwise; logs " throw err %d" (1 with
    // "invalid msg [%s]" for unparsable text, 5 no "DeviceType", 10 a type other than
    // "IPC"/"NVR", 15 to 70 the required keys from "SerialNo" to "SoftwareVersion").
    // Optional keys missing take their defaults; the LAN service and reserved fields are
    // left alone. Stamps the receive time (ms since boot).
    static int parseLanSearchData(const char *text, int length, _tag_wqs_lan_search_userdata_s *record);

    // 0 or -1 with " parse codec json [%s] err = %d" (1 unparsable, 2 to 8 the video part,
    // 9 "AudioEnable", 10 to 15 the audio part). "AudioEnable" 0 leaves audio untouched;
    // the sixth video field is never touched.
    static int parseCodecInfo(const char *text, int length, _tag_venc_param_s *video, _tag_aenc_param_s *audio);

    // 0 or -1 with "eno = %d" (1 unparsable, 2 "Quality", 3 "Signal", 4 "Noise").
    static int parseWifiData(const char *text, int length, DevWifiData *data);

    // 0 or -1 with "eno = %d" (1 unparsable, 2 "Signal", 3 "Noise"). A level outside 0 to 4
    // leaves the strength unchanged.
    static int parse4gSignal(const char *text, int length, Dev4gSignal *data);

    // Always 0 for a non-null disk. Without a readable first "Disk" entry the status is 0;
    // without "Status" it becomes 2 when the total space is 0 and is kept otherwise.
    static int parseStorageDisk(const char *text, int length, StorageDisk *disk);
};
