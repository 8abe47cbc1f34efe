// The parameter records: their registered names, an unchanged copy after a queued trip to
// another thread, and the fixed text fields.
#include <cstring>
#include <mutex>

#include <QCoreApplication>
#include <QMetaType>
#include <QThread>
#include <QVariant>
#include <QtTest>

#include "devparams.h"
#include "ipcevent.h"

namespace {

// Takes var2 of sig_sendCommand on its own thread.
class Catcher : public QObject {
    Q_OBJECT
public:
    // Returns a copy of the newest third argument under the lock, because take() writes it on the
    // catcher's thread while the test thread polls here; an invalid QVariant means nothing has
    // arrived yet.
    QVariant last() const
    {
        std::lock_guard<std::mutex> g(lock_);
        return last_;
    }
    QThread *seenOn() const
    {
        std::lock_guard<std::mutex> g(lock_);
        return seenOn_;
    }
public Q_SLOTS:
    // Its parameters match sig_sendCommand's four arguments. It keeps only the third, together
    // with the thread that ran it, so the test can prove that the queued call crossed threads.
    void take(int, QVariant, QVariant var2, QVariant)
    {
        std::lock_guard<std::mutex> g(lock_);
        last_ = var2;
        seenOn_ = QThread::currentThread();
    }

private:
    // This is mutable so that the const getters can lock it too.
    mutable std::mutex lock_;
    QVariant last_;
    QThread *seenOn_ = nullptr;
};

// Sets every byte of the record, padding included, to seed + 7*i modulo 256. For example, seed 1
// gives 1, 8, 15, 22 and so on. A later memcmp then catches any byte that a copy drops or changes.
template <class T> T patterned(unsigned char seed)
{
    T record;
    auto *bytes = reinterpret_cast<unsigned char *>(&record);
    for (size_t i = 0; i < sizeof record; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 7);
    return record;
}

} // namespace

class TestRecords : public QObject {
    Q_OBJECT

private:
    template <class T> void roundTrip(unsigned char seed);

private Q_SLOTS:
    void registeredNames_data();
    void registeredNames();
    void queuedCopyIsUnchanged();
    void copyTextField_data();
    void copyTextField();
    void textFieldWithoutTerminator();
};

void TestRecords::registeredNames_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("video") << devParaTypeId<DevVideoPara>() << QByteArray("DevVideoPara");
    QTest::newRow("audio") << devParaTypeId<DevAudioPara>() << QByteArray("DevAudioPara");
    QTest::newRow("image") << devParaTypeId<DevImagePara>() << QByteArray("DevImagePara");
    QTest::newRow("lamp") << devParaTypeId<DevLampPara>() << QByteArray("DevLampPara");
    QTest::newRow("qwt") << devParaTypeId<DevQWTPara>() << QByteArray("DevQWTPara");
    QTest::newRow("net") << devParaTypeId<DevNetPara>() << QByteArray("DevNetPara");
    QTest::newRow("osd") << devParaTypeId<DevOSDPara>() << QByteArray("DevOSDPara");
    QTest::newRow("system") << devParaTypeId<DevSystemPara>() << QByteArray("DevSystemPara");
    QTest::newRow("account") << devParaTypeId<DevAccountPara>() << QByteArray("DevAccountPara");
    QTest::newRow("ptz") << devParaTypeId<DevPtzPara>() << QByteArray("DevPtzPara");
}

// Checks the registration in both directions: the id lies in the user range, the name registered
// for it is the record's name, and looking up that name gives back the same id.
void TestRecords::registeredNames()
{
    QFETCH(int, id);
    QFETCH(QByteArray, name);
    QVERIFY(id >= QMetaType::User);
    QCOMPARE(QByteArray(QMetaType::typeName(id)), name);
    QCOMPARE(QMetaType::type(name.constData()), id);
}

