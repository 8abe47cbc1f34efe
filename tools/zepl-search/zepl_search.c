/*
 * zepl_search.c - one LAN search from the command line: starts libzepl's LAN service,
 * searches, collects the answers for a while and prints one line per camera. Written in C
 * against the public header only. Run it only inside a network namespace of its own or on
 * a network where searching is wanted: it broadcasts.
 */
#include <cjson/cJSON.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "zepl_sdk.h"

#define MAX_CAMERAS 1024

struct answer {
    char serial[64];
    char line[256];
    int paths; /* bit 0 broadcast, bit 1 multicast */
};

static struct answer g_answers[MAX_CAMERAS];
static int g_count;
static int g_datagrams;
static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;

static const char *text_of(const cJSON *obj, const char *key)
{
    const cJSON *item = cJSON_GetObjectItem(obj, key);
    return cJSON_IsString(item) ? item->valuestring : "";
}

static void on_answer(int path, const char *ip, int port, const uint8_t *payload, int length)
{
    (void)port;
    cJSON *root = payload ? cJSON_ParseWithLength((const char *)payload, (size_t)length) : NULL;
    const char *serial = root ? text_of(root, "SerialNo") : "";
    pthread_mutex_lock(&g_lock);
    g_datagrams++;
    int k;
    for (k = 0; k < g_count; ++k)
        if (strcmp(g_answers[k].serial, serial) == 0)
            break;
    if (k == g_count && g_count < MAX_CAMERAS)
        g_count++;
    if (k < g_count) {
        snprintf(g_answers[k].serial, sizeof g_answers[k].serial, "%s", serial);
        snprintf(g_answers[k].line, sizeof g_answers[k].line, "%-12s %-15s %-17s %-10s %-10s from %s",
                 serial, root ? text_of(root, "Address") : "?", root ? text_of(root, "MAC") : "?",
                 root ? text_of(root, "DeviceModel") : "?", root ? text_of(root, "SoftwareVersion") : "?", ip);
        g_answers[k].paths |= path;
    }
    pthread_mutex_unlock(&g_lock);
    cJSON_Delete(root);
}

static int by_serial(const void *a, const void *b)
{
    return strcmp(((const struct answer *)a)->serial, ((const struct answer *)b)->serial);
}

static void on_connect(ZEPL_HANDLE h, int status, uint64_t user)
{
    (void)h, (void)status, (void)user;
}

static void sleep_ms(int ms)
{
    struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&ts, NULL);
}

int main(int argc, char **argv)
{
    int wait_ms = 3000;
    int ability = 3;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--wait") == 0 && i + 1 < argc)
            wait_ms = atoi(argv[++i]);
        else if (strcmp(argv[i], "--ability") == 0 && i + 1 < argc)
            ability = atoi(argv[++i]);
        else {
            fprintf(stderr, "usage: zepl-search [--wait MS] [--ability MASK]\n");
            return 2;
        }
    }
    if (wait_ms < 0 || wait_ms > 60000) {
        fprintf(stderr, "zepl-search: --wait must be 0 to 60000 ms\n");
        return 2;
    }
    int r = ZEPL_Init(NULL, 16, 0, 30, on_connect, NULL, NULL, NULL, NULL, NULL, NULL);
    if (r == ZEPL_OK)
        r = ZEPL_StartLanService(ability, on_answer);
    if (r != ZEPL_OK) {
        fprintf(stderr, "zepl-search: LAN service did not start (%d)\n", r);
        ZEPL_Release();
        return 1;
    }
    /* The monitor thread opens its sockets just after the start: until then a search goes
     * out on no path (106) and is simply tried again. */
    for (int tries = 0; tries < 40; ++tries) {
        r = ZEPL_LanSearchOnce();
        if (r != ZEPL_ERR_SERVICE)
            break;
        sleep_ms(50);
    }
    if (r != ZEPL_OK)
        fprintf(stderr, "zepl-search: search went out on no adapter (%d)\n", r);
    sleep_ms(wait_ms);
    ZEPL_Release();

    qsort(g_answers, (size_t)g_count, sizeof g_answers[0], by_serial);
    printf("%-12s %-15s %-17s %-10s %-10s %s\n", "SERIAL", "ADDRESS", "MAC", "MODEL", "VERSION", "PATHS");
    for (int k = 0; k < g_count; ++k)
        printf("%s  (%s%s)\n", g_answers[k].line, g_answers[k].paths & 1 ? "broadcast " : "",
               g_answers[k].paths & 2 ? "multicast" : "");
    printf("%d cameras, %d answers\n", g_count, g_datagrams);
    return r == ZEPL_OK ? 0 : 1;
}
