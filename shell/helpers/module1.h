#pragma once
// The shared record access every window uses: the one connection, the
// signed-in user, record sets, new ids, and the database-backed checks.
// Values a user typed or a record holds always travel as bound values;
// only program constants (table and column names, codes, ids) are written
// into statement text.

#include "platform/ado.h"

#include <QString>
#include <functional>
#include <QStringList>
#include <QVariantList>

class QWidget;

namespace pelora {

using platform::ado::RecordsetPtr;

// The program's one connection, created on first use, opened by the sign-in.
platform::ado::Connection &cnMain();
// The signed-in user's trimmed name; empty before a sign-in.
extern QString strCurUser;

// Shows the error's description in a plain OK box with the program's title.
void ShowErrorBox(const QString &description);
// A failure of the data layer, shown in a box with the given buttons and
// title (the program's when empty): a lost connection is told once, not at
// every later action.
void ShowDbError(const platform::ado::Error &error, int buttons = 0, const QString &title = QString());

// A record set of the query on cnMain. On failure shows the error box and
// returns a set that is not open.
RecordsetPtr OpenRs(const QString &sql, const QVariantList &params = {});

// Largest value of the column plus one, 1 for an empty table; 0 after the
// error box when the query fails or the next id would pass 32767.
qint16 Get_NewID(const QString &table, const QString &column);

// Largest value of the column plus one on the connection; throws
// platform::ado::Error ("溢出" past 32767).
qint16 nextId(platform::ado::Connection &cn, const QString &table, const QString &column);

// Writes a new record under the largest id plus one. Another desk may take
// that id a moment before this one writes it: then the next id is taken and
// `insert` runs again, up to `attempts` times. Returns the id written;
// throws the insert's platform::ado::Error for any other failure.
qint16 insertWithNewId(platform::ado::Connection &cn, const QString &table, const QString &column,
                       const std::function<void(qint16 id)> &insert, int attempts = 20);

// True (refused) when a row of the table meets the condition, after the
// message; also true after the error box when the query fails. The
// condition compares with '?' marks whose values are params.
bool Is_Used(const QString &fields, const QString &table, const QString &condition,
             const QString &message, const QVariantList &params = {});

// True (refused) when the control's trimmed text already stands in the
// column; the message names the label and the focus goes to the control.
// A failing query lets the value through after the error box.
bool Existed_Test(QWidget *control, const QString &column, const QString &table, const QString &label);

// The values of one parameter list, and the Chinese names of all customers.
RecordsetPtr Get_Csz(int id);
RecordsetPtr Get_KhList();

// True (refused) when no lease gives the room to the customer: the focus
// goes to the room field, then errStr is shown. A failing query throws
// platform::ado::Error to the caller.
bool IsNotRightRoom(QWidget *objName1, QWidget *objName2, const QString &errStr);

// The first field of every row of an open record set as text, in the
// order returned (a Null as the empty text; blanks at both ends removed
// when `trim`); nothing for a set that is not open.
QStringList firstColumn(const RecordsetPtr &rs, bool trim = false);

// The text of a field (line edit, combo box, text edit, spin or date box).
QString controlText(const QWidget *control);

} // namespace pelora
