#include "shell/helpers/module1.h"
#include "shell/helpers/fields.h"

#include "platform/msgbox.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <limits>

using namespace platform;
using platform::ado::Error;
using platform::ado::Recordset;

namespace pelora {

QString strCurUser;

namespace {
void closeMain();
}

ado::Connection &cnMain()
{
    // Lives for the whole run and is closed when the application object
    // goes, while the database drivers are still there: a static object
    // would be closed after them.
    static ado::Connection *cn = [] {
        qAddPostRoutine(closeMain);
        return new ado::Connection;
    }();
    return *cn;
}

namespace {
void closeMain()
{
    cnMain().Close();
}
} // namespace

void ShowErrorBox(const QString &description)
{
    MsgBox(description, vbOKOnly);
}

void ShowDbError(const Error &error, int buttons, const QString &title)
{
    // Every later action on a lost connection fails the same way; the user
    // needs to hear it once.
    if (error.failure() == ado::Failure::ConnectionLost) {
        static QString toldFor;
        if (toldFor == cnMain().connectionName())
            return;
        toldFor = cnMain().connectionName();
    }
    MsgBox(error.description(), buttons, title);
}

QStringList firstColumn(const RecordsetPtr &rs, bool trim)
{
    QStringList out;
    if (rs && rs->isOpen())
        for (int r = 0; r < rs->rowCount(); ++r) {
            const QVariant v = rs->cell(r, 0);
            const QString text = v.isNull() ? QString() : v.toString();
            out << (trim ? text.trimmed() : text);
        }
    return out;
}

QString controlText(const QWidget *control)
{
    if (auto *e = qobject_cast<const QLineEdit *>(control))
        return e->text();
    if (auto *c = qobject_cast<const QComboBox *>(control))
        return c->currentText();
    if (auto *t = qobject_cast<const QTextEdit *>(control))
        return t->toPlainText();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(control))
        return p->toPlainText();
    if (auto *s = qobject_cast<const QAbstractSpinBox *>(control))
        return s->text();
    return QString();
}

RecordsetPtr OpenRs(const QString &sql, const QVariantList &params)
{
    RecordsetPtr rs(new Recordset);
    try {
        rs->Open(sql, cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, params);
    } catch (const Error &e) {
        ShowDbError(e);
    }
    return rs;
}

qint16 Get_NewID(const QString &table, const QString &column)
{
    try {
        return nextId(cnMain(), table, column);
    } catch (const Error &e) {
        ShowDbError(e);
        return 0;
    }
}

qint16 nextId(ado::Connection &cn, const QString &table, const QString &column)
{
    Recordset rs;
    rs.Open(QStringLiteral("select max(%1) from %2").arg(column, table), cn);
    const QVariant v = rs.Fields(0).Value();
    if (v.isNull())
        return 1;
    bool ok = false;
    const qlonglong next = v.toLongLong(&ok) + 1;
    if (!ok)
        throw Error(QStringLiteral("类型不匹配"));
    if (next > std::numeric_limits<qint16>::max() || next < std::numeric_limits<qint16>::min())
        throw Error(QStringLiteral("溢出"), 6);
    return qint16(next);
}

namespace {

// On PostgreSQL the desks of this program take a table's next id one at a
// time: a lock of the session, not of a transaction, so the insert may run
// its own. Without it a desk adding records back to back can take the id
// again and again before a slower one gets its turn.
class NextIdTurn {
public:
    NextIdTurn(ado::Connection &cn, const QString &table) : m_cn(cn)
    {
        if (!cn.isPostgres())
            return;
        m_key = kNamespace + qint64(qHash(table.toLower()) & 0x7fffffff);
        cn.Execute(QStringLiteral("select pg_advisory_lock(?)"), {m_key});
        m_held = true;
    }
    ~NextIdTurn()
    {
        if (!m_held)
            return;
        try {
            m_cn.Execute(QStringLiteral("select pg_advisory_unlock(?)"), {m_key});
        } catch (const Error &) {
            // A lost connection has let go of the lock itself.
        }
    }
    NextIdTurn(const NextIdTurn &) = delete;
    NextIdTurn &operator=(const NextIdTurn &) = delete;

private:
    static constexpr qint64 kNamespace = qint64(0x50454c4f) << 32; // "PELO"
    ado::Connection &m_cn;
    qint64 m_key = 0;
    bool m_held = false;
};

} // namespace

qint16 insertWithNewId(ado::Connection &cn, const QString &table, const QString &column,
                       const std::function<void(qint16 id)> &insert, int attempts)
{
    for (int attempt = 1;; ++attempt) {
        const NextIdTurn turn(cn, table);
        const qint16 id = nextId(cn, table, column);
        try {
            insert(id);
            return id;
        } catch (const Error &e) {
            if (attempt >= attempts || e.failure() != ado::Failure::Duplicate)
                throw;
            // Only a clash on the id itself is another desk's race; a
            // clash on a name is the caller's to tell.
            Recordset rs;
            rs.Open(QStringLiteral("select count(*) from %1 where %2=?").arg(table, column), cn,
                    ado::adOpenKeyset, ado::adLockReadOnly, -1, {id});
            if (rs.cell(0, 0).toInt() == 0)
                throw;
        }
    }
}

bool Is_Used(const QString &fields, const QString &table, const QString &condition, const QString &message,
             const QVariantList &params)
{
    try {
        Recordset rs;
        QString sql = QStringLiteral("select %1 from %2").arg(fields, table);
        if (!condition.trimmed().isEmpty())
            sql += QStringLiteral(" where ") + condition;
        rs.Open(sql, cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, params);
        if (rs.RecordCount() > 0) {
            MsgBox(message, vbInformation);
            return true;
        }
        return false;
    } catch (const Error &e) {
        ShowDbError(e);
        return true;
    }
}

bool Existed_Test(QWidget *control, const QString &column, const QString &table, const QString &label)
{
    try {
        Recordset rs;
        rs.Open(QStringLiteral("select %1 from %2 where %1=?").arg(column.trimmed(), table.trimmed()), cnMain(),
                ado::adOpenKeyset, ado::adLockOptimistic, -1, {trimmed(control)});
        if (rs.RecordCount() > 0) {
            MsgBox(QStringLiteral("您输入的") + label + QStringLiteral("已经存在!"), vbInformation);
            if (control)
                control->setFocus();
            return true;
        }
        return false;
    } catch (const Error &e) {
        ShowDbError(e);
        return false;
    }
}

RecordsetPtr Get_Csz(int id)
{
    return OpenRs(QStringLiteral("select csz from csz where id=%1").arg(id));
}

RecordsetPtr Get_KhList()
{
    return OpenRs(QStringLiteral("select zwmc from kg_kh"));
}

bool IsNotRightRoom(QWidget *objName1, QWidget *objName2, const QString &errStr)
{
    const QString room = trimmed(objName1);
    const QString customer = trimmed(objName2);
    Recordset rs;
    rs.Open(QStringLiteral("select kg_zl.id from kg_zl, kg_kh, fc_cc "
                           "where kg_zl.khid=kg_kh.id and kg_zl.fjid=fc_cc.id and fc_cc.fjh=? and kg_kh.zwmc=?"),
            cnMain(), ado::adOpenKeyset, ado::adLockOptimistic, -1, {room, customer});
    const bool leased = rs.RecordCount() > 0;
    rs.Close();
    if (!leased) {
        if (objName1)
            objName1->setFocus();
        MsgBox(errStr, vbInformation);
        return true;
    }
    return false;
}

} // namespace pelora
