#include "platform/rtftext.h"

#include "platform/wingdings.h"

#include <QHash>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The decoder of a Windows code page as an RTF file names it (\ansicpgN,
// \cpgN, or a font's character set); the Western one for a page the system
// has no decoder for.
QStringDecoder codePage(int page, QStringDecoder::Flags flags = QStringDecoder::Flag::Default)
{
    for (const char *form : {"windows-", "cp"}) {
        QStringDecoder d((form + QByteArray::number(page)).constData(), flags);
        if (d.isValid())
            return d;
    }
    QStringDecoder western("windows-1252", flags);
    return western.isValid() ? std::move(western) : QStringDecoder(QStringDecoder::Latin1, flags);
}

// The code pages whose characters may take more than one byte, of those
// the decoders know: a lead byte and a second byte, and in GB18030 also a
// lead byte, a digit, a lead byte and a digit. The ranges are the ones the
// decoders take as one character, a valid one or not, so that bytes cut
// where a character ends decode as they do whole.
bool isMultiBytePage(int page)
{
    return page == 932 || page == 936 || page == 949 || page == 950 || page == 51949 || page == 54936;
}

bool isLeadByte(int page, uchar b)
{
    switch (page) {
    case 932:
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 51949:
        return b >= 0xA1 && b <= 0xFE;
    default:
        return b >= 0x81 && b <= 0xFE;
    }
}

bool isSecondByte(int page, uchar b)
{
    switch (page) {
    case 932:
        return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
    case 51949:
        return b >= 0xA0;
    case 54936:
        return (b >= 0x40 && b <= 0x7E) || b >= 0x80;
    default:
        return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
    }
}

// How many of the n bytes at p make the first character of a multi-byte
// code page: 0 where the bytes begin one and it goes on past them. A lead
// byte that the next byte cannot follow is a character of its own (the
// decoders read it as a wrong one and go on with that next byte).
qsizetype characterLength(int page, const uchar *p, qsizetype n)
{
    if (!isLeadByte(page, p[0]))
        return 1;
    if (n < 2)
        return 0;
    const auto digit = [](uchar b) { return b >= '0' && b <= '9'; };
    if (page == 54936 && digit(p[1])) {
        if (n < 3)
            return 0;
        if (!isLeadByte(page, p[2]))
            return 1;
        if (n < 4)
            return 0;
        return digit(p[3]) ? 4 : 1;
    }
    return isSecondByte(page, p[1]) ? 2 : 1;
}

// The code page of a Windows character set as a font table names it
// (\fcharsetN); 0 for the default set and any other, which read in the
// document's code page.
int charsetPage(qint64 charset)
{
    static const std::pair<int, int> pages[] = {
        {0, 1252},    {77, 10000},  {78, 10001},  {79, 10003},  {80, 10008},  {81, 10002},  {128, 932},
        {129, 949},   {130, 1361},  {134, 936},   {136, 950},   {161, 1253},  {162, 1254},  {163, 1258},
        {177, 1255},  {178, 1256},  {186, 1257},  {204, 1251},  {222, 874},   {238, 1250},  {254, 437},
        {255, 850},
    };
    for (const auto &[set, page] : pages) {
        if (set == charset)
            return page;
    }
    return 0;
}

// The fonts whose bytes are signs, not letters of a code page (character
// set 2). Word processors offer their list bullets in Symbol and in
// Wingdings, and forms their check boxes in the Wingdings fonts.
enum class SignFont { None, Symbol, Wingdings, Wingdings2, Wingdings3, Other };

// The sign a symbol font draws for a byte, where Unicode has it; any other
// shows as a bullet, never as the letter the byte is in a code page, nor as
// nothing.
char32_t signOf(SignFont font, uchar b)
{
    // Symbol's Greek letters and mathematical signs from its blank on; 0
    // where Unicode has no such sign.
    static const char16_t symbolLow[] = u" !∀#∃%&∋()∗+,−./0123456789:;<=>?"
                                        u"≅ΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ[∴]⊥_"
                                        u"\0αβχδεφγηιϕκλμνοπθρστυϖωξψζ{|}∼";
    static const char16_t symbolHigh[] = u"\0ϒ′≤⁄∞ƒ♣♦♥♠↔←↑→↓°±″≥×∝∂•÷≠≡≈…\0\0↵"
                                         u"ℵℑℜ℘⊗⊕∅∩∪⊃⊇⊄⊂⊆∈∉∠∇®©™∏√⋅¬∧∨⇔⇐⇑⇒⇓"
                                         u"◊〈®©™∑\0\0\0\0\0\0\0\0\0\0\0〉∫";
    char32_t sign = 0;
    if (b == ' ') {
        sign = U' ';
    } else if (font == SignFont::Symbol) {
        if (b >= 0x20 && b < 0x7f)
            sign = symbolLow[b - 0x20];
        else if (b >= 0xa0 && b - 0xa0 < qsizetype(std::size(symbolHigh)) - 1)
            sign = symbolHigh[b - 0xa0];
    } else if (b >= 0x20) {
        const char32_t *const signs = font == SignFont::Wingdings    ? signfonts::kWingdings
                                      : font == SignFont::Wingdings2 ? signfonts::kWingdings2
                                      : font == SignFont::Wingdings3 ? signfonts::kWingdings3
                                                                     : nullptr;
        if (signs)
            sign = signs[b - 0x20];
    }
    return sign ? sign : U'•';
}

