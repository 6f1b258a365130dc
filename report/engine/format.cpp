/*
 * Turns a QVariant into text under a pattern such as "#,##0.00" or "yyyy/mm/dd". formatValue first
 * reduces the value to a Scalar, then takes the compiled Pattern from a cache kept per thread; its
 * first section decides whether the whole pattern is for numbers, dates or texts. The section
 * parsers do the interpreting once, leaving tokens and counts that the format functions only walk
 * through, so the two halves must agree on what each count means. Bad patterns and values without
 * a scalar form are reported through vb::fail. Loading the library also installs the formatter as
 * the probe for item patterns.
 */
#include "report/engine/format.h"

#include "report/common/errors.h"
#include "report/engine/script.h"
#include "report/engine/vbconvert.h"
#include "report/model/numformat.h"

#include <QDateTime>
#include <QHash>

#include <limits>
#include <memory>
#include <vector>

namespace vellium::engine {

namespace {

// Raised for a pattern that cannot be split into sections and for a serial that vb::dateParts
// turns down. A value of an unsupported type raises the other one.
constexpr int errInvalidCall = 5;
constexpr int errTypeMismatch = 13;

// ------------------------------------------------------------------ values

// A value as the formatter sees it.
struct Scalar {
    // The kind tells which field counts: integer for Bool and Integer, real for Real and Date,
    // text for Text. The other fields keep their defaults.
    enum Kind { Empty, Null, Bool, Integer, Real, Date, Text } kind = Empty;
    qint64 integer = 0;
    double real = 0; // also the serial of a date
    QString text;

    // True counts as -1 although it is stored as 1. Empty, Null and Text fall to real and give 0,
    // so callers sort those kinds out first.
    double number() const { return kind == Integer ? double(integer) : kind == Bool ? (integer ? -1.0 : 0.0) : real; }
};

// An invalid variant becomes Empty and a null one Null. Both tests come before the type switch,
// which would otherwise turn a typed null into an ordinary 0 or an empty text. The two kinds stay
// apart because patterns can have a section of their own for Null.
Scalar scalarOf(const QVariant &v)
{
    Scalar s;
    if (!v.isValid())
        return s;
    if (v.isNull()) {
        s.kind = Scalar::Null;
        return s;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        s.kind = Scalar::Bool;
        s.integer = v.toBool() ? 1 : 0;
        return s;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
    case QMetaType::Long: case QMetaType::ULong:
        s.kind = Scalar::Integer;
        s.integer = v.toLongLong();
        return s;
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // Values up to 9223372036854775807 stay exact as integers. Larger ones would turn negative
        // in a qint64, so they go on as doubles and keep only a double's precision.
        if (u <= qulonglong(std::numeric_limits<qint64>::max())) {
            s.kind = Scalar::Integer;
            s.integer = qint64(u);
        } else {
            s.kind = Scalar::Real;
            s.real = double(u);
        }
        return s;
    }
    case QMetaType::Double: case QMetaType::Float:
        s.kind = Scalar::Real;
        s.real = v.toDouble();
        return s;
    case QMetaType::QDate:
        s.kind = Scalar::Date;
        s.real = vb::dateSerial(v.toDate());
        return s;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        s.kind = Scalar::Date;
        s.real = vb::dateSerial(dt.date(), dt.time());
        return s;
    }
    case QMetaType::QTime:
        s.kind = Scalar::Date;
        // 30 December 1899 is day zero of serial dates, so a bare time becomes just the fraction
        // of a day: 18:00 is 0.75.
        s.real = vb::dateSerial(QDate(1899, 12, 30), v.toTime());
        return s;
    case QMetaType::QString: case QMetaType::QChar: case QMetaType::QByteArray:
        s.kind = Scalar::Text;
        s.text = v.toString();
        return s;
    default:
        break;
    }
    // Other scalar types that know their number (exact decimals, for one).
    if (v.canConvert<double>() && !v.canConvert<QVariantList>()) {
        // canConvert only says that the types have a conversion; ok tells whether this value got
        // through it. A value that did not ends in the type mismatch below.
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok) {
            s.kind = Scalar::Real;
            s.real = d;
            return s;
        }
    }
    vb::fail(errTypeMismatch);
}

// Integers take the qint64 path because a double cannot hold every whole number above 2^53; the
// last digits of a long number would change. Dates are handled by their serial, so a number
// pattern can show them too.
vb::Digits digitsOf(const Scalar &s)
{
    if (s.kind == Scalar::Integer)
        return vb::digitsOf(s.integer);
    if (s.kind == Scalar::Bool)
        return vb::digitsOf(qint64(s.integer ? -1 : 0));
    return vb::digitsOf(s.real);
}

