// The simulated sensor's script format, line by line and as a whole.

#include <QtTest>

#include <sstream>

#include "simscript.h"

// Lets the enum travel in a QVariant, which is how QtTest keeps a column's values. It must stand
// at global scope and before the first addColumn or QFETCH with this type.
Q_DECLARE_METATYPE(simscript::Line::Kind)

class TestSimScript : public QObject
{
    Q_OBJECT

private slots:
    // The rows cover each kind of line. The value is 0 for every kind but a sample, so a rejected
    // number leaves no partial value behind.
    void lines_data()
    {
        using K = simscript::Line::Kind;
        QTest::addColumn<QString>("text");
        QTest::addColumn<K>("kind");
        QTest::addColumn<unsigned>("value");

        QTest::newRow("sample") << "511" << K::Sample << 511u;
        QTest::newRow("zero") << "0" << K::Sample << 0u;
        QTest::newRow("largest") << "65535" << K::Sample << 65535u;
        QTest::newRow("leading zeros") << "0007" << K::Sample << 7u;
        QTest::newRow("surrounding blanks") << "  1023\t" << K::Sample << 1023u;
        // A carriage return counts as a blank, so a script with CRLF line ends reads the same as
        // one without.
        QTest::newRow("carriage return") << "42\r" << K::Sample << 42u;
        QTest::newRow("no report") << "-" << K::NoReport << 0u;
        QTest::newRow("error") << "error" << K::Error << 0u;
        QTest::newRow("comment") << "# quiet room" << K::Skip << 0u;
        QTest::newRow("indented comment") << "   #x" << K::Skip << 0u;
        QTest::newRow("blank") << "" << K::Skip << 0u;
        QTest::newRow("only blanks") << " \t " << K::Skip << 0u;
        // One above the largest sample. Together with the row for 65535 it pins the limit from
        // both sides.
        QTest::newRow("too large") << "65536" << K::Invalid << 0u;
        // This number does not fit 64 bits either. It must be rejected and not wrap round into the
        // valid range.
        QTest::newRow("far too large") << "99999999999999999999999" << K::Invalid << 0u;
        // A dash means "no report" only when it stands alone; followed by a digit or another dash
        // it is invalid.
        QTest::newRow("negative") << "-1" << K::Invalid << 0u;
        QTest::newRow("plus sign") << "+5" << K::Invalid << 0u;
        QTest::newRow("hex") << "0x1ff" << K::Invalid << 0u;
        QTest::newRow("fraction") << "511.5" << K::Invalid << 0u;
        QTest::newRow("two numbers") << "511 512" << K::Invalid << 0u;
        // A comment needs a line of its own. After a sample it makes the whole line invalid.
        QTest::newRow("trailing comment") << "511 # x" << K::Invalid << 0u;
        QTest::newRow("upper case error") << "ERROR" << K::Invalid << 0u;
        QTest::newRow("two dashes") << "--" << K::Invalid << 0u;
        QTest::newRow("mark") << "# mark" << K::Mark << 0u;
        QTest::newRow("mark with text") << "  # mark  walked past \r" << K::Mark << 0u;
        // The word has to end after "mark", with a blank or the end of the line. Anything else, as
        // here or in the next row, is an ordinary comment, which is skipped and not reported as
        // invalid.
        QTest::newRow("a word after mark is a comment") << "# marker" << K::Skip << 0u;
        QTest::newRow("mark without its blank is a comment") << "#mark" << K::Skip << 0u;
        QTest::newRow("repeat") << " repeat " << K::Repeat << 0u;
        QTest::newRow("upper case repeat") << "REPEAT" << K::Invalid << 0u;
    }

    void lines()
    {
        QFETCH(QString, text);
        QFETCH(simscript::Line::Kind, kind);
        QFETCH(unsigned, value);
        const simscript::Line line = simscript::parseLine(text.toStdString());
        QCOMPARE(line.kind, kind);
        QCOMPARE(line.value, value);
        // A reason is given exactly when the line is invalid: both sides are truth values, so a
        // missing reason fails as much as a needless one.
        QCOMPARE(line.reason.empty(), kind != simscript::Line::Invalid);
    }

