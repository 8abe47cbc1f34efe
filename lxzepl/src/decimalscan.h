/*
 * decimalscan.h - reads one decimal integer the way scanf's %d does, without its
 * undefined behaviour on overflow: the value saturates at the int range instead.
 */
#pragma once

#include <cctype>
#include <climits>

// Skips white space, takes an optional sign and at least one digit; on success stores the
// value, advances *text past it and returns true. Leaves *text alone when no digit follows.
inline bool scanDecimal(const char **text, int *value)
{
    const char *p = *text;
    while (isspace(static_cast<unsigned char>(*p)))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (!isdigit(static_cast<unsigned char>(*p)))
        return false;
    long long magnitude = 0;
    for (; isdigit(static_cast<unsigned char>(*p)); ++p) {
        if (magnitude <= static_cast<long long>(INT_MAX) + 1)
            magnitude = magnitude * 10 + (*p - '0');
    }
    if (negative)
        *value = magnitude > static_cast<long long>(INT_MAX) ? INT_MIN : static_cast<int>(-magnitude);
    else
        *value = magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
    *text = p;
    return true;
}