// The symbol font a font's name names, or none.
SignFont signFontNamed(QByteArrayView name)
{
    static const std::pair<const char *, SignFont> known[] = {
        {"symbol", SignFont::Symbol},
        {"wingdings", SignFont::Wingdings},
        {"wingdings 2", SignFont::Wingdings2},
        {"wingdings 3", SignFont::Wingdings3},
    };
    const QByteArray lower = name.trimmed().toByteArray().toLower();
    for (const auto &[n, signs] : known) {
        if (lower == n)
            return signs;
    }
    return SignFont::None;
}

// The character a SYMBOL field names: SYMBOL number, then switches, \f
// and the font's name (quoted where it holds blanks), \u where the number
// is Unicode, \j where it is Shift-JIS; \h and \s with its points set
// only how the line looks. Word inserts the signs of symbol fonts so.
struct SymbolInstruction {
    qint64 number = 0;
    QByteArray font; // none: the field's own font
    bool unicode = false;
    bool shiftJis = false;
};

std::optional<SymbolInstruction> symbolInstruction(QByteArrayView instruction)
{
    // Its words: quoted texts, switches (a backslash and a letter), and
    // the runs of other characters between them.
    struct Word {
        QByteArrayView text;
        bool isSwitch = false;
    };
    std::vector<Word> words;
    const qsizetype n = instruction.size();
    for (qsizetype i = 0; i < n;) {
        const char c = instruction[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '"') {
            qsizetype end = instruction.sliced(i + 1).indexOf('"');
            end = end < 0 ? n : i + 1 + end;
            words.push_back({instruction.sliced(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c == '\\') {
            if (i + 1 < n)
                words.push_back({instruction.sliced(i + 1, 1), true});
            i += 2;
        } else {
            qsizetype end = i;
            while (end < n && instruction[end] != ' ' && instruction[end] != '\t' && instruction[end] != '"'
                   && instruction[end] != '\\')
                ++end;
            words.push_back({instruction.sliced(i, end - i)});
            i = end;
        }
    }
    if (words.size() < 2 || words[0].isSwitch || words[1].isSwitch
        || words[0].text.toByteArray().toUpper() != "SYMBOL")
        return std::nullopt;
    SymbolInstruction symbol;
    const QByteArrayView number = words[1].text;
    bool ok = false;
    if (number.startsWith("0x") || number.startsWith("0X"))
        symbol.number = number.sliced(2).toLongLong(&ok, 16);
    else
        symbol.number = number.toLongLong(&ok, 10);
    if (!ok || symbol.number < 0)
        return std::nullopt;
    for (size_t k = 2; k < words.size(); ++k) {
        if (!words[k].isSwitch)
            continue;
        const char sw = char(QChar::toLower(char16_t(words[k].text.front())));
        const bool argument = k + 1 < words.size() && !words[k + 1].isSwitch;
        if (sw == 'f' && argument)
            symbol.font = words[++k].text.toByteArray();
        else if (sw == 's' && argument)
            ++k;
        else if (sw == 'u')
            symbol.unicode = true;
        else if (sw == 'j')
            symbol.shiftJis = true;
    }
    return symbol;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Groups that hold no text of the document: fonts, colours, styles,
// pictures, page headers and footers, footnotes, field instructions, index
// and contents entries (which a plain-text save leaves out too), and the
// text written for readers that know no nested tables.
bool isHiddenDestination(QByteArrayView word)
{
    static const char *const hidden[] = {"fonttbl", "colortbl", "stylesheet", "info",     "pict",    "header",
                                         "headerl", "headerr",  "headerf",    "footer",   "footerl", "footerr",
                                         "footerf", "footnote", "fldinst",    "xe",       "tc",      "tcn",
                                         "nonesttables"};
    return std::find(std::begin(hidden), std::end(hidden), word) != std::end(hidden);
}

// The character a control word stands for, or 0.
char16_t characterOf(QByteArrayView word)
{
    static const std::pair<const char *, char16_t> characters[] = {
        {"line", u'\n'},       {"sect", u'\n'},        {"page", u'\n'},       {"tab", u'\t'},
        {"ldblquote", u'“'},    {"rdblquote", u'”'},     {"lquote", u'‘'},       {"rquote", u'’'},
        {"emdash", u'—'},       {"endash", u'–'},        {"bullet", u'•'},       {"emspace", u'\u2003'},
        {"enspace", u'\u2002'}, {"qmspace", u'\u2005'},
    };
    for (const auto &[name, c] : characters) {
        if (word == name)
            return c;
    }
    return 0;
}

// How many of the bytes, from the first, make whole characters of
// well-formed UTF-8 (neither overlong, nor halves, nor past U+10FFFF).
qsizetype wellFormedUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const uchar b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        qsizetype length = 2;
        uchar low = 0x80;
        uchar high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            low = b == 0xE0 ? 0xA0 : low;
            high = b == 0xED ? 0x9F : high;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            low = b == 0xF0 ? 0x90 : low;
            high = b == 0xF4 ? 0x8F : high;
        } else {
            break;
        }
        if (n - i < length || p[i + 1] < low || p[i + 1] > high)
            break;
        qsizetype k = 2;
        while (k < length && (p[i + k] & 0xC0) == 0x80)
            ++k;
        if (k < length)
            break;
        i += length;
    }
    return i;
}

} // namespace

