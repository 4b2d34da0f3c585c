// The classification of window messages and udev actions into device
// actions, row by row.

#include <QtTest>

#include "platform/devicemessage.h"

// Lets a DeviceAction sit in a QVariant, the form in which the test tables keep their cells;
// addColumn and QFETCH below both depend on it.
Q_DECLARE_METATYPE(DeviceAction)

class TestDeviceMessage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with windowMessages by name: it fills the table first, then the test
    // runs once for each row. The expected values separate two kinds of "nothing to do": None for
    // messages of no interest and for arrivals that are not interfaces, Unknown for device-change
    // events that have no mapping.
    void windowMessages_data()
    {
        QTest::addColumn<unsigned>("message");
        QTest::addColumn<quint64>("wParam");
        QTest::addColumn<quint32>("deviceType");
        QTest::addColumn<DeviceAction>("action");

        const unsigned paint = 0x000F;
        const unsigned deviceChange = 0x0219;
        QTest::newRow("paint") << paint << quint64(0) << quint32(0) << DeviceAction::Paint;
        // A paint message ignores its parameters: 0x8000 with type 5 would be an arrival under a
        // device change, and is still Paint here.
        QTest::newRow("paint with parameters") << paint << quint64(0x8000) << quint32(5) << DeviceAction::Paint;
        QTest::newRow("device nodes changed") << deviceChange << quint64(0x0007) << quint32(0) << DeviceAction::Change;
        // For wParam 0x8000 the device type decides: 5 gives Arrival, while 2, 3 and 6 in the next
        // rows give None.
        QTest::newRow("arrival of an interface") << deviceChange << quint64(0x8000) << quint32(5) << DeviceAction::Arrival;
        QTest::newRow("arrival of a volume") << deviceChange << quint64(0x8000) << quint32(2) << DeviceAction::None;
        QTest::newRow("arrival of a port") << deviceChange << quint64(0x8000) << quint32(3) << DeviceAction::None;
        QTest::newRow("arrival of a handle") << deviceChange << quint64(0x8000) << quint32(6) << DeviceAction::None;
        QTest::newRow("removal of an interface") << deviceChange << quint64(0x8004) << quint32(5) << DeviceAction::Removal;
        // Removal, unlike arrival, does not depend on the type: a volume (2) is reported just as
        // an interface (5) is.
        QTest::newRow("removal of a volume") << deviceChange << quint64(0x8004) << quint32(2) << DeviceAction::Removal;
        QTest::newRow("query remove") << deviceChange << quint64(0x8001) << quint32(5) << DeviceAction::Unknown;
        QTest::newRow("remove pending") << deviceChange << quint64(0x8003) << quint32(5) << DeviceAction::Unknown;
        QTest::newRow("configuration changed") << deviceChange << quint64(0x0018) << quint32(0) << DeviceAction::Unknown;
        QTest::newRow("custom event") << deviceChange << quint64(0x8006) << quint32(5) << DeviceAction::Unknown;
        QTest::newRow("zero") << deviceChange << quint64(0) << quint32(0) << DeviceAction::Unknown;
        // The parameters are those of an interface arrival, so a classifier that looked at wParam
        // before the message number would fail on this row.
        QTest::newRow("key down") << 0x0100u << quint64(0x8000) << quint32(5) << DeviceAction::None;
        QTest::newRow("timer") << 0x0113u << quint64(0x0007) << quint32(0) << DeviceAction::None;
        QTest::newRow("null message") << 0x0000u << quint64(0) << quint32(0) << DeviceAction::None;
    }

    void windowMessages()
    {
        QFETCH(unsigned, message);
        QFETCH(quint64, wParam);
        QFETCH(quint32, deviceType);
        QFETCH(DeviceAction, action);
        QCOMPARE(classifyWindowMessage(message, std::uintptr_t(wParam), deviceType), action);
    }

    // Names must match exactly and in lower case. Whatever is not add, remove or change becomes
    // Unknown, and None does not occur in this table.
    void udevActions_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("null");
        QTest::addColumn<DeviceAction>("action");

        QTest::newRow("add") << QByteArray("add") << false << DeviceAction::Arrival;
        QTest::newRow("remove") << QByteArray("remove") << false << DeviceAction::Removal;
        QTest::newRow("change") << QByteArray("change") << false << DeviceAction::Change;
        QTest::newRow("bind") << QByteArray("bind") << false << DeviceAction::Unknown;
        QTest::newRow("unbind") << QByteArray("unbind") << false << DeviceAction::Unknown;
        QTest::newRow("move") << QByteArray("move") << false << DeviceAction::Unknown;
        QTest::newRow("upper case") << QByteArray("ADD") << false << DeviceAction::Unknown;
        // These two rows catch a comparison limited to the shorter length: "ad" is the start of
        // "add", and "add" is the start of "added".
        QTest::newRow("prefix of add") << QByteArray("ad") << false << DeviceAction::Unknown;
        QTest::newRow("longer than add") << QByteArray("added") << false << DeviceAction::Unknown;
        QTest::newRow("empty") << QByteArray("") << false << DeviceAction::Unknown;
        // A null QByteArray still hands out a pointer to an empty string, so the null column is
        // what makes the test pass a real null pointer.
        QTest::newRow("no action") << QByteArray() << true << DeviceAction::Unknown;
    }

    void udevActions()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, null);
        QFETCH(DeviceAction, action);
        QCOMPARE(classifyUdevAction(null ? nullptr : name.constData()), action);
    }

    // The sensor told from other devices by what udev and Windows name.
    void sensorIdentity_data()
    {
        // One table serves three checks. The kind picks the function, and second is read for "ids"
        // alone, so the other rows leave it empty.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("sensor");

        QTest::newRow("ids") << "ids" << "2047" << "0301" << true;
        // "301" must count the same as "0301", so the ids are compared by value and not as text.
        QTest::newRow("ids, lower-case hex") << "ids" << "2047" << "301" << true;
        QTest::newRow("ids of a mouse") << "ids" << "046d" << "c077" << false;
        QTest::newRow("same vendor, other product") << "ids" << "2047" << "0302" << false;
        QTest::newRow("ids swapped") << "ids" << "0301" << "2047" << false;
        // A valid number followed by a stray character is refused as a whole; parsing that stopped
        // at the x would accept 2047.
        QTest::newRow("ids with junk") << "ids" << "2047x" << "0301" << false;
        QTest::newRow("empty ids") << "ids" << "" << "" << false;
        // The parts are vendor, product and a third number. The third may be 100 or 0 without
        // changing the answer, but it has to be there: "2047/301" is refused below.
        QTest::newRow("product property") << "product" << "2047/301/100" << "" << true;
        QTest::newRow("product property with zeros") << "product" << "2047/0301/0" << "" << true;
        QTest::newRow("product property of a hub") << "product" << "1d6b/2/515" << "" << false;
        QTest::newRow("product property, vendor only") << "product" << "2047/301" << "" << false;
        QTest::newRow("product property, empty parts") << "product" << "2047//100" << "" << false;
        // Letter case and the part after the second # do not matter: SIM0001 here and 7&1&0 in the
        // next row both belong to the sensor.
        QTest::newRow("interface name") << "name" << "\\\\?\\USB#VID_2047&PID_0301#SIM0001#{a5dcbf10-6530-11d2-901f-00c04fb951ed}" << "" << true;
        QTest::newRow("interface name, lower case") << "name" << "\\\\?\\usb#vid_2047&pid_0301#7&1&0#{a5dcbf10-6530-11d2-901f-00c04fb951ed}" << "" << true;
        QTest::newRow("interface name of a mouse") << "name" << "\\\\?\\USB#VID_046D&PID_C077#5&2&0#{a5dcbf10-6530-11d2-901f-00c04fb951ed}" << "" << false;
        QTest::newRow("interface name, other product") << "name" << "\\\\?\\USB#VID_2047&PID_0300#1#{a5dcbf10-6530-11d2-901f-00c04fb951ed}" << "" << false;
        // The text ends in the middle of the product id, which must give a plain no and not a
        // match on the digits present.
        QTest::newRow("interface name cut short") << "name" << "\\\\?\\USB#VID_2047&PID_03" << "" << false;
        QTest::newRow("empty interface name") << "name" << "" << "" << false;
    }

    void sensorIdentity()
    {
        QFETCH(QString, kind);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, sensor);
        if (kind == "ids") {
            // The temporaries made by toLatin1() live until the comparison is finished, so the
            // pointers stay valid during the call.
            QCOMPARE(isSensorUsbIds(first.toLatin1().constData(), second.toLatin1().constData()), sensor);
        } else if (kind == "product") {
            QCOMPARE(isSensorProductProperty(first.toLatin1().constData()), sensor);
        } else {
            // Kept in a named variable so that the buffer behind c_str() outlives the call.
            const std::wstring name = first.toStdWString();
            QCOMPARE(isSensorInterfaceName(name.c_str()), sensor);
        }
    }

    void sensorIdentityOfNothing()
    {
        // One argument is null and the other is right, in turn, so neither position can go
        // unchecked.
        QVERIFY(!isSensorUsbIds(nullptr, "0301"));
        QVERIFY(!isSensorUsbIds("2047", nullptr));
        QVERIFY(!isSensorProductProperty(nullptr));
        QVERIFY(!isSensorInterfaceName(nullptr));
    }
};

QTEST_MAIN(TestDeviceMessage)
#include "tst_devicemessage.moc"