QString plainText(const Scalar &s)
{
    switch (s.kind) {
    case Scalar::Empty: case Scalar::Null: return QString();
    case Scalar::Bool: return s.integer ? QStringLiteral("True") : QStringLiteral("False");
    case Scalar::Integer: return QString::number(s.integer);
    case Scalar::Real: return vb::numberText(s.real);
    case Scalar::Date: return vb::dateText(s.real);
    case Scalar::Text: return s.text;
    }
    return QString();
}

// For number patterns: a text that reads as a number becomes that number;
// any other text stays text (and is given back as it is).
Scalar readNumber(const Scalar &s)
{
    if (s.kind != Scalar::Text)
        return s;
    if (const auto n = vb::numberFromText(s.text)) {
        Scalar r;
        r.kind = Scalar::Real;
        r.real = *n;
        return r;
    }
    return s;
}

// For date patterns: a text that reads as a date becomes that date, one that
// reads as a number the date of that serial number; others stay text.
Scalar readDate(const Scalar &s)
{
    if (s.kind != Scalar::Text)
        return s;
    // The date reading is tried first, so a text that can be read both ways is taken as a date and
    // not as a serial number.
    if (const auto d = vb::dateFromText(s.text)) {
        Scalar r;
        r.kind = Scalar::Date;
        r.real = *d;
        return r;
    }
    return readNumber(s);
}

// ---------------------------------------------------------------- patterns

enum class Kind { Number, Date, Text };

// A section parser emits Literal and the tokens of its own group only. formatText leans on this:
// whatever is not a Literal counts there as a placeholder.
enum class T : quint8 {
    Literal,
    // numbers
    Zero, Hash, Point, GroupComma, ScaleComma, Percent, Exponent,
    // dates
    General, Day, Day2, DayAbbr, DayName, ShortDate, LongDate, Weekday, WeekOfYear,
    Month, Month2, MonthAbbr, MonthName, Quarter, DayOfYear, Year2, Year4,
    Hour, Hour2, Minute, Minute2, Second, Second2, LongTime,
    AmPmUpper, AmPmLower, APUpper, APLower, AmPmLocale, DateSep, TimeSep,
    // texts
    CharAt, CharAmp,
};

struct Token {
    T type = T::Literal;
    QString text;        // literal text; the letter of an exponent
    bool expPlus = false;
};

// One part of a pattern, with the counts its renderer needs. For "#,##0.0#" intPlaces is 4, minInt
// 1, fracPlaces 2 and minFrac 1, and grouping is set.
struct Section {
    std::vector<Token> tokens;
    // True only when nothing at all stands between the semicolons, as in the middle of "0;;0.0".
    // formatNumberValue then goes back to the first section.
    bool empty = true;
    // numbers
    int intPlaces = 0, minInt = 0, fracPlaces = 0, minFrac = 0, percent = 0, scale = 0, expMin = 0;
    bool grouping = false, exponent = false;
    // dates
    bool twelveHour = false;
    // texts
    int placeholders = 0;
    bool lower = false, upper = false, leftToRight = false;
};

enum class Named { None, GeneralNumber, YesNo, TrueFalse, OnOff };

// When named is set, sections stays empty and kind means nothing, so named has to be tested before
// either is used.
struct Pattern {
    Named named = Named::None;
    Kind kind = Kind::Number;
    std::vector<Section> sections;
};

// Splits a pattern at the ";" outside quotes and escapes; refuses an open
// quote, a closing backslash and more than four sections.
QStringList splitSections(const QString &p)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == u'"') {
            const qsizetype close = p.indexOf(u'"', i + 1);
            if (close < 0)
                vb::fail(errInvalidCall);
            // Quotes and backslashes are copied along with what they protect, because kindOf and
            // the section parsers must still tell protected letters from pattern letters.
            // takeQuoted relies on the check made here and does not test again for a closing
            // quote.
            current += p.mid(i, close - i + 1);
            i = close;
        } else if (c == u'\\') {
            if (i + 1 >= p.size())
                vb::fail(errInvalidCall);
            current += c;
            current += p[++i];
        } else if (c == u';') {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last part is added even when it is empty, so there is at least one: an empty text gives
    // one section and "0;" gives two. compile and the format functions use the first without
    // asking.
    parts << current;
    if (parts.size() > 4)
        vb::fail(errInvalidCall);
    return parts;
}

bool startsWithCi(const QString &s, qsizetype at, QStringView what)
{
    return QStringView(s).mid(at).startsWith(what, Qt::CaseInsensitive);
}