// The words of an RTF text, read a piece of the file at a time: groups of
// destinations that hold no text (above, and the ones marked \*) and
// control words dropped. A character outside the code page comes as \uN
// followed by \ucN stand-ins for older readers, which are skipped; one
// inside it comes as \'hh bytes, a Chinese one in two escapes (or in one
// and the letter its second byte is), so a run of escapes is decoded at
// once. The bytes are those of the current font's
// character set (\fN with its \fcharsetN or \cpgN in the font table), of
// the document's code page (\ansicpgN) where the font names none, and
// signs where the font is a symbol font. Bytes of 128 and over, which RTF
// writers escape, are read as UTF-8 when told so (a file written by hand)
// and as escaped ones otherwise.
//
// Whatever was begun when a piece ends (a control word, an escape, a run
// of bytes, \bin data) goes on in the next one, so the file never needs to
// be in memory and the text never depends on where the pieces end, and the
// reading stops once the text holds as much as is shown (a file whose
// pictures come first still shows its text), or at the brace that closes
// the document.
class RtfText::Reader {
public:
    Reader(bool rawUtf8, qsizetype room) : m_rawUtf8(rawUtf8), m_room(room) {}
    Q_DISABLE_COPY_MOVE(Reader)

    // Reads the next piece of the file; false once no more is wanted.
    bool read(QByteArrayView piece)
    {
        for (const char c : piece) {
            byte(c);
            if (m_full || m_binary || m_notUtf8 || m_ended)
                return false;
        }
        return true;
    }

    // Bytes of 128 and over in the text were read as UTF-8, and are not
    // (known once the reading stops, and for all of them after text()).
    bool notUtf8() const { return m_notUtf8; }
    // More text followed what the text holds.
    bool cut() const { return m_full; }

    // The text read, or none where the file is binary.
    std::optional<QString> text()
    {
        if (m_binary)
            return std::nullopt;
        if (!m_full) {
            if (m_lex == Lex::Word)
                endWord();
            settle();
        }
        return m_out.trimmed();
    }

private:
    enum class Lex { Text, Backslash, Escape, Word, Bin };
    // Where a token stands: first in its group, it may name the group's
    // destination; after \* there, the destination is one that older
    // readers skip.
    enum class At { Inside, GroupStart, Starred };
    // What a group sets for the groups inside it. Nested groups that set
    // nothing of their own share their outer group's entry, so a file of
    // braces costs no memory.
    struct Group {
        int uc = 1;           // stand-ins after each \uN
        qint64 font = -1;     // \fN; -1 the default font (\deffN)
        qint64 levels = 1;    // of nesting that share this entry
    };
    // An entry of the font table.
    struct Font {
        int page = 0;         // the code page of its character set; 0 the document's
        int codePage = 0;     // \cpgN, which wins
        bool signs = false;   // a symbol font
        QByteArray name;
        bool named = false;   // its name ended with ';'
    };
    // A field open.
    struct Field {
        qint64 depth = 0;      // of its group
        qint64 textBefore = 0; // what the text had been given before it
        qint64 instructionAt = -1; // the depth of its instruction's group while it is read
        qint64 font = 0;       // the font in force at its instruction
        QByteArray instruction;
    };
    static constexpr qint64 kNoInstruction = -1;
    static constexpr qint64 kInstructionRead = -2;
    static constexpr qsizetype kMostFields = 64;
    static constexpr qsizetype kLongestInstruction = 256;
    // Past so many entries, a group's settings are laid over its outer
    // group's, and past so many fonts new ones are not kept: bounds that no
    // word processor's file comes near, against a file made of nothing
    // else.
    static constexpr qsizetype kMostGroups = 100'000;
    static constexpr qsizetype kMostFonts = 10'000;
    static constexpr qsizetype kLongestFontName = 64;
    // Control words are at most 32 letters long.
    static constexpr qsizetype kLongestWord = 32;
    // A run of bytes is decoded in parts of so many, the last character of
    // a part going on into the next.
    static constexpr qsizetype kRunPart = 64 * 1024;
    // The key of the run of bytes read as UTF-8; others are code pages.
    static constexpr int kUtf8 = -1;

    bool hidden() const { return m_hiddenFrom >= 0; }
    bool inFontTable() const { return m_fontTableAt >= 0; }

