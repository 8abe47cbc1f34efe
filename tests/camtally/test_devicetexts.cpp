/*
 * test_devicetexts.cpp - the status, lamp, on/off and model texts of a camera's row.
 */
#include <QtTest>
#include <cstring>

#include "devicetexts.h"

class TestDeviceTexts final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void status_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        // Rows are named by the numeric status, so a failing row shows the value. ChannelIdle and
        // ChannelConnectFailed both expect an empty text. ChannelNoResource, ChannelUnsupported
        // and the values 11 and 100 all expect "Disconnected".
        const QList<QPair<int, QString>> table{
            {ChannelIdle, ""},
            {ChannelConnectFailed, ""},
            {ChannelConnected, "ConnectSucceed"},
            {ChannelNoService, "NoChannelService"},
            {ChannelMaxConnections, "ExceedConnLimit"},
            {ChannelAuthFailed, "AuthFail"},
            {ChannelFailed, "ConnectTimeout"},
            {ChannelClosed, "DisconnectSucceed"},
            {ChannelPeerClosed, "MasterDisconnect"},
            {ChannelLost, "AbnormalDisconnect"},
            {ChannelUpgrading, "DeviceUpgrading"},
            {ChannelConnecting, "Connecting"},
            {ChannelNoResource, "Disconnected"},
            {11, "Disconnected"},
            {ChannelUnsupported, "Disconnected"},
            {100, "Disconnected"},
        };
        // 11 and 100: values no status has.
        for (const auto &row : table)
            QTest::newRow(qPrintable(QString::number(row.first))) << row.first << row.second;
    }
    void status()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        // The int column is cast back to ChannelStatus so that a row can also carry a value
        // outside the enum, such as 11 or 100.
        QCOMPARE(channelStatusText(static_cast<ChannelStatus>(status)), text);
    }

    // The expected text is a lamp-type part, a hyphen, then a day/night-switch part. An unknown
    // value leaves its own side empty and keeps the other: -1/-1 gives just "-", type 3 with
    // switch 0 gives "-Photoresistor", and type 2 with switch 2 gives "DualLight-".
    void lamp_data()
    {
        QTest::addColumn<int>("lampType");
        QTest::addColumn<int>("dayNight");
        QTest::addColumn<QString>("text");
        QTest::newRow("infrared photoresistor") << 0 << 0 << "InfraredLight-Photoresistor";
        QTest::newRow("white scene") << 1 << 1 << "WhiteLight-SceneBrightness";
        QTest::newRow("dual scene") << 2 << 1 << "DualLight-SceneBrightness";
        QTest::newRow("keys missing") << -1 << -1 << "-";
        QTest::newRow("unknown type") << 3 << 0 << "-Photoresistor";
        QTest::newRow("unknown switch") << 2 << 2 << "DualLight-";
    }
    void lamp()
    {
        QFETCH(int, lampType);
        QFETCH(int, dayNight);
        QFETCH(QString, text);
        QCOMPARE(lampText(lampType, dayNight), text);
    }

    // Only 0 is expected to give "Disable"; 1 and -1 both give "Enable".
    void enable()
    {
        QCOMPARE(enableText(0), QString("Disable"));
        QCOMPARE(enableText(1), QString("Enable"));
        QCOMPARE(enableText(-1), QString("Enable"));
    }

    void model_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QByteArray>("model2");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << QByteArray("TL-C200") << QByteArray("X9") << false << "TL-C200";
        // In full mode model2 comes first, then a hyphen, then model: "X9" and "TL-C200" give
        // "X9-TL-C200".
        QTest::newRow("full") << QByteArray("TL-C200") << QByteArray("X9") << true << "X9-TL-C200";
        // An empty model2 still keeps the hyphen, so the text starts with "-".
        QTest::newRow("full without second model") << QByteArray("TL-C200") << QByteArray() << true << "-TL-C200";
        // A field filled to its last byte has no terminator; the text stops at the field's end.
        QTest::newRow("field without terminator")
            << QByteArray(32, 'M') << QByteArray(32, 'S') << true
            << QString(QByteArray(32, 'S') + "-" + QByteArray(32, 'M'));
        // The expected text is the UTF-8 decoding of the field's bytes, so this row fails if they
        // are read as Latin-1.
        QTest::newRow("utf-8") << QByteArray("摄像机") << QByteArray() << false << QString::fromUtf8("摄像机");
    }
    void model()
    {
        QFETCH(QByteArray, model);
        QFETCH(QByteArray, model2);
        QFETCH(bool, full);
        QFETCH(QString, text);
        // The record is zeroed first so that the bytes after a short value stay zero and end it,
        // and model2 stays empty when its column is empty.
        _tag_wqs_lan_search_userdata_s record;
        std::memset(&record, 0, sizeof record);
        // Each copy is clamped to its field's size, so a longer test value is cut rather than
        // written past the field. A value exactly the field's size leaves no terminator, which is
        // what the 32-byte row needs.
        std::memcpy(record.model, model.constData(), qMin<size_t>(model.size(), sizeof record.model));
        std::memcpy(record.model2, model2.constData(), qMin<size_t>(model2.size(), sizeof record.model2));
        QCOMPARE(modelText(record, full), text);
    }
};

// Creates a QCoreApplication and runs each private slot as a test, once per data row where a _data
// slot exists.
QTEST_GUILESS_MAIN(TestDeviceTexts)
#include "test_devicetexts.moc"
