/*
 * Adds missing Unicode entries to a finished PDF for printed characters above U+FFFF, so that
 * their glyphs can be read back as text. PdfFile finds the objects, and TrueType reads the glyph
 * outlines of each embedded font. Glyphs absent from the font's character map are compared by
 * shape with the printed characters as faceOutline draws them from the fallback faces. Unambiguous
 * matches are appended to the map, and PdfFile builds the whole file anew with shifted offsets.
 * The result is parsed again before it replaces the file on disk.
 */
#include "platform/printfonts.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QMap>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QVector>
#include <QtEndian>
#include <algorithm>
#include <optional>

namespace platform {

// These must be exact family names, since faceOutline turns down a font whose family name differs
// from the one asked for.
const QStringList &printFallbackFaces()
{
    static const QStringList faces = {QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW MBE"),
                                      QStringLiteral("HanaMinA"), QStringLiteral("HanaMinB")};
    return faces;
}

namespace {

// The outline of a glyph as far as a match needs it: its box in ems (y up)
// and its number of contours.
struct Outline {
    // Built from the lower left and upper right corners, so with y up top() holds the lowest edge
    // and bottom() the highest. Both makers of an Outline must keep to this, or no two boxes would
    // agree.
    QRectF box;
    int contours = 0;
};

bool sameOutline(const Outline &a, const Outline &b)
{
    // The two outlines may come from different unit grids, so edges are compared with some play:
    // 0.500 and 0.503 em agree (the limit is about 0.0039), 0.500 and 0.505 do not.
    const double tolerance = 1.0 / 256;
    return a.contours == b.contours && std::abs(a.box.left() - b.box.left()) <= tolerance
        && std::abs(a.box.top() - b.box.top()) <= tolerance && std::abs(a.box.right() - b.box.right()) <= tolerance
        && std::abs(a.box.bottom() - b.box.bottom()) <= tolerance;
}

// The glyphs of an embedded TrueType font, by index.
class TrueType {
public:
    // Reads the table directory: 16-byte records from byte 12 on, with the tag first, the offset
    // at 8 and the length at 12. Any early return leaves the glyph count at 0, so outline() then
    // gives nothing for every index and callers need no separate validity check.
    explicit TrueType(const QByteArray &data) : m_data(data)
    {
        if (m_data.size() < 12)
            return;
        const int tables = u16(4);
        for (int i = 0; i < tables; ++i) {
            const int at = 12 + 16 * i;
            if (at + 16 > m_data.size())
                return;
            m_tables.insert(m_data.mid(at, 4), {int(u32(at + 8)), int(u32(at + 12))});
        }
        const auto head = m_tables.value("head"), maxp = m_tables.value("maxp");
        // The least lengths cover the fields read below: head up to byte 52, maxp up to byte 6.
        if (!valid(head, 54) || !valid(maxp, 6) || !valid(m_tables.value("loca"), 0) || !valid(m_tables.value("glyf"), 0))
            return;
        // At least 1, because outline() divides by it.
        m_unitsPerEm = std::max<int>(1, u16(head.first + 18));
        m_longLoca = u16(head.first + 50) != 0;
        m_glyphs = u16(maxp.first + 4);
    }

    int glyphCount() const { return m_glyphs; }

