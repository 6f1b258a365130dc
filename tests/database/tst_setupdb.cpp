#include "database/dbsetup.h"
#include "platform/ado.h"
#include "shell/helpers/levels.h"
#include "shell/helpers/passwordhash.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

using testsupport::TestDatabase;

class TstSetupDb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createsEveryTableAndSeed()
    {
        TestDatabase db(QStringLiteral("初始'pw"));
        const QStringList expected{
            "qx_yh", "qx_qx", "csm", "csz", "fc_zy", "fc_cc", "kg_kh", "kg_zl", "kf_wp", "yan_list", "sf_sx",
            "sf_st", "kf_zx", "kf_ys", "kf_sf", "wt_fw", "kf_pg", "kf_wz", "wd_wd", "gs_sb", "gs_bj", "gs_br",
            "gs_ws", "gs_wr", "bh_bj", "bh_lh", "qj_fw", "ba_db", "ba_tc", "ba_xf", "rs_yg", "rs_px", "rs_gb"};
        QStringList names = dbsetup::tableNames();
        QCOMPARE(names.size(), expected.size());
        for (const QString &t : expected) {
            QVERIFY2(names.contains(t), qPrintable(t));
            // Each really exists in the new database.
            QVERIFY(db.scalar(QStringLiteral("select count(*) from %1").arg(t)).isValid());
        }
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from csm")).toInt(), 18);
        QCOMPARE(db.scalar(QStringLiteral("select csmc from csm where id=13")).toString(), QStringLiteral("房间类型"));
        QCOMPARE(db.scalar(QStringLiteral("select csmc from csm where id=17")).toString(), QStringLiteral("表名称"));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from qx_yh")).toInt(), 1);
        const QString mm = db.scalar(QStringLiteral("select mm from qx_yh where yhm=?"), {pelora::kAdminUser}).toString();
        QVERIFY(pelora::isHashedPassword(mm));
        QVERIFY(pelora::passwordMatches(QStringLiteral("初始'pw"), mm));
    }

    void refusesToOverwrite()
    {
        TestDatabase db;
        db.exec(QStringLiteral("insert into fc_zy (id, dlmc) values (1, 'keep')"));
        try {
            dbsetup::createDatabase(db.connectionString(), QStringLiteral("x"), db.folder());
            QFAIL("overwrote an existing database");
        } catch (const dbsetup::SetupError &e) {
            QVERIFY(e.message().contains(QStringLiteral("不会覆盖")));
        }
        QCOMPARE(db.scalar(QStringLiteral("select dlmc from fc_zy")).toString(), QStringLiteral("keep"));
    }

    void refusesBadTargets_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::newRow("no driver") << "Database=x.db";
        QTest::newRow("unknown driver") << "Driver=Access;Database=x.mdb";
        QTest::newRow("name with SQL") << "Driver=PostgreSQL;Server=127.0.0.1;Port=1;Database=x;drop";
        QTest::newRow("name with quote") << "Driver=PostgreSQL;Server=127.0.0.1;Port=1;Database=a\"b";
    }
    void refusesBadTargets()
    {
        QFETCH(QString, connection);
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(dbsetup::SetupError,
                                 dbsetup::createDatabase(connection, QStringLiteral("x"), dir.path()));
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstSetupDb)
#include "tst_setupdb.moc"
