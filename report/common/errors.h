#pragma once
// Errors of the report library: a number and a description taken from the
// message catalogue, in the user's language, when the error is raised.
// They derive from the component layer's error, so a host that drives the
// library by member name receives them as its own (number, description).

#include "platform/com.h"

#include <QString>
#include <optional>

namespace vellium {

// The numbers the model and the controls raise. All four lie in the object
// error range; the same number may carry different texts (see raiseError).
enum ErrorNumber : int {
    errOutOfRange = int(0x80047D70),    // with text 2104, 2105 (DataMode) or 2108 (GroupField)
    errFieldNotFound = int(0x80047D71), // with text 2108 (a detail field key)
    errEmptyConnection = int(0x80047D72), // with text 2103
    errIndexType = int(0x80047D73),     // with text 2106
    errCreateWorkTable = 519,           // with text 2009 (the engine)
    errResourceNotFound = 326,          // a catalogue number without text
};

// Catalogue numbers that error descriptions use.
enum ResourceId : int {
    resTitle = 0,
    resMissingText = 1,
    resCreateTableFailed = 2009,
    resEmptyConnection = 2103,
    resOutOfRange = 2104,
    resBadDataMode = 2105,
    resIndexType = 2106,
    resNoSuchField = 2108,
};

class VelliumError : public platform::com::Error {
public:
    VelliumError(int number, const QString &description) : platform::com::Error(number, description) {}
    ~VelliumError() override;
};

// The catalogue text of a string resource id in the current user's
// language (English for a language without a table of its own). Throws
// VelliumError(errResourceNotFound) for a number without text.
QString resString(int id);
// The same without raising: nothing for a number without text.
std::optional<QString> findResString(int id);

// Throws VelliumError(number, text looked up now). The one-argument form
// takes the number's usual text: 2104 for errOutOfRange, 2108 for
// errFieldNotFound, 2103 for errEmptyConnection, 2106 for errIndexType, 2009
// for errCreateWorkTable; any other number gets the generic "application-
// defined" description. Give the text explicitly where the number carries
// another one: raiseError(errOutOfRange, resBadDataMode).
[[noreturn]] void raiseError(int number);
[[noreturn]] void raiseError(int number, int resourceId);

} // namespace vellium
