#pragma once
// The enumerations a host reads and writes through the report members.
// Each is its own type with a fixed 32-bit underlying type, so a value a
// member stores unchecked (a label type of 7, a preview style of 7) is still
// a valid value of it, and constants that share a name keep their own values
// (RptBatch is 4 as a DataMode and 0 as a ReportType). The meta-object of the
// namespace carries the constant names, so a host can turn a name into a
// value through any property of these types.

#include <QObject>

namespace vellium {
Q_NAMESPACE

enum class DataMode : int { rptrecordset = 0, RptGrid = 1, rpttable = 2, RptSql = 3, RptBatch = 4 };
Q_ENUM_NS(DataMode)

enum class ReportType : int { RptBatch = 0, RptInteractive = 1 };
Q_ENUM_NS(ReportType)

enum class PrinterStyle : int { RptDefault = 0, RptSide = 1, RptLen = 2 };
Q_ENUM_NS(PrinterStyle)

enum class PreviewStyle : int { modal = 0, modeless = 1 };
Q_ENUM_NS(PreviewStyle)

enum class PreviewSize : int { Rpt50percent = 0, Rpt100percent = 1, Rpt150percent = 2 };
Q_ENUM_NS(PreviewSize)

enum class BorderStyle : int {
    RptNon = 0,
    RptFixedSingle = 1,
    RptSizeable = 2,
    RptFixedDialog = 3,
    RptFixedToolWindow = 4,
    RptSizeableToolWindow = 5
};
Q_ENUM_NS(BorderStyle)

enum class WindowState : int { RptNormal = 0, RptMininized = 1, RptMaxnized = 2 };
Q_ENUM_NS(WindowState)

enum class AlignType : int { alignLeft = 0, alignRight = 1, alignCenter = 2 };
Q_ENUM_NS(AlignType)

enum class DataType : int { sqlString = 0, sqlDateTime = 1, sqlNumeric = 2, sqlBoolean = 3, sqlinteger = 4 };
Q_ENUM_NS(DataType)

enum class FunDataType : int { Field = 0, Formula = 1 };
Q_ENUM_NS(FunDataType)

enum class FunType : int { Rptsum = 0, RptAve = 1, RptMax = 2, RptMin = 3 };
Q_ENUM_NS(FunType)

enum class SiteType : int { RptLeft = 0, RptRight = 1, Rptcenter = 2, RptNone = 3, RptColumns = 4 };
Q_ENUM_NS(SiteType)

enum class LabelTypeSet : int { LblNormal = 0, LblPageNum = 1, LblPageFirstNo = 2, LblPageLastNo = 3 };
Q_ENUM_NS(LabelTypeSet)

} // namespace vellium
