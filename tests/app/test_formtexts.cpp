// test_formtexts.cpp - the twelve settings forms in both languages: every text a user reads
// is translated in the Chinese catalogue (the names of codecs, sizes, languages and date
// patterns stay as they are), and in either language no label, check box, radio button or
// button is narrower than its text needs, and no list narrower than its longest item.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QStandardPaths>
#include <QTranslator>
#include <QtTest>
#include <functional>

#include "camtallymain.h"
#include "defaultparams.h"
#include "formtestutil.h"
#include "frmaccount.h"
#include "frmaudio.h"
#include "frmdevlogin.h"
#include "frmfullnetcom.h"
#include "frmimage.h"
#include "frmipaddress.h"
#include "frmlamp.h"
#include "frmosd.h"
#include "frmsyssettings.h"
#include "frmsystem.h"
#include "frmuserlogin.h"
#include "frmvideo.h"

using Opener = std::function<std::unique_ptr<QUIWidget>()>;
// Registers the factory type with the meta-type system, so QTest::addColumn<Opener> and QFETCH can
// carry it through the test data.
Q_DECLARE_METATYPE(Opener)

namespace {

template <typename T>
Opener opener()
{
    // Each call of the returned lambda builds a new host and takes ownership of it, so every row
    // and pass gets its own form, destroyed when the row ends.
    return [] { return std::unique_ptr<QUIWidget>(formtest::open<T>()); };
}

// Object name and text of everything the form shows as text.
QList<QPair<QString, QString>> textsOf(QWidget *form)
{
    // Texts are collected in a fixed order: title, labels, buttons, group boxes, then combo items.
    // Two calls on the same form therefore give lists that line up index by index, and
    // everyTextTranslated relies on that.
    QList<QPair<QString, QString>> texts{{form->objectName(), form->windowTitle()}};
    for (QLabel *label : form->findChildren<QLabel *>()) {
        texts.append({label->objectName(), label->text()});
    }
    // QAbstractButton covers check boxes, radio buttons and push buttons alike.
    for (QAbstractButton *button : form->findChildren<QAbstractButton *>()) {
        texts.append({button->objectName(), button->text()});
    }
    for (QGroupBox *group : form->findChildren<QGroupBox *>()) {
        texts.append({group->objectName(), group->title()});
    }
    for (QComboBox *combo : form->findChildren<QComboBox *>()) {
        for (int i = 0; i < combo->count(); ++i) {
            // Each item gets its own key, the combo's name, '#' and the row, for example
            // "comBoxLanguage#5", so a failure names the exact item.
            texts.append({combo->objectName() + QLatin1Char('#') + QString::number(i), combo->itemText(i)});
        }
    }
    return texts;
}

// The whole text must match one alternative. The empty alternative lets blank texts through.
// "1080P" passes via \d+P, "1920 * 1080" via \d+ \* \d+, "UTC+08:00" via the UTC pattern, and
// "YYYY-MM-DD" via [YMD/-]+.
bool keepsItsText(const QString &text)
{
    // Static, so the pattern is compiled once and shared by all rows.
    static const QRegularExpression kNames(
        QStringLiteral("^(|\\.|DHCP|OSD|PAL|NTSC|H\\.26[45]|\\d+P|\\d+MP|2K|4K|\\d+ \\* \\d+|UTC[-+]\\d\\d:\\d\\d|"
                       "[YMD/-]+|English|中文|简体中文|繁體中文|한국어|Русский язык|Türkçe)$"));
    return kNames.match(text).hasMatch();
}

} // namespace

class TestFormTexts final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyTextTranslated_data();
    void everyTextTranslated();
    void nothingCutOff_data();
    void nothingCutOff();
};

void TestFormTexts::initTestCase()
{
    // Redirects QStandardPaths to test locations, so the run does not touch the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    initCamtallyResources();
    // Fills the shared record set that the parameter forms read when they open.
    initDefaultParams(defaultParams());
}

