/*
 * Turns script values into one another: texts to numbers and date serials, serials to calendar
 * parts and display texts, and numbers to decimal digit strings. Dates travel as doubles counted
 * in days; dateFromText fills a DateParts that dateSerial packs, and dateText unpacks it again
 * through dateParts before printing. Digit work starts with digitsOf, may pass through
 * roundDigits, and ends in integerDigits and fractionDigits, which rely on the form those two
 * leave behind. Text that does not parse gives nullopt, so the caller picks the error, while fail
 * is what throws.
 */
#include "report/engine/vbconvert.h"

#include "report/common/errors.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vellium::engine::vb {

namespace {

// Day 0 of the serial scale, 30 December 1899, as a Julian day; 1 January 1900 is therefore serial
// 2.
const qint64 kBaseDay = QDate(1899, 12, 30).toJulianDay();

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000';
}

// Gives -1 both for a character that is no digit and for a digit too large for the base, such as 8
// in an octal number.
int digitValue(QChar c, int base)
{
    int v = -1;
    if (c >= u'0' && c <= u'9')
        v = c.unicode() - u'0';
    else if (c >= u'a' && c <= u'f')
        v = c.unicode() - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        v = c.unicode() - u'A' + 10;
    return v < base ? v : -1;
}

// &H and &O numbers: up to 16 bits they read as a signed 16-bit value, up to
// 32 bits as a signed 32-bit one; longer ones are no number.
std::optional<double> radixNumber(QStringView t)
{
    // The prefix alone is no number; at least one digit must follow it.
    if (t.size() < 3 || t[0] != u'&')
        return std::nullopt;
    const QChar kind = t[1].toUpper();
    const int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
    if (!base)
        return std::nullopt;
    quint64 value = 0;
    for (qsizetype i = 2; i < t.size(); ++i) {
        const int d = digitValue(t[i], base);
        if (d < 0)
            return std::nullopt;
        value = value * base + d;
        // Checked after each digit, so value cannot overflow its 64 bits however long the text is.
        // Leading zeros do no harm.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    // The narrowing casts supply the sign: &HFFFF gives -1, &H10000 gives 65536 and &HFFFFFFFF
    // gives -1 again.
    if (value <= 0xFFFF)
        return double(qint16(quint16(value)));
    return double(qint32(quint32(value)));
}

QString two(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

} // namespace

// An invalid time counts as midnight.
double dateSerial(QDate date, QTime time)
{
    const double days = double(date.toJulianDay() - kBaseDay);
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0;
    // Before day 0 the time of day is taken away from the day number, so the whole part still
    // names the day: 29 December 1899 at 06:00 is -1.25, not -0.75. dateParts relies on this.
    return days >= 0 ? days + fraction : days - fraction;
}

double dateSerial(const DateParts &p)
{
    return dateSerial(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

bool isDateSerial(double serial)
{
    // A time on a negative day pushes the serial further from zero, hence the room below the
    // minimum. 0.999994 of a day is about 86399.48 seconds, which still rounds to the last second
    // of that day.
    return std::isfinite(serial) && serial >= kMinDateSerial - 0.999994 && serial <= kMaxDateSerial;
}

std::optional<DateParts> dateParts(double serial)
{
    if (!isDateSerial(serial))
        return std::nullopt;
    // Truncation towards zero and the absolute fraction undo dateSerial on both sides of day 0:
    // -1.25 gives day -1 and 0.25, which is 06:00.
    const double whole = std::trunc(serial);
    qint64 seconds = std::llround(std::fabs(serial - whole) * 86400.0);
    QDate date = QDate::fromJulianDay(kBaseDay + qint64(whole));
    // Rounding to whole seconds can reach midnight: 1.999999 gives 86400 seconds and becomes
    // 00:00:00 of day 2. The next day is right for negative serials too, as their time also runs
    // forward.
    if (seconds >= 86400) {
        seconds -= 86400;
        date = date.addDays(1);
    }
    // The range is checked on the final date, after a possible carry into the next day.
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        return std::nullopt;
    DateParts p;
    p.year = date.year();
    p.month = date.month();
    p.day = date.day();
    p.hour = int(seconds / 3600);
    p.minute = int(seconds / 60 % 60);
    p.second = int(seconds % 60);
    // Qt numbers Monday 1 to Sunday 7; this makes Sunday 1 and Saturday 7, the order weekdayName
    // expects.
    p.weekday = date.dayOfWeek() % 7 + 1;
    p.dayOfYear = date.dayOfYear();
    return p;
}

// Weeks start on Sunday and week 1 is the one holding 1 January, however short. If that day is a
// Saturday, day 1 gives (0 + 6) / 7 + 1 = 1 and day 2 already gives week 2.
int weekOfYear(const DateParts &p)
{
    const int firstWeekday = QDate(p.year, 1, 1).dayOfWeek() % 7 + 1;
    return (p.dayOfYear - 1 + firstWeekday - 1) / 7 + 1;
}

// Copies the accepted characters into a plain ASCII number for strtod and requires the whole text
// to be used up. Empty or blank text is no number.
std::optional<double> numberFromText(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    const QStringView t = text.mid(b, e - b);
    if (t.isEmpty())
        return std::nullopt;
    if (t[0] == u'&')
        return radixNumber(t);

    std::string plain;
    plain.reserve(size_t(t.size()));
    qsizetype i = 0;
    if (t[i] == u'+' || t[i] == u'-')
        plain += char(t[i++].unicode());
    int digits = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            plain += char(c.unicode());
            ++digits;
        } else if (c == u',' && digits > 0) {
            // Commas are dropped anywhere after the first digit of the whole part, without
            // checking groups of three: both "1,234" and "12,34" read as 1234. After the point a
            // comma ends the number and the text is refused.
            continue;
        } else {
            break;
        }
    }
    if (i < t.size() && t[i] == u'.') {
        plain += '.';
        for (++i; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
            plain += char(t[i].unicode());
            ++digits;
        }
    }
    // Digits on either side of the point are enough, so ".5" and "5." pass while "." and "-" do
    // not.
    if (!digits)
        return std::nullopt;
    // D marks an exponent just as E does; strtod gets an e for both. A mark without digits, as in
    // "1e", refuses the text.
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E' || t[i] == u'd' || t[i] == u'D')) {
        plain += 'e';
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            plain += char(t[i++].unicode());
        int expDigits = 0;
        for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i, ++expDigits)
            plain += char(t[i].unicode());
        if (!expDigits)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    const double v = std::strtod(plain.c_str(), nullptr);
    // An exponent too large for a double, as in "1e999", is refused here instead of becoming
    // infinity.
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> dateFromText(QStringView text)
{
    // Date and time are both optional, and the two separators of a date must be the same
    // character. The object is static, so the pattern is built once.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(?:(\\d{1,4})([-/.])(\\d{1,2})\\2(\\d{1,4})|(\\d{1,4})年(\\d{1,2})月(\\d{1,2})日)?"
                       "\\s*(?:(上午|下午)?\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*(上午|下午|AM|PM|A|P)?)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    const bool hasDate = m.hasCaptured(1) || m.hasCaptured(5);
    const bool hasTime = m.hasCaptured(9);
    // The pattern also matches blank text, which is no date.
    if (!hasDate && !hasTime)
        return std::nullopt;

    DateParts p;
    if (hasDate) {
        const int first = m.hasCaptured(1) ? 1 : 5;
        const QString a = m.captured(first), bText = m.captured(first == 1 ? 3 : 6),
                      c = m.captured(first == 1 ? 4 : 7);
        int y, mo, d;
        // Three or more digits mark the year: "2020-5-6" starts with it and "5/6/2020" is month,
        // day, year. With short numbers throughout the year comes first, so "20-5-6" is 6 May
        // 2020. Two-digit years below 30 fall in the 2000s, others in the 1900s.
        if (first == 5 || a.size() >= 3) {
            y = a.toInt(), mo = bText.toInt(), d = c.toInt();
            if (a.size() <= 2)
                y += y < 30 ? 2000 : 1900;
        } else if (c.size() >= 3) {
            mo = a.toInt(), d = bText.toInt(), y = c.toInt();
        } else {
            y = a.toInt(), mo = bText.toInt(), d = c.toInt();
            y += y < 30 ? 2000 : 1900;
        }
        if (!QDate::isValid(y, mo, d) || y < 100 || y > 9999)
            return std::nullopt;
        p.year = y, p.month = mo, p.day = d;
    }
    if (hasTime) {
        int h = m.captured(9).toInt();
        const int n = m.captured(10).toInt();
        const int s = m.hasCaptured(11) ? m.captured(11).toInt() : 0;
        // A half-day mark before the time wins over one after it.
        QString half = m.captured(8);
        if (half.isEmpty())
            half = m.captured(12).toUpper();
        if (!half.isEmpty()) {
            if (h < 1 || h > 12)
                return std::nullopt;
            const bool pm = half == u"下午" || half.startsWith(u'P');
            // Hour 12 counts as 0 within its half: 12 AM becomes 0, 12 PM becomes 12 and 3 PM
            // becomes 15.
            h = h % 12 + (pm ? 12 : 0);
        }
        if (h > 23 || n > 59 || s > 59)
            return std::nullopt;
        p.hour = h, p.minute = n, p.second = s;
    }
    // A time without a date keeps the default day of DateParts, and a date without a time its
    // default time.
    return dateSerial(p);
}

QString numberText(double value)
{
    // Catches negative zero as well, which would otherwise print as "-0".
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    char buf[48];
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 prints as 0.3. From 1E+15 upwards
    // the exponent form appears.
    std::snprintf(buf, sizeof buf, "%.15G", value);
    return QString::fromLatin1(buf);
}

QString shortDateText(const DateParts &p)
{
    return QStringLiteral("%1-%2-%3").arg(p.year).arg(p.month).arg(p.day);
}

QString longDateText(const DateParts &p)
{
    return QStringLiteral("%1年%2月%3日").arg(p.year).arg(p.month).arg(p.day);
}

QString longTimeText(const DateParts &p)
{
    return QStringLiteral("%1:%2:%3").arg(p.hour).arg(two(p.minute), two(p.second));
}

// A serial outside the date range is printed as a plain number. The missing date is tested first,
// so parts with neither date nor time print as a time.
QString dateText(double serial)
{
    const auto p = dateParts(serial);
    if (!p)
        return numberText(serial);
    if (!p->hasDate())
        return longTimeText(*p);
    if (!p->hasTime())
        return shortDateText(*p);
    return shortDateText(*p) + u' ' + longTimeText(*p);
}

QString monthName(int month, bool abbreviated)
{
    static const char16_t *const full[] = {u"一月", u"二月", u"三月", u"四月", u"五月", u"六月",
                                           u"七月", u"八月", u"九月", u"十月", u"十一月", u"十二月"};
    if (month < 1 || month > 12)
        return QString();
    return abbreviated ? QString::number(month) + u'月' : QString::fromUtf16(full[month - 1]);
}

QString weekdayName(int weekday, bool abbreviated)
{
    static const char16_t *const names[] = {u"日", u"一", u"二", u"三", u"四", u"五", u"六"};
    if (weekday < 1 || weekday > 7)
        return QString();
    return (abbreviated ? QStringLiteral("周") : QStringLiteral("星期")) + QString::fromUtf16(names[weekday - 1]);
}

QString amPmText(bool pm)
{
    return pm ? QStringLiteral("下午") : QStringLiteral("上午");
}

Digits digitsOf(double value)
{
    Digits d;
    if (value == 0 || !std::isfinite(value))
        return d;
    d.negative = value < 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // d.dddddddddddddde+XX
    d.digits.reserve(15);
    d.digits += buf[0];
    const char *p = buf + 2;
    while (*p && *p != 'e')
        d.digits += *p++;
    const int exponent = *p ? std::atoi(p + 1) : 0;
    // The exponent counts from after the first digit, while pointPos counts from before it.
    d.pointPos = exponent + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    while (!d.digits.empty() && d.digits.front() == '0') {
        d.digits.erase(d.digits.begin());
        --d.pointPos;
    }
    if (d.digits.empty())
        d = Digits();
    return d;
}

// Keeps every digit of a 64-bit integer, where the double overload stops at fifteen. 1200 gives
// "12" with pointPos 4.
Digits digitsOf(qint64 value)
{
    Digits d;
    if (value == 0)
        return d;
    d.negative = value < 0;
    // Unsigned subtraction gives the magnitude of the lowest qint64 too, which negating the signed
    // value could not.
    const quint64 magnitude = d.negative ? quint64(0) - quint64(value) : quint64(value);
    d.digits = std::to_string(magnitude);
    d.pointPos = int(d.digits.size());
    while (d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Rounds on decimal digits, not on the binary value. For 123.45 and one decimal, keep is 4 and the
// dropped 5 is an exact half: halfEven gives 123.4, otherwise 123.5. Negative decimals round left
// of the point. The negative flag stays as it was even if no digits remain.
void roundDigits(Digits &n, int decimals, bool halfEven)
{
    const qint64 keep = qint64(n.pointPos) + decimals;
    if (keep >= qint64(n.digits.size()))
        return;
    // The first digit lies below the place being rounded, so the value is under half a unit and
    // becomes zero: 0.04 to no decimals.
    if (keep < 0) {
        n.digits.clear();
        n.pointPos = 0;
        return;
    }
    bool up = n.digits[size_t(keep)] >= '5';
    // Digits never end in 0, so a 5 that is the last digit is an exact half.
    if (halfEven && n.digits[size_t(keep)] == '5' && qint64(n.digits.size()) == keep + 1)
        up = keep > 0 && (n.digits[size_t(keep - 1)] - '0') % 2 == 1;
    n.digits.resize(size_t(keep));
    if (up) {
        qint64 i = keep - 1;
        while (i >= 0 && n.digits[size_t(i)] == '9') {
            n.digits[size_t(i)] = '0';
            --i;
        }
        if (i < 0) {
            // Every kept digit was 9, or none was kept. 9.96 to one decimal turns "99" into "100"
            // and moves pointPos from 1 to 2, which makes 10.
            n.digits.insert(n.digits.begin(), '1');
            ++n.pointPos;
        } else {
            ++n.digits[size_t(i)];
        }
    }
    // Restores the rule that digits never end in 0, which the exact-half test needs on a later
    // call.
    while (!n.digits.empty() && n.digits.back() == '0')
        n.digits.pop_back();
    if (n.digits.empty())
        n.pointPos = 0;
}

// Empty for values below 1, so a leading 0 is up to the caller. Dropped zeros come back: "12" with
// pointPos 4 gives "1200".
std::string integerDigits(const Digits &n)
{
    if (n.pointPos <= 0 || n.digits.empty())
        return std::string();
    const size_t len = n.digits.size();
    if (size_t(n.pointPos) <= len)
        return n.digits.substr(0, size_t(n.pointPos));
    return n.digits + std::string(size_t(n.pointPos) - len, '0');
}

std::string fractionDigits(const Digits &n)
{
    const qint64 len = qint64(n.digits.size());
    if (n.pointPos >= len)
        return std::string();
    if (n.pointPos >= 0)
        return n.digits.substr(size_t(n.pointPos));
    // A negative pointPos counts the zeros between the point and the first digit: 0.04 is "4" with
    // -1 and gives "04".
    return std::string(size_t(-n.pointPos), '0') + n.digits;
}

double roundHalfEven(double value)
{
    // Follows the current floating-point rounding mode, which by default sends halves to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(value);
}

} // namespace vellium::engine::vb

namespace vellium::engine::vb {

// A number without an entry gives a null text, so the one-argument fail then throws with an empty
// description.
QString errorText(int number)
{
    switch (number) {
    case 5: return QStringLiteral("无效的过程调用或参数");
    case 6: return QStringLiteral("溢出");
    case 7: return QStringLiteral("内存不足");
    case 9: return QStringLiteral("下标越界");
    case 11: return QStringLiteral("除数为零");
    case 13: return QStringLiteral("类型不匹配");
    case 14: return QStringLiteral("字符串空间不足");
    case 17: return QStringLiteral("不能执行所要求的操作");
    case 28: return QStringLiteral("堆栈空间溢出");
    case 70: return QStringLiteral("没有权限");
    case 94: return QStringLiteral("无效使用 Null");
    case 450: return QStringLiteral("错误的参数个数或无效的参数属性值");
    case 501: return QStringLiteral("非法赋值");
    case 1002: return QStringLiteral("语法错误");
    case 1005: return QStringLiteral("缺少 '('");
    case 1006: return QStringLiteral("缺少 ')'");
    case 1010: return QStringLiteral("缺少标识符");
    case 1011: return QStringLiteral("缺少 '='");
    case 1012: return QStringLiteral("缺少 'If'");
    case 1013: return QStringLiteral("无效数字");
    case 1014: return QStringLiteral("无效字符");
    case 1015: return QStringLiteral("未结束的字符串常量");
    case 1017: return QStringLiteral("缺少 'Then'");
    case 1024: return QStringLiteral("缺少语句");
    case 1025: return QStringLiteral("缺少语句结束");
    case 1041: return QStringLiteral("名称重定义");
    default: return QString();
    }
}

void fail(int number)
{
    fail(number, errorText(number));
}

void fail(int number, const QString &description)
{
    throw VelliumError(number, description);
}

} // namespace vellium::engine::vb