    void byte(char c)
    {
        if (m_lex == Lex::Bin) {
            // Raw bytes that may hold anything, braces and NULs too.
            if (--m_binLeft == 0)
                m_lex = Lex::Text;
            return;
        }
        if (c == '\0') {
            // Only a NUL within what is shown makes the file binary: the
            // bytes not yet decoded may fill the text before it.
            flush();
            if (noRoom())
                m_full = true;
            else
                m_binary = true;
            return;
        }
        switch (m_lex) {
        case Lex::Bin:
        case Lex::Text:
            break;
        case Lex::Backslash:
            if (isLetter(c)) {
                m_lex = Lex::Word;
                m_word[0] = c;
                m_wordSize = 1;
                m_param = 0;
                m_negative = m_digits = false;
                return;
            }
            if (c == '\'') {
                m_lex = Lex::Escape;
                m_hex = m_hexDigits = 0;
                return;
            }
            m_lex = Lex::Text;
            symbol(c);
            return;
        case Lex::Escape:
            if (hexValue(c) >= 0) {
                m_hex = m_hex * 16 + hexValue(c);
                if (++m_hexDigits == 2) {
                    m_lex = Lex::Text;
                    escape();
                }
                return;
            }
            m_lex = Lex::Text;
            escape();
            break;
        case Lex::Word:
            // Letters, a number perhaps, and a blank that belongs to it.
            if (isLetter(c) && !m_negative && !m_digits) {
                if (m_wordSize < kLongestWord)
                    m_word[m_wordSize++] = c;
                return;
            }
            if (c == '-' && !m_negative && !m_digits) {
                m_negative = true;
                return;
            }
            if (isDigit(c)) {
                m_digits = true;
                m_param = qMin<qint64>(m_param * 10 + (c - '0'), 1'000'000'000);
                return;
            }
            if (endWord() && c == ' ')
                return;
            // The next token, or the first byte of \bin data.
            byte(c);
            return;
        }

        // Writers leave the text's own bytes unescaped in some files, and a
        // double-byte character's second byte may then be a brace or a
        // backslash: it belongs to the character, where the code page has
        // one for the pair. (Read as UTF-8, such a pair is wrong, and the
        // file is read again in its code pages.) The byte after the first
        // always comes here: a first byte is read in the text.
        if (m_afterRawByte) {
            m_afterRawByte = false;
            if ((c == '{' || c == '}' || c == '\\') && continuesCharacter(uchar(c), m_tokens)) {
                ++m_tokens;
                addByte(c, m_runKey);
                return;
            }
        }
        // Line ends only lay out the file, and part no character.
        if (c == '\r' || c == '\n')
            return;
        ++m_tokens;
        if (c == '{' || c == '}') {
            m_skip = 0;
            m_at = c == '{' ? At::GroupStart : At::Inside;
            if (c == '{')
                openGroup();
            else
                closeGroup();
            return;
        }
        m_tokenAt = std::exchange(m_at, At::Inside);
        if (c == '\\')
            m_lex = Lex::Backslash;
        else if (m_skip > 0)
            --m_skip;
        else if (hidden())
            hiddenByte(c);
        else if (uchar(c) < 0x80 && continuesCharacter(uchar(c), m_tokens - 1))
            addByte(c, m_runKey);
        else if (uchar(c) < 0x80)
            putIn(uchar(c));
        else if (m_rawUtf8)
            addByte(c, kUtf8);
        else
            rawByte(uchar(c));
    }

    // A byte of 128 and over as it is, in the code pages.
    void rawByte(uchar b)
    {
        escaped(b);
        m_afterRawByte = m_byteToken == m_tokens;
    }

    void openGroup()
    {
        ++m_depth;
        ++m_groups.back().levels;
    }

    void closeGroup()
    {
        if (m_depth == 0)
            return;
        if (!m_fields.empty()) {
            Field &field = m_fields.back();
            if (field.instructionAt == m_depth)
                field.instructionAt = kInstructionRead;
            if (field.depth == m_depth) {
                endField(field);
                m_fields.pop_back();
            }
        }
        if (m_hiddenFrom == m_depth)
            m_hiddenFrom = -1;
        if (m_fontTableAt == m_depth)
            m_fontTableAt = -1;
        --m_depth;
        if (--m_groups.back().levels == 0)
            m_groups.pop_back();
        // The word processors read nothing after the document's own group:
        // WordPad ends its files with a NUL there.
        if (m_depth == 0)
            m_ended = true;
    }

    // The current group's own entry, to change what it sets.
    Group &ownGroup()
    {
        Group &shared = m_groups.back();
        if (shared.levels > 1 && qsizetype(m_groups.size()) < kMostGroups) {
            --shared.levels;
            Group own = shared;
            own.levels = 1;
            m_groups.push_back(own);
        }
        return m_groups.back();
    }

    // The current group and all inside it hold no text.
    void hide()
    {
        if (!hidden())
            m_hiddenFrom = m_depth;
    }

    // A control symbol: a backslash and one character.
    void symbol(char c)
    {
        if (c == '*' && m_tokenAt != At::Inside) {
            hide();
            m_at = At::Starred;
            return;
        }
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        if (hidden()) {
            if (c == '\\' || c == '{' || c == '}')
                instructionByte(c);
            return;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}':
            put(char16_t(c));
            break;
        case '~':
            put(u' ');
            break;
        case '_':
            // A hyphen that keeps its words on one line, as in telephone
            // numbers.
            put(u'\u2011');
            break;
        case '\r':
        case '\n':
            put(u'\n');
            break;
        default: // optional hyphens and the like
            break;
        }
    }

