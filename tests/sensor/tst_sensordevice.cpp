// SensorDevice against the in-process hidapi fake: the start-up exchange
// byte for byte, the debug lines, and every result of a read.

#include <QtTest>

#include "support/fakehidapi.h"
#include "sensor/sensordevice.h"

namespace {

// The category is kept beside the text because read results are expected under
// "kestrin.sensor.read" and the other device lines under "kestrin.sensor".
struct LogLine
{
    QString category;
    QString text;
};

QList<LogLine> captured;

// Nothing is filtered here, so an unexpected message of any category breaks the exact comparisons.
// A null category is stored as an empty string.
void captureMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    captured.append({QString::fromLatin1(context.category ? context.category : ""), message});
}

QStringList loggedTexts()
{
    QStringList texts;
    for (const LogLine &line : captured)
        texts << line.text;
    return texts;
}

std::vector<unsigned char> zeros(std::size_t n)
{
    return std::vector<unsigned char>(n, 0);
}

// A 17-byte output report: report id 0x01, the command, then 15 zero bytes.
std::vector<unsigned char> outputReport(unsigned char command)
{
    std::vector<unsigned char> bytes = zeros(17);
    bytes[0] = 0x01;
    bytes[1] = command;
    return bytes;
}

// The lines openUSB writes when every step succeeds on the fake's defaults.
QStringList cleanOpenLog()
{
    // The feature reply is logged one byte per line in decimal, so the fake's default reply 02 01
    // 02 03 becomes four entries between the heading and the closing newline.
    return {"Manufacturer String:  Talvo",
            "Product String:  Kestrin",
            "Serial Number String:  0001",
            "\n",
            "Indexed String 1:  Kestrin",
            "Feature Report   ",
            "2", "1", "2", "3",
            "\n"};
}

} // namespace

Q_DECLARE_METATYPE(std::vector<unsigned char>)