// The length of an AM/PM marker at this place, 0 when there is none.
int ampmLength(const QString &s, qsizetype i)
{
    // The three markers have different lengths, and dateSection tells them apart by length alone.
    if (startsWithCi(s, i, u"am/pm"))
        return 5;
    if (startsWithCi(s, i, u"ampm"))
        return 4;
    if (startsWithCi(s, i, u"a/p"))
        return 3;
    return 0;
}

// A "@" or "&" outside quotes settles on Text at once. Otherwise digit placeholders win over date
// letters, and date letters over "<", ">" and "!". So "0.00 d" is a number pattern in which the d
// is plain text, and a pattern with none of these signs counts as a number pattern.
Kind kindOf(const QString &section)
{
    bool digits = false, date = false, text = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') {
            i = section.indexOf(u'"', i + 1);
            if (i < 0)
                break;
            continue;
        }
        if (c == u'\\') {
            ++i;
            continue;
        }
        switch (c.toLower().unicode()) {
        case u'@': case u'&': return Kind::Text;
        case u'0': case u'#': digits = true; break;
        case u'<': case u'>': case u'!': text = true; break;
        case u'd': case u'm': case u'y': case u'h': case u'n': case u's': case u'w': case u'q': case u'c':
            date = true;
            break;
        case u't':
            if (startsWithCi(section, i, u"ttttt"))
                date = true;
            break;
        case u'a':
            if (ampmLength(section, i))
                date = true;
            break;
        default: break;
        }
    }
    if (digits)
        return Kind::Number;
    if (date)
        return Kind::Date;
    return text ? Kind::Text : Kind::Number;
}

void addLiteral(Section &s, const QString &text)
{
    if (!s.tokens.empty() && s.tokens.back().type == T::Literal)
        s.tokens.back().text += text;
    else
        s.tokens.push_back({T::Literal, text, false});
}

// Quoted text and escapes, common to every kind; true when it took one.
bool takeQuoted(Section &s, const QString &p, qsizetype &i)
{
    if (p[i] == u'"') {
        const qsizetype close = p.indexOf(u'"', i + 1);
        addLiteral(s, p.mid(i + 1, close - i - 1));
        // i is left on the last character taken, here the closing quote; the step of the caller's
        // loop moves past it.
        i = close;
        return true;
    }
    if (p[i] == u'\\') {
        addLiteral(s, p.mid(++i, 1));
        return true;
    }
    return false;
}

// Works in two passes. The first cuts the text into tokens; the second settles what depends on the
// neighbours, since a comma's meaning is known only once the placeholders to its right have been
// seen.
Section numberSection(const QString &p)
{
    Section s;
    s.empty = p.isEmpty();
    bool point = false, exponent = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (takeQuoted(s, p, i))
            continue;
        const QChar c = p[i];
        if (c == u'0' || c == u'#') {
            s.tokens.push_back({c == u'0' ? T::Zero : T::Hash, QString(), false});
        } else if (c == u'.' && !point && !exponent) {
            // Only the first point ahead of any exponent is the decimal point. A later one, like a
            // comma behind the point, ends up in the last branch as plain text.
            point = true;
            s.tokens.push_back({T::Point, QString(), false});
        } else if (c == u',' && !point && !exponent) {
            // The token carries its own text so that a comma found to be plain can become a
            // Literal later by a change of type alone.
            s.tokens.push_back({T::GroupComma, QStringLiteral(","), false});
        } else if (c == u'%') {
            // Each percent sign is printed where it stands and also multiplies the value by 100,
            // so "0%%" shows 0.5 as 5000%%.
            ++s.percent;
            addLiteral(s, QStringLiteral("%"));
        } else if ((c == u'E' || c == u'e') && !exponent && i + 1 < p.size()
                   && (p[i + 1] == u'+' || p[i + 1] == u'-')) {
            // An E opens an exponent only when a sign follows directly; any other E is plain text.
            // The letter is kept as written, so "e+" prints a small e.
            exponent = true;
            s.tokens.push_back({T::Exponent, QString(c), p[i + 1] == u'+'});
            ++i;
        } else {
            addLiteral(s, QString(c));
        }
    }

    // Integer placeholders, then what the commas among them mean: between two
    // placeholders they group thousands, after the last one each divides by
    // a thousand, before the first one they are plain text.
    const auto n = s.tokens.size();
    size_t intEnd = n;
    for (size_t k = 0; k < n; ++k)
        if (s.tokens[k].type == T::Point || s.tokens[k].type == T::Exponent) {
            intEnd = k;
            break;
        }
    int firstPlace = -1, lastPlace = -1, leftmostZero = -1, places = 0;
    for (size_t k = 0; k < intEnd; ++k) {
        const T t = s.tokens[k].type;
        if (t == T::Zero || t == T::Hash) {
            if (firstPlace < 0)
                firstPlace = int(k);
            lastPlace = int(k);
            if (t == T::Zero && leftmostZero < 0)
                leftmostZero = places;
            ++places;
        }
    }
    s.intPlaces = places;
    // The leftmost zero forces a digit at its place and at every place to its right, even where a
    // "#" stands. "#0##" has 4 places with the zero at index 1, so minInt is 3 and 5 is shown as
    // 005.
    s.minInt = leftmostZero < 0 ? 0 : places - leftmostZero;
    for (size_t k = 0; k < intEnd; ++k) {
        Token &t = s.tokens[k];
        if (t.type != T::GroupComma)
            continue;
        // In "#,##0," the first comma groups and the last one scales: 1234567 becomes 1,235. A
        // single grouping comma is enough to group the whole integer part, wherever it stands
        // between the placeholders.
        if (firstPlace >= 0 && int(k) > firstPlace && int(k) < lastPlace) {
            s.grouping = true;
        } else if (lastPlace >= 0 && int(k) > lastPlace) {
            t.type = T::ScaleComma;
            ++s.scale;
        } else {
            t.type = T::Literal;
        }
    }
    // Placeholders behind the point; those of an exponent count its digits.
    bool inExponent = false;
    int fraction = 0, lastZero = -1;
    for (size_t k = intEnd; k < n; ++k) {
        const Token &t = s.tokens[k];
        if (t.type == T::Exponent) {
            inExponent = true;
            s.exponent = true;
        } else if (t.type == T::Zero || t.type == T::Hash) {
            if (inExponent) {
                if (t.type == T::Zero)
                    ++s.expMin;
            } else {
                if (t.type == T::Zero)
                    lastZero = fraction;
                ++fraction;
            }
        }
    }
    s.fracPlaces = fraction;
    // Everything up to the last zero is forced. "0.0#0#" has 4 places with its last zero at index
    // 2, so minFrac is 3 and 2.5 is shown as 2.500.
    s.minFrac = lastZero + 1;
    return s;
}

