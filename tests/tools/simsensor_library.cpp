// The simulated sensor library on its own, called as the program calls
// hidapi: enumeration, strings, the reports it takes, and how a script
// turns into input reports.

#include <QtTest>

#include <hidapi.h>

#include <chrono>
#include <cstring>
#include <thread>

// Every test talks to the library through the plain hidapi calls and steers it through environment
// variables, which it sets before the call that should notice them. The tests share one temporary
// folder and one log, but no device handle: a test that opens one closes it itself.
class TestSimSensorLibrary : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. The folder must be valid first, as the log path is made from it.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        logPath = dir.filePath("sim.log");
        // init() leaves this variable alone, so the log path stays the same for the whole run.
        qputenv("KESTRIN_SIM_LOG", logPath.toLocal8Bit());
    }

    // QtTest calls this before each test function and again before each data row, so a script, an
    // absence or a presence file set by one test does not reach the next.
    void init()
    {
        qunsetenv("KESTRIN_SIM_ABSENT");
        qunsetenv("KESTRIN_SIM_SCRIPT");
        qunsetenv("KESTRIN_SIM_PRESENT_FILE");
    }

    void enumeratesOneSensor()
    {
        // Zero for vendor and product matches any device in hidapi, so this call also shows that
        // the library lists nothing besides its one sensor.
        hid_device_info *all = hid_enumerate(0, 0);
        QVERIFY(all);
        QVERIFY(!all->next);
        QCOMPARE(all->vendor_id, 0x2047);
        QCOMPARE(all->product_id, 0x0301);
        QCOMPARE(QString::fromWCharArray(all->manufacturer_string), QStringLiteral("Talvo"));
        QCOMPARE(QString::fromWCharArray(all->product_string), QStringLiteral("Kestrin (simulated)"));
        QCOMPARE(QString::fromWCharArray(all->serial_number), QStringLiteral("SIM0001"));
        // The strings compared above belong to the list, so it is freed only after the last of
        // them was read.
        hid_free_enumeration(all);

        hid_device_info *sensor = hid_enumerate(0x2047, 0x0301);
        QVERIFY(sensor);
        hid_free_enumeration(sensor);
        // A vendor alone that does not match, and the right vendor with the wrong product, both
        // give a null list.
        QVERIFY(!hid_enumerate(0x046d, 0));
        QVERIFY(!hid_enumerate(0x2047, 0x0302));
    }

    void absentSensor()
    {
        qputenv("KESTRIN_SIM_ABSENT", "1");
        QVERIFY(!hid_enumerate(0, 0));
        QVERIFY(!hid_open(0x2047, 0x0301, nullptr));
    }

    // With a presence file the sensor is plugged in while the file exists:
    // unplugged, nothing is listed or opened, and a handle opened before
    // fails its reads for good, even once the sensor is back.
    void presenceFollowsTheFile()
    {
        // The path is only named here. Nothing has created the file yet, so the test begins with
        // the sensor unplugged.
        const QString present = dir.filePath("present");
        qputenv("KESTRIN_SIM_PRESENT_FILE", present.toLocal8Bit());
        QVERIFY(!hid_enumerate(0x2047, 0x0301));
        QVERIFY(!hid_open(0x2047, 0x0301, nullptr));

        QFile file(present);
        // Opening for writing creates the file. It stays empty, as its existence is what counts.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        hid_device_info *listed = hid_enumerate(0x2047, 0x0301);
        QVERIFY(listed);
        hid_free_enumeration(listed);
        hid_device *dev = openNonblocking();
        QVERIFY(dev);
        unsigned char report[64];
        // A nonblocking read gives 0 while no report is queued, so the read is tried again for up
        // to five seconds. No script is set here, so the reports are those the library sends
        // without one.
        QTRY_VERIFY_WITH_TIMEOUT(hid_read(dev, report, sizeof report) > 0, 5000);

        QVERIFY(QFile::remove(present));
        QCOMPARE(hid_read(dev, report, sizeof report), -1);
        QVERIFY(!hid_enumerate(0x2047, 0x0301));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(hid_read(dev, report, sizeof report), -1);
        hid_close(dev);

        // The failure sticks to the old handle, not to the sensor: a handle opened after the file
        // came back gets reports again.
        dev = openNonblocking();
        QVERIFY(dev);
        QTRY_VERIFY_WITH_TIMEOUT(hid_read(dev, report, sizeof report) > 0, 5000);
        hid_close(dev);
    }

    void opensOnlyTheSensor()
    {
        // The product must match, and so must a serial number when one is given. The other tests
        // pass a null serial, which accepts any.
        QVERIFY(!hid_open(0x2047, 0x0302, nullptr));
        QVERIFY(!hid_open(0x2047, 0x0301, L"OTHER"));
        hid_device *dev = hid_open(0x2047, 0x0301, L"SIM0001");
        QVERIFY(dev);
        hid_close(dev);
    }

    void strings()
    {
        hid_device *dev = hid_open(0x2047, 0x0301, nullptr);
        QVERIFY(dev);
        wchar_t text[255];
        QCOMPARE(hid_get_manufacturer_string(dev, text, 255), 0);
        QCOMPARE(QString::fromWCharArray(text), QStringLiteral("Talvo"));
        QCOMPARE(hid_get_product_string(dev, text, 255), 0);
        QCOMPARE(QString::fromWCharArray(text), QStringLiteral("Kestrin (simulated)"));
        QCOMPARE(hid_get_serial_number_string(dev, text, 255), 0);
        QCOMPARE(QString::fromWCharArray(text), QStringLiteral("SIM0001"));
        // Cut to the capacity, always terminated.
        QCOMPARE(hid_get_product_string(dev, text, 4), 0);
        // A capacity of 4 holds three characters and the terminator, so "Kestrin (simulated)"
        // becomes "Kes".
        QCOMPARE(QString::fromWCharArray(text), QStringLiteral("Kes"));
        // Index 1 gives the manufacturer again. An index without a string, such as 9, is an error
        // and not an empty text.
        QCOMPARE(hid_get_indexed_string(dev, 1, text, 255), 0);
        QCOMPARE(QString::fromWCharArray(text), QStringLiteral("Talvo"));
        QCOMPARE(hid_get_indexed_string(dev, 9, text, 255), -1);
        hid_close(dev);
    }

    void reportsSentAreAcceptedAndLogged()
    {
        hid_device *dev = hid_open(0x2047, 0x0301, nullptr);
        QVERIFY(dev);
        // Byte 0 is the report ID and counts towards the 17. The eleven bytes not listed are zero
        // by the rules of array initialization.
        unsigned char feature[17] = {0x02, 0xA0, 0x0A, 0x00, 0x00, 0x11};
        QCOMPARE(hid_send_feature_report(dev, feature, 17), 17);
        // hidapi takes the ID of the wanted report from byte 0 of the buffer, so it is set before
        // the call. The buffer is larger than the report, and the result is the report's own
        // length.
        unsigned char reply[256] = {0x02};
        // The answer is the feature report last sent.
        QCOMPARE(hid_get_feature_report(dev, reply, 256), 17);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(reply), 17),
                 QByteArray(reinterpret_cast<char *>(feature), 17));
        unsigned char out[17] = {0x01, 0x80};
        QCOMPARE(hid_write(dev, out, 17), 17);
        hid_close(dev);

        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Other tests write to the same log, so the lines are searched for rather than compared by
        // position.
        const QList<QByteArray> lines = log.readAll().split('\n');
        QVERIFY(lines.contains("sent feature report: 02 a0 0a 00 00 11 00 00 00 00 00 00 00 00 00 00 00"));
        QVERIFY(lines.contains("sent output report: 01 80 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
        QVERIFY(lines.contains("hid_write 17 = 17"));
    }

    // Each row gives a script, the length passed to hid_read, the result expected from it and the
    // sample the report should carry.
    void reads_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("result");
        QTest::addColumn<unsigned>("sample");

        // 4660 is 0x1234, so byte 2 holds 0x34 and byte 3 holds 0x12: 52 + 256 * 18 = 4660. The
        // comment line before it yields no report.
        QTest::newRow("sample") << QByteArray("# one value\n4660\n") << 256 << 64 << 0x1234u;
        QTest::newRow("cut to the length") << QByteArray("7\n") << 17 << 17 << 7u;
        // 70000 is above the largest sample, 65535, and "bogus" is no number. Neither takes a
        // slot, so the first report carries 12.
        QTest::newRow("invalid lines left out") << QByteArray("bogus\n70000\n12\n") << 256 << 64 << 12u;
        QTest::newRow("no report") << QByteArray("-\n") << 256 << 0 << 0u;
        QTest::newRow("error") << QByteArray("error\n") << 256 << -1 << 0u;
        // A report queued before the error is still handed out first: the one read made here gets
        // 5, not -1.
        QTest::newRow("error with reports queued") << QByteArray("5\nerror\n") << 256 << 64 << 5u;
    }

    void reads()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, length);
        QFETCH(int, result);
        QFETCH(unsigned, sample);
        useScript(script);
        hid_device *dev = openNonblocking();
        unsigned char buffer[256];
        // A fill that is neither zero nor a value the reports use here shows which bytes hid_read
        // wrote.
        std::memset(buffer, 0xEE, sizeof buffer);
        // There is one read and no retry, so the first slot must count as soon as the device is
        // open.
        QCOMPARE(hid_read(dev, buffer, std::size_t(length)), result);
        if (result > 0) {
            QCOMPARE(unsigned(buffer[2]) + 256u * unsigned(buffer[3]), sample);
            // The rest of the report is zero, and nothing beyond it is touched.
            QCOMPARE(buffer[0], 0);
            if (result == 64)
                QCOMPARE(buffer[63], 0);
            // The result is at most 64 and the buffer has 256 bytes, so this index is the first
            // byte past the report and still in the buffer.
            QCOMPARE(buffer[result], 0xEE);
        }
        if (result < 0)
            QVERIFY(hid_error(dev));
        hid_close(dev);
    }

    // The 100 reports overrun the queue of 64, so the oldest 36 are dropped and the first one read
    // is 37.
    void queueKeepsTheLatest64InOrder()
    {
        QByteArray text;
        for (int i = 1; i <= 100; ++i)
            text += QByteArray::number(i) + '\n';
        // Without "repeat" the last line of a script goes on for good. Ending on "-" keeps the
        // value 100 from being queued again and again, which would push out the older reports.
        text += "-\n";
        useScript(text);
        hid_device *dev = openNonblocking();
        // Long past the end of the script: every report has been played, and
        // the slots without a report after it pushed none out.
        std::this_thread::sleep_for(std::chrono::milliseconds(1700));
        unsigned char buffer[256];
        for (unsigned expected = 37; expected <= 100; ++expected) {
            QCOMPARE(hid_read(dev, buffer, 256), 64);
            // The values stay below 256, so the low byte alone is the sample.
            QCOMPARE(unsigned(buffer[2]), expected);
        }
        QCOMPARE(hid_read(dev, buffer, 256), 0);
        hid_close(dev);
    }

    void blockingReadWaitsForTheNextReport()
    {
        // Five slots without a report come first. The handle stays in blocking mode, so the read
        // has to wait through them and may not return 0. The report then carries 300 as 44 + 256 *
        // 1.
        useScript("-\n-\n-\n-\n-\n300\n");
        hid_device *dev = hid_open(0x2047, 0x0301, nullptr);
        QVERIFY(dev);
        unsigned char buffer[256];
        QCOMPARE(hid_read(dev, buffer, 256), 64);
        QCOMPARE(unsigned(buffer[2]) + 256 * unsigned(buffer[3]), 300u);
        hid_close(dev);
    }

    // A script with "repeat" plays from its start again after the end.
    void repeatingScriptPlaysAgain()
    {
        useScript("repeat\n1\n2\n-\n3\n");
        hid_device *dev = openNonblocking();
        QVERIFY(dev);
        QList<unsigned> samples;
        unsigned char buffer[256];
        // The deadline ends the loop when reports stop coming, and the size check below then fails
        // instead of the test hanging.
        QDeadlineTimer deadline(30000);
        while (samples.size() < 12 && !deadline.hasExpired()) {
            if (hid_read(dev, buffer, 256) == 64)
                samples << unsigned(buffer[2]);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A failing QCOMPARE leaves the function at once, so the handle is closed before the first
        // one.
        hid_close(dev);
        QCOMPARE(samples.size(), 12);
        // One round has four slots but three reports, so twelve samples are four rounds of 1, 2,
        // 3. Sample 3, for example, is 3 % 3 + 1 = 1 again.
        for (int i = 0; i < samples.size(); ++i)
            QCOMPARE(samples[i], unsigned(i % 3 + 1));
    }

private:
    // Writes the text to a file and names it in the environment. It has to run before the device
    // is opened.
    void useScript(const QByteArray &text)
    {
        // The counter gives script1.txt, script2.txt and so on, so a later script does not
        // overwrite an earlier one.
        const QString path = dir.filePath(QString("script%1.txt").arg(++scripts));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        qputenv("KESTRIN_SIM_SCRIPT", path.toLocal8Bit());
    }

    // The mode is set only on a handle that was opened; when the open fails, null goes back to the
    // caller.
    hid_device *openNonblocking()
    {
        hid_device *dev = hid_open(0x2047, 0x0301, nullptr);
        if (dev)
            hid_set_nonblocking(dev, 1);
        return dev;
    }

    // Holds the log, the scripts and the presence file, and removes them when the test object is
    // destroyed.
    QTemporaryDir dir;
    QString logPath;
    int scripts = 0;
};

QTEST_MAIN(TestSimSensorLibrary)
#include "simsensor_library.moc"