    // A \'hh escape; one without its two digits is no byte.
    void escape()
    {
        if (m_skip > 0)
            --m_skip;
        else if (!hidden() && m_hexDigits == 2)
            escaped(uchar(m_hex));
    }

    // Ends the control word read; whether a blank after it belongs to it.
    bool endWord()
    {
        m_lex = Lex::Text;
        const bool dash = m_negative && !m_digits;
        control(QByteArrayView(m_word, m_wordSize), m_negative ? -m_param : m_param, m_digits);
        // A dash that signs no number is text.
        if (dash)
            byte('-');
        return !dash;
    }

    void control(QByteArrayView word, qint64 param, bool hasParam)
    {
        if (word == "bin") {
            if (param > 0) {
                m_lex = Lex::Bin;
                m_binLeft = param;
            }
            m_skip = qMax(0, m_skip - 1);
            return;
        }
        if (m_tokenAt != At::Inside && isHiddenDestination(word)) {
            if (word == "fonttbl" && !hidden())
                m_fontTableAt = m_depth;
            // The group is hidden already where \* began it.
            if (word == "fldinst" && (!hidden() || m_hiddenFrom == m_depth))
                beginInstruction();
            hide();
            return;
        }
        // Word writes a nested table's row end among the row's properties,
        // which older readers skip; they hold no text.
        if (m_tokenAt == At::Starred && word == "nesttableprops") {
            if (m_hiddenFrom == m_depth)
                m_hiddenFrom = -1;
            return;
        }
        if (inFontTable()) {
            fontTableWord(word, param, hasParam);
            return;
        }
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        if (word == "ansicpg") {
            m_ansiPage = int(std::clamp<qint64>(param, 0, 65535));
        } else if (word == "deff") {
            m_defaultFont = param;
        } else if (hidden()) {
            // What a hidden group sets ends with it and shows nowhere.
            return;
        } else if (word == "uc") {
            const int uc = int(qMax<qint64>(0, param));
            if (uc != m_groups.back().uc)
                ownGroup().uc = uc;
        } else if (word == "f") {
            if (param != m_groups.back().font)
                ownGroup().font = param;
        } else if (word == "field") {
            beginField();
        } else if (word == "plain") {
            if (m_groups.back().font != -1)
                ownGroup().font = -1;
        } else if (word == "u") {
            // A number over 32767 is written as its negative 16-bit twin.
            if (param >= -32768 && param <= 0xFFFF)
                unicode(char16_t(param < 0 ? param + 65536 : param));
            m_skip = m_groups.back().uc;
        } else if (word == "par") {
            // Owed until more text follows: some writers end a cell's last
            // paragraph just before the cell, which ends the line itself.
            settle();
            owe(u'\n');
        } else if (word == "cell" || word == "nestcell") {
            // Cells apart by a tab, owed until more of the row follows.
            settle();
            while (m_owed.endsWith(u'\n'))
                m_owed.chop(1);
            owe(u'\t');
        } else if (word == "row" || word == "nestrow") {
            settle();
            m_owed.clear();
            show(u'\n');
        } else if (const char16_t c = characterOf(word)) {
            put(c);
        }
    }

    // A field's group begins: {\field{\*\fldinst instruction}{\fldrslt result}}.
    void beginField()
    {
        if (qsizetype(m_fields.size()) >= kMostFields || (!m_fields.empty() && m_fields.back().depth == m_depth))
            return;
        Field field;
        field.depth = m_depth;
        field.textBefore = m_texts;
        m_fields.push_back(std::move(field));
    }

    // The instruction's group of the field it is first in.
    void beginInstruction()
    {
        if (m_fields.empty())
            return;
        Field &field = m_fields.back();
        if (field.depth == m_depth - 1 && field.instructionAt == kNoInstruction) {
            field.instructionAt = m_depth;
            field.font = currentFontNumber();
        }
    }

    // A byte of a group that holds no text: of a font's name, of a field's
    // instruction, or of nothing (a picture's data, most often).
    void hiddenByte(char c)
    {
        if (inFontTable())
            fontNameByte(c);
        else
            instructionByte(c);
    }

    void instructionByte(char c)
    {
        if (!m_fields.empty() && m_fields.back().instructionAt >= 0 && m_fields.back().instruction.size() < kLongestInstruction)
            m_fields.back().instruction += c;
    }

    // A field's group ends. Its result is its text; Word leaves the result
    // of a SYMBOL field empty and draws the character its instruction
    // names, as the forms' ticks and boxes inserted from a symbol font.
    void endField(const Field &field)
    {
        if (hidden() || m_texts != field.textBefore || field.instructionAt != kInstructionRead)
            return;
        if (const std::optional<SymbolInstruction> symbol = symbolInstruction(field.instruction))
            putSymbol(*symbol, field.font);
    }