Section dateSection(const QString &p)
{
    Section s;
    s.empty = p.isEmpty();
    // Holds the last field, not the last token: separators and literals leave it alone, so in
    // "hh:mm" the hour is still remembered when the m's are reached.
    T lastField = T::Literal;
    auto push = [&](T type) {
        s.tokens.push_back({type, QString(), false});
        lastField = type;
    };
    // A run of one letter, counted only as far as the longest token takes
    // (dddddd): a long run is read a token at a time, so a pattern's cost
    // stays in proportion to its length.
    auto run = [&](qsizetype i, QChar letter) {
        qsizetype k = i;
        while (k < p.size() && k - i < 6 && p[k].toLower() == letter)
            ++k;
        return int(k - i);
    };
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (takeQuoted(s, p, i))
            continue;
        const QChar c = p[i];
        const QChar lc = c.toLower();
        if (const int len = (lc == u'a') ? ampmLength(p, i) : 0) {
            if (len == 4)
                push(T::AmPmLocale);
            else if (len == 5)
                push(c.isUpper() ? T::AmPmUpper : T::AmPmLower);
            else
                push(c.isUpper() ? T::APUpper : T::APLower);
            // Set for the whole section, so it also changes hours written before the marker, as in
            // "hh:nn AMPM".
            s.twelveHour = true;
            i += len - 1;
            continue;
        }
        if (lc == u't' && startsWithCi(p, i, u"ttttt")) {
            push(T::LongTime);
            i += 4;
            continue;
        }
        switch (lc.unicode()) {
        case u'/': s.tokens.push_back({T::DateSep, QString(), false}); continue;
        case u':': s.tokens.push_back({T::TimeSep, QString(), false}); continue;
        case u'c': push(T::General); continue;
        case u'q': push(T::Quarter); continue;
        default: break;
        }
        const int len = run(i, lc);
        int take = 0;
        switch (lc.unicode()) {
        case u'd': {
            take = qMin(len, 6);
            static const T days[] = {T::Day, T::Day2, T::DayAbbr, T::DayName, T::ShortDate, T::LongDate};
            // The run includes the letter at i itself, so take is at least 1 and the index stays
            // within the table. Seven d's give a LongDate and then a Day.
            push(days[take - 1]);
            break;
        }
        case u'w':
            take = qMin(len, 2);
            push(take == 2 ? T::WeekOfYear : T::Weekday);
            break;
        case u'm':
            take = qMin(len, 4);
            // One or two m's are minutes only when the field just before was an hour: in "hh:mm
            // dd/mm" the first pair is minutes and the second the month. Three or more are a month
            // name in any place.
            if (take <= 2 && (lastField == T::Hour || lastField == T::Hour2))
                push(take == 2 ? T::Minute2 : T::Minute);
            else {
                static const T months[] = {T::Month, T::Month2, T::MonthAbbr, T::MonthName};
                push(months[take - 1]);
            }
            break;
        case u'y':
            // There is no token for three y's: "yyy" is read as a two-digit year followed by the
            // day of the year.
            take = len >= 4 ? 4 : len >= 2 ? 2 : 1;
            push(take == 4 ? T::Year4 : take == 2 ? T::Year2 : T::DayOfYear);
            break;
        case u'h':
            take = qMin(len, 2);
            push(take == 2 ? T::Hour2 : T::Hour);
            break;
        case u'n':
            take = qMin(len, 2);
            push(take == 2 ? T::Minute2 : T::Minute);
            break;
        case u's':
            take = qMin(len, 2);
            push(take == 2 ? T::Second2 : T::Second);
            break;
        default:
            addLiteral(s, QString(c));
            // Must skip the step below the switch: take is still 0 here, and i would move back by
            // one and meet the same character forever.
            continue;
        }
        i += take - 1;
    }
    return s;
}

