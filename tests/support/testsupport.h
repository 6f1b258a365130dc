#pragma once
// What the tests share: a fresh database of the kind the run asks for,
// a private program folder for connect.ini, and recorders for message
// boxes, the program's end and beeps.

#include "platform/msgbox.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QWidget;

namespace platform::ado {
class Connection;
}

namespace testsupport {

// "sqlite" or "postgres", from PELORA_TEST_DRIVER (sqlite when unset).
QString driver();
bool isPostgres();

// A database holding exactly the schema and seed rows, the administrator's
// password being `adminPassword`; nothing an earlier test case wrote is in
// it. Several may be alive at once, each a database of its own.
class TestDatabase {
public:
    explicit TestDatabase(const QString &adminPassword = QStringLiteral("admin-pw"));
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    QString connectionString() const { return m_connectionString; }
    // The folder playing the program folder (connect.ini goes here).
    QString folder() const { return m_dir.path(); }
    // Writes connect.ini into the folder with the given content (default:
    // this database's connection string as its first line), and makes the
    // folder the program folder.
    void writeConnectIni(const QByteArray &content) const;
    void writeConnectIni() const;

    // Opens pelora::cnMain() on this database (closing it first).
    void openMain() const;
    // Runs one statement on a connection of its own.
    void exec(const QString &sql, const QVariantList &params = {}) const;
    // Makes the database refuse an insert or a delete ("insert", "delete")
    // on the table, of every row or of the rows that meet the condition
    // (written with new. or old. as a trigger's condition is), with the
    // message in the error's text.
    void refuse(const QString &event, const QString &table, const QString &condition, const QString &message) const;
    // Takes the refusal of that event on the table back.
    void allow(const QString &event, const QString &table) const;
    // First column of every row of a query, as texts, sorted: a list
    // compared whole, whatever order the database returns.
    QStringList sortedTexts(const QString &sql, const QVariantList &params = {}) const;
    // First column of the first row of a query on a connection of its own.
    QVariant scalar(const QString &sql, const QVariantList &params = {}) const;
    // Desks working at the same moment: each desk (numbered from 1) on a
    // thread and a connection of its own runs `step` for rounds 0 to
    // rounds - 1. Returns the descriptions of the failures the steps threw.
    QStringList atOnce(int desks, int rounds,
                       const std::function<void(platform::ado::Connection &cn, int desk, int round)> &step) const;

private:
    platform::ado::Connection &side() const;
    mutable std::unique_ptr<platform::ado::Connection> m_side;
    QTemporaryDir m_dir;
    QString m_connectionString;
    QString m_pgDatabase;
};

// Answers every message box and keeps what it showed.
class MsgBoxRecorder {
public:
    MsgBoxRecorder();
    ~MsgBoxRecorder();
    // Answers, in order, for the boxes that ask; without one a box gets
    // its first button.
    void answer(int result) { m_answers.push_back(result); }
    QList<platform::MsgBoxCall> calls;
    QStringList texts() const;
    QString last() const { return calls.isEmpty() ? QString() : calls.last().text; }
    void clear() { calls.clear(); }

private:
    std::deque<int> m_answers;
};

// The report library registered for this test process in a registry of
// its own, as the program's set-up registers it for the user, so windows
// holding a report control open whatever the machine's registry says.
// Registers once per process; false when the library could not be
// registered.
bool registerReportLibrary();

// Types text into a widget key by key, Chinese characters included (the
// test library's own keyClicks knows only ASCII keys).
void typeText(class QWidget *widget, const QString &text);

// Cases of a figure typed or dropped into a number box that holds the
// window's 0: columns focus ("mouse", "tab", "emptied", "none"), route
// ("keys", "drop"), typed, price, total (the price over two months) and
// beeps.
void zeroBoxCases();
// Gives the box the focus as a case's `focus` says: a click left of its
// right-aligned 0, Tab from `before`, or a click and Backspace, which
// refills the 0; "none" leaves the focus on `before`.
void focusZeroBox(QLineEdit *box, QWidget *before, const QString &focus);
// Puts the text into the box by the case's route: typed key by key, or
// dropped left of its 0.
void enterIntoZeroBox(QLineEdit *box, const QString &route, const QString &text);

// The desktop's opener as the test makes it, alone on PATH while this
// lives: an xdg-open that writes the address it is handed into a file and
// ends with `exitCode`, or with no exit code no opener at all.
class StandInOpener {
public:
    explicit StandInOpener(std::optional<int> exitCode);
    ~StandInOpener();
    StandInOpener(const StandInOpener &) = delete;
    StandInOpener &operator=(const StandInOpener &) = delete;
    // What it was handed; empty while it has not run.
    QString handed() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

// Counts ends of the program and beeps instead of doing them.
class ProgramRecorder {
public:
    ProgramRecorder();
    ~ProgramRecorder();
    int ends = 0;
    int beeps = 0;
};

} // namespace testsupport
