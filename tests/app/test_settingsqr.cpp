// test_settingsqr.cpp - where setup.ini lives (the user's configuration folder, honouring
// XDG_CONFIG_HOME), the first language from the locale, a save that cannot write, and the
// QR picture helper, whose pictures must decode (zbarimg) to their text.
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <qrencode.h>

#include "appsettings.h"
#include "qrimage.h"
#include "settingsfiles.h"

class TestSettingsQr final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void fileIsInConfigFolder();
    void firstLanguageFollowsLocale_data();
    void firstLanguageFollowsLocale();
    void fileDecidesAfterFirstSave();
    void unwritableFolderIsReported();
    void qrPictureDecodes_data();
    void qrPictureDecodes();
    void qrEmptyTextFails();

private:
    // Temporary folder used as XDG_CONFIG_HOME for every test here; it is deleted with the test
    // object.
    QTemporaryDir config_;
};

void TestSettingsQr::initTestCase()
{
    QVERIFY(config_.isValid());
    // The application name becomes the subfolder, so the file is expected at camtally/setup.ini.
    QCoreApplication::setApplicationName(QStringLiteral("camtally"));
    // Set before any configuration path is looked up, so QStandardPaths resolves into the
    // temporary folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
}

void TestSettingsQr::init()
{
    // Each test starts with no setup.ini, as on a first run.
    QDir(config_.filePath(QStringLiteral("camtally"))).removeRecursively();
}

void TestSettingsQr::fileIsInConfigFolder()
{
    QCOMPARE(settingsfiles::configFile(QStringLiteral("setup.ini")),
             config_.filePath(QStringLiteral("camtally/setup.ini")));
    AppSettings settings;
    QVERIFY(settingsfiles::saveSetup(settings));
    QVERIFY(QFileInfo::exists(config_.filePath(QStringLiteral("camtally/setup.ini"))));
    // Nothing may be written to the working directory.
    QVERIFY(!QFileInfo::exists(QDir::current().filePath(QStringLiteral("setup.ini"))));
}

void TestSettingsQr::firstLanguageFollowsLocale_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("english");
    QTest::newRow("zh_CN") << "zh_CN" << false;
    QTest::newRow("zh_TW") << "zh_TW" << false;
    QTest::newRow("en_US") << "en_US" << true;
    QTest::newRow("de_DE") << "de_DE" << true;
}

void TestSettingsQr::firstLanguageFollowsLocale()
{
    QFETCH(QString, lang);
    QFETCH(bool, english);
    AppSettings settings;
    // Starts with the opposite value, so the check proves loadSetup assigns the language rather
    // than leaving it.
    settings.english = !english;
    settingsfiles::loadSetup(settings, lang);
    // Without a file, a zh_ locale (zh_CN or zh_TW) gives Chinese; en_US and de_DE give English.
    QCOMPARE(settings.english, english);
    QCOMPARE(settings.autoSearch, 1);
    QCOMPARE(settings.hardwareAcceleration, 0);
}

void TestSettingsQr::fileDecidesAfterFirstSave()
{
    AppSettings settings;
    settings.english = true;
    // Saves English first, so the file exists when the Chinese locale is passed in.
    QVERIFY(settingsfiles::saveSetup(settings));
    AppSettings loaded;
    settingsfiles::loadSetup(loaded, QStringLiteral("zh_CN"));
    QVERIFY(loaded.english); // the file, not the Chinese locale
}

void TestSettingsQr::unwritableFolderIsReported()
{
    // The configuration "folder" is a plain file: nothing can be created below it.
    QFile blocker(config_.filePath(QStringLiteral("camtally")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppSettings settings;
    QString error;
    // The critical message must be emitted, or the test fails.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("setup.ini not saved")));
    QVERIFY(!settingsfiles::saveSetup(settings, &error));
    QVERIFY(!error.isEmpty());
    // init only removes folders, so the plain file must go here, or later tests could not create
    // the folder.
    QFile::remove(blocker.fileName());
}

void TestSettingsQr::qrPictureDecodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("cloud id") << "ZT0123456789ABCD";
    QTest::newRow("qr url") << "https://example.invalid/p2p?id=ZT01&k=583920";
    QTest::newRow("chinese") << QString::fromUtf8("序列号:ZT0001");
}

void TestSettingsQr::qrPictureDecodes()
{
    QFETCH(QString, text);
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty()) {
        // The decoding check is skipped when the reader is not installed.
        QSKIP("zbarimg missing: scripts/deps.sh installs zbar-tools");
    }
    QImage picture;
    QVERIFY(qrimage::makeQrImage(text, QColor(177, 177, 177), Qt::black, picture));
    // The same text is encoded with libqrencode (automatic version, level H, 8-bit mode) only to
    // learn the module count. For example, 21 modules must give a 168 by 168 picture, 8 pixels per
    // module with no margin.
    QRcode *code = QRcode_encodeString(text.toLocal8Bit().constData(), 0, QR_ECLEVEL_H,
                                       QR_MODE_8, 1);
    QVERIFY(code != nullptr);
    const int modules = code->width;
    QRcode_free(code);
    QCOMPARE(picture.size(), QSize(8 * modules, 8 * modules));
    QCOMPARE(picture.pixelColor(0, 0), QColor(Qt::black)); // finder pattern corner
    // Pixel (60, 4) is the centre of module column 7 in row 0, the light separator beside the
    // top-left finder pattern.
    QCOMPARE(picture.pixelColor(8 * 7 + 4, 4), QColor(177, 177, 177)); // light module

    // A reader needs a light quiet zone round the symbol: four modules.
    QImage framed(picture.width() + 64, picture.height() + 64, QImage::Format_RGB888);
    framed.fill(QColor(177, 177, 177));
    QPainter(&framed).drawImage(32, 32, picture);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    QVERIFY(framed.save(file));
    QProcess zbar;
    zbar.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    // Allows the reader up to 20 seconds.
    QVERIFY(zbar.waitForFinished(20000));
    QCOMPARE(zbar.exitCode(), 0);
    // --raw prints only the decoded text; trimming removes the trailing newline.
    QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), text);
}

void TestSettingsQr::qrEmptyTextFails()
{
    QImage picture(4, 4, QImage::Format_RGB888);
    // Empty text must fail and leave the passed picture as it was.
    QVERIFY(!qrimage::makeQrImage(QString(), Qt::white, Qt::black, picture));
    QCOMPARE(picture.size(), QSize(4, 4)); // left as it was
}

// No widgets are needed: QImage and a QPainter on a QImage work under a plain core application.
QTEST_GUILESS_MAIN(TestSettingsQr)
#include "test_settingsqr.moc"