Section textSection(const QString &p)
{
    Section s;
    s.empty = p.isEmpty();
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (takeQuoted(s, p, i))
            continue;
        switch (p[i].unicode()) {
        case u'@': s.tokens.push_back({T::CharAt, QString(), false}); ++s.placeholders; break;
        case u'&': s.tokens.push_back({T::CharAmp, QString(), false}); ++s.placeholders; break;
        // The case signs print nothing and hold for the whole section; of "<" and ">" the later
        // one wins.
        case u'<': s.lower = true, s.upper = false; break;
        case u'>': s.upper = true, s.lower = false; break;
        case u'!': s.leftToRight = true; break;
        default: addLiteral(s, QString(p[i])); break;
        }
    }
    return s;
}

std::shared_ptr<const Pattern> compile(const QString &text)
{
    auto p = std::make_shared<Pattern>();
    const QString name = text.trimmed().toLower();
    // These names are only short forms of ordinary patterns. Currency brings its own negative
    // section so that the minus follows the sign of the currency: -5 gives ￥-5.00 and not -￥5.00.
    static const QHash<QString, QString> named = {
        {QStringLiteral("currency"), QStringLiteral("￥#,##0.00;￥-#,##0.00")},
        {QStringLiteral("fixed"), QStringLiteral("0.00")},
        {QStringLiteral("standard"), QStringLiteral("#,##0.00")},
        {QStringLiteral("percent"), QStringLiteral("0.00%")},
        {QStringLiteral("scientific"), QStringLiteral("0.00E+00")},
        {QStringLiteral("general date"), QStringLiteral("c")},
        {QStringLiteral("long date"), QStringLiteral("dddddd")},
        {QStringLiteral("medium date"), QStringLiteral("yy/mm/dd")},
        {QStringLiteral("short date"), QStringLiteral("ddddd")},
        {QStringLiteral("long time"), QStringLiteral("ttttt")},
        {QStringLiteral("medium time"), QStringLiteral("hh:nn AMPM")},
        {QStringLiteral("short time"), QStringLiteral("hh:nn")},
    };
    if (name == u"general number")
        p->named = Named::GeneralNumber;
    else if (name == u"yes/no")
        p->named = Named::YesNo;
    else if (name == u"true/false")
        p->named = Named::TrueFalse;
    else if (name == u"on/off")
        p->named = Named::OnOff;
    if (p->named != Named::None)
        return p;

    // Names match whatever their case and outer spaces, but a pattern that is no name is used
    // exactly as given, since its spaces are printed.
    const QStringList parts = splitSections(named.value(name, text));
    // The first section fixes the kind for all of them; a later section is parsed by the same
    // rules even if it looks like another kind.
    p->kind = kindOf(parts.first());
    for (const QString &part : parts) {
        switch (p->kind) {
        case Kind::Number: p->sections.push_back(numberSection(part)); break;
        case Kind::Date: p->sections.push_back(dateSection(part)); break;
        case Kind::Text: p->sections.push_back(textSection(part)); break;
        }
    }
    return p;
}

// Patterns are few and values many: each pattern is read once per thread.
std::shared_ptr<const Pattern> patternOf(const QString &text)
{
    // Being per thread, the cache needs no lock. The shared pointer keeps a pattern alive for a
    // caller that holds it while the cache is cleared. A refused pattern never gets in, so it
    // fails again on each use.
    thread_local QHash<QString, std::shared_ptr<const Pattern>> cache;
    if (const auto it = cache.constFind(text); it != cache.constEnd())
        return it.value();
    auto p = compile(text);
    if (cache.size() >= 512)
        cache.clear();
    cache.insert(text, p);
    return p;
}

// ---------------------------------------------------------------- numbers