    void scriptKeepsSlotsAndReportsProblems()
    {
        std::istringstream in("# head\n511\n\n-\nbogus\nerror\n700\n");
        const simscript::Script script = simscript::parseScript(in);
        // The comment, the blank line and "bogus" take no slot, which leaves 511, "-", "error" and
        // 700. The error keeps its slot, since it is something the sensor does and not a fault of
        // the script.
        QCOMPARE(script.slotLines.size(), std::size_t(4));
        QCOMPARE(script.slot(0).value, 511u);
        QCOMPARE(script.slot(1).kind, simscript::Line::NoReport);
        QCOMPARE(script.slot(2).kind, simscript::Line::Error);
        QCOMPARE(script.slot(3).value, 700u);
        QCOMPARE(script.problems.size(), std::size_t(1));
        QCOMPARE(script.problems[0].lineNumber, std::size_t(5));
    }

    void marksAreNotSlots()
    {
        std::istringstream in("511\n# mark walked past\n512\n# mark\n");
        const simscript::Script script = simscript::parseScript(in);
        QCOMPARE(script.slotLines.size(), std::size_t(2));
        // The mark between the two samples takes no slot, so 512 follows 511 directly.
        QCOMPARE(script.slot(1).value, 512u);
        QVERIFY(script.problems.empty());
        // The text of a mark loses the blanks on both sides. A mark without text gives an empty
        // string.
        QCOMPARE(simscript::parseLine("# mark  walked past ").text, std::string("walked past"));
        QCOMPARE(simscript::parseLine("# mark").text, std::string());
    }

    // With "repeat" the whole script plays again, wherever the line is.
    void repeatingScript()
    {
        std::istringstream in("1\nrepeat\n2\n3\n");
        const simscript::Script script = simscript::parseScript(in);
        QVERIFY(script.repeats);
        // The "repeat" line sets a flag and is not a slot itself, so 2 follows 1 although "repeat"
        // stands between them.
        QCOMPARE(script.slotLines.size(), std::size_t(3));
        const unsigned expected[] = {1, 2, 3, 1, 2, 3, 1};
        for (std::size_t i = 0; i < 7; ++i)
            QCOMPARE(script.slot(i).value, expected[i]);
        // The index wraps by the number of slots: 3000001 % 3 is 1, the second slot, with value 2.
        QCOMPARE(script.slot(3000001).value, 2u);
    }

    void lastLineRepeats()
    {
        std::istringstream in("1\n2\n");
        const simscript::Script script = simscript::parseScript(in);
        QCOMPARE(script.slot(1).value, 2u);
        // Without "repeat", an index past the end gives the last slot however far it goes.
        QCOMPARE(script.slot(2).value, 2u);
        QCOMPARE(script.slot(1000000).value, 2u);
    }

    void emptyScriptHasNoReports()
    {
        std::istringstream in("# nothing\n\n");
        const simscript::Script script = simscript::parseScript(in);
        QVERIFY(script.slotLines.empty());
        // With no slot there is no last line to hold, so any index gives "no report" instead of
        // reading past an empty list.
        QCOMPARE(script.slot(0).kind, simscript::Line::NoReport);
        QCOMPARE(script.slot(99).kind, simscript::Line::NoReport);
    }

    void missingFile()
    {
        // Failure to read a file is told by the return value, apart from the problems of single
        // lines.
        simscript::Script script;
        QVERIFY(!simscript::loadScript("no-such-folder/no-such-script.txt", script));
    }

    void shippedScriptIsClean()
    {
        const QString path = qEnvironmentVariable("KESTRIN_SOURCE_DIR")
                             + "/tools/simsensor/scripts/quiet-then-step.txt";
        simscript::Script script;
        QVERIFY2(simscript::loadScript(path.toStdString(), script), qPrintable(path));
        QVERIFY(script.problems.empty());
        // At 100 slots a second, 1000 slots are the ten seconds before the first motion, so the
        // script must be longer than that.
        QVERIFY(script.slotLines.size() > 1000);
        // The demo goes on: motion every 30 s, the first at 10 s.
        QVERIFY(script.repeats);
        // These seconds lie outside the motion. 41 shows that it is over within a second, and 300,
        // 3599 and 36000 leave 0, 29 and 0 when divided by 30, not 10.
        for (std::size_t second : {0, 5, 9, 11, 20, 29, 35, 39, 41, 300, 3599, 36000})
            QVERIFY2(script.slot(second * 100).value < 600, qPrintable(QString::number(second)));
        // Each of these leaves 10 when divided by 30. Adding 50 slots looks half a second into the
        // motion: second 40 reads slot 4050.
        for (std::size_t second : {10, 40, 70, 3610, 36010})
            QVERIFY2(script.slot(second * 100 + 50).value > 1900, qPrintable(QString::number(second)));
    }
};

QTEST_MAIN(TestSimScript)
#include "tst_simscript.moc"