    void putSymbol(const SymbolInstruction &symbol, qint64 fieldFont)
    {
        const Font *font = symbol.font.isEmpty() ? fontNumbered(fieldFont) : fontNamed(symbol.font);
        SignFont signs = signFontNamed(symbol.font);
        if (signs == SignFont::None)
            signs = signFont(font);
        const qint64 n = symbol.number;
        // A symbol font's byte, or its number in the symbol fonts' range.
        if (signs != SignFont::None && !symbol.shiftJis && (n <= 0xFF || (n >= 0xF000 && n <= 0xF0FF))) {
            putSign(signOf(signs, uchar(n & 0xFF)));
            return;
        }
        if (symbol.unicode) {
            if (n <= 0x10FFFF && !(n >= 0xD800 && n <= 0xDFFF))
                putSign(char32_t(n));
            return;
        }
        if (n > 0xFFFF)
            return;
        // A character of the code page, in one byte or two.
        const char bytes[] = {char(n >> 8), char(n & 0xFF)};
        const QByteArrayView character = n > 0xFF ? QByteArrayView(bytes, 2) : QByteArrayView(bytes + 1, 1);
        const QString decoded = wholeDecoder(symbol.shiftJis ? 932 : pageOf(font)).decode(character);
        for (const QChar c : decoded)
            put(c.unicode());
    }

    // An entry of the font table: {\fN\fcharsetM\cpgK Name;}, braces or not.
    void fontTableWord(QByteArrayView word, qint64 param, bool hasParam)
    {
        if (word == "f" && hasParam) {
            m_fontEntry = nullptr;
            if (m_fonts.size() < kMostFonts || m_fonts.contains(param)) {
                m_fontEntry = &(m_fonts[param] = Font());
                m_fontEntryAt = m_depth;
                m_fontEntryNumber = param;
            }
        } else if (!m_fontEntry) {
            return;
        } else if (word == "fcharset") {
            m_fontEntry->page = charsetPage(param);
            m_fontEntry->signs = param == 2;
        } else if (word == "cpg") {
            m_fontEntry->codePage = int(std::clamp<qint64>(param, 0, 65535));
        }
    }

    // A byte of a font's name, which tells one symbol font from another.
    void fontNameByte(char c)
    {
        if (!m_fontEntry || m_fontEntry->named || m_depth != m_fontEntryAt)
            return;
        if (c == ';') {
            m_fontEntry->named = true;
            const QByteArray name = m_fontEntry->name.trimmed().toLower();
            if (m_fontNames.size() < kMostFonts && !m_fontNames.contains(name))
                m_fontNames.insert(name, m_fontEntryNumber);
        } else if (uchar(c) >= 0x20 && uchar(c) < 0x80 && m_fontEntry->name.size() < kLongestFontName)
            m_fontEntry->name += c;
    }

    // The number of the font in force.
    qint64 currentFontNumber() const { return m_groups.back().font < 0 ? m_defaultFont : m_groups.back().font; }

    // The font table's entry of a font, or none.
    const Font *fontNumbered(qint64 number) const
    {
        const auto at = m_fonts.find(number);
        return at == m_fonts.end() ? nullptr : &at->second;
    }

    const Font *currentFont() const { return fontNumbered(currentFontNumber()); }

    const Font *fontNamed(QByteArrayView name) const
    {
        const auto at = m_fontNames.constFind(name.trimmed().toByteArray().toLower());
        return at == m_fontNames.cend() ? nullptr : fontNumbered(*at);
    }

    static SignFont signFont(const Font *font)
    {
        if (!font || !font->signs)
            return SignFont::None;
        const SignFont known = signFontNamed(QByteArrayView(font->name));
        return known == SignFont::None ? SignFont::Other : known;
    }

    // The code page a font's bytes are read in.
    int pageOf(const Font *font) const
    {
        return font && font->codePage > 0 ? font->codePage : font && font->page > 0 ? font->page : m_ansiPage;
    }

    // A byte as the current font reads it: a sign of a symbol font, or a
    // byte of its code page.
    void escaped(uchar b)
    {
        const Font *font = currentFont();
        if (const SignFont signs = signFont(font); signs != SignFont::None) {
            putSign(signOf(signs, b));
            return;
        }
        addByte(char(b), pageOf(font));
    }

    // A character of the text's own, a letter unless the font draws signs.
    void putIn(uchar c)
    {
        const SignFont signs = c >= 0x20 ? signFont(currentFont()) : SignFont::None;
        if (signs == SignFont::None)
            put(char16_t(c));
        else
            putSign(signOf(signs, c));
    }

    // A character as a number (\uN). A symbol font's signs come as numbers
    // of a range of their own, which only symbol fonts draw: in another
    // font (LibreOffice writes its list bullets so) they are some font's
    // signs all the same.
    void unicode(char16_t c)
    {
        if (c < 0xF020 || c > 0xF0FF) {
            put(c);
            return;
        }
        const SignFont signs = signFont(currentFont());
        putSign(signOf(signs == SignFont::None ? SignFont::Other : signs, uchar(c & 0xFF)));
    }

    // A sign, which may lie outside the Basic Multilingual Plane.
    void putSign(char32_t c)
    {
        if (QChar::requiresSurrogates(c)) {
            put(QChar::highSurrogate(c));
            put(QChar::lowSurrogate(c));
        } else {
            put(char16_t(c));
        }
    }