void putDigit(QString &out, char digit, int fromRight, bool grouping)
{
    // fromRight is the number of integer digits still to come. In 1234567 the 1 has six behind it
    // and the 4 three, so a comma follows each; the last digit gets none.
    out += QChar(digit);
    if (grouping && fromRight > 0 && fromRight % 3 == 0)
        out += u',';
}

QString formatNumber(const Section &s, vb::Digits x, bool minus)
{
    // Percent signs move the decimal point two places right and scaling commas three places left.
    // This has to come before rounding: 0.256 under "0%" must round as 25.6 to give 26%.
    if (!x.isZero())
        x.pointPos += 2 * s.percent - 3 * s.scale;
    int exponent = 0;
    if (s.exponent) {
        const int places = qMax(1, s.intPlaces);
        // The point is set behind as many digits as there are integer placeholders, at least one,
        // and the exponent takes up the difference. 12345 under "0.00E+00" has its point moved
        // from 5 to 1, which gives 1.23E+04.
        if (!x.isZero()) {
            exponent = x.pointPos - places;
            x.pointPos = places;
        }
        vb::roundDigits(x, s.fracPlaces);
        // Rounding can carry into a new digit: 9.996 rounds to 10.00, so the point goes back to
        // its place and the exponent rises by one, giving 1.00E+01.
        if (!x.isZero() && x.pointPos > places) {
            exponent += x.pointPos - places;
            x.pointPos = places;
        }
    } else {
        vb::roundDigits(x, s.fracPlaces);
    }

    std::string ints = vb::integerDigits(x);
    if (int(ints.size()) < s.minInt)
        ints.insert(0, size_t(s.minInt) - ints.size(), '0');
    std::string frac = vb::fractionDigits(x);
    // Trailing zeros are dropped and then put back only as far as the pattern forces them: under
    // "0.0##" 1.25 stays 1.25 and 2 becomes 2.0.
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    const int shownFrac = qMax(s.minFrac, int(frac.size()));
    frac.resize(size_t(qMax(shownFrac, 0)), '0');

    QString out;
    // The minus goes ahead of everything, literal text included: -5 under "$0" is -$5.
    if (minus)
        out += u'-';
    const int n = int(ints.size()), m = s.intPlaces;
    int intSeen = 0, fracSeen = 0;
    bool afterPoint = false, inExponent = false;
    auto putAllInts = [&] {
        for (int k = 0; k < n; ++k)
            putDigit(out, ints[size_t(k)], n - 1 - k, s.grouping);
    };
    for (const Token &t : s.tokens) {
        switch (t.type) {
        case T::Literal:
            out += t.text;
            break;
        case T::Zero:
        case T::Hash:
            // The Exponent token has already written all the digits, so the placeholders behind it
            // print nothing.
            if (inExponent)
                break;
            if (afterPoint) {
                if (fracSeen < shownFrac)
                    out += QChar(frac[size_t(fracSeen)]);
                ++fracSeen;
            } else {
                const int j = intSeen++;
                const int r = m - 1 - j;
                // The first placeholder also takes the digits for which the pattern has no place.
                // 12345 under "0-00" has two too many: it writes 12 and then its own 3, and the
                // result is 123-45.
                if (j == 0)
                    for (int k = 0; k < n - m; ++k)
                        putDigit(out, ints[size_t(k)], n - 1 - k, s.grouping);
                // Places beyond the number's length stay blank. Zero and Hash need no difference
                // here, because ints was already padded to minInt.
                if (r < n)
                    putDigit(out, ints[size_t(n - 1 - r)], r, s.grouping);
            }
            break;
        case T::Point:
            // With no integer placeholder, as in ".00", nothing has written the integer digits
            // yet, so they all go in front of the point: 12.5 gives 12.50.
            if (m == 0)
                putAllInts();
            out += u'.';
            afterPoint = true;
            break;
        case T::Exponent: {
            if (m == 0 && !afterPoint)
                putAllInts();
            inExponent = true;
            out += t.text;
            if (exponent < 0)
                out += u'-';
            else if (t.expPlus)
                out += u'+';
            QString e = QString::number(std::abs(exponent));
            // The zeros behind the sign set the least width: 4 under "E+00" is E+04. With no zeros
            // there, as in "E+#", an exponent of 0 shows its sign but no digit.
            if (e.size() < s.expMin)
                e = e.rightJustified(s.expMin, u'0');
            else if (s.expMin == 0 && exponent == 0)
                e.clear();
            out += e;
            break;
        }
        default:
            break;
        }
    }
    return out;
}