// Both data functions share these twelve rows, each named after the form class it opens.
static void formRows()
{
    QTest::addColumn<Opener>("open");
    QTest::newRow("FrmIPAddress") << opener<FrmIPAddress>();
    QTest::newRow("FrmFullNetcom") << opener<FrmFullNetcom>();
    QTest::newRow("FrmAudio") << opener<FrmAudio>();
    QTest::newRow("FrmVideo") << opener<FrmVideo>();
    QTest::newRow("FrmOSD") << opener<FrmOSD>();
    QTest::newRow("FrmImage") << opener<FrmImage>();
    QTest::newRow("FrmLamp") << opener<FrmLamp>();
    QTest::newRow("FrmSystem") << opener<FrmSystem>();
    QTest::newRow("FrmAccount") << opener<FrmAccount>();
    QTest::newRow("FrmSysSettings") << opener<FrmSysSettings>();
    QTest::newRow("FrmUserLogin") << opener<FrmUserLogin>();
    QTest::newRow("FrmDevLogin") << opener<FrmDevLogin>();
}

void TestFormTexts::everyTextTranslated_data()
{
    formRows();
}

void TestFormTexts::everyTextTranslated()
{
    QFETCH(Opener, open);
    // The host is built before any catalogue is installed, so the first reading is the English
    // texts.
    std::unique_ptr<QUIWidget> host = open();
    const auto english = textsOf(host->mainWidget());
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral(":/language/zh_CN.qm")));
    QVERIFY(QCoreApplication::installTranslator(&chinese));
    // Delivers the pending LanguageChange events now, so the open form has retranslated itself
    // before its texts are read again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    const auto translated = textsOf(host->mainWidget());
    // Removing the catalogue and delivering the change again returns the form to English. The next
    // row then starts from English, and the local translator can be destroyed safely.
    QVERIFY(QCoreApplication::removeTranslator(&chinese));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // Equal counts mean both readings saw the same widgets. Without that, the index pairing below
    // would compare unrelated texts.
    QCOMPARE(translated.size(), english.size());
    for (int i = 0; i < english.size(); ++i) {
        const QString &text = english.at(i).second;
        if (!keepsItsText(text)) {
            // Only inequality is checked, so any different text counts as translated. The message
            // gives the object name and the untranslated English text.
            QVERIFY2(translated.at(i).second != text,
                     qPrintable(english.at(i).first + QStringLiteral(": ") + text));
        }
    }
}

void TestFormTexts::nothingCutOff_data()
{
    formRows();
}

void TestFormTexts::nothingCutOff()
{
    QFETCH(Opener, open);
    // English runs first, then Chinese. In the Chinese pass the catalogue is installed before the
    // form is built, so its layout is computed from the Chinese texts.
    for (bool chinese : {false, true}) {
        QTranslator catalogue;
        if (chinese) {
            QVERIFY(catalogue.load(QStringLiteral(":/language/zh_CN.qm")));
            QVERIFY(QCoreApplication::installTranslator(&catalogue));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        }
        std::unique_ptr<QUIWidget> host = open();
        // Waiting until the window is exposed lets the layouts assign real geometry; widths read
        // earlier would not reflect the layout.
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        QWidget *form = host->mainWidget();
        QList<QWidget *> texts;
        for (QLabel *label : form->findChildren<QLabel *>()) {
            // Word-wrapped labels may break their text over lines, so their width need not hold
            // the whole text; they are left out.
            if (!label->wordWrap()) {
                texts.append(label);
            }
        }
        for (QAbstractButton *button : form->findChildren<QAbstractButton *>()) {
            texts.append(button);
        }
        for (QComboBox *combo : form->findChildren<QComboBox *>()) {
            texts.append(combo); // wide enough for its longest item
        }
        for (QWidget *widget : texts) {
            // A combo box must reach its full size hint. Every other widget only needs its minimum
            // size hint.
            const int needed = qobject_cast<QComboBox *>(widget) != nullptr ? widget->sizeHint().width()
                                                                             : widget->minimumSizeHint().width();
            // A failure then reads, for example, "btnOK (en): 60 < 75".
            const QString where = QStringLiteral("%1 (%2): %3 < %4")
                                      .arg(widget->objectName(), chinese ? "zh" : "en")
                                      .arg(widget->width())
                                      .arg(needed);
            QVERIFY2(widget->width() >= needed, qPrintable(where));
            // The widget's rectangle, mapped into form coordinates, must lie inside the form, so
            // nothing is pushed past its edge.
            QVERIFY2(form->rect().contains(QRect(widget->mapTo(form, QPoint(0, 0)), widget->size())),
                     qPrintable(where));
        }
        if (chinese) {
            // Removing the catalogue before `catalogue` goes out of scope keeps a destroyed
            // translator out of the application's list.
            QCoreApplication::removeTranslator(&catalogue);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        }
    }
}

QTEST_MAIN(TestFormTexts)
#include "test_formtexts.moc"