    std::optional<Outline> outline(int glyph) const
    {
        const auto loca = m_tables.value("loca"), glyf = m_tables.value("glyf");
        if (glyph < 0 || glyph >= m_glyphs)
            return std::nullopt;
        // The loca table holds where each glyph starts, and the next entry is where it ends. The
        // short form stores half the offset, so an entry of 50 means byte 100; the long form
        // stores the offset itself.
        const qint64 start = m_longLoca ? u32(loca.first + 4 * glyph) : 2 * qint64(u16(loca.first + 2 * glyph));
        const qint64 end = m_longLoca ? u32(loca.first + 4 * glyph + 4) : 2 * qint64(u16(loca.first + 2 * glyph + 2));
        // A blank glyph has equal start and end and thus no outline. Ten bytes are the glyph
        // header read below: the contour count and four box edges.
        if (end - start < 10 || glyf.first + end > m_data.size())
            return std::nullopt;
        const int at = glyf.first + int(start);
        Outline o;
        // Signed on purpose: a composite glyph carries a negative count here. A count taken from a
        // drawn path is never negative, so composite glyphs match nothing.
        o.contours = qint16(u16(at));
        o.box = QRectF(QPointF(qint16(u16(at + 2)) / m_unitsPerEm, qint16(u16(at + 4)) / m_unitsPerEm),
                       QPointF(qint16(u16(at + 6)) / m_unitsPerEm, qint16(u16(at + 8)) / m_unitsPerEm));
        return o;
    }

private:
    bool valid(std::pair<int, int> table, int least) const
    {
        // Offsets or lengths too large for int come out negative and are turned down here; the sum
        // is taken in 64 bits so that it cannot overflow.
        return table.second >= least && table.first >= 0 && qint64(table.first) + table.second <= m_data.size();
    }
    quint16 u16(qint64 at) const
    {
        // A read past the end gives 0 instead of touching foreign memory, which lets outline()
        // read loca entries without a check of its own.
        return at + 2 <= m_data.size() ? qFromBigEndian<quint16>(m_data.constData() + at) : 0;
    }
    quint32 u32(qint64 at) const
    {
        return at + 4 <= m_data.size() ? qFromBigEndian<quint32>(m_data.constData() + at) : 0;
    }

    QByteArray m_data;
    QHash<QByteArray, std::pair<int, int>> m_tables;
    // A double, so that the divisions in outline() keep their fractions.
    double m_unitsPerEm = 1000;
    bool m_longLoca = false;
    int m_glyphs = 0;
};

// The outline of `character` in a fallback face, in font units.
std::optional<Outline> faceOutline(const QString &face, char32_t character)
{
    QRawFont raw = QRawFont::fromFont(QFont(face));
    // Qt puts another family in place of one that is not installed; the name check keeps such a
    // substitute's shapes out of the comparison.
    if (!raw.isValid() || raw.familyName() != face || !raw.supportsCharacter(character))
        return std::nullopt;
    // At this size one path unit is one font unit, so dividing by the em below gives ems without
    // loss from scaling.
    raw.setPixelSize(raw.unitsPerEm());
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&character, 1));
    // The character is a surrogate pair in the string but must come out as a single glyph; index 0
    // is the font's missing-glyph shape.
    if (glyphs.size() != 1 || glyphs.first() == 0)
        return std::nullopt;
    const QPainterPath path = raw.pathForGlyph(glyphs.first());
    Outline o;
    for (int i = 0; i < path.elementCount(); ++i)
        o.contours += path.elementAt(i).isMoveTo() ? 1 : 0;
    const QRectF r = path.controlPointRect();
    const double em = raw.unitsPerEm();
    // Paths run with y down, hence the swap and the signs: with 1000 units per em, y from -800 to
    // 100 becomes -0.1 to 0.8.
    o.box = QRectF(QPointF(r.left() / em, -r.bottom() / em), QPointF(r.right() / em, -r.top() / em));
    return o;
}