// The sections serve positive, negative, zero and Null values in that order. A negative section
// gets no automatic minus and must show the sign itself: "0;(0)" turns -5 into (5). Where it is
// absent or empty, the first section is used with a minus.
QString formatNumberValue(const Pattern &p, const Scalar &v)
{
    const auto &secs = p.sections;
    if (v.kind == Scalar::Null)
        return secs.size() >= 4 ? formatNumber(secs[3], vb::Digits(), false) : QString();
    const vb::Digits d = digitsOf(v);
    // Goes by the value before rounding: under "0.00;;none" 0 gives none, but 0.001 still takes
    // the first section and shows 0.00.
    if (d.isZero())
        return formatNumber(secs.size() >= 3 && !secs[2].empty ? secs[2] : secs[0], d, false);
    if (d.negative) {
        if (secs.size() >= 2 && !secs[1].empty)
            return formatNumber(secs[1], d, false);
        return formatNumber(secs[0], d, true);
    }
    return formatNumber(secs[0], d, false);
}

// ------------------------------------------------------------------ dates

QString two(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

QString formatDate(const Section &s, const vb::DateParts &d)
{
    QString out;
    // Hours 0 and 12 both show as 12, and 13 as 1.
    const int hour12 = d.hour % 12 == 0 ? 12 : d.hour % 12;
    const int hour = s.twelveHour ? hour12 : d.hour;
    const bool pm = d.hour >= 12;
    for (const Token &t : s.tokens) {
        switch (t.type) {
        case T::Literal: out += t.text; break;
        // A "/" in the pattern stands for the date separator, which is printed as a hyphen:
        // "yyyy/mm/dd" gives 2024-03-05. A real slash has to be quoted or escaped.
        case T::DateSep: out += u'-'; break;
        case T::TimeSep: out += u':'; break;
        case T::General:
            if (d.hasDate())
                out += vb::shortDateText(d);
            // The time is left out when there is none, unless the date is missing too; otherwise
            // such a value would show nothing at all.
            if (d.hasTime() || !d.hasDate())
                out += (d.hasDate() ? QStringLiteral(" ") : QString()) + vb::longTimeText(d);
            break;
        case T::Day: out += QString::number(d.day); break;
        case T::Day2: out += two(d.day); break;
        case T::DayAbbr: out += vb::weekdayName(d.weekday, true); break;
        case T::DayName: out += vb::weekdayName(d.weekday, false); break;
        case T::ShortDate: out += vb::shortDateText(d); break;
        case T::LongDate: out += vb::longDateText(d); break;
        case T::Weekday: out += QString::number(d.weekday); break;
        case T::WeekOfYear: out += QString::number(vb::weekOfYear(d)); break;
        case T::Month: out += QString::number(d.month); break;
        case T::Month2: out += two(d.month); break;
        case T::MonthAbbr: out += vb::monthName(d.month, true); break;
        case T::MonthName: out += vb::monthName(d.month, false); break;
        case T::Quarter: out += QString::number((d.month - 1) / 3 + 1); break;
        case T::DayOfYear: out += QString::number(d.dayOfYear); break;
        case T::Year2: out += two(d.year % 100); break;
        case T::Year4: out += QString::number(d.year); break;
        case T::Hour: out += QString::number(hour); break;
        case T::Hour2: out += two(hour); break;
        case T::Minute: out += QString::number(d.minute); break;
        case T::Minute2: out += two(d.minute); break;
        case T::Second: out += QString::number(d.second); break;
        case T::Second2: out += two(d.second); break;
        case T::LongTime: out += vb::longTimeText(d); break;
        case T::AmPmUpper: out += pm ? QStringLiteral("PM") : QStringLiteral("AM"); break;
        case T::AmPmLower: out += pm ? QStringLiteral("pm") : QStringLiteral("am"); break;
        case T::APUpper: out += pm ? u'P' : u'A'; break;
        case T::APLower: out += pm ? u'p' : u'a'; break;
        case T::AmPmLocale: out += vb::amPmText(pm); break;
        default: break;
        }
    }
    return out;
}

// Only the first section is used for dates; further ones are parsed but have no effect. Integers
// and Bool values count as serials through number(). The caller has already dealt with Empty and
// Text.
QString formatDateValue(const Pattern &p, const Scalar &v)
{
    if (v.kind == Scalar::Null)
        return QString();
    const auto parts = vb::dateParts(v.number());
    if (!parts)
        vb::fail(errInvalidCall);
    return formatDate(p.sections[0], *parts);
}

// ------------------------------------------------------------------ texts

QString formatText(const Section &s, QString text)
{
    if (s.lower)
        text = text.toLower();
    else if (s.upper)
        text = text.toUpper();
    QString out;
    const int n = int(text.size()), m = s.placeholders;
    // Without placeholders the literals come first and the whole text after them, so ">" alone
    // just turns abc into ABC.
    if (m == 0) {
        for (const Token &t : s.tokens)
            out += t.text;
        return out + text;
    }
    int seen = 0;
    for (const Token &t : s.tokens) {
        if (t.type == T::Literal) {
            out += t.text;
            continue;
        }
        const int j = seen++;
        int at;
        if (s.leftToRight) {
            at = j;
        } else {
            // Characters fill the places from the right unless "!" was given, and surplus ones go
            // in front of the first place: 12345 under "@-@@" gives 123-45. With "!" the surplus
            // follows the last place instead.
            if (j == 0 && n > m)
                out += text.left(n - m);
            at = n - m + j;
        }
        // A place without a character shows a space for "@" and nothing for "&": 12 under "@@@"
        // gets a leading space, under "&&&" it stays 12.
        if (at >= 0 && at < n)
            out += text[at];
        else if (t.type == T::CharAt)
            out += u' ';
        if (s.leftToRight && j == m - 1 && n > m)
            out += text.mid(m);
    }
    return out;
}

QString formatTextValue(const Pattern &p, const Scalar &v)
{
    const QString text = plainText(v);
    // A second section stands in for Null and for empty texts. Without it Null gives nothing,
    // while an empty text still runs through the first section, so "@@" gives two spaces.
    if (v.kind == Scalar::Null || text.isEmpty()) {
        if (p.sections.size() >= 2)
            return formatText(p.sections[1], QString());
        return v.kind == Scalar::Null ? QString() : formatText(p.sections[0], text);
    }
    return formatText(p.sections[0], text);
}

// ------------------------------------------------------------ named words

QString formatNamed(Named named, const Scalar &v)
{
    if (v.kind == Scalar::Null || v.kind == Scalar::Empty)
        return QString();
    // readNumber has run before this, so a text that is still a text is not a number and is given
    // back as it is.
    if (v.kind == Scalar::Text)
        return v.text;
    if (named == Named::GeneralNumber) {
        // Printed straight from the qint64, since the way through a double could change the last
        // digits of a long number.
        if (v.kind == Scalar::Integer)
            return QString::number(v.integer);
        return vb::numberText(v.number());
    }
    const bool on = v.number() != 0;
    switch (named) {
    case Named::YesNo: return on ? QStringLiteral("Yes") : QStringLiteral("No");
    case Named::TrueFalse: return on ? QStringLiteral("True") : QStringLiteral("False");
    default: return on ? QStringLiteral("On") : QStringLiteral("Off");
    }
}

} // namespace