    void addByte(char b, int key)
    {
        if (key != m_runKey) {
            flush();
            m_runKey = key;
            m_multi = isMultiBytePage(key);
        }
        m_run += b;
        m_byteToken = m_tokens;
        ++m_texts;
        if (m_multi) {
            const auto *p = reinterpret_cast<const uchar *>(m_run.constData());
            for (qsizetype n; m_charAt < m_run.size() && (n = characterLength(key, p + m_charAt, m_run.size() - m_charAt)) > 0;)
                m_charAt += n;
        }
        if (m_run.size() >= kRunPart)
            decodeRun(false);
    }

    // A letter or sign of the text right after the bytes that begin a
    // character, which it can end: writers escape only bytes of 128 and
    // over, so the second byte of a double-byte character may come as it
    // is ("\'a5H" in Big5). Any other token between them parts them: the
    // run's last byte must be the token `before` this one.
    bool continuesCharacter(uchar c, qint64 before)
    {
        if (!m_multi || m_byteToken != before || m_charAt == m_run.size())
            return false;
        // The bytes of the unfinished character, three at most, and this one.
        uchar bytes[4];
        const qsizetype begun = m_run.size() - m_charAt;
        Q_ASSERT(begun < 4);
        std::copy_n(reinterpret_cast<const uchar *>(m_run.constData()) + m_charAt, begun, bytes);
        bytes[begun] = c;
        const qsizetype length = characterLength(m_runKey, bytes, begun + 1);
        // The digits of GB18030's four-byte characters.
        if (length == 0 || length == 4)
            return true;
        return length == begun + 1 && makesCharacter(m_runKey, bytes, length);
    }

    // The bytes make a character of the multi-byte code page: a pair the
    // code page has no character for stays apart.
    bool makesCharacter(int page, const uchar *bytes, qsizetype n)
    {
        QStringDecoder &d = wholeDecoder(page);
        QVarLengthArray<QChar, 16> decoded(d.requiredSpace(n));
        const qsizetype size = d.appendToBuffer(decoded.data(), QByteArrayView(bytes, n)) - decoded.data();
        return size == 1 && decoded[0] != QChar::ReplacementCharacter;
    }