class TestSensorDevice : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so scripted failures, queued reads and
    // captured lines don't leak from one row into the next.
    void init()
    {
        fakehid::reset();
        captured.clear();
        previousHandler = qInstallMessageHandler(captureMessage);
    }

    // Qt Test calls this after a failed test too, so the handler is restored even when a QCOMPARE
    // returned early.
    void cleanup()
    {
        qInstallMessageHandler(previousHandler);
    }

    void enumerationLog()
    {
        SensorDevice device;
        QCOMPARE(device.initUSB(), 0);
        // The device and path details form one message with embedded newlines. The ids are printed
        // in hexadecimal without leading zeros (0x0301 gives 301), while the release is decimal
        // (0x0100 gives 256).
        QCOMPARE(loggedTexts(), QStringList({
            "Device Found\n  type:  2047 301 \n  path:  /dev/hidraw0 \n  serial_number:  0001",
            "  Manufacturer:  Talvo",
            "  Product:       Kestrin",
            "  Release:       256",
            "  Interface:     0",
            "\n"}));
        for (const LogLine &line : captured)
            QCOMPARE(line.category, QStringLiteral("kestrin.sensor"));
        QCOMPARE(fakehid::callsTo("hid_free_enumeration").size(), std::size_t(1));
        // The buffer is prepared for the exchange.
        std::vector<unsigned char> expected = zeros(256);
        // Report id and command as in the second start-up write, already in place before openUSB
        // runs.
        expected[0] = 0x01;
        expected[1] = 0x81;
        QCOMPARE(std::vector<unsigned char>(device.reportBuffer, device.reportBuffer + 256), expected);
    }

    void enumerationWithoutDevices()
    {
        fakehid::device().present = false;
        SensorDevice device;
        QCOMPARE(device.initUSB(), 0);
        QVERIFY(captured.isEmpty());
        // The free call is expected even when the enumeration returned a null list.
        QCOMPARE(fakehid::callsTo("hid_free_enumeration").size(), std::size_t(1));
    }

    void startupExchange_data()
    {
        QTest::addColumn<bool>("drainReport");
        QTest::addColumn<std::vector<unsigned char>>("drained");
        QTest::addColumn<std::vector<unsigned char>>("featureTail");

        std::vector<unsigned char> report(64);
        // Each byte encodes its own offset, from 0x40 to 0x7F, so a byte that turns up later shows
        // where in the report it came from.
        for (std::size_t i = 0; i < report.size(); ++i)
            report[i] = static_cast<unsigned char>(0x40 + i);
        // Bytes 5 to 16, that is 0x45 to 0x50. These twelve bytes follow the five-byte header in
        // the 17-byte feature report.
        std::vector<unsigned char> tail(report.begin() + 5, report.begin() + 17);
        QTest::newRow("drain read finds nothing") << false << std::vector<unsigned char>() << zeros(12);
        QTest::newRow("drain read receives a report") << true << report << tail;
        // Three bytes end before offset 5, so the tail keeps the zeros that initUSB left there.
        QTest::newRow("drain read receives a short report")
            << true << std::vector<unsigned char>{0x09, 0x08, 0x07} << zeros(12);
    }

    void startupExchange()
    {
        QFETCH(bool, drainReport);
        QFETCH(std::vector<unsigned char>, drained);
        QFETCH(std::vector<unsigned char>, featureTail);
        // Queued before openUSB, whose single hid_read takes it.
        if (drainReport)
            fakehid::queueReport(drained);

        SensorDevice device;
        QCOMPARE(device.initUSB(), 0);
        // Drops the enumeration calls, so index 0 below is hid_open and the fixed indexes line up
        // with the expected order.
        fakehid::clearCalls();
        QCOMPARE(device.openUSB(), 0);
        QVERIFY(device.handle);

        QStringList order;
        for (const fakehid::Call &call : fakehid::calls())
            order << QString::fromStdString(call.function);
        QCOMPARE(order, QStringList({"hid_open",
                                     "hid_get_manufacturer_string",
                                     "hid_get_product_string",
                                     "hid_get_serial_number_string",
                                     "hid_get_indexed_string",
                                     "hid_set_nonblocking",
                                     "hid_read",
                                     "hid_send_feature_report",
                                     "hid_get_feature_report",
                                     "hid_write",
                                     "hid_write"}));
        // A reference to the fake's live list. The indexes stay valid because no further hidapi
        // call is made in this test.
        const std::vector<fakehid::Call> &calls = fakehid::calls();
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(calls[i].length, std::size_t(255));
        // Non-blocking mode has to be set before the drain read, as the order above shows. With
        // the real library a blocking read would wait for a report when none is pending.
        QCOMPARE(fakehid::nonblocking(), 1);
        QCOMPARE(calls[6].length, std::size_t(17));

        // The exchange uses one buffer throughout: the header overwrites its first five bytes and
        // the rest still holds what the drain read stored. That is why the expected tail depends
        // on the drained report.
        std::vector<unsigned char> feature = {0x02, 0xA0, 0x0A, 0x00, 0x00};
        feature.insert(feature.end(), featureTail.begin(), featureTail.end());
        QCOMPARE(calls[7].length, std::size_t(17));
        QCOMPARE(calls[7].data, feature);

        // Apart from report id 0x02 the request is zero over the full 256 bytes, so nothing from
        // the drain read or the feature report sent before it may remain.
        std::vector<unsigned char> request = zeros(256);
        request[0] = 0x02;
        QCOMPARE(calls[8].length, std::size_t(256));
        QCOMPARE(calls[8].data, request);

        QCOMPARE(calls[9].data, outputReport(0x80));
        QCOMPARE(calls[10].data, outputReport(0x81));

        // Skips the six lines logged by initUSB, since the capture was not cleared between the two
        // calls.
        QCOMPARE(loggedTexts().mid(6), cleanOpenLog());
    }

    void failingSteps_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("log");

        QStringList strings = cleanOpenLog();
        // A failed query leaves the fake's output untouched, so the value line is still written
        // but ends after its label.
        strings[0] = "Manufacturer String:  ";
        strings[1] = "Product String:  ";
        strings[2] = "Serial Number String:  ";
        strings[4] = "Indexed String 1:  ";
        // Error lines go in from the back (4, 2, 1, 0), so an insertion doesn't shift the
        // positions still to be used. Each one lands just before its own value line.
        strings.insert(4, "Unable to read indexed string 1");
        strings.insert(2, "Unable to read serial number string");
        strings.insert(1, "Unable to read product string");
        strings.insert(0, "Unable to read manufacturer string");
        QTest::newRow("string queries") << "strings" << strings;

        QStringList featureSend = cleanOpenLog();
        // Index 5 is the "Feature Report" heading. Only the sending fails, so the reply is still
        // fetched and logged after the error line.
        featureSend.insert(5, "Unable to send a feature report.");
        QTest::newRow("feature report out") << "featureSend" << featureSend;

        // Keeps the five string lines only: without a reply there is no heading, no bytes and no
        // closing newline, just the error and the hid_error text.
        QStringList featureGet = cleanOpenLog().mid(0, 5);
        featureGet << "Unable to get a feature report." << "device failure";
        QTest::newRow("feature report in") << "featureGet" << featureGet;

        QStringList writes = cleanOpenLog();
        writes << "Unable to write()" << "Error:  device failure"
               << "Unable to write() (2)" << "Error:  device failure";
        QTest::newRow("output reports") << "write" << writes;
    }

    void failingSteps()
    {
        QFETCH(QString, failure);
        QFETCH(QStringList, log);
        fakehid::Device &fake = fakehid::device();
        // The row's name selects at most one flag, so each row sees a single kind of failure.
        fake.failStrings = failure == "strings";
        fake.failFeatureSend = failure == "featureSend";
        fake.failFeatureGet = failure == "featureGet";
        fake.failWrite = failure == "write";

        SensorDevice device;
        device.initUSB();
        captured.clear();
        // The exchange carries on past every failure and the open succeeds.
        QCOMPARE(device.openUSB(), 0);
        QCOMPARE(loggedTexts(), log);
        // The second write is attempted even when the first one fails.
        QCOMPARE(fakehid::callsTo("hid_write").size(), std::size_t(2));
    }

    // Six bytes instead of the default four show that logging follows the count returned by the
    // call. 0xFF and 0x80 must appear as 255 and 128, so bytes are printed as unsigned.
    void featureReplyLoggedByReturnedCount()
    {
        fakehid::device().featureReply = {0x02, 0xFF, 0x00, 0x80, 0x10, 0x07};
        SensorDevice device;
        device.initUSB();
        captured.clear();
        device.openUSB();
        QStringList log = loggedTexts();
        int start = log.indexOf("Feature Report   ");
        // indexOf gives -1 when the heading is absent, and mid(0) would then compare the whole
        // log.
        QVERIFY(start >= 0);
        QCOMPARE(log.mid(start + 1), QStringList({"2", "255", "0", "128", "16", "7", "\n"}));
    }

    void noDevice()
    {
        fakehid::device().present = false;
        SensorDevice device;
        device.initUSB();
        fakehid::clearCalls();
        QCOMPARE(device.openUSB(), 1);
        QCOMPARE(loggedTexts(), QStringList({"unable to open device"}));
        QVERIFY(!device.handle);
        QVERIFY(fakehid::callsTo("hid_write").empty());
        QVERIFY(fakehid::callsTo("hid_send_feature_report").empty());

        // Not open: reads fail silently and leave the value alone.
        captured.clear();
        // 4242 is a marker that no queued report produces, so any write to the output shows.
        unsigned int value = 4242;
        QCOMPARE(device.readUSB(value), int(SensorDevice::ReadError));
        QCOMPARE(value, 4242u);
        QVERIFY(captured.isEmpty());
        QVERIFY(fakehid::callsTo("hid_read").empty());

        // Closing without a handle skips hid_close but still shuts the library down. The count of
        // one also shows that the failed open did not call hid_exit itself.
        QCOMPARE(device.closeUSB(), 0);
        QVERIFY(fakehid::callsTo("hid_close").empty());
        QCOMPARE(fakehid::callsTo("hid_exit").size(), std::size_t(1));
    }

    // The device is enumerated but hid_open fails, which adds a second line to the one seen in
    // noDevice. That line must name the enumerated path, the permission problem and the rules
    // file; the rest of its wording is left free.
    void presentButNotOpenable()
    {
        fakehid::device().openable = false;
        fakehid::device().path = "/dev/hidraw7";
        SensorDevice device;
        device.initUSB();
        captured.clear();
        QCOMPARE(device.openUSB(), 1);
        QStringList log = loggedTexts();
        // Checked before indexing, so a missing second line fails here instead of reading past the
        // list.
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0], QStringLiteral("unable to open device"));
        QVERIFY2(log[1].contains("/dev/hidraw7"), qPrintable(log[1]));
        QVERIFY2(log[1].contains("permission"), qPrintable(log[1]));
        QVERIFY2(log[1].contains("70-kestrin.rules"), qPrintable(log[1]));
    }

    void readResults_data()
    {
        QTest::addColumn<int>("step");   // fakehid::ReadStep::Kind
        QTest::addColumn<std::vector<unsigned char>>("report");
        QTest::addColumn<int>("result");
        QTest::addColumn<unsigned>("value");
        QTest::addColumn<QString>("line");

        // The 0x55 filler exposes a decode from the wrong offset, which would give values such as
        // 0x5555. n must be at least 4, because bytes 2 and 3 are written without a check.
        auto bytes = [](unsigned char b2, unsigned char b3, std::size_t n) {
            std::vector<unsigned char> r(n, 0x55);
            r[2] = b2;
            r[3] = b3;
            return r;
        };
        const int report = fakehid::ReadStep::Report;
        // The sample is little-endian: 0xFF in byte 2 and 0x03 in byte 3 give 0x03FF, or 1023.
        QTest::newRow("full scale") << report << bytes(0xFF, 0x03, 64) << int(SensorDevice::ReadSample) << 1023u << QString();
        QTest::newRow("middle") << report << bytes(0x00, 0x02, 64) << int(SensorDevice::ReadSample) << 512u << QString();
        // All 16 bits must come through; the value is not cut to the 1023 of the full-scale row.
        QTest::newRow("largest value") << report << bytes(0xFF, 0xFF, 64) << int(SensorDevice::ReadSample) << 65535u << QString();
        // The shortest report that still holds both sample bytes.
        QTest::newRow("four bytes") << report << bytes(0x34, 0x12, 4) << int(SensorDevice::ReadSample) << 0x1234u << QString();
        // Byte 2 is present but byte 3 is not, so there is no complete sample and the caller's
        // value stays at 4242.
        QTest::newRow("three bytes") << report << std::vector<unsigned char>{1, 2, 3}
                                     << int(SensorDevice::ReadShortReport) << 4242u << QString();
        QTest::newRow("one byte") << report << std::vector<unsigned char>{1}
                                  << int(SensorDevice::ReadShortReport) << 4242u << QString();
        QTest::newRow("nothing waiting") << int(fakehid::ReadStep::Nothing) << std::vector<unsigned char>()
                                         << int(SensorDevice::ReadNothing) << 4242u << "waiting...\n";
        QTest::newRow("read error") << int(fakehid::ReadStep::Error) << std::vector<unsigned char>()
                                    << int(SensorDevice::ReadError) << 4242u << "Unable to read()\n";
    }

    void readResults()
    {
        QFETCH(int, step);
        QFETCH(std::vector<unsigned char>, report);
        QFETCH(int, result);
        QFETCH(unsigned, value);
        QFETCH(QString, line);

        SensorDevice device;
        device.initUSB();
        QCOMPARE(device.openUSB(), 0);
        // A full report first, so stale sample bytes sit in the buffer.
        fakehid::queueSample(777);
        unsigned int sample = 0;
        QCOMPARE(device.readUSB(sample), int(SensorDevice::ReadSample));
        QCOMPARE(sample, 777u);

        fakehid::ReadStep read;
        read.kind = static_cast<fakehid::ReadStep::Kind>(step);
        read.bytes = report;
        fakehid::queueRead(read);
        captured.clear();
        fakehid::clearCalls();
        sample = 4242;
        QCOMPARE(device.readUSB(sample), result);
        QCOMPARE(sample, value);
        QCOMPARE(fakehid::callsTo("hid_read").size(), std::size_t(1));
        QCOMPARE(fakehid::callsTo("hid_read")[0].length, std::size_t(256));
        // An empty line in the table means the read must log nothing. Otherwise exactly one
        // message is expected, in the separate read category.
        if (line.isEmpty()) {
            QVERIFY(captured.isEmpty());
        } else {
            QCOMPARE(captured.size(), 1);
            QCOMPARE(captured[0].text, line);
            QCOMPARE(captured[0].category, QStringLiteral("kestrin.sensor.read"));
        }
    }

    void closeReleasesHandleAndLibrary()
    {
        SensorDevice device;
        device.initUSB();
        QCOMPARE(device.openUSB(), 0);
        QCOMPARE(fakehid::openHandles(), 1);
        fakehid::clearCalls();
        QCOMPARE(device.closeUSB(), 0);
        QCOMPARE(fakehid::openHandles(), 0);
        QStringList order;
        for (const fakehid::Call &call : fakehid::calls())
            order << QString::fromStdString(call.function);
        // The handle has to be closed before the library is shut down.
        QCOMPARE(order, QStringList({"hid_close", "hid_exit"}));

        // A read after the close reaches no stale handle.
        unsigned int value = 4242;
        QCOMPARE(device.readUSB(value), int(SensorDevice::ReadError));
        QCOMPARE(value, 4242u);
    }

private:
    QtMessageHandler previousHandler = nullptr;
};

QTEST_MAIN(TestSensorDevice)
#include "tst_sensordevice.moc"