// The value is converted before the pattern is looked at, so an unsupported type fails even with
// an empty pattern. An empty pattern is never compiled and gives the plain text.
QString formatValue(const QVariant &value, const QString &pattern)
{
    Scalar v = scalarOf(value);
    if (pattern.isEmpty())
        return plainText(v);
    const auto p = patternOf(pattern);
    if (p->named != Named::None)
        return formatNamed(p->named, readNumber(v));
    switch (p->kind) {
    case Kind::Text:
        return formatTextValue(*p, v);
    case Kind::Number:
        v = readNumber(v);
        // A text that is no number passes through a number pattern unchanged, with none of the
        // pattern's literals added; date patterns do the same below.
        if (v.kind == Scalar::Text)
            return v.text;
        if (v.kind == Scalar::Empty)
            return QString();
        return formatNumberValue(*p, v);
    case Kind::Date:
        v = readDate(v);
        if (v.kind == Scalar::Text)
            return v.text;
        if (v.kind == Scalar::Empty)
            return QString();
        return formatDateValue(*p, v);
    }
    return QString();
}

// Compiles the pattern only for the error it may raise. The result stays in this thread's cache
// for later formatting.
void checkPattern(const QString &pattern)
{
    patternOf(pattern);
}

QString variantText(const QVariant &value, bool nullFails)
{
    Scalar s;
    try {
        s = scalarOf(value);
    } catch (const VelliumError &) {
        // Types that scalarOf refuses are left to the variant's own text conversion, so for them
        // this function does not raise the type mismatch that formatValue does.
        return value.toString();
    }
    // Stands outside the try block, so that the error for Null reaches the caller and is not
    // turned into a text by the catch.
    if (s.kind == Scalar::Null && nullFails)
        vb::fail(94);
    return plainText(s);
}

namespace {
// Item patterns are tried with this formatter from the moment the library
// is loaded.
const bool probeInstalled = [] {
    // The text is thrown away, as a trial only has to show whether formatting fails for the
    // sample. The bool exists so that its initializer runs when the library is loaded.
    setFormatProbe([](const QVariant &sample, const QString &pattern) { formatValue(sample, pattern); });
    return true;
}();
} // namespace

} // namespace vellium::engine