    QStringDecoder &decoder(int page)
    {
        auto at = m_decoders.find(page);
        if (at == m_decoders.end()) {
            QStringDecoder made = page == kUtf8 ? QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless) : codePage(page);
            at = m_decoders.emplace(page, std::move(made)).first;
        }
        return at->second;
    }

    // A decoder of a code page that keeps nothing between calls, for
    // bytes that end where a character does.
    QStringDecoder &wholeDecoder(int page)
    {
        auto at = m_wholeDecoders.find(page);
        if (at == m_wholeDecoders.end())
            at = m_wholeDecoders.emplace(page, codePage(page, QStringDecoder::Flag::Stateless)).first;
        return at->second;
    }

    // Where the character the run ends in begins, where it is unfinished;
    // the run's end otherwise, and for a code page whose characters only
    // its decoder knows.
    qsizetype unfinishedFrom() const
    {
        if (m_multi)
            return m_charAt;
        if (m_runKey != kUtf8)
            return m_run.size();
        qsizetype lead = m_run.size() - 1;
        while (lead > 0 && m_run.size() - lead < 4 && (uchar(m_run[lead]) & 0xC0) == 0x80)
            --lead;
        const uchar b = uchar(m_run[lead]);
        const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return m_run.size() - lead < length ? lead : m_run.size();
    }

    // The run of bytes into the text; `ends` when the run ends here, so
    // that a character it leaves unfinished is dropped. Otherwise a part of
    // the run is decoded up to where its last whole character ends, and
    // the rest goes on into the next part: the decoders' own memory of a
    // cut character is no help, since after a wrong byte they may drop the
    // character that follows (UTF-8, GB18030). A code page whose
    // characters only its decoder knows is cut anywhere, and its decoder
    // carries the cut character over.
    void decodeRun(bool ends)
    {
        if (m_run.isEmpty() && !m_held)
            return;
        QByteArray rest;
        if (!ends) {
            rest = m_run.sliced(unfinishedFrom());
            m_run.chop(rest.size());
        }
        QString decoded;
        bool wrong = false;
        if (m_runKey == kUtf8) {
            const qsizetype good = wellFormedUtf8(m_run);
            decoded = decoder(kUtf8).decode(QByteArrayView(m_run).first(good));
            wrong = good < m_run.size();
        } else if (m_multi) {
            // A character the run leaves unfinished is none, but the digit
            // after a GB18030 first byte is a character of its own.
            decoded = wholeDecoder(m_runKey).decode(QByteArrayView(m_run).first(m_charAt));
            if (m_run.size() - m_charAt >= 2 && isDigit(m_run[m_charAt + 1]))
                decoded += QLatin1Char(m_run[m_charAt + 1]);
        } else {
            QStringDecoder &d = decoder(m_runKey);
            decoded = d.decode(m_run);
            m_held = !ends;
            if (ends)
                d.resetState();
        }
        m_run = std::move(rest);
        m_charAt = 0;
        for (const QChar c : decoded)
            show(c.unicode());
        // Bytes read as UTF-8 that are not, where they would reach the text
        // (a character the run leaves unfinished is wrong too); past it,
        // they are more text than it holds.
        if (wrong) {
            if (noRoom())
                m_full = true;
            else
                m_notUtf8 = true;
        }
    }

    void flush() { decodeRun(true); }

    void put(char16_t c)
    {
        flush();
        ++m_texts;
        show(c);
    }

    // Everything read so far in the text, a first half of a character with
    // no second one after it too.
    void settle()
    {
        flush();
        if (std::exchange(m_high, 0))
            append(u"\uFFFD");
    }

    // The view shows no control character but tabs and line breaks, and no
    // half of a character: a \uN first half pairs with a second one
    // however many stand-ins come between.
    void show(char16_t c)
    {
        if (const char16_t high = std::exchange(m_high, 0)) {
            if (QChar::isLowSurrogate(c)) {
                const char16_t pair[] = {high, c};
                append(QStringView(pair, 2));
                return;
            }
            append(u"\uFFFD");
        }
        if (QChar::isHighSurrogate(c))
            m_high = c;
        else if (QChar::isLowSurrogate(c))
            append(u"\uFFFD");
        else if (c == u'\t' || c == u'\n' || QChar::category(c) != QChar::Other_Control)
            append(QStringView(&c, 1));
    }

    // A tab or line break that shows only once more text follows it; as
    // many as can show at most.
    void owe(char16_t c)
    {
        if (m_owed.size() < m_room)
            m_owed += c;
    }

    // One character, after the tabs and line breaks owed, unless the text
    // would then hold more than is shown.
    void append(QStringView c)
    {
        if (m_full)
            return;
        const char16_t u = c.front().unicode();
        const qsizetype size = m_owed.size() + (c.size() == 2 ? 4 : u < 0x80 ? 1 : u < 0x800 ? 2 : 3);
        if (m_size + size > m_room) {
            m_full = true;
            return;
        }
        m_out += m_owed;
        m_out += c;
        m_size += size;
        m_owed.clear();
    }

    // No more characters fit the text.
    bool noRoom() const { return m_full || m_size + m_owed.size() >= m_room; }

    const bool m_rawUtf8; // bytes of 128 and over in the text are UTF-8
    const qsizetype m_room; // of the text in UTF-8

    Lex m_lex = Lex::Text;
    At m_at = At::Inside;
    At m_tokenAt = At::Inside; // where the control word or symbol read began
    char m_word[kLongestWord] = {};
    qsizetype m_wordSize = 0;
    qint64 m_param = 0;
    bool m_negative = false;
    bool m_digits = false;
    int m_hex = 0;
    int m_hexDigits = 0;
    qint64 m_binLeft = 0;

    std::vector<Group> m_groups = std::vector<Group>(1);
    qint64 m_depth = 0;       // of the braces open
    qint64 m_hiddenFrom = -1; // the depth of the outermost group that hides its text
    qint64 m_fontTableAt = -1;
    int m_skip = 0; // stand-ins still to skip

    std::unordered_map<qint64, Font> m_fonts;
    Font *m_fontEntry = nullptr; // the entry the font table describes now
    qint64 m_fontEntryAt = 0;    // the depth of its name
    qint64 m_fontEntryNumber = 0;
    QHash<QByteArray, qint64> m_fontNames; // the fonts' numbers by their names in lower case
    qint64 m_defaultFont = 0;
    int m_ansiPage = 1252;

    std::vector<Field> m_fields; // open, the innermost last

    // Decoders by code page, each made once.
    std::map<int, QStringDecoder> m_decoders;
    std::map<int, QStringDecoder> m_wholeDecoders;
    QByteArray m_run; // bytes of one code page, or of UTF-8, not yet decoded
    int m_runKey = 0;
    bool m_multi = false;   // the run's code page has characters of several bytes
    qsizetype m_charAt = 0; // where in the run its unfinished character begins
    bool m_held = false;    // the run's decoder holds a character cut at a part's end
    qint64 m_tokens = 0;    // read so far: characters of the text, control words, braces
    qint64 m_byteToken = -2; // the one that put the run's last byte
    bool m_afterRawByte = false; // the byte before was an unescaped one of the text
    qint64 m_texts = 0;     // characters and bytes put into the text so far

    QString m_out;
    qint64 m_size = 0;      // of the text in UTF-8
    QString m_owed;         // tabs and line breaks not yet shown
    char16_t m_high = 0;    // a first half waiting for its second
    bool m_full = false;    // the text holds as much as is shown, and more followed
    bool m_binary = false;  // a NUL outside \bin data
    bool m_notUtf8 = false; // bytes read as UTF-8 were not
    bool m_ended = false;   // the document's own group has closed
};

RtfText::RtfText(bool rawUtf8, qsizetype room) : d(std::make_unique<Reader>(rawUtf8, room)) {}

RtfText::~RtfText() = default;

bool RtfText::read(QByteArrayView piece)
{
    return d->read(piece);
}

bool RtfText::notUtf8() const
{
    return d->notUtf8();
}

bool RtfText::cut() const
{
    return d->cut();
}

std::optional<QString> RtfText::text()
{
    return d->text();
}

} // namespace platform