// Sends a patterned record as var2 of sig_sendCommand over a queued connection to a catcher on
// another thread. It then checks three things: the slot ran on that thread, the received QVariant
// carries the record's type id, and the bytes are identical.
template <class T> void TestRecords::roundTrip(unsigned char seed)
{
    const T sent = patterned<T>(seed);
    QThread thread;
    Catcher catcher;
    // The catcher is moved before the thread starts, so the queued slot call waits in the new
    // thread's event loop rather than in this one.
    catcher.moveToThread(&thread);
    connect(IPCEvent::instance(), &IPCEvent::sig_sendCommand, &catcher, &Catcher::take, Qt::QueuedConnection);
    thread.start();
    Q_EMIT IPCEvent::instance()->sig_sendCommand(0, QVariant(), QVariant::fromValue(sent), QVariant());
    // Spins this thread's event loop until the catcher holds a value, for at most five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(catcher.last().isValid(), 5000);
    // Disconnecting first keeps later emits, from the next round trip, from being queued to a
    // catcher that is destroyed when this function returns.
    disconnect(IPCEvent::instance(), nullptr, &catcher, nullptr);
    // The QThread is a local as well, so its event loop is stopped and joined before it goes out
    // of scope.
    thread.quit();
    QVERIFY(thread.wait(5000));
    QCOMPARE(catcher.seenOn(), &thread);
    const QVariant got = catcher.last();
    QCOMPARE(got.userType(), devParaTypeId<T>());
    const T received = got.value<T>();
    QVERIFY(std::memcmp(&received, &sent, sizeof sent) == 0);
}

void TestRecords::queuedCopyIsUnchanged()
{
    roundTrip<DevOSDPara>(1);
    roundTrip<DevNetPara>(2);
    roundTrip<DevAccountPara>(3);
    roundTrip<DevSystemPara>(4);
    roundTrip<DevPtzPara>(5);
}

void TestRecords::copyTextField_data()
{
    const QString han = QString::fromUtf8("\xe6\xa0\x87"); // 3 bytes
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80"); // 4 bytes, a surrogate pair
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("short") << "Gate 1" << "Gate 1";
    QTest::newRow("63 bytes fit") << QString(63, 'a') << QString(63, 'a');
    QTest::newRow("cut at 63") << QString(70, 'b') << QString(63, 'b');
    // The field is 64 bytes and one byte is kept for the terminator, which leaves 63. Twenty-one
    // three-byte characters fill them exactly, since 21*3 = 63.
    QTest::newRow("21 three-byte characters") << han.repeated(30) << han.repeated(21);
    // The leading "a" uses 1 byte, so 62 remain. Twenty characters take 60 bytes and a
    // twenty-first would need 63, so the cut falls before it, not inside it, and leaves 61 bytes.
    QTest::newRow("never half a character") << "a" + han.repeated(30) << "a" + han.repeated(20);
    // "ab" uses 2 bytes, so 61 remain. Fifteen four-byte characters take 60 and a sixteenth would
    // need 64.
    QTest::newRow("four-byte characters") << "ab" + smile.repeated(20) << "ab" + smile.repeated(15);
    QTest::newRow("empty") << QString() << QString();
}

void TestRecords::copyTextField()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    // Starting from a patterned record makes any byte that copyTextField leaves unwritten show up
    // as nonzero.
    DevOSDPara osd = patterned<DevOSDPara>(9);
    const DevOSDPara before = osd;
    ::copyTextField(osd.channelText, sizeof osd.channelText, text);
    const QByteArray utf8 = kept.toUtf8();
    QCOMPARE(QByteArray(osd.channelText, utf8.size()), utf8);
    // Every byte after the kept text, up to the end of the field, must be zero, not just the first
    // one.
    for (size_t i = utf8.size(); i < sizeof osd.channelText; ++i)
        QCOMPARE(int(osd.channelText[i]), 0);
    QCOMPARE(textField(osd.channelText, sizeof osd.channelText), kept);
    // Neighbouring fields keep their patterned values, so the copy stays inside channelText.
    QCOMPARE(osd.lockDefault, before.lockDefault);
    QCOMPARE(osd.channelPosition, before.channelPosition);
}

// A field with no zero byte is read to exactly its size and no further.
void TestRecords::textFieldWithoutTerminator()
{
    const char full[4] = {'a', 'b', 'c', 'd'};
    QCOMPARE(textField(full, sizeof full), QString("abcd"));
}

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
