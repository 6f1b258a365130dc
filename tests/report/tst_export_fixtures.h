#pragma once
// What the export tests and the export benchmark share: a grid source with
// the members the grid export reads, and answers to the table-name dialog.

#include "report/export/tableform.h"
#include "tst_engine_fixtures.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// A grid source: the members the grid export reads, by name.
class ExportColumn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER caption)
    Q_PROPERTY(bool Visible MEMBER visible)
    Q_PROPERTY(int Position MEMBER position)
    Q_PROPERTY(int Group MEMBER group)
public:
    Q_INVOKABLE QString CellText(const QVariant &bookmark) const { return cells.value(bookmark.toInt() - 500); }
    QString caption;
    bool visible = true;
    int position = 0;
    int group = 0;
    QStringList cells;
};

class ExportGroup : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Visible MEMBER visible)
public:
    bool visible = true;
};

class ExportGrid : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER caption)
    Q_PROPERTY(int Rows MEMBER rows)
    Q_PROPERTY(QObject *Columns READ columnList)
    Q_PROPERTY(QObject *Groups READ groupList)
public:
    QObject *columnList() { return &columns; }
    QObject *groupList() { return &groups; }
    Q_INVOKABLE QVariant AddItemBookmark(int row) const { return row + 500; }
    ExportColumn *add(const QString &caption, int position, const QStringList &cells, bool visible = true)
    {
        auto *column = new ExportColumn;
        column->setParent(this);
        column->caption = caption;
        column->position = position;
        column->cells = cells;
        column->visible = visible;
        columns.items.append(column);
        rows = qMax(rows, int(cells.size()));
        return column;
    }
    QString caption;
    int rows = 0;
    enginefixtures::GridList columns;
    enginefixtures::GridList groups;
};

// Types the given names into the table-name dialog each time it shows, an
// empty one pressing Cancel.
class TableFormAnswers : public QObject {
public:
    explicit TableFormAnswers(QStringList names) : m_names(std::move(names)) { qApp->installEventFilter(this); }
    ~TableFormAnswers() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *form = qobject_cast<vellium::Table_Form *>(watched);
        if (form && event->type() == QEvent::Show) {
            const QString name = m_names.isEmpty() ? QString() : m_names.takeFirst();
            ++shown;
            QMetaObject::invokeMethod(
                this,
                [form, name] {
                    form->txtTable->setText(name);
                    QTest::mouseClick(name.isEmpty() ? form->cmdCancle : form->cmdOK, Qt::LeftButton);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
    int shown = 0;

private:
    QStringList m_names;
};
