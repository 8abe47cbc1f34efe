/*
 * test_setupini.cpp - setup.ini load and save, the default login and the start values of
 * the default parameter records.
 */
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

#include "appsettings.h"
#include "defaultparams.h"
#include "ipv4.h"

namespace {
// A file written by hand (or by an older run), as the operator edits it.
void writeFile(const QString &path, const QByteArray &text)
{
    // Writes raw bytes, bypassing QSettings, so tests can feed exactly the text an operator would
    // type.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Returns an empty array whenever the file cannot be opened, so contains() checks on a missing
// file fail.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads one key of the Setup group through its own QSettings with the same UTF-8 codec, so the
// stored value is seen independently of loadSetupIni. An absent key gives an invalid QVariant.
QVariant rawValue(const QString &path, const QString &key)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("utf-8");
    return ini.value("Setup/" + key);
}
} // namespace

class TestSetupIni final : public QObject {
    Q_OBJECT

private:
    // One temporary directory serves the whole test case. cleanup() deletes only setup.ini after
    // each test, so other file names written in a test are left in place.
    QTemporaryDir dir_;
    QString path(const QString &name = "setup.ini") const { return dir_.filePath(name); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void cleanup() { QFile::remove(path()); }

    // Loading from a path that does not exist must reset every field of an already changed object
    // and must not create the file. The two objects also show that a freshly constructed
    // hardwareAcceleration is 1 while the missing-file value is 0.
    void missingFileGivesDefaults()
    {
        AppSettings fresh;
        QCOMPARE(fresh.hardwareAcceleration, 1);
        AppSettings s;
        s.english = true;
        s.autoSearch = 7;
        s.stream = 3;
        s.reconnectInterval = 9;
        s.showEraseCustom = s.enableFactoryTest = s.showFullModel = 1;
        s.upgradeFilePath = "x";
        loadSetupIni(s, path("absent.ini"));
        QCOMPARE(s.english, false);
        QCOMPARE(s.autoSearch, 1);
        QCOMPARE(s.stream, 0);
        QCOMPARE(s.hardwareAcceleration, 0);
        QCOMPARE(s.reconnectInterval, 30);
        QCOMPARE(s.showEraseCustom + s.enableFactoryTest + s.showFullModel, 0);
        QVERIFY(s.upgradeFilePath.isEmpty() && s.configFilePath.isEmpty() && s.customFilePath.isEmpty());
        QVERIFY(!QFile::exists(path("absent.ini")));
    }

    // Saves non-default values, including non-ASCII paths and a path with a space, then checks
    // both the raw file and a reload.
    void roundTripOfEveryKey()
    {
        AppSettings s;
        s.english = true;
        s.autoSearch = 0;
        s.stream = 1;
        s.hardwareAcceleration = 1;
        s.reconnectInterval = 45;
        s.upgradeFilePath = QString::fromUtf8("/固件/升级 v2.bin");
        s.configFilePath = "/tmp/a b/config.bin";
        s.customFilePath = QString::fromUtf8("/données/custom.bin");
        saveSetupIni(s, path());
        // UTF-8 codec: the characters are stored as they are, not as \x escapes.
        QVERIFY(readFile(path()).contains(QString::fromUtf8("升级 v2.bin").toUtf8()));
        QCOMPARE(rawValue(path(), "Language").toString(), QString("en_us"));

        AppSettings back;
        // Setting this to 0 before loading makes the later comparison with 1 prove that the value
        // came from the file.
        back.hardwareAcceleration = 0;
        loadSetupIni(back, path());
        QCOMPARE(back.english, true);
        QCOMPARE(back.autoSearch, 0);
        QCOMPARE(back.stream, 1);
        QCOMPARE(back.hardwareAcceleration, 1);
        QCOMPARE(back.reconnectInterval, 45);
        QCOMPARE(back.upgradeFilePath, s.upgradeFilePath);
        QCOMPARE(back.configFilePath, s.configFilePath);
        QCOMPARE(back.customFilePath, s.customFilePath);
    }

    // Every key, including the three that are only set by hand, is read from plain
    // operator-written text.
    void handWrittenFileIsRead()
    {
        writeFile(path(), "[Setup]\nLanguage=en_us\nStream=1\nAutoSearch=0\nHardwareAcceleration=1\n"
                          "ReconnectInterval=12\nShowEraseCustom=1\nUpgradeFilePath=/f/u.bin\n"
                          "ConfigFilePath=/f/c.bin\nCustomFilePath=/f/x.bin\nEnableFactoryTest=1\n"
                          "ShowFullModel=1\n");
        AppSettings s;
        loadSetupIni(s, path());
        QCOMPARE(s.english, true);
        QCOMPARE(s.stream, 1);
        QCOMPARE(s.autoSearch, 0);
        QCOMPARE(s.hardwareAcceleration, 1);
        QCOMPARE(s.reconnectInterval, 12);
        QCOMPARE(s.showEraseCustom, 1);
        QCOMPARE(s.enableFactoryTest, 1);
        QCOMPARE(s.showFullModel, 1);
        QCOMPARE(s.upgradeFilePath, QString("/f/u.bin"));
        QCOMPARE(s.configFilePath, QString("/f/c.bin"));
        QCOMPARE(s.customFilePath, QString("/f/x.bin"));
    }

    // Only the exact lowercase string en_us selects English. Other cases, a quoted value with a
    // trailing blank, other locales and an empty value all do not.
    void language_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("english");
        QTest::newRow("en_us") << QByteArray("en_us") << true;
        QTest::newRow("EN_US") << QByteArray("EN_US") << false;
        QTest::newRow("en_US") << QByteArray("en_US") << false;
        QTest::newRow("en_us with blank") << QByteArray("\"en_us \"") << false;
        QTest::newRow("zh_cn") << QByteArray("zh_cn") << false;
        QTest::newRow("fr_fr") << QByteArray("fr_fr") << false;
        QTest::newRow("empty") << QByteArray("") << false;
    }
    // After a load, saving writes back only en_us or zh_cn, so any other stored language text is
    // replaced.
    void language()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, english);
        writeFile(path(), "[Setup]\nLanguage=" + stored + "\n");
        AppSettings s;
        loadSetupIni(s, path());
        QCOMPARE(s.english, english);
        saveSetupIni(s, path());
        QCOMPARE(rawValue(path(), "Language").toString(), QString(english ? "en_us" : "zh_cn"));
    }

    void handSetKeysSurviveEveryRun_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("ShowFullModel") << "ShowFullModel";
        QTest::newRow("ShowEraseCustom") << "ShowEraseCustom";
    }
    // Over three load and save runs, a key set to 1 by hand stays 1 in the file. The object also
    // reads 1 after the save, although 0 was set in memory just before it, so saveSetupIni copies
    // the file's value back into the object.
    void handSetKeysSurviveEveryRun()
    {
        QFETCH(QString, key);
        writeFile(path(), "[Setup]\n" + key.toUtf8() + "=1\n");
        for (int run = 0; run < 3; ++run) {
            AppSettings s;
            loadSetupIni(s, path());
            // Whatever the program holds in memory, the file's value is what is kept.
            s.showFullModel = 0;
            s.showEraseCustom = 0;
            saveSetupIni(s, path());
            QCOMPARE((key == "ShowFullModel" ? s.showFullModel : s.showEraseCustom), 1);
            QCOMPARE(rawValue(path(), key).toInt(), 1);
        }
    }

    // With no file present, saving writes 0 for both keys and also sets the object's fields back
    // to 0, though they were 1 in memory.
    void hiddenKeysAreWrittenWithZero()
    {
        AppSettings s;
        s.showFullModel = 1;
        s.showEraseCustom = 1;
        saveSetupIni(s, path());
        QCOMPARE(s.showFullModel, 0);
        QCOMPARE(s.showEraseCustom, 0);
        QCOMPARE(rawValue(path(), "ShowFullModel"), QVariant(QString("0")));
        QCOMPARE(rawValue(path(), "ShowEraseCustom"), QVariant(QString("0")));
    }

    // Saving never creates EnableFactoryTest, but an entry already in the file keeps its hand-set
    // value even when the object holds 0.
    void enableFactoryTestIsNeverWritten()
    {
        AppSettings s;
        s.enableFactoryTest = 1;
        saveSetupIni(s, path());
        QVERIFY(!rawValue(path(), "EnableFactoryTest").isValid());
        QVERIFY(!readFile(path()).contains("EnableFactoryTest"));

        writeFile(path(), "[Setup]\nEnableFactoryTest=1\n");
        loadSetupIni(s, path());
        s.enableFactoryTest = 0;
        saveSetupIni(s, path());
        QCOMPARE(rawValue(path(), "EnableFactoryTest").toInt(), 1);
    }

    // The file name carries non-ASCII characters and a space. Saving and loading must use it as
    // given.
    void utf8FileName()
    {
        const QString name = path(QString::fromUtf8("设置 ü.ini"));
        AppSettings s;
        s.reconnectInterval = 77;
        s.configFilePath = QString::fromUtf8("/配置/c.bin");
        saveSetupIni(s, name);
        QVERIFY(QFile::exists(name));
        AppSettings back;
        loadSetupIni(back, name);
        QCOMPARE(back.reconnectInterval, 77);
        QCOMPARE(back.configFilePath, s.configFilePath);
    }

    // These are the same user name and password that the default account record is checked against
    // below.
    void defaultLogin()
    {
        QCOMPARE(defaultUserName(), QString("admin"));
        QCOMPARE(defaultPassword(), QString("583920"));
    }

    // Filling the whole struct with 0x5A first means any field that initDefaultParams leaves unset
    // keeps that pattern and fails its comparison.
    void defaultRecordStartValues()
    {
        DefaultParams p;
        std::memset(static_cast<void *>(&p), 0x5A, sizeof p);
        initDefaultParams(p);
        QCOMPARE(p.net.mode, 1);
        QCOMPARE(p.net.dhcp, 0);
        QCOMPARE(p.net.address, 0xC0A80064u);
        QCOMPARE(ipv4ToText(p.net.submask), QString("255.255.255.0"));
        QCOMPARE(ipv4ToText(p.net.gateway), QString("192.168.0.1"));
        QCOMPARE(ipv4ToText(p.net.dns), QString("114.114.114.114"));
        QCOMPARE(p.net.lockDefault, 0);
        QCOMPARE((QList<int>{p.qwt.enable, p.qwt.ipAdaptive, p.qwt.lockDefault}), (QList<int>{0, 1, 1}));
        QCOMPARE((QList<int>{p.audio.enable, p.audio.inputVolume, p.audio.outputVolume, p.audio.lockDefault}),
                 (QList<int>{1, 60, 60, 1}));
        QCOMPARE((QList<int>{p.video.mainResolution, p.video.subResolution, p.video.codec, p.video.lockDefault}),
                 (QList<int>{0, 0, 0, 1}));
        const DevOSDPara &o = p.osd;
        QCOMPARE((QList<int>{o.enable, o.timeEnable, o.timePosition, o.dateFormat, o.timeFormat, o.showWeek,
                             o.channelEnable, o.channelPosition, o.lockDefault}),
                 (QList<int>{1, 1, 0, 0, 1, 1, 1, 3, 1}));
        // The text fields are compared over their full size, so every byte after the text must be
        // zero.
        QCOMPARE(QByteArray(o.channelText, sizeof o.channelText), QByteArray("TALY").leftJustified(64, '\0'));
        QCOMPARE((QList<int>{p.image.flip, p.image.mirror, p.image.videoFormat, p.image.lockDefault}),
                 (QList<int>{0, 0, 0, 1}));
        QCOMPARE((QList<int>{p.lamp.lampType, p.lamp.dayNightSwitch, p.lamp.reserved1, p.lamp.reserved2,
                             p.lamp.lockDefault}),
                 (QList<int>{2, 1, 0, 0, 1}));
        QCOMPARE((QList<int>{p.system.language, p.system.timeZone, p.system.lockDefault}), (QList<int>{0, 27, 1}));
        QCOMPARE(QByteArray(p.system.deviceModel, sizeof p.system.deviceModel), QByteArray(32, '\0'));
        const DevAccountPara &a = p.account;
        QCOMPARE(QByteArray(a.userName, sizeof a.userName), QByteArray("admin").leftJustified(32, '\0'));
        QCOMPARE(QByteArray(a.password, sizeof a.password), QByteArray("583920").leftJustified(32, '\0'));
        QCOMPARE((QList<int>{a.reserved1, a.reserved2, a.lockDefault}), (QList<int>{0, 0, 1}));
    }
};

QTEST_GUILESS_MAIN(TestSetupIni)
#include "test_setupini.moc"
