/*
 * test_ipv4.cpp - dotted IPv4 text, its 32-bit form and the ascending address range of the
 * network apply, which stops at .254 instead of wrapping.
 */
#include <QList>
#include <QString>
#include <QStringList>
#include <QtTest>

#include "ipv4.h"

class TestIpv4 final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void isIPv4_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        const QStringList good{"0.0.0.0", "255.255.255.255", "192.168.0.100", "1.2.3.4", "010.001.0.9"};
        for (const QString &t : good)
            QTest::newRow(qPrintable("good " + t)) << t << true;
        // Refused texts include a fourth digit even as "0001", signs, hex, spaces, empty fields,
        // and non-ASCII digits in Arabic-Indic and full-width form.
        const QStringList bad{"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.256", "1.2.3.-1",
                              "1.2.3.4 ", " 1.2.3.4", "1..2.3", "1.2.3.4.", ".1.2.3", "a.b.c.d",
                              "1234.1.1.1", "0001.1.1.1", "+1.2.3.4", "1.2.3.0x1", "1,2,3,4",
                              QString::fromUtf8("١.٢.٣.٤"), QString::fromUtf8("１.2.3.4")};
        // Bad names quote the text, so empty and space-padded rows stay visible.
        for (const QString &t : bad)
            QTest::newRow(qPrintable("bad '" + t + "'")) << t << false;
    }
    void isIPv4()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(::isIPv4(text), valid);
    }

    void conversions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("number");
        QTest::newRow("record example") << "192.168.0.100" << 0xC0A80064u;
        QTest::newRow("octet order") << "1.2.3.4" << 0x01020304u;
        QTest::newRow("zero") << "0.0.0.0" << 0u;
        QTest::newRow("all ones") << "255.255.255.255" << 0xFFFFFFFFu;
        QTest::newRow("dns") << "114.114.114.114" << 0x72727272u;
    }
    void conversions()
    {
        QFETCH(QString, text);
        QFETCH(uint, number);
        // Both directions are checked, so ipv4ToText must give back exactly the dotted text of
        // each row.
        QCOMPARE(ipv4FromText(text), number);
        QCOMPARE(ipv4ToText(number), text);
    }

    void notAnAddressIsZero()
    {
        // Invalid text gives 0, the same number as 0.0.0.0.
        QCOMPARE(ipv4FromText("192.168.0"), 0u);
        QCOMPARE(ipv4FromText("300.1.1.1"), 0u);
        QCOMPARE(ipv4FromText(""), 0u);
    }

    // A range hands out addresses up to .254 and then refuses: it never wraps to its start,
    // so that no two cameras of one range share an address.
    void range_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QList<int>>("lastOctets");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<bool>("usable");
        // From .250 the capacity is 254 − 250 + 1 = 5, so of seven calls the last two are refused.
        QTest::newRow("seven from .250 get five")
            << "192.168.1.250" << 7 << QList<int>{250, 251, 252, 253, 254} << 5 << "192.168.1.254" << true;
        QList<int> fromHundred;
        for (int octet = 100; octet <= 254; ++octet)
            fromHundred << octet;
        QTest::newRow("from .100 stops after .254")
            << "192.168.0.100" << int(fromHundred.size()) + 2 << fromHundred << 155 << "192.168.0.254" << true;
        QTest::newRow("top of the address space")
            << "255.255.255.252" << 5 << QList<int>{252, 253, 254} << 3 << "255.255.255.254" << true;
        QTest::newRow("start .254 gives one") << "10.0.0.254" << 3 << QList<int>{254} << 1 << "10.0.0.254" << true;
        // A start of .255 is past the limit, so the capacity is 0 and the start is not usable.
        QTest::newRow("start .255 gives none") << "10.0.0.255" << 3 << QList<int>{} << 0 << "10.0.0.254" << false;
        // A start of .0 counts 255 addresses and is still handed out, yet startUsable is false.
        QTest::newRow("start .0 is refused") << "10.0.0.0" << 1 << QList<int>{0} << 255 << "10.0.0.254" << false;
        QTest::newRow("odd start .1") << "10.0.7.1" << 2 << QList<int>{1, 2} << 254 << "10.0.7.254" << true;
        QTest::newRow("block of .253 is its own")
            << "10.0.7.253" << 2 << QList<int>{253, 254} << 2 << "10.0.7.254" << true;
    }
    void range()
    {
        QFETCH(QString, start);
        QFETCH(int, asked);
        QFETCH(QList<int>, lastOctets);
        QFETCH(int, capacity);
        QFETCH(QString, limit);
        QFETCH(bool, usable);
        IpRange r(ipv4FromText(start));
        QCOMPARE(ipv4ToText(r.limit()), limit);
        QCOMPARE(r.capacity(), capacity);
        QCOMPARE(r.startUsable(), usable);
        // block keeps the first three octets. Every address handed out must stay in it, so the
        // range never carries into the third octet.
        const uint32_t block = ipv4FromText(start) & 0xFFFFFF00u;
        QList<int> got;
        for (int i = 0; i < asked; ++i) {
            // A sentinel: a refused next must leave the output untouched.
            uint32_t address = 0xDEADBEEFu;
            if (!r.next(&address)) {
                QCOMPARE(address, 0xDEADBEEFu);
                // A refusal continues rather than breaks, so every later call must also be refused
                // for the list to match.
                continue;
            }
            QCOMPARE(address & 0xFFFFFF00u, block);
            got << int(address & 0xFF);
        }
        QCOMPARE(got, lastOctets);
    }
};

QTEST_GUILESS_MAIN(TestIpv4)
#include "test_ipv4.moc"
