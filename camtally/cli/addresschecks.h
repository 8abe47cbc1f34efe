/*
 * addresschecks.h - the checks a network record passes before set-ip sends it: an address a
 * camera can own, a contiguous mask, a gateway on the address's subnet, and a range with
 * room for every target. Each refusal says what to change.
 */
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>

// Why no host can own this address (0.0.0.0, loopback, multicast, reserved, broadcast);
// empty when one can.
QString unusableAddressReason(uint32_t address);

// Ones then zeros, with room for at least two hosts (/1 to /30).
bool isUsableMask(uint32_t mask);

// The settings of one static address: a usable address that is neither its subnet's network
// nor its broadcast address, a usable mask, a gateway on the address's subnet that is not the
// address itself, a DNS server that is not multicast or broadcast. False with *error.
bool checkStaticAddress(uint32_t address, uint32_t mask, uint32_t gateway, uint32_t dns, QString *error);

// A range from start for this many cameras: a start not ending in .0 or .255, enough
// addresses up to .254 (the message says how many are left and how many cameras are
// targeted), and every address it hands out passing checkStaticAddress.
bool checkRange(uint32_t start, int cameras, uint32_t mask, uint32_t gateway, uint32_t dns, QString *error);

// One warning per new address that another camera found by the search uses already.
// assigned: (serial, new address) per target; inUse: (serial, current address) of every
// camera the search found.
QStringList addressInUseWarnings(const QList<QPair<QString, QString>> &assigned,
                                 const QList<QPair<QString, QString>> &inUse);