// A PDF file as Qt writes it: numbered objects at the offsets its one
// cross-reference table gives.
class PdfFile {
public:
    // Follows the last startxref to the table and reads its fixed 20-byte entries: "0000000123
    // 00000 n " and a line end give offset 123. Free or cut-off entries become -1. m_xref is set
    // last, so valid() holds only when the whole header was understood.
    explicit PdfFile(QByteArray data) : m_data(std::move(data))
    {
        const qsizetype sx = m_data.lastIndexOf("startxref");
        if (sx < 0)
            return;
        bool ok = false;
        const qsizetype xref = m_data.mid(sx + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
        if (!ok || xref <= 0 || xref >= m_data.size() || !m_data.mid(xref).startsWith("xref"))
            return;
        static const QRegularExpression head(QStringLiteral(R"(^xref\s+0\s+(\d+)\s*\n)"));
        const auto m = head.match(QString::fromLatin1(m_data.mid(xref, 64)));
        if (!m.hasMatch())
            return;
        const int count = m.captured(1).toInt();
        const qsizetype entries = xref + m.capturedLength();
        for (int i = 0; i < count; ++i) {
            const QByteArray e = m_data.mid(entries + 20 * qsizetype(i), 20);
            m_offsets.append(e.size() == 20 && e.at(17) == 'n' ? e.left(10).toLongLong() : -1);
        }
        m_xref = xref;
        m_trailer = entries + 20 * qsizetype(count);
    }

    bool valid() const { return m_xref > 0; }
    int count() const { return int(m_offsets.size()); }

    // The object's text up to "stream" or "endobj".
    QByteArray dictionary(int id) const
    {
        const QByteArray o = object(id);
        const qsizetype s = o.indexOf("stream");
        return s < 0 ? o : o.left(s);
    }

    QByteArray object(int id) const
    {
        // Id 0 gives an empty text, so a reference that was not found can be passed on through
        // dictionary() and stream() and simply yields nothing.
        if (id <= 0 || id >= m_offsets.size() || m_offsets[id] < 0)
            return {};
        const qsizetype at = m_offsets[id];
        const qsizetype end = endOf(at);
        return end < 0 ? QByteArray() : m_data.mid(at, end - at);
    }

    bool inUse(int id) const { return id > 0 && id < m_offsets.size() && m_offsets[id] >= 0; }

    // Whether the object stands where the table says, as "N 0 obj".
    bool standsAt(int id) const
    {
        return id > 0 && id < m_offsets.size() && m_offsets[id] >= 0
            && m_data.mid(m_offsets[id], 24).startsWith(QByteArray::number(id) + " 0 obj");
    }

    // The decoded data of a stream object.
    std::optional<QByteArray> stream(int id) const
    {
        const QByteArray dict = dictionary(id);
        if (dict.isEmpty() || id >= m_offsets.size())
            return std::nullopt;
        // dictionary() stops right before the word "stream", so its size plus those six letters
        // leads to the line end that precedes the data.
        qsizetype start = m_offsets[id] + dict.size() + 6;
        if (m_data.mid(start, 2) == "\r\n")
            start += 2;
        else if (m_data.mid(start, 1) == "\n")
            start += 1;
        static const QRegularExpression direct(QStringLiteral(R"(/Length\s+(\d+)(\s+0\s+R)?)"));
        const auto m = direct.match(QString::fromLatin1(dict));
        if (!m.hasMatch())
            return std::nullopt;
        qsizetype length = m.captured(1).toLongLong();
        // A length may be a reference: for "/Length 12 0 R" the 12 is an object number, and that
        // object's text "12 0 obj 345" gives the length 345.
        if (!m.captured(2).isEmpty()) {
            const QByteArray ref = object(int(length));
            length = ref.mid(ref.indexOf("obj") + 3).trimmed().toLongLong();
        }
        if (length <= 0 || start + length > m_data.size())
            return std::nullopt;
        QByteArray raw = m_data.mid(start, length);
        if (!dict.contains("/FlateDecode"))
            return raw;
        // qUncompress wants the expected size in four big-endian bytes ahead of the data, which a
        // PDF stream lacks. The size is an estimate: 1000 packed bytes give 12096.
        QByteArray sized(4, '\0');
        qToBigEndian<quint32>(quint32(std::min<qsizetype>(raw.size() * 8 + 4096, 0x7fffffff)), sized.data());
        const QByteArray decoded = qUncompress(sized + raw);
        if (decoded.isEmpty())
            return std::nullopt;
        return decoded;
    }

    // Replaces objects by new texts ("N 0 obj ... " without "endobj") and
    // writes the cross-reference table anew.
    QByteArray rewritten(const QMap<int, QByteArray> &replacements) const
    {
        QByteArray out;
        QVector<qsizetype> offsets = m_offsets;
        // Objects in the order they stand in the file.
        QVector<int> order;
        for (int id = 1; id < m_offsets.size(); ++id)
            if (m_offsets[id] >= 0)
                order.append(id);
        // Object numbers need not follow file positions, and the copying below is a single forward
        // pass.
        std::sort(order.begin(), order.end(), [&](int a, int b) { return m_offsets[a] < m_offsets[b]; });
        qsizetype copied = 0;
        for (int id : order) {
            const qsizetype at = m_offsets[id];
            const qsizetype end = endOf(at);
            // Overlapping objects or one without a known end make the result empty, which the
            // caller takes as failure.
            if (at < copied || end < 0)
                return {};
            // Carries over what lies between objects, including the "endobj" of the one before;
            // this is why replacements come without it.
            out += m_data.mid(copied, at - copied);
            offsets[id] = out.size();
            if (replacements.contains(id))
                out += replacements.value(id);
            else
                out += m_data.mid(at, end - at);
            copied = end;
        }
        out += m_data.mid(copied, m_xref - copied);
        const qsizetype xref = out.size();
        out += "xref\n0 " + QByteArray::number(offsets.size()) + "\n";
        out += "0000000000 65535 f \n";
        // Entries must stay exactly 20 bytes, as readers, this class included, find them by
        // multiplication. Free numbers keep their place, so the count stays the same.
        for (int id = 1; id < offsets.size(); ++id)
            out += offsets[id] < 0 ? QByteArray("0000000000 65535 f \n")
                                   : QByteArray::number(offsets[id]).rightJustified(10, '0') + " 00000 n \n";
        // The trailer can be copied unchanged because no object was added or renumbered; only the
        // table's position after it is new.
        const qsizetype sx = m_data.indexOf("startxref", m_trailer);
        out += m_data.mid(m_trailer, sx - m_trailer);
        out += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        return out;
    }

private:
    // Where the "endobj" of the object at `at` stands; a stream's data may
    // hold any bytes, so its end is where its length says.
    qsizetype endOf(qsizetype at) const
    {
        const qsizetype end = m_data.indexOf("endobj", at);
        const qsizetype stream = m_data.indexOf("stream", at);
        if (end < 0 || stream < 0 || stream > end)
            return end;
        static const QRegularExpression direct(QStringLiteral(R"(/Length\s+(\d+)(\s+0\s+R)?)"));
        const auto m = direct.match(QString::fromLatin1(m_data.mid(at, stream - at)));
        if (!m.hasMatch())
            return end;
        qsizetype length = m.captured(1).toLongLong();
        if (!m.captured(2).isEmpty()) {
            const int ref = int(length);
            if (ref <= 0 || ref >= m_offsets.size() || m_offsets[ref] < 0)
                return -1;
            // The length object is searched directly up to its first "endobj". Going through
            // object() would lead back into this method, without end if a stream named itself as
            // its length.
            const qsizetype refAt = m_offsets[ref];
            const QByteArray text = m_data.mid(refAt, m_data.indexOf("endobj", refAt) - refAt);
            length = text.mid(text.indexOf("obj") + 3).trimmed().toLongLong();
        }
        qsizetype data = stream + 6;
        if (m_data.mid(data, 2) == "\r\n")
            data += 2;
        else if (m_data.mid(data, 1) == "\n")
            data += 1;
        if (length < 0 || data + length > m_data.size())
            return -1;
        return m_data.indexOf("endobj", data + length);
    }

    QByteArray m_data;
    QVector<qsizetype> m_offsets;
    qsizetype m_xref = 0;
    qsizetype m_trailer = 0;
};

// Also takes the first reference in an array: "/DescendantFonts [7 0 R]" gives 7. Without a match
// it gives 0, a number PdfFile never treats as an object in use.
int reference(const QByteArray &dict, const char *key)
{
    const QRegularExpression re(QStringLiteral(R"(%1\s*\[?\s*(\d+)\s+0\s+R)").arg(QLatin1String(key)));
    const auto m = re.match(QString::fromLatin1(dict));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The glyphs the character map gives a character for.
QSet<int> mappedGlyphs(const QByteArray &cmap)
{
    // A glyph whose target is 0000 stays out of the set, so it counts as lacking an entry. For
    // example, "<0003> <0005> [<0041> <0000> <0043>]" yields 3 and 5 but leaves 4 to be matched.
    QSet<int> mapped;
    static const QRegularExpression range(QStringLiteral(R"(<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*(\[[^\]]*\]|<[0-9A-Fa-f]+>))"));
    static const QRegularExpression hex(QStringLiteral(R"(<([0-9A-Fa-f]+)>)"));
    const QString text = QString::fromLatin1(cmap);
    const qsizetype ranges = text.indexOf(QLatin1String("beginbfrange"));
    const qsizetype chars = text.indexOf(QLatin1String("beginbfchar"));
    if (ranges >= 0) {
        for (auto it = range.globalMatch(text, ranges); it.hasNext();) {
            const auto m = it.next();
            const int from = m.captured(1).toInt(nullptr, 16), to = m.captured(2).toInt(nullptr, 16);
            const QString target = m.captured(3);
            if (target.startsWith(QLatin1Char('['))) {
                int g = from;
                for (auto h = hex.globalMatch(target); h.hasNext() && g <= to; ++g)
                    if (h.next().captured(1).toInt(nullptr, 16) != 0)
                        mapped.insert(g);
            } else if (target != QLatin1String("<0000>")) {
                for (int g = from; g <= to; ++g)
                    mapped.insert(g);
            }
        }
    }
    if (chars >= 0) {
        static const QRegularExpression one(QStringLiteral(R"(<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>)"));
        const qsizetype end = text.indexOf(QLatin1String("endbfchar"), chars);
        for (auto it = one.globalMatch(text.mid(chars, end - chars)); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(2).toInt(nullptr, 16) != 0)
                mapped.insert(m.captured(1).toInt(nullptr, 16));
        }
    }
    return mapped;
}

// Character map targets are UTF-16, so a character above U+FFFF becomes two units: U+20000 gives
// "D840DC00".
QByteArray utf16Hex(char32_t c)
{
    const QString s = QString::fromUcs4(&c, 1);
    QByteArray hex;
    for (QChar u : s)
        hex += QByteArray::number(u.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex;
}

} // namespace

// True means that the file is complete or that nothing could be added; false means that it could
// not be read, understood or replaced. Fonts without a usable map or font file are passed over and
// do not make the call fail.
bool addSupplementaryCharacterMaps(const QString &pdfPath, const QString &printedText)
{
    // The characters outside the basic plane that were printed; only their
    // glyphs can lack an entry.
    QList<char32_t> rare;
    for (char32_t c : printedText.toUcs4())
        if (c > 0xFFFF && !rare.contains(c))
            rare.append(c);
    if (rare.isEmpty())
        return true;

    QFile in(pdfPath);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const PdfFile pdf(in.readAll());
    in.close();
    // A file not as Qt writes it, every object where its table says, is left
    // as it is.
    if (!pdf.valid())
        return false;
    for (int id = 1; id < pdf.count(); ++id)
        if (pdf.inUse(id) && !pdf.standsAt(id))
            return false;

    QHash<QString, QList<std::pair<char32_t, Outline>>> outlines; // by face
    // Outlines are made once per face, on first use. The returned reference holds only until
    // another face is inserted, so it must not be kept beyond the loop over that face.
    auto outlinesOf = [&](const QString &face) -> const QList<std::pair<char32_t, Outline>> & {
        auto it = outlines.find(face);
        if (it == outlines.end()) {
            QList<std::pair<char32_t, Outline>> list;
            for (char32_t c : rare)
                if (const auto o = faceOutline(face, c))
                    list.append({c, *o});
            it = outlines.insert(face, list);
        }
        return *it;
    };

    QMap<int, QByteArray> replacements;
    for (int id = 1; id < pdf.count(); ++id) {
        const QByteArray dict = pdf.dictionary(id);
        if (!dict.contains("/Type0"))
            continue;
        // The way to the glyphs leads from the composite font through its descendant and
        // descriptor to the embedded file; a gap anywhere ends in an empty stream below.
        const int toUnicode = reference(dict, "/ToUnicode"), descendant = reference(dict, "/DescendantFonts");
        const int descriptor = reference(pdf.dictionary(descendant), "/FontDescriptor");
        const int file = reference(pdf.dictionary(descriptor), "/FontFile2");
        const auto cmap = pdf.stream(toUnicode);
        const auto fontData = pdf.stream(file);
        if (!cmap || !fontData)
            continue;
        const TrueType font(*fontData);
        const QSet<int> mapped = mappedGlyphs(*cmap);
        // The face the font was cut from: its name without blanks is the
        // PDF's name of the font.
        static const QRegularExpression baseName(QStringLiteral(R"(/BaseFont\s*/(?:[A-Z]{6}\+)?([^\s/>]+))"));
        const QString base = baseName.match(QString::fromLatin1(dict)).captured(1);
        QStringList faces;
        // "AR PL UMing CN" is compared as "ARPLUMingCN". Either name may end with the other, so a
        // prefix on one side does no harm. If no face fits, all are tried.
        for (const QString &face : printFallbackFaces())
            if (QString(face).remove(QLatin1Char(' ')).endsWith(base) || base.endsWith(QString(face).remove(QLatin1Char(' '))))
                faces.append(face);
        if (faces.isEmpty())
            faces = printFallbackFaces();

        QList<QByteArray> entries;
        // Starts at 1 because glyph 0 stands for missing characters.
        for (int glyph = 1; glyph < font.glyphCount(); ++glyph) {
            if (mapped.contains(glyph))
                continue;
            const auto outline = font.outline(glyph);
            if (!outline)
                continue;
            std::optional<char32_t> match;
            bool ambiguous = false;
            for (const QString &face : faces)
                for (const auto &[c, o] : outlinesOf(face))
                    if (sameOutline(*outline, o)) {
                        // The same character found in two faces is no conflict, but two different
                        // characters of like shape are. Such a glyph gets no entry, since a wrong
                        // character would be worse than none.
                        ambiguous = ambiguous || (match && *match != c);
                        match = c;
                    }
            // The glyph index serves as the character code: glyph 18 with U+20000 gives "<0012>
            // <D840DC00>".
            if (match && !ambiguous)
                entries.append("<" + QByteArray::number(glyph, 16).rightJustified(4, '0').toUpper() + "> <"
                               + utf16Hex(*match) + ">\n");
        }
        if (entries.isEmpty())
            continue;
        // A block holds at most a hundred entries.
        QByteArray block;
        // 250 entries, for example, make blocks of 100, 100 and 50, each headed by its own count.
        for (qsizetype i = 0; i < entries.size(); i += 100) {
            const QList<QByteArray> part = entries.mid(i, 100);
            block += QByteArray::number(part.size()) + " beginbfchar\n" + part.join() + "endbfchar\n";
        }
        QByteArray newMap = *cmap;
        const qsizetype end = newMap.lastIndexOf("endcmap");
        if (end < 0)
            continue;
        // The new blocks go before the closing "endcmap", so the existing entries stay as they
        // are.
        newMap.insert(end, block);
        // The map is stored unpacked with a direct length. The old dictionary goes entirely, since
        // a leftover /FlateDecode would make readers try to unpack plain text.
        replacements.insert(toUnicode, QByteArray::number(toUnicode) + " 0 obj\n<< /Length " + QByteArray::number(newMap.size())
                                           + " >>\nstream\n" + newMap + "\nendstream\n");
    }
    if (replacements.isEmpty())
        return true;
    // The file is replaced only by one that reads again: every object where
    // its table says, every new map as it was made.
    const QByteArray rewritten = pdf.rewritten(replacements);
    const PdfFile check(rewritten);
    if (rewritten.isEmpty() || !check.valid() || check.count() != pdf.count())
        return false;
    for (int id = 1; id < pdf.count(); ++id)
        if (pdf.inUse(id) && !check.standsAt(id))
            return false;
    for (auto it = replacements.cbegin(); it != replacements.cend(); ++it) {
        const auto map = check.stream(it.key());
        // The map read back must be part of the text that was put in, which also tests the new
        // offset and length.
        if (!map || !it.value().contains(*map))
            return false;
    }
    // QSaveFile writes to a temporary file and puts it in place only at commit(), so a failed
    // write leaves the printed PDF as it was.
    QSaveFile out(pdfPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(rewritten) != rewritten.size())
        return false;
    return out.commit();
}

} // namespace platform
