#pragma once
// A window's side of the ties between records (shell/records.h): the
// in-use check a delete asks before its question.

#include "shell/records.h"

#include <QString>

namespace pelora {

// The in-use checks before a delete's question: true (refused) after the
// first tie's message, or after the error box when the checks fail.
bool refusedInUse(const QString &table, int id);

} // namespace pelora
